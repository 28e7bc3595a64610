// The board in the page, in headless Chromium against the board's own server
// as ./play --web starts it. The program's board client asks for the game's
// ticket before the game starts (its clock is the run's), a round ticket at
// each ride's start, and sends each round the moment it ends; the panel
// shows its words as they come, opens without taking held keys, and a
// round closed or played while no board answers stays in the page's
// storage. A site with no board hides the board's buttons and plays.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser_support.cjs');

let board;
const world = {};
before(async () => {
  board = await web.startBoard();
  Object.assign(world, await web.launch({ base: board.base }));
});
after(async () => {
  await world.close();
  await board.close();
});

const boardAnswer = async (page, address) => page.evaluate((a) => fetch(a).then((r) => r.json()), address);
const panelWords = (page) => page.$eval('#board-words', (p) => p.textContent);
const stored = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);

// Waits until the panel's words match; a failure says what the page showed.
async function panelSays(page, pattern, timeout = 60000) {
  try {
    await page.waitForFunction(
      (source) => new RegExp(source).test(document.getElementById('board-words').textContent),
      { timeout, polling: 50 },
      pattern.source,
    );
  } catch (e) {
    const shown = await page.evaluate(() => ({
      words: document.getElementById('board-words').textContent,
      note: document.getElementById('board-note').textContent,
      emulatedMs: window.farrowick.emulatedMs,
    }));
    throw new Error(`the panel never said ${pattern}: ${JSON.stringify(shown)}`, { cause: e });
  }
  return panelWords(page);
}

// A gamepad of the test's, in place of the Gamepad API's (run in the page
// before it loads): each of presses ([fromMs, toMs, button]) taps the button
// at every third refresh of emulated time from fromMs to toMs (down for one
// refresh, up for two), so that each tap is a key at the refresh a key
// script's would come, whatever the page's real time.
function tappingGamepad(presses) {
  const now = () => (window.farrowick ? window.farrowick.emulatedMs : 0);
  const refresh = () => Math.round((now() * 60) / 1000);
  const down = (button) =>
    presses.some(([from, to, b]) => b === button && now() >= from && now() < to && refresh() % 3 === 0);
  const buttons = () => Array.from({ length: 17 }, (_, i) => ({ pressed: down(i), value: down(i) ? 1 : 0 }));
  navigator.getGamepads = () => [{ connected: true, mapping: 'standard', buttons: buttons() }, null, null, null];
}
// Gas (A, button 0) tapped from 300 ms after a ride's start crashes the bike
// in about 1.6 s on any ramps: a round that ends by a crash,
// whatever the ticket's clock. Start (button 9) at 300 ms; B (1) twice goes
// on from the first round's end screen, and Start at 9 s begins the second.
const oneRide = [
  [300, 317, 9],
  [600, 2400, 0],
];
const twoRides = [...oneRide, [6000, 6017, 1], [7000, 7017, 1], [9000, 9017, 9], [9320, 11300, 0]];

