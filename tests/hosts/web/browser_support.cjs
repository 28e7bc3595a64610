// What the browser tests and the measurements share: the system's Chromium
// driven by puppeteer-core, the page served on 127.0.0.1, the native program,
// and PNG pictures decoded to their pixels.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../../site/serve.cjs');

const sourceDir = path.resolve(__dirname, '../../..');
const site = process.env.FARROWICK_WEB_SITE || path.join(sourceDir, 'build/web/site');
const nativeProgram = process.env.FARROWICK_NATIVE || path.join(sourceDir, 'build/normal/farrowick');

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

async function launch() {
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
  const server = await serve({ '/': site, '/golden/': path.join(sourceDir, 'tests/golden') });
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    base,
    async close() {
      await browser.close();
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page with the query in a browser context of its own (its own
// storage), or in context when one is given.
async function openPage(world, query, context) {
  const own = context || (await world.browser.createBrowserContext());
  const page = await own.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(world.base + (query ? '?' + query : ''));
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

// The canvas as it shows now: RGBA bytes.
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

// A recording's clock, keys and end, without the rest of its head (the
// version, the game's words, the records it started with).
const keyLines = (record) => record.replace(/^(?:version|args|records) [^\n]*\n/gm, '');

module.exports = {
  sourceDir,
  site,
  launch,
  openPage,
  waitForEnd,
  output,
  canvasPixels,
  decodePng,
  runNative,
  scratch,
  keyLines,
};
