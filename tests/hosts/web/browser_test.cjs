// The page in headless Chromium against the native program: the same
// pictures and records from a replay, the records kept across a reload,
// typed keys that drive the menu and the ride, and Esc that ends it all.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser_support.cjs');

let world;
before(async () => { world = await web.launch(); });
after(async () => { await world.close(); });

function samePixels(browserRgb, nativePng, what) {
  const native = web.decodePng(nativePng);
  assert.equal(native.width * native.height * 3, browserRgb.length, what + ': size');
  if (!browserRgb.equals(native.rgb)) {
    let differing = 0;
    for (let i = 0; i < browserRgb.length; i += 3) if (browserRgb.compare(native.rgb, i, i + 3, i, i + 3) !== 0) differing++;
    assert.fail(`${what}: ${differing} pixels differ from the native picture`);
  }
}

// The arcade golden run: the menu, a ride with a crash, the round end, a new record saved.
const replayShots = ['1500', '5000', '9000', '12500', '14500', '20000'];

test('a replay gives the native pictures and records, and a reload shows the new record', { timeout: 180000 }, async () => {
  const nativeDir = web.scratch('native');
  const keys = path.join(web.sourceDir, 'tests/golden/arcade/run.keys');
  web.runNative(['--dir', path.join(nativeDir, 'game'), '--keys', keys, '--until', '20000',
                 ...replayShots.flatMap((ms) => ['--shot', `${ms}:${path.join(nativeDir, `shot-${ms}.png`)}`])]);

  const query = 'keys=golden/arcade/run.keys&until=20000&mute&' + replayShots.map((ms) => 'shot=' + ms).join('&');
  const { page, context, errors } = await web.openPage(world, query);
  assert.equal(await web.waitForEnd(page), '0');
  for (const ms of replayShots) {
    const shot = await web.output(page, `shot-${ms}.png`);
    assert.ok(shot, `the page wrote the picture at ${ms} ms`);
    samePixels(web.decodePng(shot).rgb, fs.readFileSync(path.join(nativeDir, `shot-${ms}.png`)), `picture at ${ms} ms`);
  }
  // What the canvas showed last is the picture at the end.
  samePixels(await web.canvasPixels(page), fs.readFileSync(path.join(nativeDir, 'shot-20000.png')), 'the canvas at the end');
  const records = await web.output(page, 'records');
  assert.deepEqual(records, fs.readFileSync(path.join(nativeDir, 'game/bikehigh.sco')), 'the score file');
  assert.notDeepEqual(records, fs.readFileSync(path.join(web.sourceDir, 'data/bikehigh.sco')), 'a new record');

  // The title screen after a reload, natively from the records the replay left.
  const title = (dir, file) => web.runNative(['--dir', dir, '--clock', '1000', '--until', '2000',
                                              '--shot', `1500:${path.join(nativeDir, file)}`]);
  title(path.join(nativeDir, 'game'), 'title-after.png');
  title(path.join(nativeDir, 'fresh'), 'title-fresh.png');
  await page.goto(world.base + '?clock=1000&until=2000&mute&shot=1500');
  assert.equal(await web.waitForEnd(page), '0');
  const reloaded = web.decodePng(await web.output(page, 'shot-1500.png')).rgb;
  samePixels(reloaded, fs.readFileSync(path.join(nativeDir, 'title-after.png')), 'the title after the reload');
  assert.ok(!reloaded.equals(web.decodePng(fs.readFileSync(path.join(nativeDir, 'title-fresh.png'))).rgb),
            'the title shows the new record');
  assert.deepEqual(errors, []);
  await context.close();
  fs.rmSync(nativeDir, { recursive: true, force: true });
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page runs in real time: the title is up a moment after its first picture.
async function titleShown(page) {
  await page.waitForFunction(() => window.farrowick.titleShownMs !== undefined, { timeout: 20000, polling: 50 });
  await pause(700);
}

test('keys typed into the page move the menu and ride the bike', { timeout: 180000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&until=9000&record&trace&log'); // with sound
  await titleShown(page);
  await page.keyboard.press('ArrowDown'); // the second mode
  await pause(200);
  await page.keyboard.press('Enter');
  await pause(1500);
  await page.keyboard.down(' '); // gas held: the browser repeats it as a held key repeats
  await pause(2500);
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
  // The native program, given the keys as the page recorded them, rides the same ride.
  const nativeDir = web.scratch('typed');
  fs.writeFileSync(path.join(nativeDir, 'typed.keys'), record);
  web.runNative(['--dir', path.join(nativeDir, 'game'), '--keys', path.join(nativeDir, 'typed.keys'), '--until', '9000',
                 '--trace', path.join(nativeDir, 'trace.csv'), '--log', path.join(nativeDir, 'events.log')]);
  assert.equal(trace, fs.readFileSync(path.join(nativeDir, 'trace.csv'), 'utf8'), 'the ride as native');
  assert.equal((await web.output(page, 'events.log')).toString(), fs.readFileSync(path.join(nativeDir, 'events.log'), 'utf8'));
  assert.deepEqual(errors, []);
  await context.close();
  fs.rmSync(nativeDir, { recursive: true, force: true });
});

// A standard gamepad the test holds the buttons of, in place of the Gamepad API's.
function fakeGamepad() {
  const pressed = new Set();
  window.fakePad = { press: (b) => pressed.add(b), release: (b) => pressed.delete(b) };
  const buttons = () => Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.has(i), value: pressed.has(i) ? 1 : 0 }));
  navigator.getGamepads = () => [{ connected: true, mapping: 'standard', buttons: buttons() }, null, null, null];
}

