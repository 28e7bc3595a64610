// The page around the game: starts the program with the options of the URL,
// shows its pictures with sharp pixels, hands it the keys, the gamepads and
// the touch controls, plays its tones, keeps the site for playing offline,
// and tells how it ended. The program is in farrowick.js and farrowick.wasm
// (a classic script: its factory, createFarrowick, is handed in by main.js),
// under names with their content's hash in them, which index.html gives.
import { pageKeyAction, modifiersOf } from './keys.js';
import { programCalls } from './options.js';
import { loadProgramCode } from './loading.js';

const $ = (id) => document.getElementById(id);

// The player's settings, kept by the browser (nothing when it keeps none).
const settings = {
  get(name, otherwise) {
    try {
      const value = localStorage.getItem('farrowick.' + name);
      return value === null ? otherwise : value === '1';
    } catch {
      return otherwise;
    }
  },
  set(name, on) {
    try {
      localStorage.setItem('farrowick.' + name, on ? '1' : '0');
    } catch {
      /* not kept */
    }
  },
};

// state: what the tests and the player may look at (window.farrowick);
// share: the run's link and clip (share.js); board: the board's panel
// (board_run.js), whose side the program's board client talks to;
// createFarrowick: the program's factory.
export function startPage({ state, share, board, createFarrowick }) {
  const farrowick = state;
  const picture = $('picture'); // the game's own 800 x 600 pixels
  const context = picture.getContext('2d');
  const view = $('view'); // what the player sees, in device pixels
  const viewContext = view.getContext('2d', { alpha: false });
  const stage = $('stage');
  const wasmModule = loadProgramCode($('progress'), $('program-code').getAttribute('href'));
  let calls = null; // the program's calls for its command line (options.js)

  // The program's options from the URL, made by the program; the key script fetched.
  async function programArguments() {
    calls =
      calls ||
      (await programCalls(createFarrowick, wasmModule).catch((e) => {
        throw new Error('The game failed: ' + e.message + '. Reloading the page may help.');
      }));
    const options = calls.options(location.search);
    if (options.muted && !muted) {
      muted = true;
      showMute();
    }
    let keys = null;
    if (options.keys !== null) {
      const given = options.keys;
      const fail = (why) => {
        throw new Error('The key script at ' + given + ' could not be read: ' + why + '.');
      };
      let address = null;
      try {
        address = new URL(given, location.href);
      } catch {
        fail('that is no address');
      }
      let response = null;
      try {
        response = await fetch(address);
      } catch (e) {
        fail(
          navigator.onLine === false
            ? 'the browser is offline'
            : 'the address could not be reached (' + e.message + ')',
        );
      }
      if (!response.ok)
        fail('the server answered ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
      keys = new Uint8Array(await response.arrayBuffer());
    }
    const { args, outputs, keysFile, outputFolder, recordsFolder } = options;
    return { args, keys, outputs, keysFile, outputFolder, recordsFolder, calls };
  }

  // The picture on the screen with sharp pixels, at the device's pixels: the
  // program scales it with the window's own scaler (host_interface/sharp_scaler.h), so
  // that a device pixel inside a game pixel is a copy of it and one on the
  // border of two mixes them by how much of each it covers, and hands over
  // the scaled rows in its memory (hosts/web/web_view.cpp).
  let shown = null; // the last picture: { address, w, h }
  let viewImage = null; // an ImageData over the program's scaled picture
  // The picture drawn again whole (a new size of the canvas).
  function drawView() {
    const module = farrowick.module;
    if (farrowick.ended || (!shown && lastPicture)) {
      // the program's memory is gone: the last picture, plainly scaled
      pictureCanvas();
      viewContext.imageSmoothingEnabled = false;
      viewContext.drawImage(picture, 0, 0, view.width, view.height);
      return;
    }
    if (shown && module && module._farrowick_view_redraw) module._farrowick_view_redraw();
  }
  function viewSize() {
    return view.width * 65536 + view.height;
  }
  // The program's scaled picture, width x height at address in its memory:
  // the canvas takes the spans drawn anew (at spans: their count, then each
  // one's first and last row, and its columns left to right - 1). fresh: a new picture of the
  // program's (w x h at pictureAddress), not the last one drawn again.
  function show(address, width, height, spans, pictureAddress, w, h, fresh) {
    const memory = farrowick.module.HEAPU8.buffer;
    if (
      !viewImage ||
      viewImage.data.buffer !== memory ||
      viewImage.address !== address ||
      viewImage.width !== width ||
      viewImage.height !== height
    ) {
      viewImage = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
      viewImage.address = address;
    }
    const drawn = new Int32Array(memory, spans, 1 + 4 * new Int32Array(memory, spans, 1)[0]);
    for (let i = 1; i < drawn.length; i += 4) {
      const [first, last, left, right] = drawn.subarray(i, i + 4);
      viewContext.putImageData(viewImage, 0, 0, left, first, right - left, last - first + 1);
    }
    shown = { address: pictureAddress, w, h };
    if (fresh) presented(pictureAddress, w, h);
  }

  // The game's own picture, 800 x 600, on the hidden canvas: for a screenshot,
  // and for the page after the program's end, from the copy the program
  // handed over as its host went (its memory is gone then).
  let lastPicture = null;
  function pictureCanvas() {
    const module = farrowick.module;
    if (shown && module && !farrowick.ended) {
      const { address, w, h } = shown;
      context.putImageData(new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, address, w * h * 4), w, h), 0, 0);
    } else if (lastPicture) context.putImageData(lastPicture, 0, 0);
    return picture;
  }
  // The program's host goes: the copy of its last picture.
  function keep(address, w, h) {
    lastPicture = new ImageData(
      new Uint8ClampedArray(farrowick.module.HEAPU8.slice(address, address + w * h * 4)),
      w,
      h,
    );
    shown = null;
  }

  // The largest 4:3 picture that fits its place, in whole device pixels.
  function fitView() {
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor((Math.min(box.width, (box.height * 4) / 3) * ratio) / 4) * 4;
    const w = Math.max(4, across),
      h = (w / 4) * 3;
    if (view.width !== w || view.height !== h) {
      view.width = w;
      view.height = h;
    }
    view.style.width = w / ratio + 'px';
    view.style.height = h / ratio + 'px';
    drawView();
  }
  new ResizeObserver(fitView).observe(stage);
  window.addEventListener('resize', fitView);

  // A new picture of the program's, on the canvas: 800 x 600 RGBA in its own memory.
  function presented(address, w, h) {
    farrowick.framesPresented++;
    if (document.body.dataset.state === 'loading') {
      document.body.dataset.state = 'running';
      farrowick.firstPictureMs = performance.now();
    }
    // After a crash the game shows its cleared page for a refresh or two
    // before it draws the crashed bike there: the Board panel holds the game
    // only once the bike is in view.
    if (!crashInView && !blank(address, w, h)) crashInView = true;
    // The first picture that is not all black: the title screen, since navigation.
    if (farrowick.titleShownMs === undefined) {
      if (!blank(address, w, h)) {
        farrowick.titleShownMs = performance.now();
        afterTitle();
      }
    }
  }
  function blank(address, w, h) {
    const words = new Uint32Array(farrowick.module.HEAPU8.buffer, address, w * h);
    for (let i = 0; i < words.length; i++) if ((words[i] & 0xffffff) !== 0) return false;
    return true;
  }
  let crashInView = true; // false from a round's end until the crashed bike is presented

  // Sound: Web Audio, tones one after another. Browsers let a page sound only
  // after the player's first key or click; until then tones are timed and
  // silent. The mute is here alone: the player's, kept for the next visit;
  // ?mute mutes this visit (once the program has read the address). The program asks soundOn() before every tone.
  let audio = null;
  let muted = settings.get('mute', false);
  function startSound() {
    if (audio || muted) return;
    try {
      audio = new AudioContext();
      audio.resume();
    } catch (e) {
      showProblem('This browser plays no sound: ' + e.message);
    }
  }
  function soundOn() {
    return !!audio && !muted && audio.state === 'running';
  }
  // The program places its tones on the audio clock itself, from the emulated
  // clock: the samples start at atSeconds. Without samples, this only tells
  // the audio clock's time, which the program places them by.
  function playSamples(samples, sampleRate, atSeconds) {
    const now = audio.currentTime;
    if (samples.length === 0) return now;
    const buffer = audio.createBuffer(1, samples.length, sampleRate);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; i++) channel[i] = samples[i] / 32768;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start(Math.max(atSeconds, now));
    return now;
  }
  function showMute() {
    const button = $('mute');
    button.textContent = muted ? 'Sound off' : 'Sound on';
    button.setAttribute('aria-pressed', String(muted));
    button.title = muted ? 'The game is muted: press for sound' : 'Press to mute the game';
  }
  onButton('mute', () => {
    muted = !muted;
    settings.set('mute', muted);
    showMute();
    if (!muted) startSound();
  });
  showMute();

  // A button of the page: its action, then the keys go back to the game
  // (unless the action opened a box of its own), so that Enter and Space do
  // not press it again.
  function onButton(id, action) {
    $(id).addEventListener('click', async (event) => {
      await action(event);
      if (!boxOpen()) view.focus({ preventScroll: true });
    });
  }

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
    $('vibration').textContent = vibration ? 'Vibration on' : 'Vibration off';
    $('vibration').setAttribute('aria-pressed', String(vibration));
  }
  onButton('vibration', () => {
    vibration = !vibration;
    settings.set('vibration', vibration);
    showVibration();
  });
  showVibration();
  for (const button of document.querySelectorAll('.controls button')) {
    const key = button.dataset.key;
    const pointers = new Set();
    const press = () => {
      startSound();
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
    fitView();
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
    const module = farrowick.module;
    if (!module || farrowick.ended || !module._farrowick_key_name) return 0;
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
    startSound();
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
      helpOpen: !$('help').hidden,
      shareOpen: share.isOpen() || board.isOpen(),
      watching: share.watching(),
    });
    const own = {
      'close-help': () => showHelp(false),
      'close-share': () => {
        share.close();
        board.close();
      },
      help: () => showHelp(true),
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
  document.addEventListener('pointerdown', startSound);
  onButton('fullscreen', toggleFullscreen);
  onButton('screenshot', () => {
    pictureCanvas().toBlob((blob) =>
      download(blob, 'farrowick-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png'),
    );
  });

  // The help, over the picture; the game waits while it is open. It opens
  // at its top, with the touch controls first on a touch screen.
  let helpFrom = null;
  function showHelp(open) {
    const help = $('help');
    if (open) {
      const touchRow = $('help-touch');
      const rows = touchRow.parentElement;
      if (document.body.dataset.input === 'touch') rows.prepend(touchRow);
      else rows.append(touchRow);
      helpFrom = document.activeElement;
      board.showKey();
      help.hidden = false;
      help.scrollTop = 0;
      help.focus({ preventScroll: true });
    } else {
      help.hidden = true;
      const back = helpFrom && helpFrom.isConnected && !helpFrom.matches('button') ? helpFrom : view;
      back.focus({ preventScroll: true });
    }
  }
  onButton('help-open', () => showHelp(true));
  onButton('help-close', () => showHelp(false));
  function boxOpen() {
    return !$('help').hidden || share.isOpen() || board.isOpen();
  }

  // A hidden tab pauses the game, and its sound; so do the help, the Share
  // panel and the Board panel (once the crashed bike is on the picture).
  function paused() {
    const waiting = document.hidden || !$('help').hidden || share.isOpen() || (board.isOpen() && crashInView);
    if (waiting) farrowick.pausedChecks = (farrowick.pausedChecks || 0) + 1;
    return waiting;
  }
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) refreshRecords();
    if (!audio) return;
    if (document.hidden) audio.suspend();
    else audio.resume();
  });

  // What another tab saved: read in from the site's storage under the lock
  // the saves take (files/file_lock_web.cpp), so that the next title shows it.
  function refreshRecords() {
    const module = farrowick.module;
    if (!module || farrowick.ended || !module.FS || !navigator.locks) return;
    navigator.locks
      .request('farrowick-files', () => new Promise((done) => module.FS.syncfs(true, () => done())))
      .catch(() => {});
  }
  if (typeof BroadcastChannel === 'function') new BroadcastChannel('farrowick-records').onmessage = refreshRecords;

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
  }

  function showProblem(text) {
    $('problem').textContent = text;
    $('problem').hidden = false;
  }

  // What the program said on its way out, for the player: its report
  // without the DOS prompt for a key, which was pressed already.
  function stoppedText(status, messages) {
    const said = messages.filter((line) => line.trim() !== '' && line !== 'Hit any key to return to system');
    return 'The game stopped' + (said.length ? ': ' + said.join(' ') : ' with status ' + status) + '.';
  }

  function ended(status, { outputs, outputFolder, recordsFolder }, messages) {
    pictureCanvas();
    farrowick.ended = true;
    touchHeld = touchTapped = 0;
    const fs = farrowick.module.FS;
    const downloads = $('downloads');
    downloads.textContent = '';
    for (const file of outputs) {
      try {
        const bytes = fs.readFile(outputFolder + '/' + file);
        farrowick.outputs[file] = bytes;
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes]));
        link.download = file;
        link.textContent = file;
        downloads.append(link, ' ');
      } catch {
        /* not written */
      }
    }
    try {
      farrowick.records = fs.readFile(recordsFolder + '/bikehigh.sco');
    } catch {
      /* none */
    }
    const { told, problem } = share.ended(status, messages);
    if (problem) {
      // A shared run the program refused: the program's reason, in one box.
      document.body.dataset.state = 'failed';
      document.body.dataset.status = String(status);
      showProblem(problem);
      return;
    }
    $('ended-text').textContent =
      status === 0 ? 'The game has ended. Play again?' : (told || stoppedText(status, messages)) + ' Play again?';
    $('ended').hidden = false;
    $('again').focus();
    document.body.dataset.state = 'ended';
    document.body.dataset.status = String(status);
  }

  // The service worker keeps the site for playing offline. A new version is
  // taken as soon as it is there: a reload runs it, and Play again reloads.
  let newVersion = false;
  if ('serviceWorker' in navigator) {
    const cameWithOne = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!cameWithOne || newVersion) return;
      newVersion = true;
      $('update').textContent = 'A new version of the game has come: it starts at the next Play again or reload.';
      $('update').hidden = false;
    });
  }
  function afterTitle() {
    if (!('serviceWorker' in navigator) || afterTitle.done) return;
    afterTitle.done = true;
    navigator.serviceWorker
      .register('sw.js', { updateViaCache: 'none' })
      .then((registration) => {
        registration.update().catch(() => {});
        farrowick.offlineReady = navigator.serviceWorker.ready.then(() => true);
      })
      .catch(() => {
        /* no offline play, the game plays all the same */
      });
  }

  let baseSetup = null,
    setup = null;
  async function start() {
    farrowick.startedMs = farrowick.startedMs || performance.now();
    // Ask the browser to keep the records' storage even when it runs short.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
    try {
      baseSetup = baseSetup || (await programArguments());
      // Each start from the page's own arguments: share.js adds its own to them.
      setup = { ...baseSetup, args: baseSetup.args.slice(), outputs: baseSetup.outputs.slice() };
      await share.setUp(setup); // a shared run's link, and the recording of every run (share.js)
    } catch (e) {
      document.body.dataset.state = 'failed';
      document.body.dataset.status = 'failed';
      showProblem(e.message);
      return;
    }
    const page = (farrowick.page = {
      show,
      viewSize,
      keep,
      soundOn,
      playSamples,
      padInputs,
      paused,
      emulatedMs: 0,
      // The program's board client sends the round itself (board_client/): the page only counts.
      roundEnded: () => {
        farrowick.roundsEnded = (farrowick.roundsEnded || 0) + 1;
        crashInView = false;
      },
      board: board.side,
      recordsNote(note) {
        $('records-note').textContent = note;
        showProblem(note);
      },
    });
    const errors = [];
    // The object handed in becomes the program's module (its memory, its FS)
    // at once: the program may show a picture, or end, before the promise settles.
    farrowick.module = {
      arguments: setup.args,
      canvas: view,
      farrowickPage: page,
      print: (line) => console.log(line),
      printErr: (line) => {
        errors.push(line);
        console.error(line);
      },
      instantiateWasm(imports, receive) {
        wasmModule
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance))
          .catch((e) => failed(e.message));
        return {};
      },
      preRun: [
        (module) => {
          module.FS.mkdirTree(setup.keysFile.slice(0, setup.keysFile.lastIndexOf('/')));
          module.FS.mkdirTree(setup.outputFolder);
          if (setup.keys) module.FS.writeFile(setup.keysFile, setup.keys);
        },
      ],
      onExit: (status) => ended(status, setup, status !== 0 ? errors : []),
      onAbort: (what) => failed(String(what)),
    };
    share.attach(farrowick.module, runAside);
    await createFarrowick(farrowick.module);
    view.focus({ preventScroll: true });
  }
  // The program once more beside the page's, for a moment (a share link is
  // made by its --link): no picture, no records, its lines kept. files: the
  // paths and bytes it is handed. Gives { status, out, err }.
  function runAside(args, files) {
    return new Promise((done) => {
      const out = [],
        err = [];
      const gone = (what) => done({ status: -1, out, err: [...err, String(what)] });
      createFarrowick({
        arguments: args,
        farrowickAside: true,
        print: (line) => out.push(line),
        printErr: (line) => err.push(line),
        instantiateWasm(imports, receive) {
          wasmModule
            .then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => receive(instance))
            .catch(gone);
          return {};
        },
        preRun: [
          (module) => {
            for (const [path, bytes] of Object.entries(files)) {
              module.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
              module.FS.writeFile(path, bytes);
            }
          },
        ],
        onExit: (status) => done({ status, out, err }),
        onAbort: gone,
      }).catch(gone);
    });
  }
  function failed(what) {
    document.body.dataset.state = 'failed';
    document.body.dataset.status = 'failed';
    showProblem('The game failed: ' + what + '. Reloading the page may help.');
  }
  Object.defineProperty(farrowick, 'emulatedMs', { get: () => (farrowick.page ? farrowick.page.emulatedMs : 0) });
  Object.defineProperty(farrowick, 'modesSet', { get: () => (farrowick.page ? farrowick.page.modesSet || 0 : 0) });

  // Play again: the program anew, without reloading the page, unless a new
  // version is waiting to be taken. After a shared run, the viewer's own game.
  onButton('again', () => {
    if (newVersion) {
      location.reload();
      return;
    }
    $('ended').hidden = true;
    $('downloads').textContent = '';
    delete document.body.dataset.status;
    document.body.dataset.state = 'loading';
    Object.assign(farrowick, { ended: false, outputs: {}, module: null, framesPresented: 0 });
    shown = viewImage = lastPicture = null;
    share.again();
    start().catch((e) => failed(e.message));
  });

  farrowick.drawView = drawView;
  farrowick.pictureCanvas = pictureCanvas;
  Object.defineProperty(farrowick, 'shownAddress', { get: () => (shown ? shown.address : 0) });
  fitView();
  start().catch((e) => failed(e.message));
}
