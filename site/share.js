// "Share this run" and "Save clip". Every run in the page is recorded; its
// link (link_codec.js) carries the recording, the records the run started
// with and the game's command line. Opening such a link replays the run in
// the page exactly as it went, in a folder of its own (the viewer's records
// are not touched), and then offers "Play it yourself"; Play again is the
// viewer's own game. "Save clip" hands the same run to a worker
// (clip_worker.js) that replays it headless and makes its GIF.
//
// Its notes go on the line under the picture (#share-note), in the page's
// layout, so that nothing covers the picture or the controls while the game
// runs; the link is shown in the Share panel, a box that the game waits
// behind, as it waits behind the help, and that Esc closes.
//
// When the program ends, document.body.dataset.share holds the run's link;
// dataset.clip tells how the last "Save clip" went (making, saved, failed).
import { linkFor, runFromLink, latin1, latin1Bytes, msText, fragmentName, LinkError } from './link_codec.js';
import { optionAt, addOption, replayArguments } from './options.js';

const replayFolder = '/shared-run';
const sharedKeysFile = '/share/shared.keys';
const ownRecordingFile = '/share/run.keys';
const recordsName = 'bikehigh.sco';
// A clip holds at most this much of a run: its GIF grows with every frame.
export const longestClipMs = 5 * 60 * 1000;

function fragmentOfPage() {
  const found = new RegExp('^#' + fragmentName + '=(.*)$', 's').exec(location.hash);
  return found ? found[1] : null;
}

