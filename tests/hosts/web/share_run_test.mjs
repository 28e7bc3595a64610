// "Share this run" in the page (site/share.js) with a fake page and a fake
// program: a shared run's link replaces the page's arguments and plays its
// own keys; the run so far is read from the program's memory up to its end,
// and at the end from its recording; the link is always the program's
// (--link, run aside), and its failure is told; a shared run the program
// refuses gets the program's reason in the right box; and Play again after
// a shared run is the viewer's own game, with the link gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fakePage } from './fake_page.mjs';
import { createShare, spoken } from '../../../site/share.js';

const ids = [
  'share-line',
  'share-note',
  'play-yourself',
  'play-yourself-line',
  'share-panel',
  'share-panel-text',
  'share-link',
  'ended',
  'again',
  'share-close',
  'share-run',
  'save-clip',
  'view',
];
const runFile = '/runs/run.keys';

// The program's calls for its command line: a fragment "#run=..." is a shared run.
const calls = {
  run: (args, fragment) =>
    fragment.startsWith('#run=')
      ? { args: ['--keys', '/shared.keys', '--record', runFile], recording: runFile, shared: fragment }
      : { args: [...args, '--record', runFile], recording: runFile, shared: null },
};

// A program whose memory holds text at 64, and whose files are files.
function fakeProgram(files = {}) {
  const memory = new Uint8Array(256);
  return {
    HEAPU8: memory,
    FS: {
      mkdirTree() {},
      readFile(file) {
        if (!(file in files)) throw new Error('ENOENT');
        return files[file];
      },
    },
    soFar(text) {
      memory.fill(0);
      memory.set(new TextEncoder().encode(text), 64);
    },
    _farrowick_run_so_far: () => 64,
  };
}

// The program run aside: what it was asked, and its answer.
function fakeAside(answer) {
  const asked = [];
  const aside = async (args, files) => {
    asked.push({ args, files });
    return answer;
  };
  return { aside, asked };
}

async function startShare({ hash = '', files, answer = { status: 0, out: ['https://x/#run=abc'], err: [] } } = {}) {
  const page = fakePage({ ids });
  for (const id of ['share-panel', 'ended', 'share-line', 'play-yourself-line']) page.elements[id].hidden = true;
  page.location.hash = hash;
  const share = createShare({ view: page.elements.view });
  const setup = { args: ['--clock', '1000'], calls };
  await share.setUp(setup);
  const program = fakeProgram(files);
  const { aside, asked } = fakeAside(answer);
  share.attach(program, aside);
  return { page, share, setup, program, asked, note: () => page.elements['share-note'].textContent };
}
const settle = () => new Promise((done) => setTimeout(done, 0));

test("a shared run takes the page's arguments and plays its own keys until it ends", async () => {
  const own = await startShare();
  assert.deepEqual(own.setup.args, ['--clock', '1000', '--record', runFile]);
  assert.equal(own.share.watching(), false);
  assert.equal(own.share.shared, null);

  const { page, share, setup, note } = await startShare({ hash: '#run=abc' });
  assert.deepEqual(setup.args, ['--keys', '/shared.keys', '--record', runFile]);
  assert.equal(share.shared, '#run=abc');
  assert.equal(share.watching(), true);
  assert.match(note(), /shared with you/);
  assert.equal(page.elements['play-yourself-line'].hidden, false);
  share.ended(0, []);
  assert.equal(share.watching(), false, 'the player takes the keys at its end');
});

test('the run so far comes from the program, and at its end from its recording', async () => {
  const bytes = new TextEncoder().encode('farrowick run 1\nend 5000\n');
  const { share, program } = await startShare({ files: { [runFile]: bytes } });
  program.soFar('');
  assert.equal(share.currentRun(), null, 'nothing before it has started');
  program.soFar('farrowick run 1\nend 120\n');
  assert.equal(new TextDecoder().decode(share.currentRun()), 'farrowick run 1\nend 120\n');
  share.ended(0, []);
  assert.deepEqual(share.currentRun(), bytes);

  const empty = await startShare({ files: { [runFile]: new Uint8Array(0) } });
  empty.share.ended(1, ['farrowick: no such option']);
  assert.equal(empty.share.currentRun(), null, 'a program that never ran recorded nothing');
});

