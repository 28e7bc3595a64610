// The page around the game: it makes the page's parts and hands each the
// others it needs. The program is in farrowick.js and farrowick.wasm (a
// classic script: its factory, createFarrowick, is handed in by main.js),
// under names with their content's hash in them, which index.html gives.
// The parts: the picture (view.js), the keys, pads and touch controls
// (input.js), the tones (sound.js), the boxes over the picture (panels.js),
// offline play (offline.js), and the program's start and end (program.js),
// which hands the program the page's side of it (page_contract.js).
import { settings } from './settings.js';
import { createView } from './view.js';
import { createSound } from './sound.js';
import { createPanels } from './panels.js';
import { createInput } from './input.js';
import { createOffline } from './offline.js';
import { createProgram } from './program.js';

// state: what the tests and the player may look at (window.farrowick);
// share: the run's link and clip (share.js); board: the board's panel
// (board_run.js), whose side the program's board client talks to;
// createFarrowick: the program's factory.
export function startPage({ state, share, board, createFarrowick }) {
  const canvas = document.getElementById('view');
  const panels = createPanels({ share, board, view: canvas });
  const view = createView({ state, presented });
  const sound = createSound({ settings, onButton: panels.onButton, showProblem: panels.showProblem });
  const input = createInput({ state, share, board, panels, sound, view, settings });
  const offline = createOffline({ state, showUpdate: panels.showUpdate });

  // A new picture of the program's, on the canvas: 800 x 600 RGBA in its own memory.
  function presented(address, w, h) {
    state.framesPresented++;
    if (document.body.dataset.state === 'loading') {
      document.body.dataset.state = 'running';
      state.firstPictureMs = performance.now();
    }
    // The Board panel holds the game only once the crashed bike is in view.
    if (panels.waitingForPicture() && !view.blank(address, w, h)) panels.pictureShown();
    // The first picture that is not all black: the title screen, since navigation.
    if (state.titleShownMs === undefined && !view.blank(address, w, h)) {
      state.titleShownMs = performance.now();
      offline.afterTitle();
    }
  }

  // The page's calls for the program (page_contract.js).
  const calls = {
    show: view.show,
    viewSize: view.viewSize,
    keep: view.keep,
    soundOn: sound.soundOn,
    playSamples: sound.playSamples,
    padInputs: input.padInputs,
    paused() {
      const waiting = panels.paused();
      if (waiting) state.pausedChecks = (state.pausedChecks || 0) + 1;
      return waiting;
    },
    // The program's board client sends the round itself (board_client/): the page only counts.
    roundEnded() {
      state.roundsEnded = (state.roundsEnded || 0) + 1;
      panels.roundEnded();
    },
    recordsNote: panels.recordsNote,
  };
  const program = createProgram({ state, share, board, createFarrowick, panels, view, sound, input, offline, calls });

  document.addEventListener('visibilitychange', () => sound.hidden(document.hidden));
  panels.onButton('screenshot', () => {
    view
      .pictureCanvas()
      .toBlob((blob) => download(blob, 'farrowick-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png'));
  });
  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
  }

  // For the tests and a curious player.
  Object.defineProperty(state, 'emulatedMs', { get: () => (state.page ? state.page.emulatedMs : 0) });
  Object.defineProperty(state, 'modesSet', { get: () => (state.page ? state.page.modesSet : 0) });
  Object.defineProperty(state, 'shownAddress', { get: view.shownAddress });
  state.drawView = view.drawView;
  state.pictureCanvas = view.pictureCanvas;
  view.fit();
  program.start();
}
