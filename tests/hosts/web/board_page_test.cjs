// The board's page in headless Chromium, the board's answers given by the
// test (the page's calls to the API intercepted): it opens on All time with
// its entry, and Watch fetches the run's link and plays the round, sent at
// its crash, on through the crash to the round's end screen, held there
// until a key; a round of "Your rounds" sent without a name is named there,
// with the board's refusal said first. And against the board's own server
// (as ./play --web starts it, verifying with the native program): a round
// sent just after its crash, as the board's client sends it, is listed and
// watched to its end screen.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const web = require('./browser_support.cjs');

const world = web.useWorld();
const nativeProgram = process.env.FARROWICK_NATIVE || path.join(web.sourceDir, 'build/normal/farrowick');

// The golden arcade ride (40 points) as the game's page sends it: the run so
// far when the game reports the round's end, its end line the crash's time.
const sentAtCrash = [
  'version 1',
  'clock 1000',
  'args ""',
  'records MA0KMA0KMA0KMA0KIiINCjANCiIiDQowDQowDQo=',
  '300.000000 enter',
  '6533.333333 space',
  'end 7786.618333',
  '',
].join('\n');
const crashMs = 7786.618333;
// After the crash the bike burns and "GAME OVER" shatters; the game then
// waits for a key at 14.45 s.
const roundEndWaitMs = 14450;

