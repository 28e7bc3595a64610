// What the browser tests and the measurements share: the system's Chromium
// driven by puppeteer-core, the page served on 127.0.0.1 (by the site's
// static server, or by the board's own), the native program, the page's
// emulated time, a gamepad of the test's, and PNG pictures decoded to their
// pixels.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync, spawn } = require('node:child_process');
const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../../site/serve.cjs');

const sourceDir = path.resolve(__dirname, '../../..');
const site = process.env.FARROWICK_WEB_SITE || path.join(sourceDir, 'build/web/site');
const nativeProgram = process.env.FARROWICK_NATIVE || path.join(sourceDir, 'build/normal/farrowick');
// The board's server, built beside the native program (it verifies with it).
const boardProgram = path.join(path.dirname(nativeProgram), 'farrowick-board');

// Chromium from the setting, else from PATH.
function findChromium() {
  if (process.env.FARROWICK_CHROMIUM) return process.env.FARROWICK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (process.env.PATH || '').split(':')) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no Chromium found: install it or set FARROWICK_CHROMIUM');
}

function scratch(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'farrowick-' + name + '-'));
}

// The browser, and the site served at base (the site's static server with
// the golden runs beside it, unless a base is given: the board's server).
async function launch({ base } = {}) {
  const profile = scratch('chromium-profile');
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=user-gesture-required',
    '--user-data-dir=' + profile,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    pipe: true,
    protocolTimeout: 120000,
  });
  const server = base ? null : await serve({ '/': site, '/golden/': path.join(sourceDir, 'tests/golden') });
  return {
    browser,
    base: base || `http://127.0.0.1:${server.address().port}/`,
    async close() {
      await browser.close();
      if (server) server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The browser and the site for the tests of a file: launched before them
// and closed after them. Its fields are there once the tests run.
function useWorld(options) {
  const world = {};
  before(async () => Object.assign(world, await launch(options)));
  after(() => world.close());
  return world;
}

// The site kept by the page's service worker for playing offline, and the
// page in its hands.
async function keptOffline(page) {
  await page.waitForFunction(() => window.farrowick.offlineReady !== undefined, { timeout: 30000, polling: 50 });
  await page.evaluate(() => window.farrowick.offlineReady);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 30000, polling: 50 });
}

// A static server of the site stopped, its open connections too: the network gone.
async function stopServing(server) {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
}

// The board's server as ./play --web starts it, serving the built site, its
// store in a scratch folder: { base, close() }.
async function startBoard() {
  const data = scratch('board');
  const server = spawn(path.join(sourceDir, 'scripts/board_server.sh'), [boardProgram, site, data], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const base = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = /listening on (http:\/\/[^\s]+\/)/.exec(said);
      if (found) resolve(found[1]);
    });
    server.on('exit', (status) => reject(new Error(`the board's server ended (${status}): ${said}`)));
  });
  server.stdout.resume();
  return {
    base,
    async close() {
      const ended = new Promise((resolve) => server.once('exit', resolve));
      server.kill('SIGTERM');
      await ended;
      fs.rmSync(data, { recursive: true, force: true });
    },
  };
}

// The page runs in real time; the tests wait on the machine's own clock (or its end).
function waitEmulated(page, ms, timeout = 60000) {
  return page.waitForFunction(
    (at) => window.farrowick.emulatedMs >= at || window.farrowick.ended,
    { timeout, polling: 10 },
    ms,
  );
}

// A standard gamepad in place of the Gamepad API's, run in the page before
// it loads (page.evaluateOnNewDocument(fakeGamepad, presses)): a button is
// down for 100 ms from each emulated time of presses ([ms, button]; the page
// looks at the pad at every refresh, so that a press comes in at the refresh
// a key script's would), and while the test holds it (window.fakePad).
function fakeGamepad(presses = []) {
  const held = new Set();
  window.fakePad = { press: (b) => held.add(b), release: (b) => held.delete(b) };
  const now = () => (window.farrowick ? window.farrowick.emulatedMs : 0);
  const down = (button) =>
    held.has(button) || presses.some(([ms, b]) => b === button && now() >= ms && now() < ms + 100);
  const buttons = () => Array.from({ length: 17 }, (_, i) => ({ pressed: down(i), value: down(i) ? 1 : 0 }));
  navigator.getGamepads = () => [{ connected: true, mapping: 'standard', buttons: buttons() }, null, null, null];
}

