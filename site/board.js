// The board's page: the top runs per mode, for today and for all time, live
// and open, clean or with any rules. Names are written as text, never as HTML.
import { rememberedRuns } from './board_client.js';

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

// The table's rows for the entries, the player's own marked.
export function rowsFor(entries, mine, document, formatWhen) {
  const own = new Set(mine.map(String));
  return entries.map((entry) => {
    const row = document.createElement('tr');
    if (own.has(String(entry.id))) row.className = 'mine';
    const cells = [
      [String(entry.rank), 'number'],
      [String(entry.name), 'name'],
      [String(entry.score), 'number'],
      [String(entry.bestTrick), 'number'],
      [formatWhen(entry.when), 'when'],
    ];
    for (const [text, kind] of cells) {
      const cell = document.createElement('td');
      cell.className = kind;
      cell.textContent = text;
      row.append(cell);
    }
    const watch = document.createElement('td');
    const link = document.createElement('a');
    link.className = 'button';
    link.textContent = 'Watch';
    // Only the board's own replay links: a run's fragment on this site.
    link.href = /^\/#run=[A-Za-z0-9_=-]+$/.test(entry.link) ? `.${entry.link}` : './';
    watch.append(link);
    row.append(watch);
    return row;
  });
}

function formatWhen(iso) {
  const when = new Date(iso);
  return Number.isNaN(when.getTime())
    ? ''
    : when.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

function currentChoice(form) {
  const checked = (name) => form.querySelector(`input[name="${name}"]:checked`).value;
  return { mode: checked('mode'), day: checked('day'), category: checked('category'), rules: checked('rules') };
}

async function show(document) {
  const status = document.getElementById('status');
  const table = document.getElementById('entries');
  const body = table.querySelector('tbody');
  const choice = currentChoice(document.getElementById('choice'));
  let answer;
  try {
    const response = await fetch(boardAddress(choice, utcDay(new Date())));
    if (!(response.headers.get('Content-Type') || '').startsWith('application/json')) throw new Error('no board');
    answer = await response.json();
    if (!response.ok) throw new Error(answer.error || `status ${response.status}`);
  } catch {
    document.body.dataset.state = 'no-board';
    status.textContent = 'No board answers at this address. The game still plays: choose Play.';
    table.hidden = true;
    return;
  }
  document.body.dataset.state = 'ready';
  body.replaceChildren(...rowsFor(answer.entries, rememberedRuns(), document, formatWhen));
  table.hidden = answer.entries.length === 0;
  status.textContent = answer.entries.length === 0 ? 'No runs on this board yet.' : '';
}

// Sets the choice from the page's query (board.html?mode=simulation&day=all...).
export function applyQuery(form, search) {
  const query = new URLSearchParams(search);
  for (const name of ['mode', 'day', 'category', 'rules']) {
    const wanted = query.get(name);
    const input = [...form.elements].find((e) => e.name === name && e.value === wanted);
    if (input) input.checked = true;
  }
}

export function startBoardPage(document) {
  const form = document.getElementById('choice');
  applyQuery(form, document.location.search);
  form.addEventListener('change', () => show(document));
  show(document);
}

if (typeof document !== 'undefined') startBoardPage(document);
