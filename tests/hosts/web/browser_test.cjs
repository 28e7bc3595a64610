// The page in headless Chromium against the native program: the same
// pictures and records from a replay, the records kept across a reload,
// typed keys, a phone's touch controls and a gamepad that drive the menu and
// the ride, the pause of a hidden tab, and Esc that ends it all.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser_support.cjs');

const world = web.useWorld();
const { waitEmulated } = web;

// The browser's picture is the native program's PNG.
const samePixels = (browserRgb, nativePng, what) => web.samePixels(browserRgb, web.decodePng(nativePng).rgb, what);

// The arcade golden run: the menu, a ride with a crash, the round end, a new record.
const replayShots = ['1500', '5000', '9000', '12500', '14500', '20000'];

test(
  "a replay gives the native pictures, and leaves the player's records as they were",
  { timeout: 180000 },
  async () => {
    const nativeDir = web.scratch('native');
    const keys = path.join(web.sourceDir, 'tests/golden/arcade/run.keys');
    web.runNative([
      '--dir',
      path.join(nativeDir, 'game'),
      '--keys',
      keys,
      '--until',
      '20000',
      ...replayShots.flatMap((ms) => ['--shot', `${ms}:${path.join(nativeDir, `shot-${ms}.png`)}`]),
    ]);

    const query = 'keys=golden/arcade/run.keys&until=20000&mute&' + replayShots.map((ms) => 'shot=' + ms).join('&');
    const { page, context, errors } = await web.openPage(world, query);
    assert.equal(await web.waitForEnd(page), '0');
    for (const ms of replayShots) {
      const shot = await web.output(page, `shot-${ms}.png`);
      assert.ok(shot, `the page wrote the picture at ${ms} ms`);
      samePixels(
        web.decodePng(shot).rgb,
        fs.readFileSync(path.join(nativeDir, `shot-${ms}.png`)),
        `picture at ${ms} ms`,
      );
    }
    // What the canvas showed last is the picture at the end.
    samePixels(
      await web.canvasPixels(page),
      fs.readFileSync(path.join(nativeDir, 'shot-20000.png')),
      'the canvas at the end',
    );
    // Natively the script saved its record; the page's replay saved nothing.
    const shipped = fs.readFileSync(path.join(web.sourceDir, 'data/bikehigh.sco'));
    assert.notDeepEqual(fs.readFileSync(path.join(nativeDir, 'game/bikehigh.sco')), shipped, 'a new record natively');
    const records = await web.output(page, 'records');
    if (records !== null) assert.deepEqual(records, shipped, "the player's records");

    // The title screen after a reload shows the records as they were.
    web.runNative([
      '--dir',
      path.join(nativeDir, 'fresh'),
      '--clock',
      '1000',
      '--until',
      '2000',
      '--shot',
      `1500:${path.join(nativeDir, 'title-fresh.png')}`,
    ]);
    await page.goto(world.base + '?clock=1000&until=2000&mute&shot=1500');
    assert.equal(await web.waitForEnd(page), '0');
    samePixels(
      web.decodePng(await web.output(page, 'shot-1500.png')).rgb,
      fs.readFileSync(path.join(nativeDir, 'title-fresh.png')),
      'the title after the reload',
    );
    assert.deepEqual(errors, []);
    await context.close();
    fs.rmSync(nativeDir, { recursive: true, force: true });
  },
);

