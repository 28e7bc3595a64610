// The figures of docs/measurements.md for the browser's build: the size of
// what a player downloads, the time from navigation to the title screen on
// 127.0.0.1, and during a ride the browser's CPU and the frames put on the
// canvas each second, beside a bare canvas in the same browser. Run after
// the check has built it:
//   NODE_PATH=build/web/npm/node_modules node tests/hosts/web/measure.cjs
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('./browser_support.cjs');

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// utime + stime of the browser and all its children, in seconds: the
// total, and by the kind of process (Chromium's --type: renderer, gpu-process, ...).
function cpuByKind(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (e) {
      /* gone */
    }
  }
  const kinds = { total: 0 };
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) {
      if (p === rootPid) {
        let kind = 'browser';
        try {
          const type = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
          if (type) kind = type[1];
        } catch (e) {
          /* gone */
        }
        kinds[kind] = (kinds[kind] || 0) + t / 100; // USER_HZ
        kinds.total += t / 100;
        break;
      }
    }
  }
  return kinds;
}
// The share of a core each kind of process took between two cpuByKind.
function kindShares(before, after, seconds) {
  return Object.keys(after)
    .filter((kind) => kind !== 'total')
    .map((kind) => `${kind} ${((100 * (after[kind] - (before[kind] || 0))) / seconds).toFixed(1)} %`)
    .join(', ');
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

(async () => {
  for (const file of [
    web.builtName('farrowick.wasm'),
    web.builtName('farrowick.js'),
    'page.js',
    'page_contract.js',
    'view.js',
    'input.js',
    'sound.js',
    'panels.js',
    'offline.js',
    'program.js',
    'index.html',
    'page.css',
    'sw.js',
  ]) {
    const bytes = fs.readFileSync(path.join(web.site, file));
    console.log(`${file}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
  }
  // Navigation to the title's pixels, each in a fresh browser (no cache, no service worker).
  const titles = [];
  for (let i = 0; i < 5; i++) {
    const fresh = await web.launch();
    const { page } = await web.openPage(fresh, 'clock=1000&mute');
    await page.waitForFunction(() => window.farrowick.titleShownMs !== undefined, { polling: 10 });
    titles.push(await page.evaluate(() => window.farrowick.titleShownMs));
    await fresh.close();
  }
  console.log(
    `navigation to title screen, 5 fresh browsers: minimum ${Math.min(...titles).toFixed(0)} ms, ` +
      `median ${median(titles).toFixed(0)} ms of ${titles.map((t) => t.toFixed(0)).join(', ')}`,
  );

  const world = await web.launch();
  const viewport = { width: 1280, height: 800 };
  // A ride with the gas held: Enter at the menu, then space every quarter second.
  let keys = 'clock 1000\n300 enter\n';
  for (let ms = 3000; ms < 40000; ms += 250) keys += `${ms} space\n`;
  const { page, context } = await web.openPage(world, '');
  await page.setViewport(viewport);
  await page.goto(world.base + '?mute&keys=' + encodeURIComponent('data:text/plain,' + keys));
  await page.waitForFunction(() => window.farrowick.emulatedMs > 6000, { polling: 50, timeout: 60000 });
  // The machine's refreshes the host was handed (each tells the page the
  // emulated time) beside the ones it covered: a refresh of the game's that
  // came late, within the next one's, is counted but not handed.
  await page.evaluate(() => {
    const host = window.farrowick.page;
    let ms = host.emulatedMs;
    Object.assign(window, { refreshesHanded: 0, refreshesMerged: 0, framesPainted: 0 });
    // The browser's frames that showed a new picture: one presented since the frame before.
    let presentedBefore = window.farrowick.framesPresented;
    const painted = () => {
      if (window.farrowick.framesPresented !== presentedBefore) window.framesPainted++;
      presentedBefore = window.farrowick.framesPresented;
      window.requestAnimationFrame(painted);
    };
    window.requestAnimationFrame(painted);
    Object.defineProperty(host, 'emulatedMs', {
      get: () => ms,
      set: (now) => {
        window.refreshesMerged += Math.max(0, Math.round(((now - ms) * 60) / 1000) - 1);
        window.refreshesHanded++;
        ms = now;
      },
    });
  });
  const counts = () =>
    page.evaluate(() => [
      window.farrowick.framesPresented,
      window.farrowick.emulatedMs,
      window.refreshesHanded,
      window.refreshesMerged,
      window.framesPainted,
    ]);
  const pid = world.browser.process().pid;
  const kinds0 = cpuByKind(pid),
    cpu0 = kinds0.total,
    [frames0, emulated0, handed0, merged0, painted0] = await counts(),
    t0 = Date.now();
  await pause(10000);
  const kinds1 = cpuByKind(pid),
    cpu1 = kinds1.total,
    [frames1, emulated1, handed1, merged1, painted1] = await counts(),
    t1 = Date.now();
  const seconds = (t1 - t0) / 1000;
  const rideCpu = (100 * (cpu1 - cpu0)) / seconds;
  const perSecond = (count) => (count / seconds).toFixed(1);
  const view = await page.evaluate(() => [
    document.getElementById('view').width,
    document.getElementById('view').height,
  ]);
  console.log(
    `during a ride at 1280 x 800 (picture ${view.join(' x ')}): browser CPU ${rideCpu.toFixed(1)} % of a core, ` +
      `${perSecond(frames1 - frames0)} frames presented per second, ` +
      `${perSecond(painted1 - painted0)} of the browser's frames showed a new one`,
  );
  console.log(
    `  the machine's time ran ${((emulated1 - emulated0) / 1000 / seconds).toFixed(3)} s a second; ` +
      `refreshes handed to the host ${perSecond(handed1 - handed0)} a second, ` +
      `and ${perSecond(merged1 - merged0)} more covered by later ones`,
  );
  console.log(`  by process: ${kindShares(kinds0, kinds1, seconds)}`);
  await context.close();

  // The floor: the same browser putting a changing picture on a bare canvas
  // 60 times a second, with no game and no wasm: 800 x 600, and at the size
  // of the ride's picture.
  async function bareCanvas(width, height) {
    const bare = await world.browser.createBrowserContext();
    const floor = await bare.newPage();
    await floor.setViewport(viewport);
    await floor.setContent(`<body style="margin:0;background:#000"><canvas id="c" width="${width}" height="${height}"></canvas><script>
      const context = document.getElementById('c').getContext('2d', { alpha: false });
      const image = new ImageData(${width}, ${height}), words = new Uint32Array(image.data.buffer);
      window.shown = 0;
      setInterval(() => { words.fill(0xff000000 | (++window.shown * 2654435761 & 0xffffff)); context.putImageData(image, 0, 0); },
                  1000 / 60);
      </script></body>`);
    await pause(2000);
    const bareKinds0 = cpuByKind(pid),
      bareFrames0 = await floor.evaluate(() => window.shown),
      b0 = Date.now();
    await pause(10000);
    const bareKinds1 = cpuByKind(pid),
      bareFrames1 = await floor.evaluate(() => window.shown),
      b1 = Date.now();
    const bareCpu = (100 * (bareKinds1.total - bareKinds0.total) * 1000) / (b1 - b0);
    console.log(
      `bare ${width} x ${height} canvas, no game: browser CPU ${bareCpu.toFixed(1)} % of a core, ` +
        `${(((bareFrames1 - bareFrames0) * 1000) / (b1 - b0)).toFixed(1)} frames a second`,
    );
    console.log(`  by process: ${kindShares(bareKinds0, bareKinds1, (b1 - b0) / 1000)}`);
    await bare.close();
    return bareCpu;
  }
  const bareCpu = await bareCanvas(800, 600);
  const bareAtSizeCpu = await bareCanvas(view[0], view[1]);
  console.log(
    `the ride's CPU is ${(rideCpu / bareCpu).toFixed(2)} x the bare 800 x 600 canvas's, ` +
      `${(rideCpu / bareAtSizeCpu).toFixed(2)} x the bare canvas's at the picture's size`,
  );
  await world.close();
})();