// Opens the page at the address's query ('a=1&b', or written out with its
// '?', or a '#' fragment) in a browser context of its own (its own storage),
// or in context when one is given; at viewport when given, after running
// each [function, ...arguments] of beforeLoad in the new document first.
async function openPage(world, query, context, { viewport, beforeLoad = [] } = {}) {
  const own = context || (await world.browser.createBrowserContext());
  const page = await own.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (viewport) await page.setViewport(viewport);
  for (const [run, ...args] of beforeLoad) await page.evaluateOnNewDocument(run, ...args);
  await page.goto(world.base + (!query || /^[?#]/.test(query) ? query || '' : '?' + query));
  return { page, context: own, errors };
}

async function waitForEnd(page, timeoutMs = 120000) {
  await page.waitForFunction(() => document.body.dataset.status !== undefined, { timeout: timeoutMs, polling: 100 });
  return page.evaluate(() => document.body.dataset.status);
}

// The program's output file from the page, as bytes.
async function output(page, name) {
  const base64 = await page.evaluate((file) => {
    const bytes = file === 'records' ? window.farrowick.records : window.farrowick.outputs[file];
    if (!bytes) return null;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, name);
  return base64 === null ? null : Buffer.from(base64, 'base64');
}

// The same RGB pixels, or a failure that counts those that differ.
function samePixels(actualRgb, expectedRgb, what) {
  assert.equal(actualRgb.length, expectedRgb.length, what + ': size');
  if (actualRgb.equals(expectedRgb)) return;
  let differing = 0;
  for (let i = 0; i < actualRgb.length; i += 3)
    if (actualRgb.compare(expectedRgb, i, i + 3, i, i + 3) !== 0) differing++;
  assert.fail(`${what}: ${differing} pixels differ`);
}

// The canvas as it shows now: RGB bytes.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = window.farrowick.pictureCanvas(); // the game's 800 x 600, as last shown
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return rgbaToRgb(Buffer.from(base64, 'base64'));
}

function rgbaToRgb(rgba) {
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// An 8-bit RGB PNG (the game's pictures) to { width, height, rgb }.
function decodePng(bytes) {
  let at = 8,
    width = 0,
    height = 0;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2 || data[12] !== 0) throw new Error('not an 8-bit RGB PNG');
    } else if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3,
    rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c,
          pa = Math.abs(p - a),
          pb = Math.abs(p - b),
          pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = (row[x] + predictor) & 0xff;
    }
  }
  return { width, height, rgb };
}

// Runs the native program headless; returns nothing, throws on a failure.
function runNative(args) {
  execFileSync(nativeProgram, ['--headless', ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
}

// Rounds played on a fakeGamepad: Start (button 9) is Enter, A (0) is Space,
// B (1) is b. With the clock 1000, the arcade ride of the golden run, 40
// points, ended by B on its round-end screen; and a longer one, 124.
const lowScoreRound = [
  [300, 9],
  [6520, 0],
  [15000, 1],
  [15500, 1],
];
const highScoreRound = [
  [300, 9],
  [11500, 0],
  [20000, 1],
  [20500, 1],
];

// The end time of a run's text, as its end line writes it (ms, six decimals).
function recordedEndMs(run) {
  const end = /(?:^|\n)end (\d+\.\d{6})\n$/.exec(run);
  assert.ok(end, 'the run ends with its end line:\n' + run);
  return end[1];
}

// A page that has played a run to its end shows the native program's
// picture at the run's end, the run as the page recorded it replayed
// natively. Gives the run's text.
async function endsAsNative(page, what) {
  const run = await page.evaluate(() => new TextDecoder().decode(window.farrowickShare.currentRun()));
  const endMs = recordedEndMs(run);
  const dir = scratch('as-native');
  fs.writeFileSync(path.join(dir, 'run.keys'), run);
  const last = path.join(dir, 'last.png');
  runNative(['--dir', path.join(dir, 'game'), '--keys', path.join(dir, 'run.keys'), '--shot', `${endMs}:${last}`]);
  samePixels(await canvasPixels(page), decodePng(fs.readFileSync(last)).rgb, what);
  fs.rmSync(dir, { recursive: true, force: true });
  return run;
}

// A file the build made, in the site under its hashed name (site_files.json
// says which): its name there.
function builtName(name) {
  return JSON.parse(fs.readFileSync(path.join(site, 'site_files.json'), 'utf8')).built[name];
}

// A recording's clock, keys and end, without the rest of its head (the
// version, the game's words, the records it started with).
const keyLines = (record) => record.replace(/^(?:version|args|records) [^\n]*\n/gm, '');

module.exports = {
  sourceDir,
  site,
  builtName,
  launch,
  useWorld,
  startBoard,
  waitEmulated,
  fakeGamepad,
  keptOffline,
  stopServing,
  openPage,
  waitForEnd,
  output,
  canvasPixels,
  samePixels,
  decodePng,
  runNative,
  scratch,
  keyLines,
  recordedEndMs,
  endsAsNative,
  lowScoreRound,
  highScoreRound,
};