// A key held on the keyboard (the browser repeats it) from fromMs of
// emulated time until the board's panel has opened, and a few repeats more:
// "é", a key that types into a text box but is no key of the PC's, so that
// the ride goes as it would without it.
async function holdAKeyUntilThePanel(page, fromMs) {
  const keyboard = await page.createCDPSession();
  const key = { key: '\u00e9', code: 'Digit2', text: '\u00e9', unmodifiedText: '\u00e9' };
  await web.waitEmulated(page, fromMs);
  const panelOpen = () => page.$eval('#board-panel', (p) => !p.hidden);
  let repeat = false;
  const press = async () => {
    await keyboard.send('Input.dispatchKeyEvent', { type: 'keyDown', autoRepeat: repeat, ...key });
    repeat = true;
  };
  while (!(await panelOpen())) {
    await press();
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  for (let i = 0; i < 10; i++) await press();
  return () => keyboard.send('Input.dispatchKeyEvent', { type: 'keyUp', key: key.key, code: key.code });
}

test(
  'two rounds with the panel left open between them, a name typed slowly, are both listed live',
  { timeout: 180000 },
  async () => {
    const { page, context, errors } = await web.openPage(world, 'mute', null, {
      beforeLoad: [[tappingGamepad, twoRides]],
    });
    await page.waitForFunction(() => !document.getElementById('board-open').hidden, { timeout: 60000 });

    // The panel opens while a key is held: it takes none of it.
    const letGo = await holdAKeyUntilThePanel(page, 1000);
    const roundEndMs = await page.evaluate(() => window.farrowick.emulatedMs);
    assert.ok(roundEndMs < 3000, `the first round ended at ${roundEndMs} ms`);
    const whileHeld = await page.evaluate(() => ({
      name: document.getElementById('board-name').value,
      focus: document.activeElement.id,
      rules: document.getElementById('board-name-rules').textContent,
    }));
    assert.deepEqual(whileHeld, {
      name: '',
      focus: 'board-panel',
      rules: "1 to 24 letters, digits, spaces, '-' or '_'.",
    });
    await letGo();
    assert.equal(
      await page.evaluate(() => document.activeElement.id),
      'board-name',
      'the name box, once every key is up',
    );

    // An empty name says why; a 25th character is refused with a word.
    await page.keyboard.press('Enter');
    assert.match(await page.$eval('#board-name-problem', (p) => p.textContent), /empty/);
    await page.keyboard.type('x'.repeat(25));
    assert.equal(await page.$eval('#board-name', (box) => box.value), 'x'.repeat(24));
    assert.match(await page.$eval('#board-name-problem', (p) => p.textContent), /at most 24 characters/);
    await page.$eval('#board-name', (box) => (box.value = ''));

    // The player types slowly: the game waits behind the panel all the while.
    await page.keyboard.type('Page Rider', { delay: 400 });
    await page.keyboard.press('Enter');
    const first = await panelSays(page, /^Listed .* live\.$/);
    const firstEntry = await page.$eval('#board-entry', (a) => ({ hidden: a.hidden, href: a.getAttribute('href') }));
    assert.equal(firstEntry.hidden, false, first);
    assert.match(firstEntry.href, /^board\.html\?run=/);
    const firstId = firstEntry.href.slice('board.html?run='.length);
    await page.click('#board-close');

    // The second round goes under the remembered name, and is live too.
    await page.waitForFunction(
      (id) => !document.getElementById('board-panel').hidden && !document.body.dataset.boardEntry.endsWith(id),
      { timeout: 60000, polling: 50 },
      firstId,
    );
    assert.equal(await page.$eval('#board-name', (box) => box.value), 'Page Rider');
    await panelSays(page, /^Listed .* live\.$/);
    const secondId = (await page.$eval('#board-entry', (a) => a.getAttribute('href'))).slice('board.html?run='.length);
    await page.click('#board-close');

    const runs = [await boardAnswer(page, `api/runs/${firstId}`), await boardAnswer(page, `api/runs/${secondId}`)];
    assert.deepEqual(
      // Each run is the game so far: the last of its rounds is the one listed.
      runs.map((r) => [r.status, r.category, r.name, r.rounds.map((round) => [round.index, round.ending])]),
      [
        ['verified', 'live', 'Page Rider', [[0, 'crash']]],
        [
          'verified',
          'live',
          'Page Rider',
          [
            [0, 'crash'],
            [1, 'crash'],
          ],
        ],
      ],
    );
    // The page keeps both as the board's page reads them, and the player's key.
    const kept = await stored(page, 'farrowick-board-rounds');
    assert.deepEqual(
      kept.map((r) => [r.id, r.mode, r.name, r.status, r.category]),
      [
        [firstId, 'arcade', 'Page Rider', 'verified', 'live'],
        [secondId, 'arcade', 'Page Rider', 'verified', 'live'],
      ],
    );
    assert.match(await page.evaluate(() => localStorage.getItem('farrowick-player-key')), /^[0-9a-f]{32}$/);
    const run = await page.evaluate(() => new TextDecoder().decode(window.farrowickShare.currentRun()));
    const ticketClock = /\nclock (\d+)\n/.exec(run);
    assert.ok(ticketClock, 'the run has the ticket clock, a whole second');
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test(
  'a round played while no board answers is kept, and sent by the next game once one does',
  { timeout: 120000 },
  async () => {
    const { page, context, errors } = await web.openPage(world, 'mute', null, {
      beforeLoad: [[tappingGamepad, oneRide], [() => localStorage.setItem('farrowick-board-name', 'Kept Rider')]],
    });
    // The board goes away once the game has its ticket: its rounds get no answer.
    await web.waitEmulated(page, 100);
    const noBoard = (request) =>
      request.url().includes('/api/runs') ? request.abort('connectionrefused') : request.continue();
    await page.setRequestInterception(true);
    page.on('request', noBoard);
    const words = await panelSays(page, /^Not sent yet/);
    assert.match(words, /no board answers.*kept in this browser/);
    const kept = await stored(page, 'farrowick-board-queue');
    assert.equal(kept.length, 1);
    assert.equal(kept[0].name, 'Kept Rider');
    await page.click('#board-close');
    assert.equal(await page.$eval('#board-line', (p) => p.hidden), false, 'its words go on under the picture');

    // The next visit: the board answers, and the kept round goes at once.
    page.off('request', noBoard);
    await page.setRequestInterception(false);
    await page.reload();
    await page.waitForFunction(
      () => /kept while no board answered, is sent/.test(document.getElementById('board-note').textContent),
      {
        timeout: 60000,
        polling: 50,
      },
    );
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('farrowick-board-queue') || '[]').length === 0);
    const sent = await stored(page, 'farrowick-board-rounds');
    assert.equal(sent.length, 1);
    assert.equal(sent[0].name, 'Kept Rider');
    const run = await boardAnswer(page, `api/runs/${sent[0].id}`);
    assert.deepEqual([run.name, run.rounds.map((r) => r.index)], ['Kept Rider', [0]]);
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test("Help shows the player's key, and takes one from another browser", { timeout: 60000 }, async () => {
  const key = '0123456789abcdef0123456789abcdef';
  const { page, context, errors } = await web.openPage(world, 'mute', null, {
    beforeLoad: [[(k) => localStorage.setItem('farrowick-player-key', k), key]],
  });
  await page.waitForFunction(() => !document.getElementById('board-open').hidden, { timeout: 60000 });
  await page.click('#help-open');
  assert.equal(await page.$eval('#player-key', (box) => box.value), key);
  await page.type('#player-key-paste', 'not a key');
  await page.click('#player-key-use');
  assert.match(await page.$eval('#player-key-note', (p) => p.textContent), /32 digits/);
  assert.equal(await page.evaluate(() => localStorage.getItem('farrowick-player-key')), key);
  const other = 'FEDCBA9876543210FEDCBA9876543210';
  await page.$eval('#player-key-paste', (box) => (box.value = ''));
  await page.type('#player-key-paste', other);
  await page.click('#player-key-use');
  assert.equal(await page.evaluate(() => localStorage.getItem('farrowick-player-key')), other.toLowerCase());
  assert.equal(await page.$eval('#player-key', (box) => box.value), other.toLowerCase());
  assert.deepEqual(errors, []);
  await context.close();
});

test("Today's ride plays the day's clock", { timeout: 60000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'mute');
  await web.waitEmulated(page, 300);
  assert.equal(await page.$eval('#todays-ride', (b) => b.textContent), "Today's ride");
  await Promise.all([page.waitForNavigation(), page.click('#todays-ride')]);
  await web.waitEmulated(page, 300);
  const { clock } = await page.evaluate(() =>
    fetch('api/tickets', { method: 'POST', body: JSON.stringify({ kind: 'game', today: true }) }).then((r) => r.json()),
  );
  const run = await page.evaluate(() => new TextDecoder().decode(window.farrowickShare.currentRun()));
  assert.match(run, new RegExp(`\nclock ${clock}\n`));
  assert.equal(await page.$eval('#todays-ride', (b) => b.textContent), 'Free game');
  assert.deepEqual(errors, []);
  await context.close();
});

test("a site served without a board hides the board's buttons and plays", { timeout: 60000 }, async () => {
  const bare = await web.launch();
  try {
    const { page, errors } = await web.openPage(bare, 'clock=1000&mute');
    await web.waitEmulated(page, 500);
    assert.deepEqual(await page.$$eval('#board-open, #todays-ride', (buttons) => buttons.map((b) => b.hidden)), [
      true,
      true,
    ]);
    const run = await page.evaluate(() => new TextDecoder().decode(window.farrowickShare.currentRun()));
    assert.match(run, /\nclock 1000\n/, 'the game keeps its own clock');
    await page.keyboard.press('Escape');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    assert.deepEqual(errors, []);
  } finally {
    await bare.close();
  }
});

test('the board sends the programs compressed and kept for ever, and its pages checked each time', async () => {
  const wasm = web.builtName('farrowick.wasm');
  const page = await fetch(board.base, { headers: { 'Accept-Encoding': 'br, gzip' } });
  assert.equal(page.headers.get('cache-control'), 'no-cache');
  assert.equal(page.headers.get('content-encoding'), 'br');
  assert.ok((await page.text()).includes(`href="${wasm}"`), 'the page names the program by its hash');
  const again = await fetch(board.base, {
    headers: { 'Accept-Encoding': 'br, gzip', 'If-None-Match': page.headers.get('etag') },
  });
  assert.equal(again.status, 304);
  const built = fs.readFileSync(path.join(web.site, wasm));
  for (const [accepted, coding] of [
    ['gzip, br', 'br'],
    ['br;q=0.5, gzip', 'gzip'],
    ['identity', null],
  ]) {
    const answer = await fetch(board.base + wasm, { headers: { 'Accept-Encoding': accepted } });
    assert.equal(answer.status, 200, accepted);
    assert.equal(answer.headers.get('content-encoding'), coding, accepted);
    assert.equal(answer.headers.get('cache-control'), 'public, max-age=31536000, immutable');
    assert.equal(answer.headers.get('vary'), 'Accept-Encoding');
    assert.ok(built.equals(Buffer.from(await answer.arrayBuffer())), accepted + ': the program whole');
  }
});

const phones = [
  ['upright', { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true }],
  ['sideways', { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true }],
];

// The game's picture (800 x 600) as it is now: { lit, hud }, its pixels not
// black and those of the ride's score lines in the top-left corner.
const pictureNow = (page) =>
  page.evaluate(() => {
    const data = window.farrowick.pictureCanvas().getContext('2d').getImageData(0, 0, 800, 600).data;
    let lit = 0,
      hud = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (!(data[i] | data[i + 1] | data[i + 2])) continue;
      lit++;
      const at = i / 4;
      if (at % 800 < 40 && at < 800 * 14) hud++;
    }
    return { lit, hud };
  });

test(
  'behind the Board panel the game waits with the crashed bike in view, at every round end',
  { timeout: 240000 },
  async () => {
    // Gas from different moments: rounds that crash at different times, each
    // on its own refresh of the round's end.
    for (const gasFrom of [600, 637, 674, 711]) {
      const { page, context, errors } = await web.openPage(world, 'mute', null, {
        viewport: phones[0][1],
        beforeLoad: [
          [
            tappingGamepad,
            [
              [300, 317, 9],
              [gasFrom, 2400, 0],
            ],
          ],
        ],
      });
      await page.waitForFunction(() => !document.getElementById('board-panel').hidden, { timeout: 60000, polling: 20 });
      await page.waitForFunction(() => window.farrowick.pausedChecks > 2, { timeout: 10000, polling: 20 });
      const at = await page.evaluate(() => window.farrowick.emulatedMs);
      const shown = await pictureNow(page);
      assert.ok(
        shown.lit > 500,
        `gas from ${gasFrom}: the picture behind the panel is black (${JSON.stringify(shown)})`,
      );
      assert.equal(shown.hud, 0, `gas from ${gasFrom}: the ride's last frame, not the crashed bike`);
      assert.equal(await page.evaluate(() => window.farrowick.emulatedMs), at, 'the game waits');
      assert.deepEqual(errors, []);
      await context.close();
    }
  },
);

test(
  'the bar keeps its place when the board answers, in both ways of holding a phone',
  { timeout: 120000 },
  async () => {
    for (const [what, viewport] of phones) {
      const { page, context } = await web.openPage(world, 'mute', null, {
        viewport,
        beforeLoad: [
          [
            () => {
              // How far each of the page's buttons has gone from where the first layout put it.
              window.barMoved = {};
              const first = {};
              const note = () => {
                for (const b of document.querySelectorAll('#bar button')) {
                  if (b.getClientRects().length === 0) continue;
                  const { top, left } = b.getBoundingClientRect();
                  first[b.id] = first[b.id] || { top, left };
                  const moved = Math.max(Math.abs(top - first[b.id].top), Math.abs(left - first[b.id].left));
                  window.barMoved[b.id] = Math.max(window.barMoved[b.id] || 0, Math.round(moved));
                }
                window.requestAnimationFrame(note);
              };
              document.addEventListener('DOMContentLoaded', note);
            },
          ],
        ],
      });
      await page.waitForFunction(() => !document.getElementById('board-open').hidden, { timeout: 60000 });
      await web.waitEmulated(page, 500);
      // A label's width (Sound on, Sound off) may move its neighbours by a pixel.
      const moved = await page.evaluate(() => Object.entries(window.barMoved).filter(([, px]) => px > 1));
      assert.deepEqual(moved, [], `${what}: buttons of the bar moved (px)`);
      await context.close();
    }
  },
);

test("Help says what the board is: naming, Today's ride, live and open, and the player's key", async () => {
  const { page, context } = await web.openPage(world, 'mute', null, { viewport: phones[0][1] });
  await page.waitForFunction(() => !document.getElementById('board-open').hidden, { timeout: 60000 });
  await page.click('#help-open');
  const help = await page.$eval('#help', (box) => box.innerText.replace(/\s+/g, ' '));
  for (const said of [
    /give the round a name/,
    /Today's ride is the same ramps for everyone/,
    /live when/,
    /open/,
    /Your key on the board/,
  ])
    assert.match(help, said);
  await context.close();
});