test('keys typed into the page move the menu and ride the bike', { timeout: 180000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&until=9000&record&trace&log'); // with sound
  await waitEmulated(page, 500);
  await page.keyboard.press('ArrowDown'); // the second mode
  await waitEmulated(page, 700);
  await page.keyboard.press('Enter');
  await waitEmulated(page, 2500);
  await page.keyboard.down(' '); // gas held: the browser repeats it as a held key repeats
  await waitEmulated(page, 5000);
  await page.keyboard.up(' ');
  assert.equal(await web.waitForEnd(page, 20000), '0');
  const record = (await web.output(page, 'record.keys')).toString();
  for (const name of [' down\n', ' enter\n', ' space\n']) assert.ok(record.includes(name), `recorded${name}${record}`);
  const trace = (await web.output(page, 'trace.csv')).toString();
  const lines = trace.trim().split('\n');
  const speed = lines[0].split(',').indexOf('speed');
  const speeds = lines.slice(1).map((line) => Number(line.split(',')[speed]));
  assert.ok(speeds.length > 30, 'the ride ran');
  assert.ok(Math.max(...speeds) > speeds[0], `the gas sped the bike up: ${speeds[0]} .. ${Math.max(...speeds)}`);
  sameAsNative(record, 9000, trace, (await web.output(page, 'events.log')).toString());
  assert.deepEqual(errors, []);
  await context.close();
});

// The native program, given the keys as the page recorded them, rides the
// same ride. Where the game waits for a key after the last one, the native
// program ends at once and the page at its end mark: the end lines may differ.
function sameAsNative(record, until, trace, log) {
  const withoutEnd = (text) => text.replace(/[^\n]* end \d+\n$/, '');
  const nativeDir = web.scratch('recorded');
  fs.writeFileSync(path.join(nativeDir, 'run.keys'), record);
  web.runNative([
    '--dir',
    path.join(nativeDir, 'game'),
    '--keys',
    path.join(nativeDir, 'run.keys'),
    '--until',
    String(until),
    '--trace',
    path.join(nativeDir, 'trace.csv'),
    '--log',
    path.join(nativeDir, 'events.log'),
  ]);
  assert.equal(trace, fs.readFileSync(path.join(nativeDir, 'trace.csv'), 'utf8'), 'the ride as native');
  assert.equal(
    withoutEnd(log),
    withoutEnd(fs.readFileSync(path.join(nativeDir, 'events.log'), 'utf8')),
    'the events as native',
  );
  fs.rmSync(nativeDir, { recursive: true, force: true });
}

// Fingers on a touch screen, through the browser's own touch input: each
// finger is a touch of its own, so that several can be down at once.
async function touchScreen(page) {
  const centre = async (key) =>
    page.evaluate((k) => {
      const box = document.querySelector(`.controls [data-key="${k}"]`).getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    }, key);
  return {
    async hold(key) {
      const { x, y } = await centre(key);
      return page.touchscreen.touchStart(x, y);
    },
    async lift(finger) {
      await finger.end();
    },
    async tap(key) {
      await this.lift(await this.hold(key));
    },
  };
}

