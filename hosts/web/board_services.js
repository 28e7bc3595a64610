// The board's services that the page lends the program (a library of the
// page's build, --js-library): requests by fetch, whose answers are kept
// here until the program takes them between its waits (they never hold a
// frame), the page's localStorage, the browser's secure random numbers, and
// the page's side of the board (Module.farrowickPage.board, board_run.js):
// whether a board answers, the words for the player, and what the player
// asked. The C++ side is hosts/web/web_board_services.cpp.
mergeInto(LibraryManager.library, {
  $farrowickBoard: {
    next: 0,
    answers: [], // { id, status, json, retryAfter, bytes }
    text: function (at) {
      const end = HEAPU8.indexOf(0, at);
      return new TextDecoder().decode(HEAPU8.subarray(at, end));
    },
    page: function () {
      return (Module.farrowickPage && Module.farrowickPage.board) || null;
    },
  },

  // Starts a request; returns its id. A request that takes longer than
  // half a minute is given up (no answer, status 0).
  farrowick_board_send__deps: ['$farrowickBoard'],
  farrowick_board_send: function (method, path, body) {
    const board = farrowickBoard;
    const id = ++board.next;
    const verb = board.text(method);
    const address = new URL('.' + board.text(path), location.href);
    const stop = new AbortController();
    const giveUp = setTimeout(() => stop.abort(), 30000);
    const options = { method: verb, cache: 'no-store', signal: stop.signal, headers: {} };
    if (verb !== 'GET') {
      options.body = board.text(body);
      options.headers['Content-Type'] = 'application/json';
    }
    fetch(address, options)
      .then(async (response) => ({
        status: response.status,
        json: (response.headers.get('Content-Type') || '').startsWith('application/json'),
        retryAfter: parseInt(response.headers.get('Retry-After') || '0', 10) || 0,
        body: await response.text(),
      }))
      .catch(() => ({ status: 0, json: false, retryAfter: 0, body: '' }))
      .then((answer) => {
        clearTimeout(giveUp);
        board.answers.push(Object.assign(answer, { id, bytes: new TextEncoder().encode(answer.body) }));
      });
    return id;
  },
  // The oldest answer not taken yet: writes its id, status, JSON or not,
  // Retry-After seconds and body's length at head (5 ints); 0 when none.
  farrowick_board_next_answer__deps: ['$farrowickBoard'],
  farrowick_board_next_answer: function (head) {
    const answer = farrowickBoard.answers[0];
    if (!answer) return 0;
    HEAP32.set([answer.id, answer.status, answer.json ? 1 : 0, answer.retryAfter, answer.bytes.length], head >> 2);
    return 1;
  },
  // Copies that answer's body to to, and lets it go.
  farrowick_board_take_answer__deps: ['$farrowickBoard'],
  farrowick_board_take_answer: function (to) {
    HEAPU8.set(farrowickBoard.answers.shift().bytes, to);
  },

  // The stored text of key: its length in UTF-8 bytes, -1 when there is none.
  farrowick_board_stored_size__deps: ['$farrowickBoard'],
  farrowick_board_stored_size: function (key) {
    try {
      const value = localStorage.getItem(farrowickBoard.text(key));
      return value === null ? -1 : new TextEncoder().encode(value).length;
    } catch {
      return -1; // no storage (a private window, say)
    }
  },
  farrowick_board_stored: function (key, to) {
    const value = localStorage.getItem(farrowickBoard.text(key)) || '';
    HEAPU8.set(new TextEncoder().encode(value), to);
  },
  farrowick_board_store__deps: ['$farrowickBoard'],
  farrowick_board_store: function (key, value) {
    try {
      localStorage.setItem(farrowickBoard.text(key), farrowickBoard.text(value));
      return 1;
    } catch {
      return 0; // full, or none
    }
  },
  farrowick_board_forget__deps: ['$farrowickBoard'],
  farrowick_board_forget: function (key) {
    try {
      localStorage.removeItem(farrowickBoard.text(key));
    } catch {
      /* none */
    }
  },
  farrowick_board_random: function (to, count) {
    crypto.getRandomValues(HEAPU8.subarray(to, to + count));
  },
  farrowick_board_now_ms: function () {
    return Date.now();
  },

  farrowick_board_todays_ride__deps: ['$farrowickBoard'],
  farrowick_board_todays_ride: function () {
    const page = farrowickBoard.page();
    return page && page.todaysRide() ? 1 : 0;
  },
  farrowick_board_here__deps: ['$farrowickBoard'],
  farrowick_board_here: function (here) {
    const page = farrowickBoard.page();
    if (page) page.here(here !== 0);
  },
  // The words for the player about a round (stage: BoardNews::Stage's order).
  farrowick_board_tell__deps: ['$farrowickBoard'],
  farrowick_board_tell: function (round, stage, text, entry, nameTaken) {
    const page = farrowickBoard.page();
    const stages = ['sending', 'kept', 'pending', 'listed', 'unlisted', 'refused', 'named', 'discarded'];
    if (page)
      page.news({
        round,
        stage: stages[stage],
        text: farrowickBoard.text(text),
        entry: farrowickBoard.text(entry),
        nameTaken: nameTaken !== 0,
      });
  },
  // The oldest of the player's wishes not taken yet (page.wishes: { kind:
  // 'name' | 'discard', round, name }): writes its kind (0 name, 1 discard),
  // its round and its name's length at head (3 ints); 0 when none.
  farrowick_board_next_wish__deps: ['$farrowickBoard'],
  farrowick_board_next_wish: function (head) {
    const page = farrowickBoard.page();
    const wish = page && page.wishes[0];
    if (!wish) return 0;
    wish.bytes = wish.bytes || new TextEncoder().encode(wish.name || '');
    HEAP32.set([wish.kind === 'discard' ? 1 : 0, wish.round, wish.bytes.length], head >> 2);
    return 1;
  },
  farrowick_board_take_wish__deps: ['$farrowickBoard'],
  farrowick_board_take_wish: function (to) {
    HEAPU8.set(farrowickBoard.page().wishes.shift().bytes, to);
  },
});