// The native program's answer for a run file: its link, or its verification.
function native(args, run) {
  const dir = web.scratch('board-page');
  try {
    fs.writeFileSync(path.join(dir, 'run.keys'), run);
    return execFileSync(nativeProgram, [...args, path.join(dir, 'run.keys')], { encoding: 'utf8' }).trim();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A page of its own whose calls to the board get answer(method, url, headers,
// body) => [status, body] while it shows board.html (at viewport, when given); the game's page it
// goes on to finds no board, as on a static server.
async function boardPage(storage, answer, viewport = null) {
  const context = await world.browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument((items) => {
    if (location.pathname.endsWith('/board.html'))
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = new URL(request.url());
    const fromBoardPage = /\/board\.html$/.test(new URL(request.frame()?.url() || request.url()).pathname);
    if (!url.pathname.startsWith('/api/') || !fromBoardPage) return request.continue();
    const body = request.postData() ? JSON.parse(request.postData()) : null;
    const [status, json] = answer(request.method(), url, request.headers(), body) || [
      404,
      { error: 'no such address' },
    ];
    return request.respond({ status, contentType: 'application/json', body: JSON.stringify(json) });
  });
  await page.goto(world.base + 'board.html');
  await page.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 10000 });
  return { page, context, errors };
}

test(
  'the board page opens on All time with its entry, and Watch plays the round through its crash to its end screen',
  { timeout: 120000 },
  async () => {
    const verified = JSON.parse(native(['--verify'], sentAtCrash.replace(/end .*\n$/, 'end 8000\n')));
    assert.ok(Math.abs(verified.rounds[0].endMs - crashMs) < 0.001, 'the end line is the crash: ' + verified);
    const link = '/' + native(['--link'], sentAtCrash);
    assert.match(link, /^\/#run=/);

    const entry = {
      rank: 1,
      id: '5e1f',
      name: '<b>Rider</b>',
      score: 40,
      bestTrick: 0,
      reachedMs: 7486.6,
      category: 'live',
      when: '2027-01-04T12:00:00Z',
      run: '/api/runs/5e1f/run',
    };
    const { page, context, errors } = await boardPage({}, (method, url) => {
      if (url.pathname === '/api/board')
        return [
          200,
          { entries: url.searchParams.get('day') === 'all' ? [entry] : [], day: url.searchParams.get('day') },
        ];
      if (url.pathname === '/api/runs/5e1f/run') return [200, { link }];
    });
    assert.equal(await page.$eval('input[name="day"]:checked', (input) => input.value), 'all');
    assert.deepEqual(await page.$$eval('#entries tbody td', (cells) => cells.slice(0, 5).map((td) => td.textContent)), [
      '1',
      '<b>Rider</b>',
      '40',
      '0',
      '7.5 s',
    ]);
    assert.equal(await page.$eval('#status', (p) => p.textContent), '');
    assert.match(
      await page.$eval('#explain', (p) => p.textContent),
      /Equal scores rank by who reached the score sooner/,
    );

    // Watch: past the end line, where the run was sent, on to the round's
    // "Press any key...", the native program's picture there; held until a key.
    await Promise.all([page.waitForNavigation(), page.click('#entries tbody button')]);
    await web.waitEmulated(page, roundEndWaitMs + 1000);
    assert.equal(await page.evaluate(() => document.body.dataset.status), undefined, 'held at the wait');
    const played = await web.endsAsNative(page, 'the round-end screen of the watched run');
    assert.ok(Number(web.recordedEndMs(played)) > roundEndWaitMs, played);
    await page.keyboard.press('Enter');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test('a round sent without a name is named under Your rounds, the board refusing a taken name first', async () => {
  const secret = (n) => String(n).repeat(32);
  const rounds = [
    { id: 'a1', secret: secret(1), mode: 'arcade', score: 124, day: '2027-01-01', name: 'Al', status: 'pending' },
    { id: 'b2', secret: secret(2), mode: 'simulation', score: -150, day: '2027-01-02', name: '', status: 'verified' },
  ];
  const asked = [];
  let namings = 0;
  const { page, context, errors } = await boardPage(
    { 'farrowick-board-rounds': JSON.stringify(rounds), 'farrowick-player-key': 'c'.repeat(32) },
    (method, url, headers, body) => {
      if (url.pathname === '/api/board') return [200, { entries: [] }];
      const id = url.pathname.split('/')[3];
      const round = rounds.find((r) => r.id === id);
      if (method === 'GET') {
        asked.push([id, headers['x-run-secret']]);
        if (id === 'a1')
          return [200, { status: 'verified', category: 'live', name: 'Al', place: { day: null, all: 2 } }];
        const named = namings === 2 ? 'Rider' : '';
        return [200, { status: 'verified', category: 'open', openReason: 'the ride was paused for 12 s', name: named }];
      }
      assert.deepEqual(body, { secret: round.secret, player: 'c'.repeat(32), name: body.name });
      return ++namings === 1 ? [409, { error: 'that name is taken' }] : [200, { id, name: body.name }];
    },
  );
  const items = () => page.$$eval('#your-rounds li', (li) => li.map((l) => l.textContent.replace(/\s+/g, ' ').trim()));
  await page.waitForFunction(() =>
    /open: the ride was paused/.test(document.getElementById('your-rounds').textContent),
  );
  const [newest, oldest] = await items();
  assert.match(
    newest,
    /^Simulation, -150 points, 2027-01-02checked, open: the ride was paused for 12 s\. Give it a name/,
  );
  assert.match(oldest, /^Arcade, 124 points, 2027-01-01 as Allisted 2nd of all time, live$/);
  assert.deepEqual(asked.sort(), [
    ['a1', secret(1)],
    ['b2', secret(2)],
  ]);

  await page.type('#round-b2 input', 'Al');
  await page.click('#round-b2 button');
  await page.waitForFunction(() => /that name is taken/.test(document.querySelector('#round-b2 .said').textContent));
  await page.$eval('#round-b2 input', (box) => (box.value = ''));
  await page.type('#round-b2 input', 'Rider');
  await page.click('#round-b2 button');
  await page.waitForFunction(() => / as Rider/.test(document.querySelector('#round-b2').textContent));
  assert.equal(await page.$('#round-b2 form'), null, 'named: no box any more');
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('farrowick-board-rounds')));
  assert.deepEqual(
    kept.map((r) => [r.id, r.name]),
    [
      ['a1', 'Al'],
      ['b2', 'Rider'],
    ],
  );
  assert.deepEqual(errors, []);
  await context.close();
});

test(
  "against the board's own server: a round sent just after its crash and named is listed, and Watch plays it to its end screen",
  { timeout: 120000 },
  async () => {
    const board = await web.startBoard();
    const there = await web.launch({ base: board.base });
    try {
      const api = async (address, body) => {
        const options = body ? { method: 'POST', headers: { 'Content-Type': 'application/json' }, body } : {};
        const response = await fetch(board.base + address, { ...options, body: body && JSON.stringify(body) });
        return [response.status, await response.json()];
      };
      // Sent as the board's client sends it: the run so far, its end 1 ms after the crash.
      const run = sentAtCrash.replace(/end .*\n$/, `end ${(crashMs + 1).toFixed(6)}\n`);
      const [, game] = await api('api/tickets', { kind: 'game', today: false });
      const [, round] = await api('api/tickets', { kind: 'round', game: game.ticket });
      const player = 'ab'.repeat(16);
      const [status, sent] = await api('api/runs', {
        run: native(['--link'], run).slice('#run='.length),
        round: 0,
        game: game.ticket,
        roundTicket: round.ticket,
        player,
        score: 40,
      });
      assert.equal(status, 202, JSON.stringify(sent));
      assert.deepEqual(await api(`api/runs/${sent.id}/name`, { secret: sent.secret, player, name: 'Board Rider' }), [
        200,
        { id: sent.id, name: 'Board Rider' },
      ]);
      for (;;) {
        const [, verdict] = await api(`api/runs/${sent.id}`);
        if (verdict.status !== 'pending') {
          assert.equal(verdict.status, 'verified', verdict.reason);
          break;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }

      // Its clock is not its ticket's: listed open, which a first view
      // points to rather than saying that there are no runs.
      const context = await there.browser.createBrowserContext();
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(there.base + 'board.html');
      await page.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 10000 });
      assert.equal(await page.$eval('input[name="day"]:checked', (input) => input.value), 'all');
      assert.equal(
        await page.$eval('#status', (p) => p.textContent),
        'No live runs on this board yet; 1 open run is under Open.',
      );
      await page.click('input[name="category"][value="open"]');
      await page.waitForFunction(() => document.querySelector('#entries tbody tr'), { timeout: 10000 });
      assert.deepEqual(
        await page.$$eval('#entries tbody td', (cells) => cells.slice(0, 3).map((td) => td.textContent)),
        ['1', 'Board Rider', '40'],
      );
      await Promise.all([page.waitForNavigation(), page.click('#entries tbody button')]);
      await web.waitEmulated(page, roundEndWaitMs + 1000);
      assert.equal(await page.evaluate(() => document.body.dataset.status), undefined, 'held at the wait');
      await web.endsAsNative(page, "the round-end screen of the board's run");
      await page.keyboard.press('Enter');
      assert.equal(await web.waitForEnd(page, 20000), '0');
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await there.close();
      await board.close();
    }
  },
);

test('on a phone upright the board keeps every column, its words whole', async () => {
  const entries = [
    ['Rider', 32767, 12, 1234567.8],
    ['A_much_longer_name_here_', -150, 0, 8000],
  ].map(([name, score, bestTrick, reachedMs], i) => ({
    rank: i + 1,
    id: `e${i}`,
    name,
    score,
    bestTrick,
    reachedMs,
    category: 'live',
    when: '2027-01-04T12:00:00Z',
    run: `/api/runs/e${i}/run`,
  }));
  const upright = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const { page, context, errors } = await boardPage({}, () => [200, { entries }], upright);
  if (process.env.SHOT) await page.screenshot({ path: process.env.SHOT });
  const layout = await page.evaluate(() => {
    // A word split over two lines has more than one box.
    const broken = [];
    for (const cell of document.querySelectorAll('#entries th, #entries td.number, #entries td button')) {
      const walker = document.createTreeWalker(cell, window.NodeFilter.SHOW_TEXT);
      for (let text = walker.nextNode(); text; text = walker.nextNode()) {
        for (const word of text.data.matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(text, word.index);
          range.setEnd(text, word.index + word[0].length);
          if (range.getClientRects().length > 1) broken.push(word[0]);
        }
      }
    }
    const table = document.getElementById('entries');
    return {
      broken,
      headings: [...table.querySelectorAll('th')]
        .filter((th) => th.getClientRects().length > 0)
        .map((th) => th.textContent),
      whenShown: [...table.querySelectorAll('td.when')].every((td) => td.getClientRects().length > 0),
      overflow: document.documentElement.scrollWidth - window.innerWidth,
    };
  });
  assert.deepEqual(layout.broken, [], 'words broken over lines');
  assert.deepEqual(layout.headings, ['#', 'Name', 'Score', 'Best trick', 'Reached', 'When', 'Watch']);
  assert.equal(layout.whenShown, true, 'the When column');
  assert.ok(layout.overflow <= 0, `wider than the screen by ${layout.overflow} px`);
  assert.deepEqual(errors, []);
  await context.close();
});
