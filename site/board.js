// The board's page: the top rounds per mode, of all time or of today, live
// and open, clean or with any rules; and "Your rounds", the rounds this
// browser sent (the game's page keeps them in its storage), where a round
// sent without a name can be named. Names are written as text, never as HTML.

import { playerKey, rememberedName, rememberedRuns, sentRounds, storedNames } from './board_client.js';

const longestName = 24; // characters, as the board counts them
const mostAskedAbout = 20; // the newest rounds whose state one view asks the board for

// The API address for a choice of board.
export function boardAddress(choice, today) {
  const day = choice.day === 'today' ? today : 'all';
  const query = new URLSearchParams({ mode: choice.mode, day, category: choice.category, rules: choice.rules });
  return `api/board?${query}`;
}

// The UTC date of a time, as the board writes days.
export function utcDay(date) {
  return date.toISOString().slice(0, 10);
}

// Where to fetch a listed run's link ("/api/runs/ID/run"), relative to this
// page; null for anything else.
export function runAddress(address) {
  return typeof address === 'string' && /^\/api\/runs\/[0-9a-z]+\/run$/.test(address) ? address.slice(1) : null;
}

// The game's page playing a run's link ("/#run=..."), relative to this page;
// null for anything that is not a run of this site.
export function watchAddress(link) {
  return typeof link === 'string' && /^\/#run=[A-Za-z0-9_=-]+$/.test(link) ? `.${link}` : null;
}

// One call to the board: {status, body}, or null when no board answers.
async function call(fetchRun, address, options = {}) {
  try {
    const response = await fetchRun(address, options);
    if (!(response.headers.get('Content-Type') || '').startsWith('application/json')) return null;
    return { status: response.status, body: await response.json() };
  } catch {
    return null;
  }
}

function reasonOf(answer) {
  if (answer === null) return 'the board does not answer';
  const error = answer.body && answer.body.error;
  return typeof error === 'string' && error !== '' ? error : `the board answered ${answer.status}`;
}

// Watch: the run's link from the board, then the game's page playing it.
// Resolves to null once on its way there, else the reason it cannot be watched.
export async function watchRun(entry, { fetch: fetchRun, location }) {
  const address = runAddress(entry.run);
  if (address === null) return 'the board gave no run to watch';
  const answer = await call(fetchRun, address);
  if (answer === null || answer.status !== 200) return reasonOf(answer);
  const page = watchAddress(answer.body.link);
  if (page === null) return 'the board gave a link that is not a run of this site';
  location.assign(page);
  return null;
}

// When into its round a score was first reached: "8.0 s", "27:03.5".
export function reachedText(ms) {
  if (!Number.isFinite(ms) || ms < 0) return '';
  const tenths = Math.round(ms / 100);
  if (tenths < 600) return `${(tenths / 10).toFixed(1)} s`;
  const minutes = Math.floor(tenths / 600);
  return `${minutes}:${((tenths % 600) / 10).toFixed(1).padStart(4, '0')}`;
}