// view: the picture, which takes the keys back when the panel closes.
export function createShare({ view }) {
  let module = null,
    recordingFile = null,
    recordsFile = null,
    startRecords = null,
    gameArgs = [];
  let programEnded = false,
    watchingNow = false;

  const share = {
    link: null, // the link of the run that ended
    lastClip: null, // the bytes of the last clip made
    shared: null, // the run of the link that opened the page, if one did
    setUp,
    attach,
    ended,
    again,
    currentRun,
    isOpen: () => !panel.hidden,
    close: closePanel,
    watching: () => watchingNow && !programEnded,
  };

  addEventListener('hashchange', () => {
    if (fragmentOfPage() !== null || share.shared) location.reload();
  });

  // --- The program's arguments and module ---

  // Before the start: a link's run takes the place of the keys, the
  // records and the command line; every run is recorded.
  async function setUp(setup) {
    programEnded = false;
    const fragment = share.shared === false ? null : fragmentOfPage();
    if (fragment !== null) {
      try {
        share.shared = await runFromLink(fragment);
      } catch (e) {
        offerOwnGame();
        throw e;
      }
      setup.args = replayArguments(setup.args, share.shared, replayFolder, sharedKeysFile);
      startRecords = share.shared.records;
      watchingNow = true;
      say('This is a run shared with you, played as it went; the keys are its own until it ends.');
      offerOwnGame();
    }
    const args = setup.args;
    const dir = optionAt(args, '--dir');
    recordsFile = dir >= 0 ? args[dir + 1] + '/' + recordsName : null;
    gameArgs = args.indexOf('--') >= 0 ? args.slice(args.indexOf('--') + 1) : [];
    const record = optionAt(args, '--record');
    if (record >= 0) recordingFile = args[record + 1];
    else {
      recordingFile = ownRecordingFile;
      addOption(args, '--record', recordingFile);
    }
  }

  function attach(programModule) {
    module = programModule;
    const before = module.preRun;
    const shared = share.shared;
    module.preRun = [].concat(before || [], [
      () => {
        module.FS.mkdir('/share');
        if (shared) {
          module.FS.writeFile(sharedKeysFile, latin1Bytes(shared.keys));
          module.FS.mkdir(replayFolder);
          if (shared.records) module.FS.writeFile(replayFolder + '/' + recordsName, shared.records);
        }
      },
    ]);
    // The records as the run starts with them: read once the browser's
    // storage is in, just before the game begins.
    const initialized = module.onRuntimeInitialized;
    module.onRuntimeInitialized = () => {
      if (!shared && recordsFile) {
        try {
          startRecords = module.FS.readFile(recordsFile);
        } catch {
          startRecords = null;
        }
      }
      if (initialized) initialized();
    };
  }

  // The run so far (or as it ended): its recording, with its end where it
  // is now when it is still going; null before it has started.
  function currentRun() {
    if (!module || !module.FS || !recordingFile) return null;
    if (!programEnded) {
      if (!module._farrowick_flush_outputs) return null;
      module._farrowick_flush_outputs();
    }
    let keys;
    try {
      keys = latin1(module.FS.readFile(recordingFile));
    } catch {
      return null;
    }
    if (!programEnded) keys += 'end ' + msText(module._farrowick_emulated_ns()) + '\n';
    else if (!/(?:^|\n)end [^\n]*\n?$/.test(keys)) return null; // the program never ran
    return { keys, records: startRecords, args: gameArgs };
  }

  const pageAddress = () => location.origin + location.pathname;

  // At the program's end; returns what the player is told of a shared run
  // that could not be played (the program's own words are for developers).
  function ended(status) {
    programEnded = true;
    const shared = share.shared;
    if (shared) {
      offerOwnGame();
      say('');
    }
    if (shared && status !== 0) {
      return 'This shared run cannot be played: its link holds no run that this game can replay. Ask for the link again.';
    }
    const run = currentRun();
    if (!run) return null;
    linkFor(run, pageAddress()).then(
      (link) => {
        share.link = link;
        document.body.dataset.share = link;
        showLink(
          link,
          status === 0 ? 'The link to this run:' : 'The link to this run (it ended with status ' + status + '):',
        );
      },
      (e) => say(cannotLink(e)),
    );
    return null;
  }
  function cannotLink(e) {
    return 'This browser cannot make the link of a run (' + e.message + ').';
  }

  // Play again: the panel and the notes go; after a shared run, the
  // viewer's own game, with the link gone from the address.
  function again() {
    closePanel();
    say('');
    delete document.body.dataset.share;
    share.link = null;
    if (share.shared) {
      share.shared = false;
      watchingNow = false;
      startRecords = null;
      ownLine.hidden = true;
      history.replaceState(null, '', location.pathname + location.search);
    }
  }

  // --- The line under the picture, the panel and the buttons ---

  const line = document.getElementById('share-line');
  const note = document.getElementById('share-note');
  const own = document.getElementById('play-yourself');
  const ownLine = document.getElementById('play-yourself-line');
  const panel = document.getElementById('share-panel');
  const panelText = document.getElementById('share-panel-text');
  const linkBox = document.getElementById('share-link');

  function closePanel() {
    if (panel.hidden) return;
    panel.hidden = true;
    if (!programEnded) view.focus({ preventScroll: true });
  }
  document.getElementById('share-close').addEventListener('click', closePanel);

  function button(id, action) {
    document.getElementById(id).addEventListener('click', async () => {
      await action();
      if (panel.hidden) view.focus({ preventScroll: true });
    });
  }
  button('share-run', async () => {
    const run = currentRun();
    if (!run) {
      say('There is nothing to share yet: the run has not started.');
      return;
    }
    let link;
    try {
      link = programEnded && share.link ? share.link : await linkFor(run, pageAddress());
    } catch (e) {
      say(cannotLink(e));
      return;
    }
    showLink(
      link,
      programEnded ? 'The link to this run:' : 'The link to this run so far (the game waits while this is open):',
      true,
    );
    navigator.clipboard?.writeText(link).then(
      () => {
        panelText.textContent += ' (copied)';
      },
      () => {},
    );
  });
  button('save-clip', saveClip);

  function say(text) {
    note.textContent = text;
    line.hidden = text === '' && ownLine.hidden;
  }
  // focus: the link takes the focus (when the player asked for it).
  function showLink(link, text, focus = false) {
    panelText.textContent = text + ' ' + link.length + ' characters.';
    linkBox.value = link;
    panel.hidden = false;
    if (focus) linkBox.focus({ preventScroll: true });
  }
  function offerOwnGame() {
    own.href = location.pathname + location.search;
    ownLine.hidden = false;
    line.hidden = false;
  }
  linkBox.addEventListener('focus', () => linkBox.select());

  // --- Save clip: the run replayed headless in a worker, its GIF downloaded ---

  let clipWorker = null;
  function saveClip() {
    const run = currentRun();
    if (!run) {
      say('There is no run to make a clip of yet.');
      return;
    }
    if (clipWorker) clipWorker.terminate();
    const worker = (clipWorker = new Worker('clip_worker.js'));
    document.body.dataset.clip = 'making';
    say('Making the clip of this run\u2026');
    const done = (state, text) => {
      worker.terminate();
      if (clipWorker === worker) clipWorker = null;
      document.body.dataset.clip = state;
      say(text);
    };
    worker.onmessage = ({ data }) => {
      if (data.progress !== undefined) {
        say('Making the clip of this run\u2026 ' + Math.round(data.progress * 100) + '%');
      } else if (data.gif) {
        share.lastClip = data.gif;
        const name = 'farrowick-' + new Date().toISOString().replace(/[:.]/g, '-') + '.gif';
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([data.gif], { type: 'image/gif' }));
        link.download = name;
        link.click();
        const cut = data.cutAtMs ? ' It holds the first ' + data.cutAtMs / 60000 + ' minutes of the run.' : '';
        done('saved', 'The clip is saved: ' + name + ' (' + Math.round(data.gif.length / 1024) + ' KB).' + cut);
      } else {
        done('failed', 'The clip could not be made: ' + data.error);
      }
    };
    worker.onerror = (e) => {
      e.preventDefault();
      done('failed', 'The clip could not be made: ' + e.message);
    };
    worker.postMessage({ run, longestMs: longestClipMs });
  }

  return share;
}

export { LinkError };