test('a whole Arcade round played by touch on a phone replays natively', { timeout: 180000 }, async () => {
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(world.base + '?clock=1000&until=60000&record&trace&log&mute');
  await waitEmulated(page, 300);
  const layout = await page.evaluate(() => ({
    shown: [...document.querySelectorAll('.controls button')].map((b) => [
      b.dataset.key,
      b.getAttribute('aria-label'),
      b.getBoundingClientRect().height > 40,
    ]),
    view: document.getElementById('view').getBoundingClientRect().toJSON(),
    scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
  }));
  assert.deepEqual(layout.shown, [
    ['up', 'Up', true],
    ['down', 'Down', true],
    ['enter', 'Start', true],
    ['esc', 'Quit', true],
    ['~', 'Score times 1.5', true],
    ['b', 'Brake', true],
    ['space', 'Gas', true],
  ]);
  assert.ok(
    layout.view.width >= 388 && layout.view.right <= 390,
    `the picture fills the width: ${JSON.stringify(layout.view)}`,
  );
  assert.deepEqual(layout.scroll, [390, 844], 'nothing to scroll');

  const fingers = await touchScreen(page);
  await waitEmulated(page, 1000);
  await fingers.tap('enter'); // Arcade, the first mode
  await waitEmulated(page, 2500);
  const gas = await fingers.hold('space'); // held: repeats as a held button, spins the bike in the air
  await waitEmulated(page, 4000);
  await fingers.tap('b'); // a second finger brakes, the gas still held
  // Held on until the bike has crashed and the held gas has gone on past the
  // round's end (the game's next screen, its mode set anew).
  const screen = (n) =>
    page.waitForFunction(
      (at) => window.farrowick.modesSet >= at || window.farrowick.ended,
      { timeout: 60000, polling: 20 },
      n,
    );
  await screen(2);
  await fingers.lift(gas);
  const now = () => page.evaluate(() => window.farrowick.emulatedMs);
  await waitEmulated(page, (await now()) + 1000);
  await fingers.tap('enter'); // a tap goes on
  // Quit, on whatever screen that led to (the title ends the program, a
  // ride too, another screen goes on): at most three taps.
  for (let i = 0; i < 3 && !(await page.evaluate(() => window.farrowick.ended)); i++) {
    await waitEmulated(page, (await now()) + 1500);
    await fingers.tap('esc');
  }
  assert.equal(await web.waitForEnd(page, 30000), '0');
  const record = (await web.output(page, 'record.keys')).toString();
  const spaces = record.split('\n').filter((line) => line.endsWith(' space')).length;
  assert.ok(spaces > 20, `the held gas repeated: ${spaces} spaces\n${record}`);
  assert.match(
    web.keyLines(record),
    /^clock [\d.]+\n[\d.]+ enter\n[^]* space\n[^]* b\n[^]* space\n[^]* enter\n[^]* esc\nend [\d.]+\n$/,
  );
  const log = (await web.output(page, 'events.log')).toString();
  assert.match(
    log,
    /\n[\d.]+ mode\n[^]* key enter\n[^]* key esc\n[^]*end 0\n$/,
    'the taps at the end went on and quit',
  );
  const trace = (await web.output(page, 'trace.csv')).toString();
  assert.match(trace, /,crash,/);
  sameAsNative(record, 60000, trace, log);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a gamepad types the keys, and a held button repeats', { timeout: 180000 }, async () => {
  const context = await world.browser.createBrowserContext();
  const open = async (query) => {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(web.fakeGamepad);
    await page.goto(world.base + '?' + query);
    await waitEmulated(page, 700);
    return page;
  };
  const tap = async (page, button) => {
    await page.evaluate((b) => window.fakePad.press(b), button);
    await waitEmulated(page, (await page.evaluate(() => window.farrowick.emulatedMs)) + 150);
    await page.evaluate((b) => window.fakePad.release(b), button);
  };
  const errors = [];
  const ride = await open('clock=1000&until=6000&record&mute');
  ride.on('pageerror', (e) => errors.push(e.message));
  await tap(ride, 9); // Start: Enter, a ride begins
  await waitEmulated(ride, 2000);
  await ride.evaluate(() => window.fakePad.press(0)); // A held: gas, repeated
  await waitEmulated(ride, 3500);
  await ride.evaluate(() => window.fakePad.release(0));
  assert.equal(await web.waitForEnd(ride, 20000), '0');
  const record = (await web.output(ride, 'record.keys')).toString();
  const spaces = record.split('\n').filter((line) => line.endsWith(' space'));
  // Half a second before the first repeat, then one every 33 ms.
  assert.ok(spaces.length >= 20 && spaces.length <= 40, `${spaces.length} spaces while A was held 1.5 s`);
  assert.match(record, / enter\n[^]* space\nend \d+\.\d{6}\n$/); // and the end of the run

  const title = await open('clock=1000&mute');
  title.on('pageerror', (e) => errors.push(e.message));
  await tap(title, 8); // Back: Esc, on the title the end
  assert.equal(await web.waitForEnd(title, 20000), '0');
  assert.deepEqual(errors, []);
  await context.close();
});