function formatWhen(iso) {
  const when = new Date(iso);
  return Number.isNaN(when.getTime())
    ? ''
    : when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

// The table's rows for the entries, the player's own marked (and the one
// chosen, as the game's panel links to it); watch(entry) plays one.
export function rowsFor(entries, mine, document, { formatWhen: when = formatWhen, watch, chosen = '' }) {
  const own = new Set(mine.map(String));
  return entries.map((entry) => {
    const row = document.createElement('tr');
    const id = String(entry.id);
    row.className = [own.has(id) ? 'mine' : '', chosen !== '' && id === chosen ? 'chosen' : ''].join(' ').trim();
    const cells = [
      [String(entry.rank), 'number'],
      [String(entry.name), 'name'],
      [String(entry.score), 'number'],
      [String(entry.bestTrick), 'number'],
      [reachedText(entry.reachedMs), 'number'],
      [when(entry.when), 'when'],
    ];
    for (const [text, kind] of cells) {
      const cell = document.createElement('td');
      cell.className = kind;
      cell.textContent = text;
      row.append(cell);
    }
    const cell = document.createElement('td');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Watch';
    button.setAttribute('aria-label', `Watch the round of ${String(entry.name)}`);
    button.addEventListener('click', () => watch(entry, button));
    cell.append(button);
    row.append(cell);
    return row;
  });
}

// What the board said of one round, written into the stored list as it is
// now (the game's page may have changed it since).
function updateStoredRound(storage, id, changes) {
  try {
    const list = JSON.parse(storage.getItem(storedNames.sentRounds) || '[]');
    const round = Array.isArray(list) ? list.find((r) => r !== null && typeof r === 'object' && r.id === id) : null;
    if (!round) return;
    Object.assign(round, changes);
    storage.setItem(storedNames.sentRounds, JSON.stringify(list));
  } catch {
    /* a storage that refuses: the page shows it all the same */
  }
}

function ordinal(n) {
  const tens = n % 100;
  const suffix = tens >= 11 && tens <= 13 ? 'th' : ['th', 'st', 'nd', 'rd'][n % 10] || 'th';
  return `${n}${suffix}`;
}

// A round's state in words, from what the board last said of it.
export function roundState(round, today) {
  if (round.gone) return 'no longer on the board';
  if (round.status === 'refused') return `refused: ${round.reason || 'the board gave no reason'}`;
  if (round.status !== 'verified') return 'sent: being checked';
  const category =
    round.category === 'open' ? `open${round.openReason ? `: ${round.openReason}` : ''}` : round.category || '';
  const checked = category ? `checked, ${category}` : 'checked';
  if (round.reason) return `${checked}, not listed: ${round.reason}`;
  if (!round.name) return `${checked}. Give it a name to have it listed.`;
  const place = round.place && typeof round.place === 'object' ? round.place : {};
  const places = [];
  if (Number.isInteger(place.day))
    places.push(`${ordinal(place.day)} ${round.day === today ? 'today' : `on ${round.day}`}`);
  if (Number.isInteger(place.all)) places.push(`${ordinal(place.all)} of all time`);
  const listed = places.length ? `listed ${places.join(' and ')}` : 'listed';
  return category ? `${listed}, ${category}` : listed;
}

// A name the board would take, or why not (before asking it).
export function nameProblem(name) {
  if (name.trim() === '') return 'Type a name: the board lists a round only under a name.';
  const length = [...name.normalize('NFC')].length;
  if (length > longestName) return `A name has at most ${longestName} characters; this one has ${length}.`;
  return null;
}

// What the board says of a round now (its secret shows it before it is
// listed): the stored round with the board's words, or marked gone. What the
// storage keeps of it is written there too.
export async function askAboutRound(round, fetchRun, storage = null) {
  const answer = await call(fetchRun, `api/runs/${encodeURIComponent(round.id)}`, {
    headers: { 'X-Run-Secret': String(round.secret || '') },
  });
  if (answer === null) return round;
  if (answer.status === 404) return { ...round, gone: true };
  if (answer.status !== 200) return round;
  const said = answer.body;
  const fresh = { ...round };
  for (const field of ['status', 'reason', 'category', 'openReason', 'place', 'name'])
    if (field in said) fresh[field] = said[field];
  if (storage)
    updateStoredRound(storage, round.id, {
      status: fresh.status,
      category: fresh.category ?? null,
      place: fresh.place ?? null,
      name: fresh.name || '',
    });
  return fresh;
}

// Names a round: null when the board took the name (written into the
// storage), else the board's reason.
export async function nameRound(round, name, { fetch: fetchRun, storage }) {
  const player = playerKey(storage);
  if (player === null) return 'this browser has no player key to name it with';
  const answer = await call(fetchRun, `api/runs/${encodeURIComponent(round.id)}/name`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ secret: round.secret, player, name }),
  });
  if (answer === null || answer.status !== 200) return reasonOf(answer);
  const named = typeof answer.body.name === 'string' ? answer.body.name : name;
  updateStoredRound(storage, round.id, { name: named });
  try {
    storage.setItem(storedNames.boardName, named);
  } catch {
    /* the next box starts empty */
  }
  return null;
}

