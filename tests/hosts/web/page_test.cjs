// The page as a player finds it, on a phone and on desktops: the keys go
// back to the game after any button, Esc closes the open box first, the
// run's notes never cover the picture or the controls, a shared run's Play
// again is the viewer's own game, a hand-made link gets a player's message
// in one box, every control is large enough for a finger, fullscreen is the
// picture alone, Help opens at its top, the loading bar counts, and a new
// version is taken at the next reload.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const web = require('./browser_support.cjs');

const world = web.useWorld();
const { waitEmulated } = web;
const phoneSideways = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const phoneUpright = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const openAt = (query, viewport, beforeLoad) =>
  web.openPage(world, query, null, { viewport, beforeLoad: beforeLoad ? [[beforeLoad]] : [] });

// Links of the page's first kind (JSON, made in the browser before the
// program made them), kept as they were made: they still open. A short ride,
// without records; and a hand-made run whose clock is no number.
const sharedRideLink =
  '#run=Xcg7DoAgEAXAq5BXE7P4abiKWBjcWEgWw6qN8e4WGgunnBMHvLMYy6zw_WBROOYyKbzsKVnoxqvCI6YcF-OIKEhDL8OycQlS19_oOkYO4ug_LJNpO6Lq6SC4bg';
const handMadeLink = '#run=q1YqU7Iy1FFKLEovVrKKjtVRKkpNzi9KKVayyivNydFRyk6tLFayUkrOyU_OVqiIyTM2MFBIzStJLYrJU6oFAA';

// What of the page's boxes and notes is in sight, and where.
const overlaps = (page) =>
  page.evaluate(() => {
    const inSight = (e) => e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const covers = ['share-panel', 'share-line', 'problem', 'help', 'ended', 'update']
      .map((id) => document.getElementById(id))
      .filter(inSight);
    const covered = [document.getElementById('view'), ...document.querySelectorAll('#bar button, .controls button')]
      .filter(inSight)
      .map((e) => [e.id || e.dataset.key, e.getBoundingClientRect()]);
    const found = [];
    for (const box of covers) {
      const b = box.getBoundingClientRect();
      for (const [name, r] of covered) {
        if (b.left < r.right - 0.5 && r.left < b.right - 0.5 && b.top < r.bottom - 0.5 && r.top < b.bottom - 0.5) {
          found.push(box.id + ' over ' + name);
        }
      }
    }
    return found;
  });

