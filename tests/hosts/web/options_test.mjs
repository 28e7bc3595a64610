// The program's command line from the page's address, and a shared run's
// replay in place of the page's own keys, clock and words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { programOptions, replayArguments, addOption, optionAt } from '../../../site/options.js';

const optionsOf = (query) => programOptions(new URLSearchParams(query));

test("the address's options become the program's", () => {
  assert.deepEqual(optionsOf(''), { args: ['--dir', '/records'], outputs: [], keysAddress: null, muted: false });
  const all = optionsOf('clock=1000&until=9000&keys=golden/run.keys&record&log&trace&shot=1500&shot=5000&mute');
  assert.deepEqual(all.args, [
    '--dir',
    '/records',
    '--clock',
    '1000',
    '--until',
    '9000',
    '--keys',
    '/input/keys.txt',
    '--record',
    '/output/record.keys',
    '--log',
    '/output/events.log',
    '--trace',
    '/output/trace.csv',
    '--shot',
    '1500:/output/shot-1500.png',
    '--shot',
    '5000:/output/shot-5000.png',
  ]);
  assert.deepEqual(all.outputs, ['record.keys', 'events.log', 'trace.csv', 'shot-1500.png', 'shot-5000.png']);
  assert.equal(all.keysAddress, 'golden/run.keys');
  assert.equal(all.muted, true);
  // The game's own words after "--", however they are spaced.
  assert.deepEqual(optionsOf('args=%20--sim%20%2099999%20').args, ['--dir', '/records', '--', '--sim', '99999']);
  // An option's value is the program's to judge.
  assert.deepEqual(optionsOf('until=-1').args, ['--dir', '/records', '--until', '-1']);
});

test("a shared run replays its link with the page's records folder, in place of its keys, clock and words", () => {
  const args = ['--dir', '/records', '--clock', '5', '--keys', '/input/keys.txt', '--until', '9000', '--', '--arcade'];
  const replay = replayArguments(args, '#run=abc');
  assert.deepEqual(replay, ['--dir', '/records', '--until', '9000', '--keys', '#run=abc']);
  assert.deepEqual(args.length, 10, "the page's own arguments stay as they were");
  assert.deepEqual(replayArguments(['--dir', '/records'], '#run=x'), ['--dir', '/records', '--keys', '#run=x']);
});

test("an option goes among the program's own, before the game's words", () => {
  const args = ['--dir', '/records', '--', '--record', 'x'];
  assert.equal(optionAt(args, '--record'), -1, 'a game word is no option');
  addOption(args, '--record', '/share/run.keys');
  assert.deepEqual(args, ['--dir', '/records', '--record', '/share/run.keys', '--', '--record', 'x']);
  assert.equal(optionAt(args, '--record'), 2);
});