test("the link is the program's own, made aside; its failure is told", async () => {
  const made = await startShare();
  made.program.soFar('farrowick run 1\n');
  assert.equal(await made.share.linkOf(made.share.currentRun()), 'https://x/#run=abc');
  assert.deepEqual(made.asked[0].args, ['--link', '/aside/run.keys', '--site', 'https://farrowick.example/play/']);
  assert.deepEqual(Object.keys(made.asked[0].files), ['/aside/run.keys']);

  // At its end the link is made at once and kept for Share this run.
  made.program.FS.readFile = () => new TextEncoder().encode('farrowick run 1\nend 10\n');
  made.share.ended(0, []);
  await settle();
  assert.equal(made.share.link, 'https://x/#run=abc');
  assert.equal(made.page.document.body.dataset.share, 'https://x/#run=abc');

  const refused = await startShare({ answer: { status: 2, out: [], err: ['farrowick: the run is too long'] } });
  await assert.rejects(refused.share.linkOf(new Uint8Array([1])), /^Error: the run is too long$/);
  const silent = await startShare({ answer: { status: 0, out: ['one', 'two'], err: [] } });
  await assert.rejects(silent.share.linkOf(new Uint8Array([1])), /status 0/, 'anything but one link is none');
  refused.program.FS.readFile = () => new Uint8Array([1]);
  refused.share.ended(0, []);
  await settle();
  assert.equal(refused.note(), 'This browser cannot make the link of a run (the run is too long).');
});

test('a shared run that fails is told in the box its status calls for', async () => {
  const cases = [
    [2, ['farrowick: this link is damaged'], { problem: 'This shared run cannot be played: this link is damaged.' }],
    [1, [], { told: 'This shared run cannot be played. Ask for the link again.' }],
    [
      3,
      ['farrowick: out of memory'],
      { told: 'This shared run cannot be played: out of memory. Ask for the link again.' },
    ],
  ];
  for (const [status, messages, said] of cases) {
    const { share } = await startShare({ hash: '#run=abc' });
    assert.deepEqual(share.ended(status, messages), said, String(status));
  }
});

test("Play again after a shared run is the viewer's own game, the link gone from the address", async () => {
  const { page, share, setup } = await startShare({ hash: '#run=abc' });
  page.location.search = '?clock=1000';
  share.ended(0, []);
  share.again();
  assert.equal(share.shared, false);
  assert.equal(share.watching(), false);
  assert.deepEqual(page.history.replaced, ['/play/?clock=1000']);
  assert.equal(page.elements['play-yourself-line'].hidden, true);
  await share.setUp(setup); // the address still shows the fragment until the browser has replaced it
  assert.equal(share.watching(), false);
  assert.equal(share.shared, false);
});

test('Share this run before the run has started says so; during it, the game waits behind the link', async () => {
  const { page, share, program, note } = await startShare();
  program.soFar('');
  await page.elements['share-run'].fire('click');
  assert.match(note(), /nothing to share yet/);
  assert.equal(share.isOpen(), false);
  program.soFar('farrowick run 1\n');
  await page.elements['share-run'].fire('click');
  assert.equal(share.isOpen(), true);
  assert.equal(page.elements['share-link'].value, 'https://x/#run=abc');
  assert.match(page.elements['share-panel-text'].textContent, /so far .* 18 characters\.$/);
  share.close();
  assert.equal(share.isOpen(), false);
  assert.equal(page.document.activeElement, page.elements.view, 'the keys go back to the game');
});

test("the program's words lose its name and blank lines", () => {
  assert.equal(spoken(['farrowick: one', '', '  ', 'two ']), 'one two');
  assert.equal(spoken([]), '');
});
