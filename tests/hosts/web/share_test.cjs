// "Share this run" and "Save clip" in headless Chromium against the native
// program: a round played in the page and its link followed in a fresh
// profile give the native pictures; the browser's clip has native's frames;
// a link made during a run plays up to that moment; a native recording's
// link plays as natively; the page's link verifies natively as its key
// script does; watching a run leaves the viewer's records as they were;
// damaged, over-long and other versions' links are refused with a clear
// message.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const web = require('./browser_support.cjs');
const { GifReader } = require(path.join(web.site, web.builtName('omggif.js')));

const world = web.useWorld();
const { samePixels, recordedEndMs } = web;

const nativeProgram = process.env.FARROWICK_NATIVE || path.join(web.sourceDir, 'build/normal/farrowick');
// The native program's standard output.
const native = (args) =>
  execFileSync(nativeProgram, args, { encoding: 'latin1', stdio: ['ignore', 'pipe', 'inherit'] });
const goldenKeys = path.join(web.sourceDir, 'tests/golden/arcade/run.keys');

async function shareLink(page) {
  await page.waitForFunction(() => document.body.dataset.share !== undefined, { timeout: 30000, polling: 50 });
  return page.evaluate(() => document.body.dataset.share);
}
const fragmentOf = (link) => link.slice(link.indexOf('#'));

// A link's fragment opened in a browser context of its own.
const openLink = (where, fragment) => web.openPage(where, fragment);

// The page's recording of its run (so far), as text.
const runText = (page) => page.evaluate(() => new TextDecoder().decode(window.farrowickShare.currentRun()));

// A link watched to its end in a browser of its own (a fresh profile): its
// last picture is the PNG's. then(viewer, fresh) looks further before the
// browser closes.
async function watchedAfresh(link, lastPng, what, then = async () => {}) {
  const fresh = await web.launch();
  try {
    const viewer = await openLink(fresh, fragmentOf(link));
    assert.equal(await web.waitForEnd(viewer.page), '0');
    samePixels(await web.canvasPixels(viewer.page), web.decodePng(fs.readFileSync(lastPng)).rgb, what);
    await then(viewer, fresh);
    assert.deepEqual(viewer.errors, []);
  } finally {
    await fresh.close();
  }
}

// Frame k of a clip: the picture at k * 1000 / 30 ms, as --shot takes it.
const clipFrameNs = (k) => Math.floor((k * 1e9 + 15) / 30);
const clipFrameMs = (k) => Math.floor(clipFrameNs(k) / 1e6) + '.' + String(clipFrameNs(k) % 1e6).padStart(6, '0');
// The frames of a whole run: those before its end.
function clipFrameCount(endMs) {
  let k = 0;
  while (clipFrameNs(k) < Math.round(Number(endMs) * 1e6)) k++;
  return k;
}

// A GIF's pictures, one for each thirtieth of a second as its delays show
// them (a frame of 4 hundredths covers the time of one of 3 and one of 4...):
// frame k starts at floor(10 k / 3) hundredths.
function clipPictures(bytes) {
  return clipFrames(bytes).pictures;
}
function clipFrames(bytes) {
  const gif = new GifReader(new Uint8Array(bytes));
  assert.equal(gif.width, 800);
  assert.equal(gif.height, 600);
  const rgba = new Uint8Array(800 * 600 * 4);
  const pictures = [],
    frames = [];
  let shownUntil = 0; // hundredths
  for (let i = 0; i < gif.numFrames(); i++) {
    const info = gif.frameInfo(i);
    assert.ok(info.disposal <= 1, 'frames are left in place');
    gif.decodeAndBlitFrameRGBA(i, rgba);
    const rgb = Buffer.alloc(800 * 600 * 3);
    for (let p = 0, q = 0; p < rgba.length; p += 4, q += 3) {
      rgb[q] = rgba[p];
      rgb[q + 1] = rgba[p + 1];
      rgb[q + 2] = rgba[p + 2];
    }
    frames.push({ x: info.x, y: info.y, width: info.width, height: info.height, delay: info.delay, rgb });
    shownUntil += info.delay;
    while (Math.floor((10 * pictures.length) / 3) < shownUntil) pictures.push(rgb);
  }
  return { pictures, frames };
}