// Hides the page as a tab in the background is (headless tabs are all shown).
async function hide(page, hidden) {
  await page.evaluate((on) => {
    if (!('hiddenNow' in window))
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.hiddenNow });
    window.hiddenNow = on;
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('the game pauses while its tab is hidden', { timeout: 60000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&until=2500&mute');
  await waitEmulated(page, 500);
  await hide(page, true);
  const before = await page.evaluate(() => ({
    frames: window.farrowick.framesPresented,
    at: window.farrowick.emulatedMs,
  }));
  // The host looks ten times a second whether it may go on: three seconds of looking.
  await page.waitForFunction(() => window.farrowick.pausedChecks >= 30, { timeout: 20000, polling: 50 });
  const after = await page.evaluate(() => ({
    frames: window.farrowick.framesPresented,
    at: window.farrowick.emulatedMs,
  }));
  assert.equal(await page.evaluate(() => document.body.dataset.status), undefined, 'still running');
  assert.ok(after.frames - before.frames <= 1, 'no pictures while hidden');
  assert.ok(after.at - before.at < 100, `the clock stood: ${before.at} .. ${after.at}`);
  await hide(page, false);
  assert.equal(await web.waitForEnd(page, 10000), '0');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Esc on the title ends the program and the page says so', { timeout: 180000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&mute');
  await waitEmulated(page, 700);
  assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), true);
  await page.keyboard.press('Escape');
  assert.equal(await web.waitForEnd(page, 20000), '0');
  const shown = await page.evaluate(() => ({
    ended: !document.getElementById('ended').hidden,
    text: document.getElementById('ended-text').textContent,
    again: document.getElementById('again').textContent,
    focused: document.activeElement.id,
  }));
  assert.deepEqual(shown, {
    ended: true,
    text: 'The game has ended. Play again?',
    again: 'Play again',
    focused: 'again',
  });
  // Play again starts the program anew in the same page.
  await page.evaluate(() => {
    window.samePage = true;
  });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.status === undefined && window.farrowick.emulatedMs > 500, {
    timeout: 20000,
    polling: 20,
  });
  assert.equal(await page.evaluate(() => window.samePage), true, 'not reloaded');
  await page.keyboard.press('Escape');
  assert.equal(await web.waitForEnd(page, 20000), '0');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a bad option ends the program with status 2, and the page shows why', { timeout: 60000 }, async () => {
  const { page, context } = await web.openPage(world, 'until=-1&mute');
  assert.equal(await web.waitForEnd(page, 20000), '2');
  const box = await page.evaluate(() => {
    const ended = document.getElementById('ended');
    return { text: ended.textContent, hidden: ended.hidden, box: ended.getBoundingClientRect().toJSON() };
  });
  assert.match(box.text, /--until/);
  assert.ok(!box.hidden && box.box.top >= 0 && box.box.bottom <= 600, 'in sight: ' + JSON.stringify(box.box));
  await context.close();
});

test('a key script the page cannot read is named, with the reason, in sight', { timeout: 60000 }, async () => {
  for (const [given, reason] of [
    ['nowhere.keys', /nowhere\.keys could not be read: the server answered 404/],
    ['http://127.0.0.1:9/run.keys', /127\.0\.0\.1:9\/run\.keys could not be read: the address could not be reached/],
  ]) {
    const { page, context } = await web.openPage(world, 'mute&keys=' + encodeURIComponent(given));
    assert.equal(await web.waitForEnd(page, 20000), 'failed');
    const problem = await page.evaluate(() => {
      const box = document.getElementById('problem');
      return { text: box.textContent, hidden: box.hidden, box: box.getBoundingClientRect().toJSON() };
    });
    assert.match(problem.text, reason);
    assert.ok(!problem.hidden && problem.box.top >= 0 && problem.box.bottom <= 600, JSON.stringify(problem.box));
    await context.close();
  }
});

