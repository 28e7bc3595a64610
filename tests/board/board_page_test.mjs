// The board page's parts, under node:test with a small document of its own:
// the API address of a choice and the board it opens on, the rows (names as
// text, the player's own marked, Watch fetching the run's link), and "Your
// rounds" (their state asked with the round's secret, naming one later with
// the board's reason on a refusal, damaged storage).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  applyQuery,
  askAboutRound,
  boardAddress,
  emptyBoardText,
  nameRound,
  roundItem,
  roundState,
  rowsFor,
  watchRun,
} from '../../site/board.js';
import { sentRounds } from '../../site/board_client.js';

// Just enough of a document: elements with text, never parsed HTML.
function element(tag) {
  return {
    tag,
    children: [],
    attributes: {},
    listeners: {},
    className: '',
    textContent: '',
    value: '',
    append(...nodes) {
      this.children.push(...nodes);
    },
    setAttribute(name, value) {
      this.attributes[name] = value;
    },
    addEventListener(kind, listener) {
      this.listeners[kind] = listener;
    },
    replaceWith(other) {
      this.replacedBy = other;
    },
  };
}
const fakeDocument = { createElement: element };
const find = (node, tag) => (node.tag === tag ? node : node.children.map((c) => find(c, tag)).find(Boolean));

function storage(items = {}) {
  const kept = new Map(Object.entries(items));
  return { getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, String(v)), kept };
}

// A board answering each "METHOD address" from a table: [status, body]; the calls it had.
function fakeBoard(answers) {
  const calls = [];
  const fetchRun = async (address, options = {}) => {
    const method = options.method || 'GET';
    calls.push({ method, address, headers: options.headers || {}, body: options.body && JSON.parse(options.body) });
    const queue = answers[`${method} ${address}`];
    if (!queue || queue.length === 0) throw new Error(`no answer for ${method} ${address}`);
    const [status, body] = queue.length > 1 ? queue.shift() : queue[0];
    return { status, headers: { get: () => 'application/json' }, json: async () => body };
  };
  return { fetch: fetchRun, calls };
}

