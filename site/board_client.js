// What the board's page needs of the rounds this browser sent: the game's
// board client (board_client/, the program's, in C++) sends them and keeps
// them in the page's storage (farrowick-board-rounds: newest last, each
// {id, secret, mode, score, day, name, status, category, place, sentMs});
// the board's page marks them, and names or discards those still kept here
// with their secret and the player's key (farrowick-player-key).

// The names the program's board client keeps them under in the page's
// storage (board_client/stored_rounds.h), for the pages that run no program.
export const storedNames = Object.freeze({
  sentRounds: 'farrowick-board-rounds',
  playerKey: 'farrowick-player-key',
  boardName: 'farrowick-board-name',
});
// The ids an older page kept (before the rounds were kept whole).
const olderMineKey = 'farrowick-board-mine';

function stored(key, storage) {
  try {
    return storage.getItem(key);
  } catch {
    return null; // no storage (a private window, say)
  }
}

// The rounds this browser sent, as the game's client keeps them; [] when none or damaged.
export function sentRounds(storage = globalThis.localStorage) {
  try {
    const rounds = JSON.parse(stored(storedNames.sentRounds, storage) || '[]');
    return Array.isArray(rounds) ? rounds.filter((r) => r && typeof r.id === 'string' && r.id !== '') : [];
  } catch {
    return [];
  }
}

// The ids of the runs this browser sent, so that the board can mark them.
export function rememberedRuns(storage = globalThis.localStorage) {
  let older = [];
  try {
    const ids = JSON.parse(stored(olderMineKey, storage) || '[]');
    if (Array.isArray(ids)) older = ids.map(String);
  } catch {
    /* none */
  }
  return [...new Set([...older, ...sentRounds(storage).map((r) => r.id)])];
}

// The player's key, 32 hex digits, or null before the first round was sent.
export function playerKey(storage = globalThis.localStorage) {
  const key = stored(storedNames.playerKey, storage);
  return key && /^[0-9a-f]{32}$/.test(key) ? key : null;
}

// The name the player last gave a round.
export function rememberedName(storage = globalThis.localStorage) {
  return stored(storedNames.boardName, storage) || '';
}

async function call(path, options = {}) {
  try {
    const response = await fetch(path, { ...options, headers: { 'Content-Type': 'application/json' } });
    if (!(response.headers.get('Content-Type') || '').startsWith('application/json')) return null;
    return { status: response.status, body: await response.json() };
  } catch {
    return null;
  }
}

// What the board made of a run (GET /api/runs/ID), or null.
export async function runStatus(id, base = '.') {
  const answer = await call(`${base}/api/runs/${encodeURIComponent(id)}`);
  return answer && answer.status === 200 ? answer.body : null;
}

// Names a kept round ({id, secret}), or discards it: resolves to null when
// done, else the board's reason.
export async function nameRun({ id, secret }, name, base = '.') {
  return ownCall(id, 'name', { secret, player: playerKey(), name }, base);
}
export async function discardRun({ id, secret }, base = '.') {
  return ownCall(id, 'discard', { secret, player: playerKey() }, base);
}
async function ownCall(id, action, body, base) {
  const address = `${base}/api/runs/${encodeURIComponent(id)}/${action}`;
  const answer = await call(address, { method: 'POST', body: JSON.stringify(body) });
  if (answer === null) return 'the board does not answer';
  return answer.status === 200 ? null : answer.body.error || `status ${answer.status}`;
}