test('a one-pixel line has the same weight everywhere at 1280 x 800', { timeout: 60000 }, async () => {
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(world.base + '?clock=1000&mute');
  await waitEmulated(page, 500);
  await hide(page, true); // the game waits: its picture stays as it is
  await page.waitForFunction(() => window.farrowick.pausedChecks >= 2, { timeout: 20000, polling: 20 });
  // White lines one game pixel wide, every 7th column, on black, in place
  // of the game's picture.
  const result = await page.evaluate(() => {
    const view = document.getElementById('view');
    const pixels = new Uint32Array(window.farrowick.module.HEAPU8.buffer, window.farrowick.shownAddress, 800 * 600);
    for (let i = 0; i < pixels.length; i++) pixels[i] = (i % 800) % 7 === 3 ? 0xffffffff : 0xff000000;
    window.farrowick.drawView();
    const shown = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
    const row = Math.floor(view.height / 2);
    const scale = view.width / 800;
    const weights = [];
    let whole = 0,
      mixed = 0;
    for (let x = 3; x < 800; x += 7) {
      let sum = 0;
      for (let px = Math.floor(x * scale) - 1; px <= Math.ceil((x + 1) * scale); px++) {
        const value = shown[(row * view.width + px) * 4];
        sum += value / 255;
        if (value === 255) whole++;
        else if (value > 0) mixed++;
      }
      weights.push(sum);
    }
    return { scale, size: [view.width, view.height], weights, whole, mixed };
  });
  assert.ok(result.scale > 1 && result.scale < 2, `a scale between whole sizes: ${result.size}`);
  for (const weight of result.weights) {
    assert.ok(
      Math.abs(weight - result.scale) < 0.01,
      `each line weighs its ${result.scale.toFixed(3)} pixels: ${result.weights}`,
    );
  }
  assert.ok(result.whole > 0 && result.mixed > 0, 'copies inside a game pixel, mixes on its borders');
  await hide(page, false);
  await context.close();
});

// One raw request to the server, as a client that sends anything might.
function rawRequest(port, text) {
  return new Promise((resolve, reject) => {
    const socket = require('node:net').connect(port, '127.0.0.1', () => socket.write(text));
    let answer = '';
    socket.on('data', (chunk) => {
      answer += chunk.toString('latin1');
    });
    socket.on('end', () => resolve(answer));
    socket.on('error', reject);
    socket.setTimeout(10000, () => {
      socket.destroy();
      reject(new Error('no answer to ' + JSON.stringify(text)));
    });
  });
}

