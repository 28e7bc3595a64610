// The board's side of the game's page: a ticket when a game starts (its
// start marks the attempt's time on the board's clock), "Today's ride" with
// the ticket's clock, the run so far sent the moment each round ends (before
// the round-end screen waits for a key, so that it can count as live), with
// the game's ticket and the index of the round that ended (the board lists
// that round alone: the rounds before it went with their own runs), and the
// Board panel where the player names the run (the name is remembered) or
// discards it. The run and its link are the program's (share.js); names are
// written into the page as text. With no board at the site (any static
// server), the board's buttons stay hidden and the game plays as ever.
//
// document.body.dataset.board tells how the last round's run went: sending,
// sent (with its id in dataset.boardRun), named, discarded, failed.
import { requestTicket, submitRun, nameRun, discardRun, rememberedName, rememberName } from './board_client.js';
import { addOption, dropOption } from './options.js';

// The page's address asks for the ride of the day.
export const todaysRideQuery = 'ride=today';

// share: the run's text and link (share.js); view: takes the keys back.
export function createBoardRun({ share, view, client = { requestTicket, submitRun, nameRun, discardRun } }) {
  const $ = (id) => document.getElementById(id);
  const panel = $('board-panel');
  const panelText = $('board-panel-text');
  const nameBox = $('board-name');
  const todays = new URLSearchParams(location.search).get('ride') === 'today';
  let boardHere = false;
  let ticket = null; // this game's: it times every round of the game
  let roundsEnded = 0; // in this game
  let sent = null; // the last round's run on the board: { id, secret }

  // Before a game starts (the page's first, and each Play again), once the
  // program's code is in (programCode, a promise): the ticket marks the
  // attempt's start, which the loading must not eat into.
  async function starting(setup, programCode) {
    ticket = null;
    roundsEnded = 0;
    await programCode.catch(() => {}); // a program that failed to come says so itself
    const answer = await client.requestTicket();
    boardHere = answer !== null;
    $('board-open').hidden = !boardHere;
    $('todays-ride').hidden = !boardHere;
    $('todays-ride').textContent = todays ? 'Free game' : "Today's ride";
    if (!boardHere || share.watching()) return;
    ticket = answer.ticket;
    // Everyone's ride of the day has the same ramps: the day's clock seed.
    if (todays) {
      dropOption(setup.args, '--clock');
      addOption(setup.args, '--clock', String(answer.clock));
    }
  }

  // The program's call at a round's end: the run so far is taken now, from
  // inside the call, and sent while the round-end screen shows.
  function roundEnded({ score }) {
    if (!boardHere || share.watching()) return;
    const round = roundsEnded++;
    const run = share.currentRun();
    if (!run) return;
    const withTicket = ticket;
    document.body.dataset.board = 'sending';
    // Sent once the program is back in its wait, not from inside its call.
    Promise.resolve()
      .then(() => send(run, withTicket, round, score))
      .catch((e) => failed(e.message));
  }

  async function send(run, withTicket, round, score) {
    const link = await share.linkOf(run);
    const fragment = link.slice(link.indexOf('#run=') + '#run='.length);
    const name = rememberedName();
    const answer = await client.submitRun({ run: fragment, ticket: withTicket, round, score, name });
    if (answer === null) return failed('the board does not answer');
    if (answer.error) return failed(answer.error);
    sent = answer;
    document.body.dataset.board = 'sent';
    document.body.dataset.boardRun = answer.id;
    show(
      name
        ? `Your round of ${score} points is on the board as ${name}. Name it again or discard it:`
        : `Your round of ${score} points went to the board. Name it to have it listed, or discard it:`,
      name,
    );
  }

  function failed(why) {
    document.body.dataset.board = 'failed';
    show(`The board did not take this round: ${why}.`, null);
  }

  // The panel: the game waits behind it, as it waits behind the Share panel.
  function show(text, name) {
    panelText.textContent = text;
    $('board-name-form').hidden = name === null;
    $('board-discard').hidden = name === null;
    nameBox.value = name || '';
    panel.hidden = false;
    (name === null ? $('board-close') : nameBox).focus({ preventScroll: true });
  }
  function close() {
    if (panel.hidden) return;
    panel.hidden = true;
    view.focus({ preventScroll: true });
  }

  $('board-name-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const name = nameBox.value.trim();
    if (!sent || name === '') return;
    const problem = await client.nameRun(sent, name);
    if (problem !== null) {
      panelText.textContent = `The board did not take that name: ${problem}.`;
      return;
    }
    rememberName(name);
    document.body.dataset.board = 'named';
    close();
  });
  $('board-discard').addEventListener('click', async () => {
    if (!sent) return;
    const problem = await client.discardRun(sent);
    if (problem !== null) {
      panelText.textContent = `The board did not discard it: ${problem}.`;
      return;
    }
    sent = null;
    document.body.dataset.board = 'discarded';
    close();
  });
  $('board-close').addEventListener('click', close);
  $('board-open').addEventListener('click', () => location.assign('board.html'));
  $('todays-ride').addEventListener('click', () => location.assign(todays ? './' : './?' + todaysRideQuery));

  return { starting, roundEnded, isOpen: () => !panel.hidden, close };
}
