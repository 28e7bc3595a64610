// "Share this run" and "Save clip". Every run in the page is recorded
// (--record), and its recording is the run whole: the game's version, the
// clock, the command line, the records it started with and its keys. The
// program makes and reads the links itself (its --link, and --keys of a
// link): a link's run is parsed and bounded by the program's own codec, the
// same on every host, and this file never looks inside one. Opening such a
// link replays the run in the page exactly as it went, from the records it
// carries (the viewer's are not touched), and then offers "Play it
// yourself"; Play again is the viewer's own game. "Save clip" hands the
// recording to a worker (clip_worker.js) that replays it with the program's
// own --clip.
//
// Its notes go on the line under the picture (#share-note), in the page's
// layout, so that nothing covers the picture or the controls while the game
// runs; the link is shown in the Share panel, a box that the game waits
// behind, as it waits behind the help, and that Esc closes.
//
// When the program ends, document.body.dataset.share holds the run's link;
// dataset.clip tells how the last "Save clip" went (making, saved, failed).
const asideRunFile = '/aside/run.keys';
// A clip holds at most this much of a run: its GIF grows with every frame.
export const longestClipMs = 5 * 60 * 1000;

// What the program said on its way out, for the player: its lines without
// the program's name in front.
export function spoken(lines) {
  return lines
    .map((line) => line.replace(/^farrowick: /, '').trim())
    .filter((line) => line !== '')
    .join(' ');
}

// view: the picture, which takes the keys back when the panel closes.
export function createShare({ view }) {
  let module = null,
    runAside = null,
    keptRunFile = null,
    calls = null; // the program's calls for its command line (options.js)
  let programEnded = false,
    watchingNow = false;

  const share = {
    link: null, // the link of the run that ended
    lastClip: null, // the bytes of the last clip made
    shared: null, // the link of the run that opened the page ("#run=..."), if one did (false after it)
    setUp,
    attach,
    ended,
    again,
    currentRun,
    linkOf,
    isOpen: () => !panel.hidden,
    close: closePanel,
    watching: () => watchingNow && !programEnded,
  };

  // A new shared run in the address (or none after one): the page anew.
  addEventListener('hashchange', () => {
    if (share.shared || !calls || calls.run([], location.hash).shared !== null) location.reload();
  });

  // --- The program's arguments and module ---

  // Before the start: a link's run takes the place of the page's keys, clock
  // and the game's words; every run is recorded (the program's call says how).
  async function setUp(setup) {
    programEnded = false;
    calls = setup.calls;
    const run = calls.run(setup.args, share.shared === false ? '' : location.hash);
    setup.args = run.args;
    keptRunFile = run.recording;
    if (run.shared !== null) {
      share.shared = run.shared;
      watchingNow = true;
      say('This is a run shared with you, played as it went; the keys are its own until it ends.');
      offerOwnGame();
    }
  }

  // programModule: the page's program; aside(args, files): runs the program
  // once more beside it, to { status, out, err } (page.js).
  function attach(programModule, aside) {
    module = programModule;
    runAside = aside;
    const folder = keptRunFile.slice(0, keptRunFile.lastIndexOf('/'));
    module.preRun = [].concat(module.preRun || [], [() => module.FS.mkdirTree(folder)]);
  }

  // The run so far (or as it ended), as the program writes it: while it
  // runs, the program's own text of it with its end where it is now (also
  // from inside the program's calls to the page); at its end, its recording,
  // ended by the program. null before it has started.
  function currentRun() {
    if (!module || !module.FS || !keptRunFile) return null;
    if (!programEnded) {
      if (!module._farrowick_run_so_far) return null;
      const memory = module.HEAPU8;
      const at = module._farrowick_run_so_far();
      const end = memory.indexOf(0, at);
      return end > at ? memory.slice(at, end) : null;
    }
    try {
      const bytes = module.FS.readFile(keptRunFile);
      return bytes.length > 0 ? bytes : null; // empty when the program never ran
    } catch {
      return null;
    }
  }

  // The link of a run (its recording's bytes), made by the program's --link.
  async function linkOf(run) {
    if (!runAside) throw new Error('the game has not started');
    const made = await runAside(['--link', asideRunFile, '--site', pageAddress()], { [asideRunFile]: run });
    if (made.status !== 0 || made.out.length !== 1) throw new Error(spoken(made.err) || 'status ' + made.status);
    return made.out[0];
  }

  const pageAddress = () => location.origin + location.pathname;

  // At the program's end. A shared run that the program refused (status 2:
  // its link or its run is not one this game plays) gets the program's own
  // reason in the page's problem box: { problem }; one that failed on its
  // way, what the ended box tells: { told }.
  function ended(status, messages) {
    programEnded = true;
    const shared = share.shared;
    if (shared) {
      offerOwnGame();
      say('');
    }
    if (shared && status !== 0) {
      const why = spoken(messages);
      const text = 'This shared run cannot be played' + (why ? ': ' + why : '') + '.';
      return status === 2 ? { problem: text } : { told: text + ' Ask for the link again.' };
    }
    const run = currentRun();
    if (!run) return {};
    linkOf(run).then(
      // Kept for Share this run: the end's box is the one box open now.
      (link) => {
        share.link = link;
        document.body.dataset.share = link;
      },
      (e) => say(cannotLink(e)),
    );
    return {};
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

  // One box at a time: the end's box waits behind the panel, hidden, and comes back as it closes.
  const endBox = document.getElementById('ended');
  let endBoxHidden = false;
  function closePanel() {
    if (panel.hidden) return;
    panel.hidden = true;
    if (endBoxHidden) {
      endBoxHidden = false;
      endBox.hidden = false;
      document.getElementById('again').focus({ preventScroll: true });
    } else if (!programEnded) view.focus({ preventScroll: true });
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
      link = programEnded && share.link ? share.link : await linkOf(run);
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
    if (!endBox.hidden) {
      endBox.hidden = true;
      endBoxHidden = true;
    }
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