test('the server answers a malformed request with a 4xx and goes on serving', { timeout: 60000 }, async () => {
  const port = new URL(world.base).port;
  const bad = [
    'GET /% HTTP/1.1',
    'GET /index.html%00.png HTTP/1.1',
    'GET http://x:99999/ HTTP/1.1',
    'GET /../../etc/passwd HTTP/1.1',
    'GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1',
    'GET /%ff%fe HTTP/1.1',
    'DELETE /index.html HTTP/1.1',
    'GET * HTTP/1.1',
    'NONSENSE',
    'GET /\u0001 HTTP/1.1',
  ];
  for (const line of bad) {
    const answer = await rawRequest(port, line + '\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n');
    assert.match(answer, /^HTTP\/1\.1 4\d\d /, `${JSON.stringify(line)}: ${answer.split('\r\n')[0]}`);
  }
  // And then the page, gzipped, with a tag that a second fetch finds unchanged.
  const wasm = web.builtName('farrowick.wasm');
  const first = await fetch(world.base + wasm, { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(first.status, 200);
  assert.equal(first.headers.get('content-encoding'), 'gzip');
  const bytes = Buffer.from(await first.arrayBuffer());
  assert.equal(bytes.length, fs.statSync(path.join(web.site, wasm)).size);
  const again = await fetch(world.base + wasm, { headers: { 'If-None-Match': first.headers.get('etag') } });
  assert.equal(again.status, 304);
  const page = await fetch(world.base);
  assert.equal(page.status, 200);
  assert.match(await page.text(), /<title>Farrowick<\/title>/);
});

test("the browser's own keys stay the browser's, at the title and in a ride", { timeout: 60000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&until=6000&mute&record');
  const browserKeys = [
    { key: 'Tab' },
    { key: 'F5' },
    { key: 'r', ctrlKey: true },
    { key: 'r', metaKey: true },
    { key: 'l', ctrlKey: true },
    { key: 'f', ctrlKey: true },
    { key: '=', ctrlKey: true },
    { key: '-', ctrlKey: true },
    { key: '0', ctrlKey: true },
    { key: 'ArrowLeft', altKey: true },
    { key: 'd', ctrlKey: true },
    { key: 'p', ctrlKey: true },
  ];
  const taken = () =>
    page.evaluate(
      (keys) =>
        keys
          .filter((init) => {
            const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
            document.getElementById('view').dispatchEvent(event);
            return event.defaultPrevented;
          })
          .map((init) => JSON.stringify(init)),
      browserKeys,
    );
  await waitEmulated(page, 500);
  assert.deepEqual(await taken(), [], 'at the title');
  await page.keyboard.press('Enter');
  await waitEmulated(page, 2500);
  assert.deepEqual(await taken(), [], 'in a ride');
  // Tab goes to the page's buttons.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BUTTON');
  assert.equal(await web.waitForEnd(page, 20000), '0');
  const record = (await web.output(page, 'record.keys')).toString();
  assert.match(web.keyLines(record), /^clock [\d.]+\n[\d.]+ enter\nend [\d.]+\n$/, 'the game got Enter alone');
  assert.deepEqual(errors, []);
  await context.close();
});

// Rounds played with the player's own keys, a gamepad's presses at emulated
// times (only a round played so saves into the records): the arcade ride of
// the golden run (40 points), and a longer one (124).
const { lowScoreRound, highScoreRound } = web;
const topLine = (records) => Number(records.toString().split('\n')[0].trim());

test('two tabs cannot push a record back', { timeout: 180000 }, async () => {
  const context = await world.browser.createBrowserContext();
  const open = async (query, presses = []) => {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(web.fakeGamepad, presses);
    await page.goto(world.base + '?' + query);
    return page;
  };
  // B opens first, reads the records, and waits in the background.
  const b = await open('clock=1000&until=20000&mute&shot=19000&record', lowScoreRound);
  await waitEmulated(b, 200);
  await hide(b, true);
  // A, in front, saves 124.
  const a = await open('clock=1000&until=21000&mute', highScoreRound);
  assert.equal(await web.waitForEnd(a, 60000), '0');
  const aRecords = await web.output(a, 'records');
  assert.equal(topLine(aRecords), 124);
  // B comes back and saves its 40, which beats nothing of A's.
  await hide(b, false);
  assert.equal(await web.waitForEnd(b, 60000), '0');
  const merged = await web.output(b, 'records');
  assert.equal(topLine(merged), 124, 'the record stays');
  // Natively: the same ride in a folder where the other game had saved
  // first, B's recording played as a plain key script (without the records
  // it started from), so that it saves there.
  const nativeDir = web.scratch('tabs');
  fs.mkdirSync(path.join(nativeDir, 'game'));
  fs.writeFileSync(path.join(nativeDir, 'game/bikehigh.sco'), aRecords);
  const bKeys = (await web.output(b, 'record.keys')).toString().replace(/^records [^\n]*\n/gm, '');
  fs.writeFileSync(path.join(nativeDir, 'b.keys'), bKeys);
  web.runNative([
    '--dir',
    path.join(nativeDir, 'game'),
    '--keys',
    path.join(nativeDir, 'b.keys'),
    '--until',
    '20000',
    '--shot',
    `19000:${path.join(nativeDir, 'title.png')}`,
  ]);
  assert.deepEqual(merged, fs.readFileSync(path.join(nativeDir, 'game/bikehigh.sco')), 'the score file as native');
  // B's title after its round shows the stored records: the rows of the
  // records as native (above them the title's animation runs at its own
  // phase, as the native game drew other numbers at its start).
  const rows = (rgb) => rgb.subarray(320 * 800 * 3, 480 * 800 * 3);
  assert.ok(
    rows(web.decodePng(await web.output(b, 'shot-19000.png')).rgb).equals(
      rows(web.decodePng(fs.readFileSync(path.join(nativeDir, 'title.png'))).rgb),
    ),
    "B's next title shows the records",
  );
  // And a tab opened now reads them too.
  const c = await open('clock=1000&until=500&mute');
  assert.equal(await web.waitForEnd(c, 60000), '0');
  assert.deepEqual(await web.output(c, 'records'), merged);
  await context.close();
  fs.rmSync(nativeDir, { recursive: true, force: true });
});

test('after one visit the game starts and plays with the network gone', { timeout: 120000 }, async () => {
  const { serve } = require('../../../site/serve.cjs');
  const server = await serve({ '/': web.site });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + '?clock=1000&mute');
  await web.keptOffline(page);
  await web.stopServing(server);
  const keys = encodeURIComponent('data:text/plain,clock 1000\n300 enter\n2500 space\n');
  await page.goto(base + '?until=5000&mute&log&keys=' + keys);
  assert.equal(await web.waitForEnd(page, 60000), '0');
  assert.match(
    (await web.output(page, 'events.log')).toString(),
    /300\.000 key enter\n2500\.000 key space\n5000\.\d+ end 0\n$/,
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test(
  'a new version served is announced, and taken at the next start with the records kept',
  { timeout: 120000 },
  async (t) => {
    const { serve } = require('../../../site/serve.cjs');
    const copy = web.scratch('site');
    fs.cpSync(web.site, copy, { recursive: true });
    const server = await serve({ '/': copy, '/golden/': path.join(web.sourceDir, 'tests/golden') });
    // Closed however the test ends: an open server would keep the run from ending.
    t.after(() => {
      server.closeAllConnections();
      server.close();
    });
    const base = `http://127.0.0.1:${server.address().port}/`;
    const context = await world.browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The first visit: a round played that saves a record, and the site kept.
    const pad = await page.evaluateOnNewDocument(web.fakeGamepad, lowScoreRound);
    await page.goto(base + '?clock=1000&until=20000&mute');
    assert.equal(await web.waitForEnd(page, 60000), '0');
    await page.removeScriptToEvaluateOnNewDocument(pad.identifier);
    const records = await web.output(page, 'records');
    assert.equal(topLine(records), 40, 'a record saved');
    await page.waitForFunction(() => window.farrowick.offlineReady !== undefined, { timeout: 30000, polling: 50 });
    await page.evaluate(() => window.farrowick.offlineReady);
    // A new version on the server: another page.js, and so another worker.
    fs.appendFileSync(path.join(copy, 'page.js'), '\n// the next version\n');
    fs.writeFileSync(
      path.join(copy, 'sw.js'),
      fs.readFileSync(path.join(copy, 'sw.js'), 'utf8').replace(/const version = '[^']*'/, "const version = 'next'"),
    );
    await page.goto(base + '?clock=1000&mute');
    await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 60000, polling: 50 });
    assert.match(await page.evaluate(() => document.getElementById('update').textContent), /new version/);
    // Play again takes it, here by a reload; the records are as they were.
    await page.keyboard.press('Escape');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    await Promise.all([page.waitForNavigation({ timeout: 30000 }), page.click('#again')]);
    await page.waitForFunction(() => window.farrowick.emulatedMs > 300, { timeout: 30000, polling: 20 });
    assert.match(await page.evaluate(() => fetch('page.js').then((r) => r.text())), /the next version/);
    await page.keyboard.press('Escape');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    assert.deepEqual(await web.output(page, 'records'), records);
    assert.deepEqual(errors, []);
    await context.close();
    fs.rmSync(copy, { recursive: true, force: true });
  },
);
