// The player's input to the program: the keyboard (through the page's own
// keys first, keys.js), the standard gamepad, and the touch controls beside
// the picture, which are the first gamepad's buttons too. A shared run
// plays its own keys and takes no pad.
//
// state: the page's state (the program's module); share, board: their
// panels; panels: the page's boxes; sound: started by the first key or tap;
// view: the picture, fitted anew when the touch controls come or go.
import { pageKeyAction, modifiersOf } from './keys.js';

export function createInput({ state, share, board, panels, sound, view, settings }) {
  // The standard gamepad's controls, as bits in the host's order: south, east,
  // right trigger, left trigger, pad up, pad down, start, back.
  const padButtons = [0, 1, 7, 6, 12, 13, 9, 8];
  function gamepadBits(index) {
    if (share.watching()) return -1; // a shared run plays its own keys
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const pad = pads[index];
    if (!pad || !pad.connected) return -1;
    let bits = 0;
    padButtons.forEach((button, bit) => {
      const b = pad.buttons[button];
      if (b && (b.pressed || b.value > 0.5)) bits |= 1 << bit;
    });
    return bits;
  }

  // The touch controls are the first gamepad's buttons too, so that a held
  // control repeats as a held button does. A tap shorter than a frame still
  // counts: a control pressed since the host last looked shows as held once.
  const touchBits = { space: 0, b: 1, up: 4, down: 5, enter: 6, esc: 7 };
  let touchHeld = 0,
    touchTapped = 0;
  function padInputs(index) {
    const bits = gamepadBits(index);
    if (index !== 0 || share.watching()) return bits;
    const touch = touchHeld | touchTapped;
    touchTapped = 0;
    return bits < 0 && touch === 0 ? bits : Math.max(bits, 0) | touch;
  }
  let vibration = settings.get('vibration', true);
  function showVibration() {
    const button = document.getElementById('vibration');
    button.textContent = vibration ? 'Vibration on' : 'Vibration off';
    button.setAttribute('aria-pressed', String(vibration));
  }
  panels.onButton('vibration', () => {
    vibration = !vibration;
    settings.set('vibration', vibration);
    showVibration();
  });
  showVibration();
  for (const button of document.querySelectorAll('.controls button')) {
    const key = button.dataset.key;
    const pointers = new Set();
    const press = () => {
      sound.start();
      if (vibration && navigator.vibrate) navigator.vibrate(12);
      if (key in touchBits) {
        touchHeld |= 1 << touchBits[key];
        touchTapped |= 1 << touchBits[key];
      } else {
        sendKey(key, 0);
      }
    };
    const letGo = (event) => {
      if (!pointers.delete(event.pointerId) || pointers.size > 0) return;
      button.classList.remove('held');
      if (key in touchBits) touchHeld &= ~(1 << touchBits[key]);
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      useInput(event.pointerType === 'mouse' ? document.body.dataset.input : 'touch');
      if (pointers.size === 0) {
        button.classList.add('held');
        press();
      }
      pointers.add(event.pointerId);
    });
    for (const name of ['pointerup', 'pointercancel']) button.addEventListener(name, letGo);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    // Pressed without a pointer (a screen reader, say): a tap.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) press();
      if (key in touchBits) touchHeld &= ~(1 << touchBits[key]);
    });
  }

  // Touch controls on touch screens; a typed key hides them.
  function useInput(kind) {
    if (document.body.dataset.input === kind) return;
    document.body.dataset.input = kind;
    view.fit();
  }
  if (
    matchMedia('(pointer: coarse)').matches ||
    (navigator.maxTouchPoints > 0 && matchMedia('(hover: none)').matches)
  ) {
    useInput('touch');
  }

  // A key to the program, by its DOM name, with its modifiers: the name into
  // the program's buffer, then the call (ccall would wait on the program's
  // own wait, which is running). type 0 only asks whether it is the game's
  // key. Returns 1 when it is (hosts/web/web_keys.cpp decides).
  function sendKey(key, modifiers, type = 1) {
    const module = state.module;
    if (!module || state.ended || !module._farrowick_key_name) return 0;
    const domKey = { space: ' ', enter: 'Enter', esc: 'Escape' }[key] || key;
    const name = new TextEncoder().encode(domKey);
    if (name.length >= 63) return 0;
    const buffer = module._farrowick_key_name();
    module.HEAPU8.set(name, buffer);
    module.HEAPU8[buffer + name.length] = 0;
    return module._farrowick_key_down(modifiers, type);
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(() => {});
  }
  document.addEventListener('fullscreenchange', () => {
    document.body.dataset.fullscreen = document.fullscreenElement ? 'yes' : 'no';
  });
  document.addEventListener('keydown', (event) => {
    sound.start();
    // A key held from the game as the board's panel opened is nobody's.
    if (board.heldFromTheGame(event)) {
      event.preventDefault();
      return;
    }
    const press = {
      key: event.key,
      ctrl: event.ctrlKey,
      alt: event.altKey,
      meta: event.metaKey,
      shift: event.shiftKey,
      onControl: event.target instanceof Element && event.target.matches('button, input, a, select, textarea'),
    };
    const action = pageKeyAction(press, {
      helpOpen: panels.helpOpen(),
      shareOpen: share.isOpen() || board.isOpen(),
      watching: share.watching(),
    });
    const own = {
      'close-help': () => panels.showHelp(false),
      'close-share': () => {
        share.close();
        board.close();
      },
      help: () => panels.showHelp(true),
      fullscreen: toggleFullscreen,
    };
    if (own[action]) {
      event.preventDefault();
      own[action]();
      return;
    }
    if (action === 'none') return;
    if (sendKey(event.key, modifiersOf(press), action === 'program' ? 1 : 0) !== 0) {
      event.preventDefault();
      if (action === 'program') useInput('keys');
    }
  });
  document.addEventListener('pointerdown', sound.start);
  panels.onButton('fullscreen', toggleFullscreen);

  return {
    padInputs,
    // The program has ended: no control is held any more.
    letGo() {
      touchHeld = touchTapped = 0;
    },
  };
}
