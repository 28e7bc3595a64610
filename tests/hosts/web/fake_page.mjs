// Just enough of a page for the site's modules under node:test: elements
// found by id, with their text, value, hidden, focus and listeners (never
// parsed HTML), the window's listeners, its address, and a storage. Each
// test makes its own (fakePage), which becomes the globals the modules use.
function element(id) {
  const listeners = {};
  return {
    id,
    hidden: false,
    textContent: '',
    value: '',
    href: '',
    placeholder: '',
    dataset: {},
    isConnected: true,
    addEventListener(kind, listener) {
      (listeners[kind] ||= []).push(listener);
    },
    // Runs the element's listeners of kind; their promises, all settled.
    fire(kind, event = {}) {
      const base = { preventDefault() {}, target: this, ...event };
      return Promise.all((listeners[kind] || []).map((l) => l(base)));
    },
    focus() {
      page.document.activeElement = this;
    },
    select() {},
    matches: () => false,
  };
}

let page = null;

// ids: the elements the page has, all shown; items: the storage's to start with.
export function fakePage({ ids, items = {}, address = 'https://farrowick.example/play/?clock=1000' }) {
  const elements = Object.fromEntries(ids.map((id) => [id, element(id)]));
  const windowListeners = {};
  const kept = new Map(Object.entries(items));
  const url = new URL(address);
  page = {
    elements,
    document: {
      activeElement: null,
      body: { dataset: {} },
      getElementById: (id) => {
        if (!(id in elements)) throw new Error('the page has no #' + id);
        return elements[id];
      },
    },
    localStorage: {
      getItem: (k) => (kept.has(k) ? kept.get(k) : null),
      setItem: (k, v) => kept.set(k, String(v)),
      removeItem: (k) => kept.delete(k),
    },
    kept,
    location: {
      href: url.href,
      origin: url.origin,
      pathname: url.pathname,
      search: url.search,
      hash: '',
      reloads: 0,
      reload() {
        this.reloads++;
      },
    },
    history: {
      replaced: [],
      replaceState(state, title, to) {
        this.replaced.push(to);
      },
    },
    // Runs the window's listeners of kind.
    fireOnWindow(kind, event = {}) {
      for (const l of windowListeners[kind] || []) l(event);
    },
  };
  const globals = {
    document: page.document,
    localStorage: page.localStorage,
    location: page.location,
    history: page.history,
    navigator: {}, // no clipboard
    addEventListener: (kind, listener) => (windowListeners[kind] ||= []).push(listener),
  };
  // Defined, not assigned: a newer Node has a navigator of its own, without a setter.
  for (const [name, value] of Object.entries(globals)) {
    Object.defineProperty(globalThis, name, { value, configurable: true, writable: true });
  }
  return page;
}