test('the address of a board choice, and the board the page opens on', () => {
  const choice = { mode: 'simulation', day: 'today', category: 'open', rules: 'any' };
  assert.equal(boardAddress(choice, '2026-12-21'), 'api/board?mode=simulation&day=2026-12-21&category=open&rules=any');
  assert.equal(boardAddress({ ...choice, day: 'all' }, '2026-12-21').includes('day=all'), true);

  // The form's choice after the query (board.html checks All time; the browser test sees it).
  const checkedAfter = (search, rounds = []) => {
    const state = { mode: 'arcade', day: 'all', category: 'live' };
    const form = {
      elements: Object.entries({ mode: ['arcade', 'simulation'], day: ['all', 'today'], category: ['live', 'open'] })
        .flatMap(([name, values]) => values.map((value) => ({ name, value })))
        .map((input) => ({
          ...input,
          set checked(on) {
            if (on) state[input.name] = input.value;
          },
        })),
    };
    applyQuery(form, search, rounds, '2027-01-04');
    return state;
  };
  assert.deepEqual(checkedAfter('?day=today'), { mode: 'arcade', day: 'today', category: 'live' });
  assert.deepEqual(checkedAfter('?day=tomorrow&mode=x'), { mode: 'arcade', day: 'all', category: 'live' });
  // A round the game's panel links to: its mode, its day's board while that is today.
  const rounds = [
    { id: 'a1', mode: 'simulation', day: '2027-01-04', category: 'open' },
    { id: 'b2', mode: 'simulation', day: '2027-01-01', category: 'live' },
  ];
  assert.deepEqual(checkedAfter('?run=a1', rounds), { mode: 'simulation', day: 'today', category: 'open' });
  assert.deepEqual(checkedAfter('?run=b2', rounds), { mode: 'simulation', day: 'all', category: 'live' });

  // An empty board says where the runs are.
  const all = { mode: 'arcade', day: 'all', category: 'live', rules: 'clean' };
  assert.equal(emptyBoardText(all, 0), 'No runs on this board yet.');
  assert.equal(emptyBoardText(all, 3), 'No live runs on this board yet; 3 open runs are under Open.');
  assert.equal(
    emptyBoardText({ ...all, category: 'open' }, 1),
    'No open runs on this board yet; 1 live run is under Live.',
  );
  assert.match(emptyBoardText({ ...all, day: 'today' }, 0), /ride Today's ride, or see All time/);
});

test("rows hold names as text and mark the player's own; Watch plays only this site's runs", async () => {
  const entries = [
    {
      rank: 1,
      name: '<img src=x onerror=alert(1)>',
      score: 900,
      bestTrick: 9,
      reachedMs: 8016.667,
      id: 'a7',
      run: '/api/runs/a7/run',
    },
    { rank: 2, name: 'Bob', score: -150, bestTrick: 0, reachedMs: 1623456, id: 'b8', run: '/api/runs/b8/run' },
  ];
  const watched = [];
  const rows = rowsFor(entries, ['a7'], fakeDocument, { formatWhen: () => 'then', watch: (e) => watched.push(e.id) });
  assert.deepEqual(
    rows.map((r) => [r.className, r.children.slice(0, 5).map((c) => c.textContent)]),
    [
      ['mine', ['1', '<img src=x onerror=alert(1)>', '900', '9', '8.0 s']],
      ['', ['2', 'Bob', '-150', '0', '27:03.5']],
    ],
  );
  find(rows[1], 'button').listeners.click();
  assert.deepEqual(watched, ['b8']);

  // Watch asks the board for the link, and goes to the game's page with it.
  const cases = [
    [{ run: '/api/runs/a7/run' }, [200, { link: '/#run=abc-_=' }], null, './#run=abc-_='],
    [{ run: '/api/runs/a7/run' }, [200, { link: 'javascript:alert(1)' }], /not a run of this site/, null],
    [{ run: '/api/runs/a7/run' }, [403, { error: 'the run is shown once it is listed' }], /once it is listed/, null],
    [{ run: 'https://elsewhere.example/x' }, null, /no run to watch/, null],
  ];
  for (const [entry, answer, problem, page] of cases) {
    const board = fakeBoard(answer ? { 'GET api/runs/a7/run': [answer] } : {});
    const went = [];
    const said = await watchRun(entry, { fetch: board.fetch, location: { assign: (to) => went.push(to) } });
    if (problem) assert.match(said, problem);
    else assert.equal(said, null);
    assert.deepEqual(went, page ? [page] : []);
  }
});

test("a round's state in words", () => {
  const today = '2027-01-04';
  const cases = [
    [{ status: 'pending' }, 'sent: being checked'],
    [{ status: 'refused', reason: 'a copy of a ride already sent' }, 'refused: a copy of a ride already sent'],
    [{ status: 'verified', category: 'live', name: '' }, 'checked, live. Give it a name to have it listed.'],
    [
      { status: 'verified', category: 'open', openReason: 'the ride was paused for 12 s', name: 'Al', place: null },
      'listed, open: the ride was paused for 12 s',
    ],
    [
      { status: 'verified', category: 'live', name: 'Al', day: today, place: { day: 3, all: 17 } },
      'listed 3rd today and 17th of all time, live',
    ],
    [
      { status: 'verified', category: 'live', name: 'Al', day: '2027-01-01', place: { day: 11, all: 22 } },
      'listed 11th on 2027-01-01 and 22nd of all time, live',
    ],
    [
      { status: 'verified', category: null, name: '', reason: 'the round ended by Esc' },
      'checked, not listed: the round ended by Esc',
    ],
    [{ status: 'pending', gone: true }, 'no longer on the board'],
  ];
  for (const [round, words] of cases) assert.equal(roundState(round, today), words, JSON.stringify(round));
});

test('your rounds: damaged storage, the state asked with the secret, a round named later', async () => {
  for (const damaged of ['{not json', '{"id":"x"}', '[null, 3, {"id":""}]'])
    assert.deepEqual(sentRounds(storage({ 'farrowick-board-rounds': damaged })), []);
  const broken = { getItem: () => { throw new Error('storage is off'); } }; // prettier-ignore
  assert.deepEqual(sentRounds(broken), []);

  const round = {
    id: 'c3',
    secret: 'f'.repeat(32),
    mode: 'arcade',
    score: -150,
    day: '2027-01-04',
    name: '',
    status: 'pending',
  };
  const kept = storage({
    'farrowick-board-rounds': JSON.stringify([round]),
    'farrowick-player-key': 'a'.repeat(32),
  });
  const board = fakeBoard({
    'GET api/runs/c3': [
      [200, { id: 'c3', status: 'verified', category: 'live', name: '', place: null, reason: null }],
      [200, { id: 'c3', status: 'verified', category: 'live', name: 'Rider', place: { day: 1, all: 5 }, reason: null }],
    ],
    'POST api/runs/c3/name': [
      [409, { error: 'that name is taken' }],
      [200, { id: 'c3', name: 'Rider' }],
    ],
  });
  const fresh = await askAboutRound(round, board.fetch);
  assert.deepEqual(board.calls[0].headers, { 'X-Run-Secret': round.secret });
  assert.equal(roundState(fresh, '2027-01-04'), 'checked, live. Give it a name to have it listed.');
  assert.deepEqual((await askAboutRound(round, fakeBoard({ 'GET api/runs/c3': [[404, {}]] }).fetch)).gone, true);

  // Named from its item: the rules first, then the board's word.
  const world = { fetch: board.fetch, storage: kept, chosen: '' };
  const item = roundItem(fresh, fakeDocument, world, '2027-01-04');
  assert.equal(item.children[0].textContent, 'Arcade, -150 points, 2027-01-04');
  const form = find(item, 'form');
  const box = find(form, 'input');
  const said = form.children[2];
  const submit = () => form.listeners.submit({ preventDefault() {} });
  for (const [typed, words] of [
    ['   ', /Type a name/],
    ['x'.repeat(25), /at most 24 characters; this one has 25/],
  ]) {
    box.value = typed;
    await submit();
    assert.match(said.textContent, words);
  }
  assert.equal(board.calls.filter((c) => c.method === 'POST').length, 0, 'nothing sent that the rules refuse');
  box.value = 'Rider';
  await submit();
  assert.equal(said.textContent, 'The board did not take that name: that name is taken.');
  await submit();
  const naming = board.calls.find((c) => c.method === 'POST');
  assert.deepEqual(naming.body, { secret: round.secret, player: 'a'.repeat(32), name: 'Rider' });
  assert.equal(JSON.parse(kept.kept.get('farrowick-board-rounds'))[0].name, 'Rider', 'the name kept');
  assert.equal(kept.kept.get('farrowick-board-name'), 'Rider');
  assert.equal(item.replacedBy.children[1].textContent, 'listed 1st today and 5th of all time, live');
  assert.deepEqual(JSON.parse(kept.kept.get('farrowick-board-rounds'))[0].place, { day: 1, all: 5 });

  // Without a player key, the board is not asked.
  const keyless = await nameRound(round, 'Rider', { fetch: fakeBoard({}).fetch, storage: storage() });
  assert.match(keyless, /no player key/);
});