function modeName(mode) {
  return mode === 'simulation' ? 'Simulation' : 'Arcade';
}

// One of "Your rounds": what it was, its state, and a box to name it while
// it has no name and the board may still list it.
export function roundItem(round, document, world, today) {
  const item = document.createElement('li');
  item.className = world.chosen === round.id ? 'chosen' : '';
  item.id = `round-${round.id}`;
  const what = document.createElement('p');
  const score = Number.isInteger(round.score) ? round.score : '?';
  what.textContent = `${modeName(round.mode)}, ${score} points${round.day ? `, ${round.day}` : ''}`;
  if (round.name) {
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = ` as ${round.name}`;
    what.append(name);
  }
  const state = document.createElement('p');
  state.className = 'state';
  state.textContent = roundState(round, today);
  item.append(what, state);
  const nameable = !round.name && !round.gone && round.status !== 'refused' && !round.reason && round.secret;
  if (!nameable) return item;

  const form = document.createElement('form');
  form.className = 'name-round';
  const label = document.createElement('label');
  label.textContent = 'Name';
  const box = document.createElement('input');
  box.type = 'text';
  box.name = 'name';
  box.autocomplete = 'nickname';
  box.setAttribute('aria-describedby', 'name-rules');
  box.value = rememberedName(world.storage);
  label.append(box);
  const save = document.createElement('button');
  save.type = 'submit';
  save.textContent = 'Name it';
  const said = document.createElement('p');
  said.className = 'said';
  said.setAttribute('role', 'status');
  form.append(label, save, said);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const name = box.value;
    const problem = nameProblem(name);
    if (problem !== null) {
      said.textContent = problem;
      return;
    }
    save.disabled = true;
    said.textContent = 'Naming it…';
    const refused = await nameRound(round, name, world);
    save.disabled = false;
    if (refused !== null) {
      said.textContent = `The board did not take that name: ${refused}.`;
      return;
    }
    const fresh = await askAboutRound({ ...round, name }, world.fetch, world.storage);
    item.replaceWith(roundItem(fresh, document, world, today));
  });
  item.append(form);
  return item;
}

// Fills "Your rounds": the stored rounds newest first, the newest asked
// about (a pending round's verdict, a place that moved).
async function showYourRounds(document, world, today) {
  const section = document.getElementById('yours');
  const list = document.getElementById('your-rounds');
  const rounds = sentRounds(world.storage).reverse();
  section.hidden = rounds.length === 0;
  if (rounds.length === 0) return;
  list.replaceChildren(...rounds.map((round) => roundItem(round, document, world, today)));
  await Promise.all(
    rounds.slice(0, mostAskedAbout).map(async (round) => {
      const fresh = await askAboutRound(round, world.fetch, world.storage);
      const shown = document.getElementById(`round-${round.id}`);
      if (!shown) return;
      // A name being typed stays: only the words of its state change.
      if (shown.contains(document.activeElement) && (fresh.name === '' || fresh.name === round.name))
        shown.querySelector('.state').textContent = roundState(fresh, today);
      else shown.replaceWith(roundItem(fresh, document, world, today));
    }),
  );
  const chosen = world.chosen && document.getElementById(`round-${world.chosen}`);
  if (chosen && chosen.scrollIntoView) chosen.scrollIntoView({ block: 'center' });
}

function currentChoice(form) {
  const checked = (name) => form.querySelector(`input[name="${name}"]:checked`).value;
  return { mode: checked('mode'), day: checked('day'), category: checked('category'), rules: checked('rules') };
}

