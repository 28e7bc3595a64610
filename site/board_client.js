// The board's API for the page: tickets, submissions and the ride of the day.
// Every call resolves to null when no board answers (the site served by any
// static server), so that the page can hide the board's buttons and still play.

const mineKey = 'farrowick-board-mine';
const nameKey = 'farrowick-board-name';

async function call(path, options = {}) {
  try {
    const response = await fetch(path, {
      ...options,
      headers: { 'Content-Type': 'application/json' },
    });
    const type = response.headers.get('Content-Type') || '';
    if (!type.startsWith('application/json')) return null;
    const body = await response.json();
    return { status: response.status, body };
  } catch {
    return null;
  }
}

// A ticket for a game about to start: {ticket, day, clock}, or null.
export async function requestTicket(base = '') {
  const answer = await call(`${base}/api/tickets`, { method: 'POST' });
  return answer && answer.status === 200 ? answer.body : null;
}

// Whether a board answers at this site.
export async function boardAvailable(base = '') {
  const answer = await call(`${base}/api/board`);
  return answer !== null && answer.status === 200;
}

// Sends a run (the text after #run= in its link), named or not (a run is
// listed once named), for its round of index round alone when one is given
// (the run so far of a game in play), else for all its rounds. Resolves to
// {id, secret} when the board took it (the secret names or discards it),
// {error} when it refused it, or null when no board answers.
export async function submitRun({ run, name, ticket, round, score }, base = '') {
  const body = { run };
  if (name) body.name = name;
  if (ticket) body.ticket = ticket;
  if (Number.isInteger(round)) body.round = round;
  if (Number.isInteger(score)) body.score = score;
  const answer = await call(`${base}/api/runs`, { method: 'POST', body: JSON.stringify(body) });
  if (answer === null) return null;
  if (answer.status !== 202) return { error: answer.body.error || `status ${answer.status}` };
  rememberRun(answer.body.id);
  return { id: answer.body.id, secret: answer.body.secret };
}

// Names a run the board took ({id, secret}), or discards it: resolves to
// null when done, else the board's reason.
export async function nameRun({ id, secret }, name, base = '') {
  return ownCall(id, 'name', { secret, name }, base);
}
export async function discardRun({ id, secret }, base = '') {
  const problem = await ownCall(id, 'discard', { secret }, base);
  if (problem === null) forgetRun(id);
  return problem;
}
async function ownCall(id, action, body, base) {
  const address = `${base}/api/runs/${encodeURIComponent(id)}/${action}`;
  const answer = await call(address, { method: 'POST', body: JSON.stringify(body) });
  if (answer === null) return 'the board does not answer';
  return answer.status === 200 ? null : answer.body.error || `status ${answer.status}`;
}

// What the board made of a run: {status, reason, rounds, category, day, link}.
export async function runStatus(id, base = '') {
  const answer = await call(`${base}/api/runs/${encodeURIComponent(id)}`);
  return answer && answer.status === 200 ? answer.body : null;
}

// The runs this browser sent, so that the board can mark them.
export function rememberedRuns(storage = globalThis.localStorage) {
  try {
    const ids = JSON.parse(storage.getItem(mineKey) || '[]');
    return Array.isArray(ids) ? ids.map(String) : [];
  } catch {
    return [];
  }
}

export function rememberRun(id, storage = globalThis.localStorage) {
  try {
    const ids = rememberedRuns(storage).filter((known) => known !== String(id));
    ids.push(String(id));
    storage.setItem(mineKey, JSON.stringify(ids.slice(-200)));
  } catch {
    // Private browsing without storage: nothing is marked.
  }
}

export function forgetRun(id, storage = globalThis.localStorage) {
  try {
    storage.setItem(mineKey, JSON.stringify(rememberedRuns(storage).filter((known) => known !== String(id))));
  } catch {
    // as above
  }
}

// The name the player last gave a run.
export function rememberedName(storage = globalThis.localStorage) {
  try {
    return storage.getItem(nameKey) || '';
  } catch {
    return '';
  }
}

export function rememberName(name, storage = globalThis.localStorage) {
  try {
    storage.setItem(nameKey, name);
  } catch {
    // as above
  }
}