async function pageBytes(page, expression) {
  const base64 = await page.evaluate((what) => {
    const bytes = what === 'clip' ? window.farrowickShare.lastClip : null;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, expression);
  return Buffer.from(base64, 'base64');
}

test(
  'a round played in the page, its link in a fresh profile and its clip give the native pictures',
  { timeout: 300000 },
  async () => {
    // A round in Arcade mode, typed in real time; the page records it.
    const { page, context, errors } = await web.openPage(world, 'clock=1000&until=20000&mute');
    await web.waitEmulated(page, 1500);
    await page.keyboard.press('Enter');
    await web.waitEmulated(page, 6500);
    await page.keyboard.press(' '); // gas
    await web.waitEmulated(page, 15000);
    await page.keyboard.press('x'); // on through the round's end
    await web.waitEmulated(page, 15500);
    await page.keyboard.press('x');
    assert.equal(await web.waitForEnd(page), '0');
    const link = await shareLink(page);
    assert.ok(link.length < 2048, `a round's link is ${link.length} characters`);
    const run = await runText(page);
    assert.match(run, /\nclock 1000\n[^]*\nrecords [^\n]*\n[^]* enter\n[^]* space\n[^]*end 20000\.000000\n$/);
    await context.close();

    // The native program replays the recording from the records that come with the game.
    const dir = web.scratch('share');
    const keysFile = path.join(dir, 'run.keys');
    fs.writeFileSync(keysFile, run);
    const endMs = recordedEndMs(run);
    const frameCount = clipFrameCount(endMs);
    const frameShots = Array.from({ length: frameCount }, (_, k) => [
      '--shot',
      `${clipFrameMs(k)}:${path.join(dir, `frame-${k}.png`)}`,
    ]);
    web.runNative([
      '--dir',
      path.join(dir, 'game'),
      '--keys',
      keysFile,
      '--shot',
      `${endMs}:${path.join(dir, 'last.png')}`,
      ...frameShots.flat(),
    ]);

    // The link in a fresh profile: the same run, the same last picture, the same link again.
    await watchedAfresh(
      link,
      path.join(dir, 'last.png'),
      "the last picture of the link's run",
      async (viewer, fresh) => {
        assert.equal(fragmentOf(await shareLink(viewer.page)), fragmentOf(link), "the replay's own link");
        assert.equal(
          await viewer.page.$eval('#play-yourself', (a) => a.offsetParent !== null),
          true,
          'Play it yourself is offered',
        );

        // Its clip, made in the browser, frame by frame as native.
        await viewer.page.click('#save-clip');
        await viewer.page.waitForFunction(() => document.body.dataset.clip !== 'making', {
          timeout: 120000,
          polling: 100,
        });
        assert.equal(
          await viewer.page.evaluate(() => document.body.dataset.clip),
          'saved',
          await viewer.page.$eval('#share-note', (p) => p.textContent),
        );
        const clip = await pageBytes(viewer.page, 'clip');
        const pictures = clipPictures(clip);
        assert.equal(pictures.length, frameCount, 'a frame for every thirtieth of a second of the run');
        pictures.forEach((rgb, k) =>
          samePixels(
            rgb,
            web.decodePng(fs.readFileSync(path.join(dir, `frame-${k}.png`))).rgb,
            `clip frame ${k} (${clipFrameMs(k)} ms)`,
          ),
        );
        execFileSync(
          nativeProgram,
          ['--headless', '--dir', path.join(dir, 'game2'), '--keys', keysFile, '--clip', path.join(dir, 'native.gif')],
          { stdio: ['ignore', 'ignore', 'inherit'] },
        );
        // And the same GIF as native's, frame by frame: each frame's rectangle, delay and picture.
        const native = clipFrames(fs.readFileSync(path.join(dir, 'native.gif'))).frames;
        const ours = clipFrames(clip).frames;
        assert.equal(ours.length, native.length, 'as many frames as the native clip');
        ours.forEach((frame, k) => {
          const { rgb, ...place } = frame;
          const { rgb: nativeRgb, ...nativePlace } = native[k];
          assert.deepEqual(place, nativePlace, `clip frame ${k}'s rectangle and delay`);
          samePixels(rgb, nativeRgb, `clip frame ${k} against the native clip`);
        });

        // The viewer's own records are as they came: the shared run saved none of its own there.
        await viewer.page.goto(fresh.base + '?clock=1000&until=1100&mute');
        assert.equal(await web.waitForEnd(viewer.page), '0');
        assert.deepEqual(
          await web.output(viewer.page, 'records'),
          fs.readFileSync(path.join(web.sourceDir, 'data/bikehigh.sco')),
        );
      },
    );
    assert.deepEqual(errors, []);
    fs.rmSync(dir, { recursive: true, force: true });
  },
);

test('a link made during a run plays the run up to that moment', { timeout: 180000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'keys=golden/arcade/run.keys&mute');
  await web.waitEmulated(page, 5000); // riding, before the jump and its crash (a run sent after its crash holds at its end screen)
  await page.click('#share-run');
  await page.waitForFunction(() => document.getElementById('share-link').value !== '', { timeout: 10000, polling: 50 });
  const link = await page.$eval('#share-link', (input) => input.value);
  await context.close();

  const viewer = await openLink(world, fragmentOf(link));
  assert.equal(await web.waitForEnd(viewer.page), '0');
  const endMs = recordedEndMs(await web.endsAsNative(viewer.page, 'the picture when the link was made'));
  assert.ok(Number(endMs) >= 5000 && Number(endMs) < 6520, `shared at ${endMs} ms`);
  assert.deepEqual([...errors, ...viewer.errors], []);
  await viewer.context.close();
});