// What an empty board says: where the runs are when the other category has
// some (a first view never says there are none when there are), and today's
// ride when it is today's.
export function emptyBoardText(choice, othersHere) {
  const other = choice.category === 'live' ? 'open' : 'live';
  if (othersHere > 0)
    return `No ${choice.category} runs on this board yet; ${othersHere} ${other} ${othersHere === 1 ? 'run is' : 'runs are'} under ${other === 'live' ? 'Live' : 'Open'}.`;
  return choice.day === 'today'
    ? "No runs on today's board yet: ride Today's ride, or see All time."
    : 'No runs on this board yet.';
}

let shownChoice = 0; // the latest board asked for: an older answer is not shown over it

async function show(document, world, today) {
  const status = document.getElementById('status');
  const table = document.getElementById('entries');
  const body = table.querySelector('tbody');
  const choice = currentChoice(document.getElementById('choice'));
  const asked = ++shownChoice;
  const answer = await call(world.fetch, boardAddress(choice, today));
  if (asked !== shownChoice) return false;
  if (answer === null || answer.status !== 200 || !Array.isArray(answer.body.entries)) {
    document.body.dataset.state = 'no-board';
    status.textContent = 'No board answers at this address. The game still plays: choose Play.';
    table.hidden = true;
    return false;
  }
  const entries = answer.body.entries;
  const watch = async (entry, button) => {
    button.disabled = true;
    status.textContent = 'Fetching the run…';
    const problem = await watchRun(entry, world);
    button.disabled = false;
    if (problem !== null) status.textContent = `This run cannot be watched: ${problem}.`;
  };
  const mine = rememberedRuns(world.storage);
  body.replaceChildren(...rowsFor(entries, mine, document, { watch, chosen: world.chosen }));
  table.hidden = entries.length === 0;
  let others = 0;
  if (entries.length === 0) {
    const other = { ...choice, category: choice.category === 'live' ? 'open' : 'live' };
    const answered = await call(world.fetch, boardAddress(other, today));
    if (asked !== shownChoice) return false;
    if (answered !== null && answered.status === 200 && Array.isArray(answered.body.entries))
      others = answered.body.entries.length;
  }
  status.textContent = entries.length === 0 ? emptyBoardText(choice, others) : '';
  document.body.dataset.state = 'ready';
  return true;
}

// Sets the choice from the page's query (board.html?mode=simulation&day=today...);
// with none, the page opens on All time. A round named by run=ID (the game's
// panel links to it) chooses its mode, and its day's board while that is today.
export function applyQuery(form, search, rounds = [], today = '') {
  const query = new URLSearchParams(search);
  const wanted = {};
  const round = rounds.find((r) => r.id === query.get('run'));
  if (round) {
    wanted.mode = round.mode;
    if (round.day === today) wanted.day = 'today';
    if (round.category) wanted.category = round.category;
  }
  for (const name of ['mode', 'day', 'category', 'rules']) {
    const value = query.get(name) ?? wanted[name];
    const input = [...form.elements].find((e) => e.name === name && e.value === value);
    if (input) input.checked = true;
  }
}

function pageStorage() {
  try {
    return globalThis.localStorage;
  } catch {
    return null; // storage turned off: no rounds of this browser
  }
}

const noStorage = { getItem: () => null, setItem: () => {} };

export function startBoardPage(document, world) {
  const today = utcDay(new Date());
  const chosen = new URLSearchParams(world.location.search).get('run') || '';
  const here = { ...world, storage: world.storage || noStorage, chosen };
  const form = document.getElementById('choice');
  applyQuery(form, world.location.search, sentRounds(here.storage), today);
  form.addEventListener('change', () => show(document, here, today));
  show(document, here, today).then((answered) => {
    if (answered) showYourRounds(document, here, today);
  });
}

if (typeof document !== 'undefined')
  startBoardPage(document, { fetch: (...args) => fetch(...args), location, storage: pageStorage() });