test('a gamepad types the keys, and a held button repeats', { timeout: 180000 }, async () => {
  const context = await world.browser.createBrowserContext();
  const open = async (query) => {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(fakeGamepad);
    await page.goto(world.base + '?' + query);
    await titleShown(page);
    return page;
  };
  const tap = async (page, button) => {
    await page.evaluate((b) => window.fakePad.press(b), button);
    await pause(150);
    await page.evaluate((b) => window.fakePad.release(b), button);
  };
  const errors = [];
  const ride = await open('clock=1000&until=6000&record&mute');
  ride.on('pageerror', (e) => errors.push(e.message));
  await tap(ride, 9); // Start: Enter, a ride begins
  await pause(1000);
  await ride.evaluate(() => window.fakePad.press(0)); // A held: gas, repeated
  await pause(1500);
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

test('the game pauses while its tab is hidden', { timeout: 60000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&until=2500&mute');
  await page.waitForFunction(() => window.farrowick.titleShownMs !== undefined, { timeout: 20000, polling: 50 });
  await page.evaluate(() => {
    window.hiddenNow = true;
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.hiddenNow });
  });
  const frames = await page.evaluate(() => window.farrowick.framesPresented);
  await pause(4000); // past the end, had it gone on
  assert.equal(await page.evaluate(() => document.body.dataset.status), undefined, 'still running');
  assert.ok((await page.evaluate(() => window.farrowick.framesPresented)) - frames <= 1, 'no pictures while hidden');
  await page.evaluate(() => { window.hiddenNow = false; });
  assert.equal(await web.waitForEnd(page, 10000), '0');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Esc on the title ends the program and the page says so', { timeout: 180000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'clock=1000&mute');
  await titleShown(page);
  assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), true);
  await page.keyboard.press('Escape');
  assert.equal(await web.waitForEnd(page, 20000), '0');
  const shown = await page.evaluate(() => ({
    ended: !document.getElementById('ended').hidden,
    text: document.getElementById('ended-text').textContent,
    again: document.getElementById('again').textContent,
  }));
  assert.ok(shown.ended);
  assert.match(shown.text, /ended \(status 0\)/);
  assert.equal(shown.again, 'Start again');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a bad option ends the program with status 2, and the page shows why', { timeout: 60000 }, async () => {
  const { page, context } = await web.openPage(world, 'until=-1&mute');
  assert.equal(await web.waitForEnd(page, 20000), '2');
  assert.match(await page.evaluate(() => document.getElementById('status').textContent), /--until/);
  await context.close();
});
