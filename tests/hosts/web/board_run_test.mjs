// The Board panel of the game's page (site/board_run.js) with a fake page:
// it opens once for each round as it ends, without taking a key held from
// the game; the client's words go to the panel or, once it is closed, under
// the picture; a name or a discard goes to the program's client as a wish,
// an empty or over-long name is refused with a word; and a player's key
// from another browser is taken only when it is one, under the name the
// program's client reads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { fakePage } from './fake_page.mjs';
import { createBoardRun, sentence } from '../../../site/board_run.js';
import { storedNames } from '../../../site/board_client.js';

const ids = [
  'board-panel',
  'board-words',
  'board-entry',
  'board-name',
  'board-name-form',
  'board-name-problem',
  'board-name-rules',
  'board-note',
  'board-note-entry',
  'board-line',
  'board-discard',
  'board-close',
  'board-open',
  'todays-ride',
  'help-key',
  'player-key',
  'player-key-note',
  'player-key-copy',
  'player-key-use',
  'player-key-paste',
  'view',
];

function openBoard(items) {
  const page = fakePage({ ids, items });
  const $ = (id) => page.elements[id];
  $('board-panel').hidden = true;
  const board = createBoardRun({ view: $('view') });
  return { page, $, board };
}
const sending = (round) => ({ round, stage: 'sending', text: 'sending your round', entry: '', nameTaken: false });

test('the panel opens once for each round as it ends, and its words then go under the picture', () => {
  const { page, $, board } = openBoard({ [storedNames.boardName]: 'Ann' });
  board.side.here(true);
  board.side.news(sending(0));
  assert.equal(board.isOpen(), true);
  assert.equal($('board-words').textContent, 'Sending your round.');
  assert.equal($('board-name').value, 'Ann', 'the name given last');
  assert.equal(page.document.activeElement, $('board-name'), 'no key held: the name box takes the keys');
  board.side.news({
    round: 0,
    stage: 'listed',
    text: 'listed 3rd today!',
    entry: 'board.html#run=r1',
    nameTaken: false,
  });
  assert.equal($('board-words').textContent, 'Listed 3rd today!');
  assert.equal($('board-entry').href, 'board.html#run=r1');
  assert.equal(page.document.body.dataset.board, 'listed');

  board.close();
  assert.equal(page.document.activeElement, $('view'));
  assert.equal($('board-note').textContent, 'Listed 3rd today!', 'the words stay in sight');
  board.side.news(sending(0));
  assert.equal(board.isOpen(), false, 'not again for the same round');
  assert.equal($('board-note').textContent, 'Sending your round.');
  board.side.news(sending(1));
  assert.equal(board.isOpen(), true, 'the next round');
  board.side.here(true); // Play again: its rounds count from 0 again
  board.close();
  board.side.news(sending(0));
  assert.equal(board.isOpen(), true);
});

test("a key held from the game as the panel opens is not the panel's", () => {
  const { page, $, board } = openBoard();
  page.fireOnWindow('keydown', { code: 'Space' });
  board.side.news(sending(0));
  assert.equal(page.document.activeElement, $('board-panel'), 'the panel, not the name box');
  assert.equal(board.heldFromTheGame({ code: 'Space' }), true);
  assert.equal(board.heldFromTheGame({ code: 'KeyA' }), false);
  page.fireOnWindow('keyup', { code: 'Space' });
  assert.equal(board.heldFromTheGame({ code: 'Space' }), false);
  assert.equal(page.document.activeElement, $('board-name'), 'every key up: the name box');
});

test('a name or a discard goes to the client as a wish; an empty or long name is refused with a word', async () => {
  const { $, board } = openBoard();
  board.side.news(sending(2));
  const submit = () => $('board-name-form').fire('submit');
  $('board-name').value = '   ';
  await submit();
  assert.match($('board-name-problem').textContent, /empty/);
  assert.equal($('board-name-problem').hidden, false);
  assert.deepEqual(board.side.wishes, []);

  $('board-name').value = 'Ann';
  await $('board-name').fire('input');
  $('board-name').value = 'a'.repeat(24) + '\u00e9'; // 25 characters
  await $('board-name').fire('input');
  assert.equal($('board-name').value, 'Ann', 'the 25th character is not taken');
  assert.match($('board-name-problem').textContent, /at most 24 characters/);
  $('board-name').value = 'e\u0301'.repeat(24); // 24 characters once composed
  await $('board-name').fire('input');
  assert.equal($('board-name-problem').hidden, true);

  $('board-name').value = '  Ann B  ';
  await submit();
  await $('board-discard').fire('click');
  assert.deepEqual(board.side.wishes, [
    { kind: 'name', round: 2, name: 'Ann B' },
    { kind: 'discard', round: 2, name: '' },
  ]);

  board.side.news({ round: 2, stage: 'named', text: 'that name is taken', entry: '', nameTaken: true });
  assert.equal($('board-name-problem').textContent, 'that name is taken');
  board.side.news({ round: 2, stage: 'discarded', text: 'discarded', entry: '', nameTaken: false });
  assert.equal($('board-name-form').hidden, true);
});

test("a pasted player's key is kept only when it is one, where the program's client reads it", async () => {
  const { page, $ } = openBoard();
  const cases = [
    ['not a key', false],
    ['0123456789abcdef0123456789abcde', false], // 31 digits
    ['0123456789abcdef0123456789abcdeg', false],
    ['  0123456789ABCDEF0123456789ABCDEF ', true],
  ];
  for (const [given, taken] of cases) {
    $('player-key-paste').value = given;
    await $('player-key-use').fire('click');
    assert.equal(page.kept.has(storedNames.playerKey), taken, given);
  }
  assert.equal(page.kept.get(storedNames.playerKey), '0123456789abcdef0123456789abcdef');
  assert.equal($('player-key').value, '0123456789abcdef0123456789abcdef', 'Help shows it');
});

test("the page reads the client's storage under the program's own names", () => {
  const header = fs.readFileSync(
    path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../board_client/stored_rounds.h'),
    'utf8',
  );
  const named = (constant) => header.match(new RegExp(`${constant} = "([^"]+)"`))[1];
  assert.deepEqual(storedNames, {
    sentRounds: named('sentRoundsKey'),
    playerKey: named('playerKeyKey'),
    boardName: named('boardNameKey'),
  });
});

test("the client's words end as a sentence", () => {
  for (const [said, shown] of [
    ['', ''],
    ['sent', 'Sent.'],
    ['listed 3rd!', 'Listed 3rd!'],
    ['is it?', 'Is it?'],
  ])
    assert.equal(sentence(said), shown);
});