const packed = (bytes) => zlib.deflateRawSync(bytes).toString('base64url');

test('a damaged or over-long link is refused with a message that says so', { timeout: 120000 }, async () => {
  const cases = [
    ['characters no link has', '@@@@', /damaged/],
    ['bytes that are no deflate', Buffer.from('not a run at all').toString('base64url'), /damaged.*cannot be unpacked/],
    [
      'a cut-off run',
      packed(Buffer.from('{"v":1,"args":[],"records":null,"steps":"clock 1000\\n300 ente')).slice(0, 30),
      /damaged/,
    ],
    ['no run of this game', packed(Buffer.from('{"hello":"world"}')), /not a run of this game/],
    ['too long', 'A'.repeat(70000), /too long/],
    ['unpacks to too much', packed(Buffer.alloc(4 << 20, 0x20)), /unpacks to more than 1 MB/],
  ];
  const { page, context, errors } = await web.openPage(world, '');
  for (const [what, fragment, message] of cases) {
    await page.goto('about:blank');
    await page.goto(world.base + '#run=' + fragment);
    await page.waitForFunction(() => document.body.dataset.status !== undefined, { timeout: 30000, polling: 50 });
    assert.equal(await page.evaluate(() => document.body.dataset.status), '2', what);
    assert.match(await page.$eval('#problem', (p) => p.textContent), message, what);
    assert.equal(await page.$eval('#ended', (box) => box.hidden), true, what + ': in one box');
    assert.equal(await page.evaluate(() => window.farrowick.framesPresented), 0, what + ': nothing played');
    assert.equal(
      await page.$eval('#play-yourself', (a) => a.offsetParent !== null),
      true,
      what + ': Play it yourself is offered',
    );
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test(
  "a native recording's link, in a fresh profile, replays to native's last picture",
  { timeout: 180000 },
  async () => {
    const dir = web.scratch('native-link');
    const record = path.join(dir, 'run.keys');
    web.runNative(['--dir', path.join(dir, 'records'), '--keys', goldenKeys, '--until', '12000', '--record', record]);
    const endMs = recordedEndMs(fs.readFileSync(record, 'latin1'));
    web.runNative([
      '--dir',
      path.join(dir, 'replay'),
      '--keys',
      record,
      '--shot',
      `${endMs}:${path.join(dir, 'last.png')}`,
    ]);
    const link = native(['--link', record, '--site', world.base]).trim();
    assert.ok(link.startsWith(world.base + '#run='), link);
    await watchedAfresh(link, path.join(dir, 'last.png'), "the last picture of the native run's link");
    fs.rmSync(dir, { recursive: true, force: true });
  },
);

test(
  "the page's link of a key script's run verifies natively as the key script does",
  { timeout: 180000 },
  async () => {
    // Until after the round's record is saved (past its end, at the x presses).
    const { page, context, errors } = await web.openPage(world, 'keys=golden/arcade/run.keys&until=20000&mute');
    assert.equal(await web.waitForEnd(page), '0');
    const link = await shareLink(page);
    await context.close();
    const ofLink = JSON.parse(native(['--verify', link]));
    const ofKeys = JSON.parse(native(['--verify', goldenKeys]));
    assert.ok(ofKeys.rounds.length > 0, 'the key script plays a round');
    assert.deepEqual(ofLink.rounds, ofKeys.rounds, 'the same rounds and scores');
    assert.deepEqual(ofLink.records, ofKeys.records, 'the same records at the end');
    assert.equal(Math.floor(ofLink.endMs), 20000, "the page's run ends at its --until");
    assert.deepEqual(errors, []);
  },
);

test(
  "a key script in the address and Play it yourself leave the viewer's records as they were",
  { timeout: 180000 },
  async () => {
    // A round of 124 points, more than any record that comes with the game.
    const script = 'data:text/plain,clock 1000\n300 enter\n11500 space\n20000 x\n20500 x\n';
    const keys = 'keys=' + encodeURIComponent(script) + '&until=21000&mute';
    const shipped = fs.readFileSync(path.join(web.sourceDir, 'data/bikehigh.sco'));
    const fresh = await web.launch();
    try {
      const context = await fresh.browser.createBrowserContext();
      const stored = async () => {
        const { page } = await web.openPage(fresh, 'clock=1000&until=1100&mute', context);
        assert.equal(await web.waitForEnd(page), '0');
        const records = await web.output(page, 'records');
        await page.close();
        return records;
      };
      const { page } = await web.openPage(fresh, keys, context);
      assert.equal(await web.waitForEnd(page, 60000), '0');
      assert.deepEqual(await stored(), shipped, 'after the key script of the address');

      // A shared run opened from an address with a key script, then Play it yourself: that script.
      const dir = web.scratch('play-yourself');
      const record = path.join(dir, 'run.keys');
      web.runNative(['--dir', path.join(dir, 'records'), '--keys', goldenKeys, '--until', '3000', '--record', record]);
      const link = native(['--link', record]).trim();
      await page.goto(fresh.base + '?' + keys + link);
      assert.equal(await web.waitForEnd(page, 60000), '0');
      await Promise.all([page.waitForNavigation(), page.click('#play-yourself')]);
      assert.equal(await page.evaluate(() => location.hash), '');
      assert.equal(await web.waitForEnd(page, 60000), '0');
      fs.rmSync(dir, { recursive: true, force: true });
      assert.deepEqual(await stored(), shipped, 'after Play it yourself');
      await context.close();
    } finally {
      await fresh.close();
    }
  },
);

test('a run of another version of the game is refused, naming both versions', { timeout: 120000 }, async () => {
  // A run as a later version of the game would write it.
  const other = 'version 999\nclock 1000\nargs ""\n300.000000 enter\nend 1000.000000\n';
  const { page, context, errors } = await web.openPage(world, '');
  await page.goto(world.base + '#run=' + packed(Buffer.from(other, 'latin1')));
  assert.equal(await web.waitForEnd(page, 30000), '2');
  assert.match(
    await page.$eval('#problem', (p) => p.textContent),
    /^This shared run cannot be played: .*behaviour version 999; this game plays version \d+/,
  );
  assert.equal(await page.evaluate(() => window.farrowick.framesPresented), 0, 'nothing played');
  assert.deepEqual(errors, []);
  await context.close();
});
