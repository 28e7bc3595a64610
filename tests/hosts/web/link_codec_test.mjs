// The share link's codec on its own: a run goes into a link and comes back
// as it was, a link made by an earlier version of the page still opens, and
// a damaged, over-long or oversized link is refused with the player's words.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { linkFor, runFromLink, LinkError } from '../../../site/link_codec.js';

const fragmentOf = (link) => link.slice(link.indexOf('#run=') + 5);

test('a run comes back from its link as it went', async () => {
  const runs = [
    // A recording, whose times go into steps.
    {
      keys: 'clock 1000\n300.000000 enter\n2500.125000 space\n2600.125000 space\nend 5000.000000\n',
      records: new Uint8Array([52, 48, 10, 0xff, 0x80, 0]),
      args: ['--sim'],
    },
    // A hand-written script, kept as it is, without records or words.
    { keys: 'clock 1000\n300 enter\n# a note\n2500 space\n', records: null, args: [] },
  ];
  for (const run of runs) {
    const link = await linkFor(run, 'https://example.org/farrowick/');
    assert.match(link, /^https:\/\/example\.org\/farrowick\/#run=[A-Za-z0-9_-]+$/);
    assert.deepEqual(await runFromLink(fragmentOf(link)), run);
  }
});

test('a link made by an earlier version of the page still opens', async () => {
  const made =
    'PcpBCsIwEEbhq4R_nZZJaje5iuOipEMRdVoyxU0RvJmgF5Ng8S0_3oY7UvAYymRIRzSNnW84eRTJcxkNCQdi_bzeT3jYKkulfJ3zxQUiYu1oz4muUlhjJAqxr2LLkIU1_JcdREdXh_bHrHh8AQ';
  assert.deepEqual(await runFromLink(made), {
    keys: 'clock 1000\n300.000000 enter\n2500.125000 space\n2600.125000 space\nend 5000.000000\n',
    records: new Uint8Array([52, 48, 10, 0xff, 0x80]),
    args: ['--sim'],
  });
});

const packed = (text) => deflateRawSync(Buffer.from(text)).toString('base64url');
const payload = (fields) => packed(JSON.stringify({ v: 1, args: [], records: null, steps: 'clock 1000\n', ...fields }));

test('a link that cannot be played says why, in words for the player', async () => {
  const cases = [
    ['characters no link has', '@@@@', /damaged \(it holds characters a run has not\)/],
    ['a length no base64 has', 'AAAAA', /damaged/],
    ['bytes that are no deflate', Buffer.from('not a run at all').toString('base64url'), /cannot be unpacked/],
    ['a cut-off run', payload({}).slice(0, 12), /damaged/],
    ['text that is no JSON', packed('{"v":1,'), /its run is not readable/],
    ['no run of this game', packed('{"hello":"world"}'), /not a run of this game/],
    ['another version', payload({ v: 2 }), /not a run of this game/],
    ['no keys', payload({ steps: undefined }), /its run is incomplete/],
    ['words that are no list', payload({ args: '--sim' }), /its run is incomplete/],
    ['too many words', payload({ args: Array(65).fill('x') }), /its run is incomplete/],
    ['records beyond bytes', payload({ records: '\u0100' }), /its records are not readable/],
    ['too long', 'A'.repeat(65537), /too long \(65537 characters/],
    ['unpacks to too much', deflateRawSync(Buffer.alloc(4 << 20, 0x20)).toString('base64url'), /more than 1 MB/],
  ];
  for (const [what, fragment, message] of cases) {
    await assert.rejects(runFromLink(fragment), (e) => e instanceof LinkError && message.test(e.message), what);
  }
});
