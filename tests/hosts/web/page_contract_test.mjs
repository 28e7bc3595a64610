// The page's side of the program (site/page_contract.js) against the
// program's own sources: every member the browser's build calls or writes
// is declared, with the count of arguments it passes, and none is declared
// that the program no longer uses; and the page is refused when it leaves
// one out, hands in one of its own, or takes more than the program passes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { boardCalls, makeFarrowickPage, pageCalls, programWrites } from '../../../site/page_contract.js';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const read = (file) => fs.readFileSync(path.join(source, file), 'utf8');

// The arguments of the call whose '(' is at text[open]: how many, split at the top level.
function argumentCount(text, open) {
  let depth = 0,
    count = 0,
    any = false;
  for (let i = open; i < text.length; i++) {
    const c = text[i];
    if ('([{'.includes(c)) {
      if (depth === 1) any = true;
      depth++;
    } else if (')]}'.includes(c)) {
      depth--;
      if (depth === 0) return any ? count + 1 : 0;
    } else if (depth === 1 && c === ',') count++;
    else if (depth === 1 && !/\s/.test(c)) any = true;
  }
  throw new Error('a call without its end');
}

// What a source does with the members of an object named by pattern: { calls: {name: count}, writes, reads }.
function usesIn(text, pattern) {
  const uses = { calls: {}, writes: new Set(), reads: new Set() };
  for (const m of text.matchAll(new RegExp(pattern.source + '\\.(\\w+)\\s*(\\(|=(?!=))?', 'g'))) {
    const [whole, name, after] = m;
    if (after === '(') {
      const count = argumentCount(text, m.index + whole.length - 1);
      assert.ok(
        !(name in uses.calls) || uses.calls[name] === count,
        `${name} is called with ${count} arguments and other counts`,
      );
      uses.calls[name] = count;
    } else if (after) uses.writes.add(name);
    else uses.reads.add(name);
  }
  return uses;
}

test('the page declares what the program calls and writes on it, and nothing it does not', () => {
  const program = [
    'hosts/web/web_view.cpp',
    'hosts/web/web_page.cpp',
    'hosts/web/records.js',
    'hosts/web/board_services.js',
  ]
    .map(read)
    .join('\n');
  const page = usesIn(program, /Module\.farrowickPage/);
  assert.deepEqual(page.calls, { ...pageCalls });
  assert.deepEqual([...page.writes].sort(), Object.keys(programWrites).sort());
  // Read only: the board's side, and what the program writes (modesSet counts up).
  assert.deepEqual([...page.reads].sort(), ['board', 'modesSet']);

  // The board's services call the side through their own name for it.
  const board = usesIn(read('hosts/web/board_services.js'), /\bpage(?:\(\))?/);
  assert.deepEqual(board.calls, { ...boardCalls });
  assert.deepEqual([...board.reads], ['wishes']);
});

const noop = (count) => [() => {}, (a) => a, (a, b) => [a, b], (a, b, c) => [a, b, c]][Math.min(count, 3)];
const everyCall = () => Object.fromEntries(Object.keys(pageCalls).map((name) => [name, noop(pageCalls[name])]));
const side = () => ({ todaysRide: () => false, here() {}, news() {}, wishes: [] });

test("a page with every call is the program's, its written values at their start", () => {
  const board = side();
  const page = makeFarrowickPage(everyCall(), board);
  assert.equal(page.board, board);
  assert.equal(page.emulatedMs, 0);
  assert.equal(page.modesSet, 0);
  page.emulatedMs = 1234.5;
  assert.equal(page.emulatedMs, 1234.5);
  assert.throws(() => {
    page.emulatedNs = 1; // a name the page does not declare
  }, TypeError);
});

test('a page that leaves a call out, adds one or takes too much is refused, naming it', () => {
  const { show, ...withoutShow } = everyCall();
  void show;
  const { news, ...sideWithoutNews } = side();
  void news;
  const cases = [
    ['a call left out', withoutShow, side(), /the page: show is not given/],
    ['a call that is no function', { ...everyCall(), paused: true }, side(), /the page: paused is not given/],
    ['a call of its own', { ...everyCall(), emulatedNs: () => 0 }, side(), /emulatedNs is no member/],
    [
      'more arguments than the program passes',
      { ...everyCall(), padInputs: (a, b) => a + b },
      side(),
      /padInputs takes 2/,
    ],
    ['no board', everyCall(), null, /wishes is not a list/],
    ['a board call left out', everyCall(), sideWithoutNews, /the board: news is not given/],
    ['a board without its wishes', everyCall(), { ...side(), wishes: undefined }, /wishes is not a list/],
  ];
  for (const [what, calls, board, refusal] of cases) {
    assert.throws(() => makeFarrowickPage(calls, board), refusal, what);
  }
});
