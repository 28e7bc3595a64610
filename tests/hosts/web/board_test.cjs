// The board in the page, in headless Chromium against the board's own server
// as ./play --web starts it: a round played in the page is sent by itself
// the moment it ends, named by the player, listed on the board as live with
// the verifier's score, and its Watch replays it on to its round's end
// screen; the game's next round is sent under the remembered name,
// live too, and lists itself alone; Today's ride plays the day's clock; a
// site with no board hides the board's buttons and plays.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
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

// The board's verdict on a run, once it has one.
async function verdictOf(page, id) {
  for (;;) {
    const run = await boardAnswer(page, `api/runs/${id}`);
    if (run.status !== 'pending') return run;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The low-score round, then the same again in the same game: the second
// round's round-end screen shows from 22.9 s.
const twoRounds = [...web.lowScoreRound, [15800, 9], [22020, 0], [30500, 1], [31000, 1]];

test(
  "a game's rounds are each sent at their end, named, listed once as live with the verifier score, and Watch replays one",
  { timeout: 120000 },
  async () => {
    const { page, context, errors } = await web.openPage(world, 'clock=1000&mute', null, {
      beforeLoad: [[web.fakeGamepad, twoRounds]],
    });
    assert.equal(await page.$eval('#board-open', (b) => b.hidden), false, 'the Board button shows');

    // The round ends by a crash before the gamepad's B at 15 s goes on: by
    // then its run is on the board, and the game waits behind the panel.
    await page.waitForFunction(() => document.body.dataset.board === 'sent', { timeout: 60000, polling: 20 });
    const sentAtMs = await page.evaluate(() => window.farrowick.emulatedMs);
    assert.ok(sentAtMs < 15000, `sent at ${sentAtMs} ms, before the round-end screen took a key`);
    assert.match(await page.$eval('#board-panel-text', (p) => p.textContent), /round of 40 points/);
    await page.type('#board-name', '<b>Rider</b>');
    await page.click('#board-name-save');
    await page.waitForFunction(() =>
      /did not take that name/.test(document.getElementById('board-panel-text').textContent),
    );
    await page.$eval('#board-name', (box) => (box.value = ''));
    await page.type('#board-name', 'Page Rider');
    await page.click('#board-name-save');
    await page.waitForFunction(() => document.body.dataset.board === 'named', { timeout: 10000, polling: 20 });
    assert.equal(await page.$eval('#board-panel', (p) => p.hidden), true);
    const id = await page.evaluate(() => document.body.dataset.boardRun);

    // Verified by the board's own verifier: live, the score the game gave.
    const run = await verdictOf(page, id);
    assert.equal(run.status, 'verified', run.reason);
    assert.equal(run.category, 'live');
    assert.equal(run.name, 'Page Rider');
    assert.deepEqual(
      run.rounds.map((r) => [r.index, r.mode, r.score]),
      [[0, 'arcade', 40]],
    );

    // The game's second round, in the run that has grown since, with the
    // game's ticket: live as well, and only itself listed.
    await page.waitForFunction(
      (first) => document.body.dataset.board === 'sent' && document.body.dataset.boardRun !== first,
      { timeout: 60000, polling: 20 },
      id,
    );
    const second = await verdictOf(page, await page.evaluate(() => document.body.dataset.boardRun));
    assert.equal(second.status, 'verified', second.reason);
    assert.equal(second.category, 'live');
    assert.equal(second.name, 'Page Rider');
    assert.deepEqual(
      second.rounds.map((r) => [r.index, r.mode, r.score]),
      [[1, 'arcade', 40]],
    );
    const open = await boardAnswer(page, 'api/board?day=all&category=open');
    assert.deepEqual(open.entries, [], 'neither round is on the open board');
    await page.close();

    // The board's page lists it, the player's own marked, the name as text.
    const boardPage = await context.newPage();
    boardPage.on('pageerror', (e) => errors.push(e.message));
    await boardPage.goto(world.base + 'board.html');
    await boardPage.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 10000 });
    await boardPage.click('input[name="day"][value="all"]');
    await boardPage.waitForFunction(() => document.querySelector('#entries tbody tr'), { timeout: 10000 });
    const row = await boardPage.$eval('#entries tbody tr', (tr) => ({
      mine: tr.className,
      cells: [...tr.querySelectorAll('td')].slice(0, 4).map((td) => td.textContent),
    }));
    assert.deepEqual(row, { mine: 'mine', cells: ['1', 'Page Rider', '40', String(run.rounds[0].bestTrick)] });

    // Watch: the run, sent at its crash, replayed in the page on to its
    // round's end screen (waiting for a key from 14.45 s), the native
    // program's picture there; held until a key.
    await Promise.all([boardPage.waitForNavigation(), boardPage.click('#entries tbody button')]);
    await web.waitEmulated(boardPage, 15500);
    const replayed = await web.endsAsNative(boardPage, 'the round-end screen of the watched run');
    await boardPage.keyboard.press('Enter');
    assert.equal(await web.waitForEnd(boardPage, 20000), '0');
    assert.match(replayed, /\nclock 1000\n/);
    assert.equal(await boardPage.evaluate(() => document.body.dataset.board), undefined, 'a watched run is not sent');
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test(
  "a remembered name's round is sent under it, and Discard takes it off the board",
  { timeout: 120000 },
  async () => {
    const { page, context, errors } = await web.openPage(world, 'clock=1000&mute', null, {
      beforeLoad: [[() => localStorage.setItem('farrowick-board-name', 'Known')], [web.fakeGamepad, web.lowScoreRound]],
    });
    await page.waitForFunction(() => document.body.dataset.board === 'sent', { timeout: 60000, polling: 20 });
    assert.match(await page.$eval('#board-panel-text', (p) => p.textContent), /on the board as Known\./);
    assert.equal(await page.$eval('#board-name', (box) => box.value), 'Known');
    const id = await page.evaluate(() => document.body.dataset.boardRun);
    assert.equal((await boardAnswer(page, `api/runs/${id}`)).name, 'Known');
    await page.click('#board-discard');
    await page.waitForFunction(() => document.body.dataset.board === 'discarded', { timeout: 10000, polling: 20 });
    assert.equal((await boardAnswer(page, `api/runs/${id}`)).error, 'no such run');
    assert.deepEqual(
      await page.evaluate(() => JSON.parse(localStorage.getItem('farrowick-board-mine'))),
      [],
      "no longer marked as the player's",
    );
    assert.deepEqual(errors, []);
    await context.close();
  },
);

test("Today's ride plays the day's clock", { timeout: 60000 }, async () => {
  const { page, context, errors } = await web.openPage(world, 'mute');
  await web.waitEmulated(page, 300);
  assert.equal(await page.$eval('#todays-ride', (b) => b.textContent), "Today's ride");
  await Promise.all([page.waitForNavigation(), page.click('#todays-ride')]);
  await web.waitEmulated(page, 300);
  const { clock } = await page.evaluate(() => fetch('api/tickets', { method: 'POST' }).then((r) => r.json()));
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
    await page.keyboard.press('Escape');
    assert.equal(await web.waitForEnd(page, 20000), '0');
    assert.deepEqual(errors, []);
  } finally {
    await bare.close();
  }
});
