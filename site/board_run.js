// The board's panel of the game's page. The board's client is the
// program's (board_client/, in C++ for every host): it asks for the
// tickets, sends each round the moment it ends, keeps it while no board
// answers and reads the verdict. This side only shows what the client tells
// (its words, with a link to the round's entry) and hands it what the
// player asks (a name, a discard), through the page's services
// (hosts/web/board_services.js: Module.farrowickPage.board). Names are
// written into the page as text.
//
// The panel opens without taking the keys that are held when the round
// ends: the name box takes the focus on a click or Tab, or once every key is
// up, so that a held Space types nothing and a held key presses nothing.
//
// document.body.dataset.board is the last word's stage (sending, kept,
// pending, listed, unlisted, refused, named, discarded), and
// dataset.boardEntry the entry's address.
import { playerKey, rememberedName, storedNames } from './board_client.js';

// The page's address asks for the ride of the day.
export const todaysRideQuery = 'ride=today';
// The board judges a name (board/board_rules.cpp); the panel says its rules
// before any refusal, and the two it can see as they are typed.
const longestName = 24;
const nameRules = "1 to 24 letters, digits, spaces, '-' or '_'.";
const nameLength = (name) => [...name.normalize('NFC')].length;

// view: takes the keys back when the panel closes.
export function createBoardRun({ view }) {
  const $ = (id) => document.getElementById(id);
  const panel = $('board-panel');
  const words = $('board-words');
  const entry = $('board-entry');
  const nameBox = $('board-name');
  const problem = $('board-name-problem');
  const note = $('board-note');
  const todays = new URLSearchParams(location.search).get('ride') === 'today';
  $('board-name-rules').textContent = nameRules;
  $('todays-ride').textContent = todays ? 'Free game' : "Today's ride";
  let round = null; // the round the panel is about, in this game
  let heldAtOpen = new Set(); // the keys down as it opened, not the panel's
  let panelsOpened = new Set(); // the rounds of this game it has opened for

  // The keys held down now, by their place on the keyboard.
  const held = new Set();
  addEventListener('keydown', (event) => held.add(event.code), true);
  addEventListener(
    'keyup',
    (event) => {
      held.delete(event.code);
      heldAtOpen.delete(event.code);
      if (held.size === 0 && !panel.hidden && document.activeElement === panel) takeFocus();
    },
    true,
  );
  addEventListener('blur', () => {
    held.clear();
    heldAtOpen.clear();
  });
  function takeFocus() {
    if (!$('board-name-form').hidden) nameBox.focus({ preventScroll: true });
  }
  // Tab from the panel goes to the name box first.
  panel.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.shiftKey || document.activeElement !== panel) return;
    event.preventDefault();
    takeFocus();
  });

  // What the program's client sees of the page.
  const side = {
    wishes: [], // { kind: 'name' | 'discard', round, name }, taken by the client
    todaysRide: () => todays,
    // A new game (the program's start, Play again): its rounds count from 0 again.
    here(boardHere) {
      panelsOpened = new Set();
      $('board-open').hidden = !boardHere;
      $('todays-ride').hidden = !boardHere;
      $('help-key').hidden = !boardHere;
    },
    news(told) {
      document.body.dataset.board = told.stage;
      if (told.entry) document.body.dataset.boardEntry = told.entry;
      // The panel opens once for each round of this game, as it ends.
      if (told.stage === 'sending' && told.round >= 0 && !panelsOpened.has(told.round)) {
        panelsOpened.add(told.round);
        open(told.round);
      }
      if (!panel.hidden && told.round === round) {
        say(words, entry, told);
        if (told.nameTaken) {
          problem.textContent = told.text;
          problem.hidden = false;
        }
        if (told.stage === 'discarded') showNameForm(false);
      } else {
        // A round kept from before, or one whose panel is closed: the line under the picture.
        say(note, $('board-note-entry'), told);
        $('board-line').hidden = false;
      }
    },
  };

  function say(where, link, told) {
    where.textContent = sentence(told.text);
    link.hidden = !told.entry;
    if (told.entry) link.href = told.entry;
  }

  // The panel, for the round that just ended: the game waits behind it.
  function open(ended) {
    round = ended;
    heldAtOpen = new Set(held);
    problem.hidden = true;
    showNameForm(true);
    nameBox.value = rememberedName();
    lastValue = nameBox.value;
    panel.hidden = false;
    // The panel itself has the focus: nothing in it takes a key held from the game.
    panel.focus({ preventScroll: true });
    if (held.size === 0) takeFocus();
  }
  function showNameForm(shown) {
    $('board-name-form').hidden = !shown;
    $('board-discard').hidden = !shown;
  }
  function close() {
    if (panel.hidden) return;
    panel.hidden = true;
    // Its words go on under the picture.
    note.textContent = words.textContent;
    $('board-note-entry').hidden = entry.hidden;
    $('board-note-entry').href = entry.href;
    $('board-line').hidden = note.textContent === '';
    round = null;
    view.focus({ preventScroll: true });
  }

  // A 25th character is refused with a word, not dropped without one.
  let lastValue = '';
  nameBox.addEventListener('input', () => {
    if (nameLength(nameBox.value) > longestName) {
      nameBox.value = lastValue;
      tellProblem(`A name has at most ${longestName} characters: that one was not taken.`);
      return;
    }
    lastValue = nameBox.value;
    problem.hidden = true;
  });
  function tellProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
  }
  $('board-name-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const name = nameBox.value.trim();
    if (name === '') {
      tellProblem('The name is empty: a name has at least one letter or digit.');
      nameBox.focus({ preventScroll: true });
      return;
    }
    problem.hidden = true;
    side.wishes.push({ kind: 'name', round, name });
    words.textContent = `Naming it ${name}\u2026`;
  });
  $('board-discard').addEventListener('click', () => {
    side.wishes.push({ kind: 'discard', round, name: '' });
    words.textContent = 'Discarding it\u2026';
  });
  $('board-close').addEventListener('click', close);
  $('board-open').addEventListener('click', () => location.assign('board.html'));
  $('todays-ride').addEventListener('click', () => location.assign(todays ? './' : './?' + todaysRideQuery));

  // Help: the player's key, to be copied to another browser, or one pasted in.
  const keyBox = $('player-key');
  const keyNote = $('player-key-note');
  function showKey() {
    keyBox.value = playerKey() || '';
    keyBox.placeholder = 'made when your first round goes to the board';
  }
  $('player-key-copy').addEventListener('click', () => {
    showKey();
    keyBox.select();
    navigator.clipboard?.writeText(keyBox.value).then(
      () => (keyNote.textContent = 'Copied: paste it into Help in the other browser.'),
      () => (keyNote.textContent = 'Select it and copy it.'),
    );
  });
  $('player-key-use').addEventListener('click', () => {
    const given = $('player-key-paste').value.trim().toLowerCase();
    if (!/^[0-9a-f]{32}$/.test(given)) {
      keyNote.textContent = 'A key is 32 digits and letters a to f, as Help shows it in the other browser.';
      return;
    }
    try {
      localStorage.setItem(storedNames.playerKey, given);
      keyNote.textContent = 'This browser now names and sends rounds with that key.';
      $('player-key-paste').value = '';
    } catch {
      keyNote.textContent = 'This browser keeps no storage for the site: the key cannot be kept.';
    }
    showKey();
  });
  showKey();

  return {
    side,
    isOpen: () => !panel.hidden,
    close,
    showKey,
    // A key press while the panel is open that is one held since before it opened: not the panel's.
    heldFromTheGame: (event) => !panel.hidden && heldAtOpen.has(event.code),
  };
}

// The client's words as a sentence: a capital in front, a full stop behind.
export function sentence(text) {
  if (!text) return '';
  const whole = text[0].toUpperCase() + text.slice(1);
  return /[.!?]$/.test(whole) ? whole : whole + '.';
}