test(
  'after a click on any button, Enter and Space go to the game, not to the button again',
  { timeout: 120000 },
  async () => {
    const downloads = () => {
      window.downloads = 0;
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () {
        if (this.download) window.downloads++;
        else click.call(this);
      };
    };
    const { page, context, errors } = await openAt('?clock=1000&until=6000&record', null, downloads);
    await waitEmulated(page, 500);
    const muteShown = () => page.$eval('#mute', (b) => b.getAttribute('aria-pressed'));
    const mutedBefore = await muteShown();
    await page.click('#mute');
    const mutedAfter = await muteShown();
    assert.notEqual(mutedAfter, mutedBefore);
    await page.keyboard.press('Enter'); // starts the ride, does not press Sound again
    assert.equal(await muteShown(), mutedAfter, 'Sound pressed once');
    await waitEmulated(page, 2500);
    await page.click('#screenshot');
    await page.waitForFunction(() => window.downloads === 1, { timeout: 10000 });
    await page.keyboard.press(' ');
    await waitEmulated(page, (await page.evaluate(() => window.farrowick.emulatedMs)) + 300);
    assert.equal(await page.evaluate(() => window.downloads), 1, 'one screenshot');
    await page.click('#help-open');
    await page.click('#help-close');
    await page.keyboard.press(' ');
    assert.equal(await page.$eval('#help', (h) => h.hidden), true, 'Help stays closed');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    const record = web.keyLines((await web.output(page, 'record.keys')).toString());
    assert.match(record, /^clock [\d.]+\n[\d.]+ enter\n[\d.]+ space\n[\d.]+ space\nend [\d.]+\n$/, record);
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test('Esc closes the open box, the Share panel or Help, before it reaches the game', { timeout: 120000 }, async () => {
  const { page, context, errors } = await openAt('?clock=1000&mute&record');
  await waitEmulated(page, 500);
  await page.keyboard.press('Enter');
  await waitEmulated(page, 2500); // riding
  await page.click('#share-run');
  await page.waitForFunction(() => document.getElementById('share-link').value !== '', { timeout: 10000 });
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#share-panel', (p) => p.hidden), true, 'the panel closed');
  await page.keyboard.press('?');
  assert.equal(await page.$eval('#help', (h) => h.hidden), false);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#help', (h) => h.hidden), true, 'Help closed');
  const at = await page.evaluate(() => window.farrowick.emulatedMs);
  await waitEmulated(page, at + 500);
  assert.equal(await page.evaluate(() => window.farrowick.ended), false, 'the ride goes on');
  await page.keyboard.press('Escape'); // now the game's: it ends at once, saving nothing
  assert.equal(await web.waitForEnd(page, 20000), '0');
  const record = web.keyLines((await web.output(page, 'record.keys')).toString());
  assert.match(record, /^clock [\d.]+\n[\d.]+ enter\n[\d.]+ esc\nend [\d.]+\n$/, record);
  assert.deepEqual(errors, []);
  await context.close();
});

test(
  "a shared run's notes never cover the picture or the controls, and Play again is the viewer's game",
  { timeout: 120000 },
  async () => {
    const fullscreenAsked = () => {
      window.fullscreenAsked = 0;
      Element.prototype.requestFullscreen = () => {
        window.fullscreenAsked++;
        return Promise.resolve();
      };
    };
    const { page, context, errors } = await openAt(sharedRideLink, phoneSideways, fullscreenAsked);
    await waitEmulated(page, 800); // the shared run's title, with its mode menu
    assert.deepEqual(await overlaps(page), [], 'at the title');
    // The page's own keys work while the run plays its own.
    await page.keyboard.press('?');
    assert.equal(await page.$eval('#help', (h) => h.hidden), false, '? opens Help');
    await page.keyboard.press('Escape');
    await page.keyboard.press('F1');
    assert.equal(await page.$eval('#help', (h) => h.hidden), false, 'F1 opens Help');
    await page.keyboard.press('F1');
    await page.keyboard.press('F11');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    assert.equal(await page.evaluate(() => window.fullscreenAsked), 2, 'F11 and Alt+Enter ask for fullscreen');
    await waitEmulated(page, 3000); // mid-ride
    assert.deepEqual(await overlaps(page), [], 'mid-ride');
    assert.equal(await web.waitForEnd(page, 30000), '0');
    // Play again: the viewer's own game, its notes gone.
    await page.click('#again');
    await waitEmulated(page, 800);
    assert.deepEqual(await overlaps(page), [], 'after Play again');
    assert.equal(await page.evaluate(() => location.hash), '', 'the link is gone from the address');
    await waitEmulated(page, 5000); // past the shared run's end: this run waits for the viewer
    assert.equal(await page.evaluate(() => window.farrowick.ended), false);
    await page.keyboard.press('Escape');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    const run = await page.evaluate(() => new TextDecoder().decode(window.farrowickShare.currentRun()));
    assert.match(run, /\nclock [\d.]+\n[^]*\nrecords [^\n]*\n[\d.]+ esc\nend [\d.]+\n$/, "the viewer's own keys");
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test('a link that cannot be played gets a message for the player, in one box', { timeout: 120000 }, async () => {
  const boxes = (page) =>
    page.evaluate(() =>
      ['share-panel', 'problem', 'ended', 'help']
        .filter((id) => !document.getElementById(id).hidden)
        .map((id) => [id, document.getElementById(id).textContent.trim().replace(/\s+/g, ' ')]),
    );
  const cases = [
    ['a hand-made run', handMadeLink, 'problem', /^This shared run cannot be played: the run link.*clock/],
    ['a damaged link', '#run=@@@@', 'problem', /^This shared run cannot be played: the run link is damaged/],
  ];
  for (const [what, fragment, box, message] of cases) {
    const { page, context } = await openAt(fragment);
    await page.waitForFunction(() => document.body.dataset.status !== undefined, { timeout: 30000 });
    const shown = await boxes(page);
    assert.equal(shown.length, 1, `${what}: ${JSON.stringify(shown)}`);
    assert.equal(shown[0][0], box, what);
    assert.match(shown[0][1], message, what);
    assert.doesNotMatch(shown[0][1], /shared\.keys|\/share\/|farrowick:/, what + ': no file or program named');
    const note = await page.$eval('#share-note', (n) => n.textContent);
    assert.doesNotMatch(note, /played as it went/, what + ': no run is said to play');
    await context.close();
  }
});

test(
  'every control is at least 44 CSS pixels tall, with 16 px text sideways on a phone',
  { timeout: 120000 },
  async () => {
    for (const [what, viewport] of [
      ['a phone sideways', phoneSideways],
      ['a phone upright', phoneUpright],
      ['a desktop', { width: 1280, height: 800 }],
    ]) {
      const { page, context } = await openAt('?clock=1000&until=1500&mute&log', viewport);
      assert.equal(await web.waitForEnd(page, 20000), '0'); // the end's box and Play again in sight too
      const small = await page.evaluate(() =>
        [...document.querySelectorAll('button, a, input')]
          .filter((e) => e.getClientRects().length > 0)
          .map((e) => [
            e.id || e.dataset.key || e.textContent,
            e.getBoundingClientRect().height,
            parseFloat(getComputedStyle(e).fontSize),
          ])
          .filter(([, height, font]) => height < 44 || font < 16),
      );
      assert.deepEqual(small, [], what);
      await context.close();
    }
  },
);

test(
  'Help opens at its top with its title, leading with the touch controls on a phone',
  { timeout: 120000 },
  async () => {
    for (const [what, viewport, first] of [
      ['a phone', phoneUpright, 'help-touch'],
      ['a desktop', { width: 1280, height: 500 }, ''],
    ]) {
      const { page, context } = await openAt('?clock=1000&mute', viewport);
      await waitEmulated(page, 300);
      await page.click('#help-open');
      const help = await page.evaluate(() => {
        const box = document.getElementById('help');
        const title = document.getElementById('help-title').getBoundingClientRect();
        return {
          scrolled: box.scrollTop,
          titleInSight: title.top >= box.getBoundingClientRect().top,
          first: box.querySelector('tr').id,
        };
      });
      assert.deepEqual(help, { scrolled: 0, titleInSight: true, first }, what);
      await context.close();
    }
  },
);

test('fullscreen on a desktop is the picture alone, as tall as the screen', { timeout: 60000 }, async () => {
  const { page, context } = await openAt('?clock=1000&mute', { width: 1920, height: 1080 });
  await waitEmulated(page, 300);
  await page.click('#fullscreen');
  await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 10000 });
  await page
    .waitForFunction(() => document.getElementById('view').getBoundingClientRect().height >= 1079, { timeout: 5000 })
    .catch(() => {});
  const view = await page.$eval('#view', (v) => v.getBoundingClientRect().toJSON());
  assert.equal(view.height, 1080, JSON.stringify(view));
  assert.equal(view.width, 1440, JSON.stringify(view));
  await context.close();
});

test('the loading bar shows how far the program has come though it comes compressed', { timeout: 60000 }, async () => {
  const watch = () => {
    window.barValues = [];
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('progress');
      new MutationObserver(() => window.barValues.push(bar.value)).observe(bar, {
        attributes: true,
        attributeFilter: ['value'],
      });
    });
  };
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(watch);
  // Slowed as over a real network, the program comes in many pieces, however
  // busy the machine that runs the test is.
  await page.emulateNetworkConditions({ download: 1024 * 1024, upload: 1024 * 1024, latency: 10 });
  await page.goto(world.base + '?clock=1000&mute');
  await waitEmulated(page, 300);
  const values = await page.evaluate(() => window.barValues);
  assert.ok(
    values.some((v) => v > 0 && v < 1),
    'part of the way: ' + JSON.stringify(values),
  );
  assert.equal(values.at(-1), 1);
  await context.close();
});

