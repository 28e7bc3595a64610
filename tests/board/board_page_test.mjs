// The board page's pure parts, under node:test: the API address of a choice,
// the rows (names as text, the player's own marked, only the board's own
// replay links) and the remembered runs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { rememberRun, rememberedRuns } from '../../site/board_client.js';
import { boardAddress, rowsFor } from '../../site/board.js';

// Just enough of a document for rowsFor: elements with text, never parsed HTML.
const fakeDocument = {
  createElement(tag) {
    return {
      tag,
      children: [],
      className: '',
      textContent: '',
      href: '',
      append(...nodes) {
        this.children.push(...nodes);
      },
    };
  },
};

test('the address of a board choice', () => {
  const choice = { mode: 'simulation', day: 'today', category: 'open', rules: 'any' };
  assert.equal(boardAddress(choice, '2026-12-21'), 'api/board?mode=simulation&day=2026-12-21&category=open&rules=any');
  assert.equal(boardAddress({ ...choice, day: 'all' }, '2026-12-21').includes('day=all'), true);
});

test("rows hold names as text, mark the player's own and link only to the board's replays", () => {
  const entries = [
    {
      rank: 1,
      name: '<img src=x onerror=alert(1)>',
      score: 900,
      bestTrick: 90,
      id: '7',
      link: '/#run=abc-_=',
      when: '',
    },
    { rank: 2, name: 'Bob', score: 800, bestTrick: 80, id: '8', link: 'javascript:alert(1)', when: '' },
  ];
  const rows = rowsFor(entries, ['7'], fakeDocument, () => 'then');
  assert.equal(rows[0].className, 'mine');
  assert.equal(rows[1].className, '');
  assert.equal(rows[0].children[1].textContent, '<img src=x onerror=alert(1)>');
  assert.equal(rows[0].children[5].children[0].href, './#run=abc-_=');
  assert.equal(rows[1].children[5].children[0].href, './');
});

test('remembered runs survive damaged storage', () => {
  const items = new Map([['farrowick-board-mine', '{not json']]);
  const storage = { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => items.set(k, v) };
  assert.deepEqual(rememberedRuns(storage), []);
  rememberRun(5, storage);
  rememberRun('6', storage);
  rememberRun('5', storage);
  assert.deepEqual(rememberedRuns(storage), ['6', '5']);
});
