// The page's own decisions on a key press, before the program judges
// whether it is the game's key (hosts/web/web_keys.cpp).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageKeyAction, modifiersOf } from '../../../site/keys.js';

const idle = { helpOpen: false, shareOpen: false, watching: false };

test('each key press goes to the page, the browser or the program', () => {
  const cases = [
    // The page's own keys, in a game and in a shared run alike.
    [{ key: '?' }, idle, 'help'],
    [{ key: 'F1' }, idle, 'help'],
    [{ key: 'F1' }, { ...idle, watching: true }, 'help'],
    [{ key: 'F11' }, idle, 'fullscreen'],
    [{ key: 'F11' }, { ...idle, watching: true }, 'fullscreen'],
    [{ key: 'Enter', alt: true }, idle, 'fullscreen'],
    [{ key: 'Enter', alt: true }, { ...idle, watching: true }, 'fullscreen'],
    [{ key: '?', ctrl: true }, idle, 'program'],
    [{ key: 'Enter', alt: true, ctrl: true }, idle, 'program'],
    // An open box takes Esc, and only then does the game.
    [{ key: 'Escape' }, { ...idle, helpOpen: true }, 'close-help'],
    [{ key: '?' }, { ...idle, helpOpen: true }, 'close-help'],
    [{ key: ' ' }, { ...idle, helpOpen: true }, 'none'],
    [{ key: 'Escape' }, { ...idle, shareOpen: true }, 'close-share'],
    [{ key: 'Escape' }, { ...idle, shareOpen: true, helpOpen: true }, 'close-help'],
    [{ key: 'c', ctrl: true }, { ...idle, shareOpen: true }, 'none'],
    [{ key: 'Enter' }, { ...idle, shareOpen: true }, 'none'],
    [{ key: 'Escape' }, idle, 'program'],
    // A focused control's own Enter and Space.
    [{ key: 'Enter', onControl: true }, idle, 'none'],
    [{ key: ' ', onControl: true }, idle, 'none'],
    [{ key: 'ArrowDown', onControl: true }, idle, 'program'],
    // Everything else to the program, in a shared run too (which takes only
    // Esc, and any key at its round's end).
    [{ key: ' ' }, idle, 'program'],
    [{ key: 'r', ctrl: true }, idle, 'program'],
    [{ key: 'Tab' }, idle, 'program'],
    [{ key: ' ' }, { ...idle, watching: true }, 'program'],
    [{ key: 'Escape' }, { ...idle, watching: true }, 'program'],
  ];
  for (const [press, state, action] of cases) {
    assert.equal(pageKeyAction(press, state), action, JSON.stringify({ press, state }));
  }
});

test('the modifiers go to the program as its bits', () => {
  assert.equal(modifiersOf({}), 0);
  assert.equal(modifiersOf({ ctrl: true }), 1);
  assert.equal(modifiersOf({ alt: true }), 2);
  assert.equal(modifiersOf({ meta: true }), 4);
  assert.equal(modifiersOf({ shift: true }), 8);
  assert.equal(modifiersOf({ ctrl: true, alt: true, meta: true, shift: true }), 15);
});