test(
  'a run-time error ends the program with status 1, and the page says what went wrong',
  { timeout: 60000 },
  async () => {
    const { page, context, errors } = await openAt('?args=99999&mute');
    await waitEmulated(page, 300); // the report is up, waiting for a key
    await page.keyboard.press('Enter');
    assert.equal(await web.waitForEnd(page, 20000), '1');
    const text = await page.$eval('#ended-text', (p) => p.textContent);
    assert.equal(text, 'The game stopped: Overflow in readCommandLine. Play again?');
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test('a clip holds at most the first 5 minutes of a run, and says so', { timeout: 60000 }, async () => {
  const { page, context } = await openAt('?clock=1000&until=500&mute');
  assert.equal(await web.waitForEnd(page, 20000), '0');
  const made = await page.evaluate(async () => {
    const { longestClipMs } = await import('./share.js');
    const worker = new Worker('clip_worker.js');
    const run = new TextEncoder().encode('clock 1000\n300.000000 enter\nend 3000.000000\n');
    const answer = await new Promise((resolve) => {
      worker.onmessage = ({ data }) => {
        if (data.progress === undefined) resolve(data);
      };
      worker.postMessage({ run, longestMs: 1000 });
    });
    worker.terminate();
    return { longestClipMs, cutAtMs: answer.cutAtMs, error: answer.error, bytes: answer.gif ? answer.gif.length : 0 };
  });
  assert.equal(made.longestClipMs, 5 * 60 * 1000);
  assert.equal(made.error, undefined);
  assert.equal(made.cutAtMs, 1000);
  assert.ok(made.bytes > 0);
  await context.close();
});

test('after one visit Save clip works with the server stopped', { timeout: 120000 }, async () => {
  const { serve } = require('../../../site/serve.cjs');
  const server = await serve({ '/': web.site });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(base + '?clock=1000&mute');
  await web.keptOffline(page);
  await web.stopServing(server);
  const keys = encodeURIComponent('data:text/plain,clock 1000\n300 enter\n2500 space\n');
  await page.goto(base + '?until=3000&mute&keys=' + keys);
  assert.equal(await web.waitForEnd(page, 60000), '0');
  await page.click('#save-clip');
  await page.waitForFunction(() => document.body.dataset.clip !== 'making', { timeout: 60000, polling: 100 });
  assert.equal(
    await page.evaluate(() => document.body.dataset.clip),
    'saved',
    await page.$eval('#share-note', (n) => n.textContent),
  );
  await context.close();
});

test('a new version is taken at the next reload once its worker is in', { timeout: 120000 }, async () => {
  const { serve } = require('../../../site/serve.cjs');
  const fs = require('node:fs');
  const path = require('node:path');
  const copy = web.scratch('site');
  fs.cpSync(web.site, copy, { recursive: true });
  const server = await serve({ '/': copy });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(base + '?clock=1000&mute');
  await web.keptOffline(page);
  // A new version on the server; the page that is open finds it as it loads again.
  fs.appendFileSync(path.join(copy, 'page.js'), '\n// the next version\n');
  const sw = fs.readFileSync(path.join(copy, 'sw.js'), 'utf8');
  fs.writeFileSync(path.join(copy, 'sw.js'), sw.replace(/const version = '[^']*'/, "const version = 'next'"));
  await page.reload();
  await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 30000, polling: 50 });
  // The very next reload runs it.
  await page.reload();
  await page.waitForFunction(() => window.farrowick.emulatedMs > 100, { timeout: 30000, polling: 20 });
  assert.match(await page.evaluate(() => fetch('page.js').then((r) => r.text())), /the next version/);
  const served = await page.evaluate(() => caches.keys());
  assert.deepEqual(served, ['farrowick-next'], 'the old version is gone');
  await context.close();
  server.close();
  fs.rmSync(copy, { recursive: true, force: true });
});

// Whether each of the elements is whole in the viewport and on top there:
// the names of those that are not.
const notWholeInSight = (page, selectors) =>
  page.evaluate((wanted) => {
    const hidden = [];
    for (const selector of wanted) {
      const e = document.querySelector(selector);
      const r = e && e.getBoundingClientRect();
      const whole =
        r && r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight;
      const onTop = whole && e.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
      if (!onTop) hidden.push(selector);
    }
    return hidden;
  }, selectors);
const openBoxes = (page) =>
  page.$$eval('.box', (boxes) => boxes.filter((b) => b.getClientRects().length > 0).map((b) => b.id));

test('after a watched run one box is open at a time, with Play it yourself in sight', { timeout: 180000 }, async () => {
  for (const [what, viewport] of [
    ['upright', phoneUpright],
    ['sideways', phoneSideways],
  ]) {
    const { page, context, errors } = await openAt(sharedRideLink, viewport);
    assert.equal(await web.waitForEnd(page, 30000), '0');
    await page.waitForFunction(() => document.body.dataset.share !== undefined, { timeout: 30000, polling: 50 });
    assert.deepEqual(await openBoxes(page), ['ended'], what);
    assert.deepEqual(await notWholeInSight(page, ['#ended', '#again', '#play-yourself']), [], what);
    // The run's link, asked for: its box alone, and the end's box back as it closes.
    await page.click('#share-run');
    assert.deepEqual(await openBoxes(page), ['share-panel'], what + ': Share this run');
    assert.equal(
      await page.$eval('#share-link', (box) => box.value),
      await page.evaluate(() => document.body.dataset.share),
    );
    await page.click('#share-close');
    assert.deepEqual(await openBoxes(page), ['ended'], what + ': closed');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'again', what);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test(
  'on a phone held upright the picture is as wide as the screen, the controls right under it',
  { timeout: 60000 },
  async () => {
    const { page, context } = await openAt('?clock=1000&mute', phoneUpright);
    await waitEmulated(page, 300);
    const layout = await page.evaluate(() => {
      const view = document.getElementById('view').getBoundingClientRect();
      const controls = [...document.querySelectorAll('.controls button')].map((b) => b.getBoundingClientRect());
      return {
        missing: window.innerWidth - view.width, // under one CSS pixel: the canvas is whole device pixels, 4:3
        gap: Math.round(Math.min(...controls.map((r) => r.top)) - view.bottom),
        below: Math.round(window.innerHeight - document.getElementById('bar').getBoundingClientRect().bottom),
      };
    });
    assert.ok(layout.missing < 1, 'narrower than the screen: ' + JSON.stringify(layout));
    assert.ok(
      layout.gap >= 0 && layout.gap <= 16,
      'black between the picture and the controls: ' + JSON.stringify(layout),
    );
    assert.ok(layout.below >= 0 && layout.below <= 16, 'black under the bar: ' + JSON.stringify(layout));
    await context.close();
  },
);
