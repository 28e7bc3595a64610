// "Share this run" and "Save clip". Every run in the page is recorded; its
// link carries the recording, the records the run started with and the
// game's command line, deflated and in base64url, in the fragment
// (#run=...), which no server sees. Opening such a link replays the run in
// the page exactly as it went, in a folder of its own (the viewer's records
// are not touched), and then offers "Play it yourself". "Save clip" hands
// the same run to a worker (clip_worker.js) that replays it headless and
// makes its GIF.
//
// page.js calls setUp(setup) with the program's arguments before the start,
// attach(module) with the program's module, and ended(status) at its end.
// When the program ends, document.body.dataset.share holds the run's link;
// dataset.clip tells how the last "Save clip" went (making, saved, failed).
'use strict';

(function () {
  const fragmentName = 'run';
  // A link longer than this is refused before it is read: a typical round
  // takes a kilobyte or two.
  const longestFragment = 65536;
  // What a link may unpack to at most; a run of an hour takes far less.
  const largestRun = 1 << 20;
  const replayFolder = '/shared-run';
  const sharedKeysFile = '/share/shared.keys';
  const ownRecordingFile = '/share/run.keys';
  const recordsName = 'bikehigh.sco';

  const share = (window.farrowickShare = {
    link: null, // the link of the run that ended
    lastClip: null, // the bytes of the last clip made
    shared: null, // the run of the link that opened the page, if one did
    setUp, attach, ended, linkFor, runFromLink, currentRun,
  });

  let module = null, recordingFile = null, recordsFile = null, startRecords = null, gameArgs = [];
  let programEnded = false;

  // --- Bytes as text and back, base64url ---

  function latin1(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return text;
  }
  function latin1Bytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function base64url(bytes) {
    return btoa(latin1(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64url(text) {
    const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (text.length % 4)) % 4);
    return latin1Bytes(atob(padded));
  }

  // --- Deflate, and inflate no further than a limit ---

  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  async function inflate(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) {
        reader.cancel().catch(() => {});
        throw new RangeError('too large');
      }
      parts.push(value);
    }
    const whole = new Uint8Array(total);
    let at = 0;
    for (const part of parts) { whole.set(part, at); at += part.length; }
    return whole;
  }

  // --- The recording in steps: a key's time as the nanoseconds since the
  // key before, which repeat, so that deflate takes them to little ---

  function msText(ns) { return Math.floor(ns / 1e6) + '.' + String(ns % 1e6).padStart(6, '0'); }

  function keysAsSteps(keys) {
    let before = 0;
    const lines = keys.split('\n').map((line) => {
      const timed = /^(\d+)\.(\d{6}) (.+)$/.exec(line);
      if (!timed) return line;
      const ns = Number(timed[1]) * 1e6 + Number(timed[2]);
      const step = ns - before;
      before = ns;
      return step + ' ' + timed[3];
    });
    return lines.join('\n');
  }
  function keysFromSteps(steps) {
    let at = 0;
    const lines = steps.split('\n').map((line) => {
      const step = /^(\d{1,15}) (.+)$/.exec(line);
      if (!step) return line;
      at += Number(step[1]);
      return msText(at) + ' ' + step[2];
    });
    return lines.join('\n');
  }

  // --- A run and its link ---

  // { keys: the recording as text, records: bytes or null, args: words }
  async function linkFor(run) {
    const steps = keysAsSteps(run.keys);
    const payload = { v: 1, args: run.args, records: run.records ? latin1(run.records) : null };
    // The steps only where they give the recording back as it was.
    if (keysFromSteps(steps) === run.keys) payload.steps = steps;
    else payload.keys = run.keys;
    const packed = await deflate(new TextEncoder().encode(JSON.stringify(payload)));
    return location.origin + location.pathname + '#' + fragmentName + '=' + base64url(packed);
  }

  function damaged(why) {
    return new Error('This share link is damaged (' + why + '), so the run cannot be played. ' +
                     'Ask for the link again, or copy all of it.');
  }
  function isWordList(list) {
    return Array.isArray(list) && list.length <= 64 && list.every((w) => typeof w === 'string' && w.length <= 256);
  }

  // The run of a link's fragment (the text after "run="); throws an Error
  // that says what is wrong with the link.
  async function runFromLink(fragment) {
    if (typeof DecompressionStream === 'undefined') {
      throw new Error('This browser cannot unpack a shared run (it has no DecompressionStream); open the link in a newer one.');
    }
    if (fragment.length > longestFragment) {
      throw new Error('This share link is too long (' + fragment.length + ' characters in its run; ' +
                      'a link of this game holds at most ' + longestFragment + '), so it is not played.');
    }
    if (!/^[A-Za-z0-9_-]+$/.test(fragment) || fragment.length % 4 === 1) throw damaged('it holds characters a run has not');
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(await inflate(fromBase64url(fragment), largestRun));
    } catch (e) {
      if (e instanceof RangeError) {
        throw new Error('This share link unpacks to more than ' + (largestRun >> 20) + ' MB, more than any run ' +
                        'takes, so it is not played.');
      }
      throw damaged('its run cannot be unpacked');
    }
    let payload;
    try { payload = JSON.parse(text); } catch (e) { throw damaged('its run is not readable'); }
    if (!payload || typeof payload !== 'object' || payload.v !== 1) throw damaged('it is not a run of this game');
    const keys = typeof payload.steps === 'string' ? keysFromSteps(payload.steps) : payload.keys;
    if (typeof keys !== 'string' || !isWordList(payload.args)) throw damaged('its run is incomplete');
    const records = payload.records;
    if (records !== null && (typeof records !== 'string' || records.length > 65536 || /[^\x00-\xff]/.test(records))) {
      throw damaged('its records are not readable');
    }
    return { keys, records: records === null ? null : latin1Bytes(records), args: payload.args };
  }

  function fragmentOfPage() {
    const found = /^#run=(.*)$/s.exec(location.hash);
    return found ? found[1] : null;
  }
  addEventListener('hashchange', () => { if (fragmentOfPage() !== null || share.shared) location.reload(); });

  // --- The program's arguments and module ---

  function optionAt(args, name) {
    const end = args.indexOf('--') < 0 ? args.length : args.indexOf('--');
    for (let i = 0; i < end; i++) if (args[i] === name) return i;
    return -1;
  }
  function dropOption(args, name) {
    for (let at; (at = optionAt(args, name)) >= 0;) args.splice(at, 2);
  }

  // Before the start: a link's run takes the place of the keys, the
  // records and the command line; every run is recorded.
  async function setUp(setup) {
    const args = setup.args;
    const fragment = fragmentOfPage();
    if (fragment !== null) {
      try {
        share.shared = await runFromLink(fragment);
      } catch (e) {
        showNote(e.message);
        offerOwnGame();
        throw e;
      }
      for (const name of ['--dir', '--keys', '--clock']) dropOption(args, name);
      if (args.indexOf('--') >= 0) args.splice(args.indexOf('--'));
      args.unshift('--dir', replayFolder, '--keys', sharedKeysFile);
      if (share.shared.args.length) args.push('--', ...share.shared.args);
      startRecords = share.shared.records;
      watching(true);
    }
    const dir = optionAt(args, '--dir');
    recordsFile = dir >= 0 ? args[dir + 1] + '/' + recordsName : null;
    gameArgs = args.indexOf('--') >= 0 ? args.slice(args.indexOf('--') + 1) : [];
    const record = optionAt(args, '--record');
    if (record >= 0) recordingFile = args[record + 1];
    else { recordingFile = ownRecordingFile; args.splice(args.indexOf('--') < 0 ? args.length : args.indexOf('--'), 0, '--record', recordingFile); }
  }

  function attach(programModule) {
    module = programModule;
    const before = module.preRun;
    module.preRun = [].concat(before || [], [() => {
      module.FS.mkdir('/share');
      if (share.shared) {
        module.FS.writeFile(sharedKeysFile, latin1Bytes(share.shared.keys));
        module.FS.mkdir(replayFolder);
        if (share.shared.records) module.FS.writeFile(replayFolder + '/' + recordsName, share.shared.records);
      }
    }]);
    // The records as the run starts with them: read once the browser's
    // storage is in, just before the game begins.
    const initialized = module.onRuntimeInitialized;
    module.onRuntimeInitialized = () => {
      if (!share.shared && recordsFile) {
        try { startRecords = module.FS.readFile(recordsFile); } catch (e) { startRecords = null; }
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
    try { keys = latin1(module.FS.readFile(recordingFile)); } catch (e) { return null; }
    if (!programEnded) keys += 'end ' + msText(module._farrowick_emulated_ns()) + '\n';
    else if (!/(?:^|\n)end [^\n]*\n?$/.test(keys)) return null; // the program never ran
    return { keys, records: startRecords, args: gameArgs };
  }

  async function ended(status) {
    programEnded = true;
    if (share.shared) offerOwnGame();
    const run = currentRun();
    if (!run) return;
    try {
      share.link = await linkFor(run);
    } catch (e) {
      showNote(cannotLink(e));
      return;
    }
    document.body.dataset.share = share.link;
    showLink(share.link, status === 0 ? 'The link to this run:' : 'The link to this run (it ended with status ' + status + '):');
  }
  function cannotLink(e) { return 'This browser cannot make the link of a run (' + e.message + ').'; }

  // --- While a link's run plays: the keys and pads are the recording's ---

  let watchingNow = false;
  function watching(on) {
    watchingNow = on;
    if (on) {
      showNote('This is a run shared with you, played as it went; the keys are its own until it ends.');
      offerOwnGame();
    }
  }
  // (Caught on the way down, before the page hands them to the program.)
  addEventListener('keydown', (event) => {
    if (!watchingNow || programEnded) return;
    event.stopImmediatePropagation();
    // Sound may start with this key all the same.
    document.dispatchEvent(new Event('pointerdown'));
    // On the picture the game's keys would scroll the page; elsewhere they do what they do.
    if (event.target.id === 'picture' && !/^F\d+$/.test(event.key) && !event.ctrlKey && !event.altKey) event.preventDefault();
  }, true);
  if (navigator.getGamepads) {
    const pads = navigator.getGamepads.bind(navigator);
    Object.defineProperty(navigator, 'getGamepads', {
      configurable: true, writable: true,
      value: () => (watchingNow && !programEnded ? [] : pads()),
    });
  }

  // --- The buttons and the panel ---

  const panel = document.createElement('div');
  panel.id = 'share-panel';
  panel.className = 'box';
  panel.hidden = true; // shown with its first note, over the picture
  panel.setAttribute('role', 'status');
  const note = document.createElement('p');
  note.id = 'share-note';
  const linkBox = document.createElement('input');
  linkBox.id = 'share-link';
  linkBox.readOnly = true;
  linkBox.hidden = true;
  linkBox.setAttribute('aria-label', 'The link to the run');
  linkBox.style.width = '100%';
  const own = document.createElement('a');
  own.id = 'play-yourself';
  own.textContent = 'Play it yourself';
  const ownLine = document.createElement('p');
  ownLine.hidden = true;
  ownLine.append(own);
  const closeLine = document.createElement('p');
  const close = document.createElement('button');
  close.type = 'button';
  close.id = 'share-close';
  close.textContent = 'Close';
  close.addEventListener('click', () => { panel.hidden = true; document.getElementById('view')?.focus(); });
  closeLine.append(close);
  panel.append(note, linkBox, ownLine, closeLine);

  function button(id, text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.textContent = text;
    b.addEventListener('click', async () => {
      await action();
      document.getElementById('view')?.focus();
    });
    return b;
  }
  const shareButton = button('share-run', 'Share this run', async () => {
    const run = currentRun();
    if (!run) { showNote('There is nothing to share yet: the run has not started.'); return; }
    let link;
    try {
      link = programEnded && share.link ? share.link : await linkFor(run);
    } catch (e) {
      showNote(cannotLink(e));
      return;
    }
    showLink(link, programEnded ? 'The link to this run:' : 'The link to this run so far:');
    navigator.clipboard?.writeText(link).then(() => showNote(note.textContent + ' (copied)'), () => {});
  });
  const clipButton = button('save-clip', 'Save clip', saveClip);

  function showNote(text) {
    note.textContent = text;
    panel.hidden = false;
  }
  function showLink(link, text) {
    showNote(text + ' ' + link.length + ' characters.');
    linkBox.value = link;
    linkBox.hidden = false;
  }
  function offerOwnGame() {
    own.href = location.pathname + location.search;
    ownLine.hidden = false;
  }
  linkBox.addEventListener('focus', () => linkBox.select());

  function placeControls() {
    const nav = document.querySelector('nav') || document.body;
    nav.append(shareButton, ' ', clipButton);
    document.body.append(panel);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', placeControls);
  else placeControls();

  // --- Save clip: the run replayed headless in a worker, its GIF downloaded ---

  let clipWorker = null;
  function saveClip() {
    const run = currentRun();
    if (!run) { showNote('There is no run to make a clip of yet.'); return; }
    if (clipWorker) clipWorker.terminate();
    const worker = (clipWorker = new Worker('clip_worker.js'));
    document.body.dataset.clip = 'making';
    showNote('Making the clip of this run\u2026');
    const done = (state, text) => {
      worker.terminate();
      if (clipWorker === worker) clipWorker = null;
      document.body.dataset.clip = state;
      showNote(text);
    };
    worker.onmessage = ({ data }) => {
      if (data.progress !== undefined) {
        showNote('Making the clip of this run\u2026 ' + Math.round(data.progress * 100) + '%');
      } else if (data.gif) {
        share.lastClip = data.gif;
        const name = 'farrowick-' + new Date().toISOString().replace(/[:.]/g, '-') + '.gif';
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([data.gif], { type: 'image/gif' }));
        link.download = name;
        link.click();
        done('saved', 'The clip is saved: ' + name + ' (' + Math.round(data.gif.length / 1024) + ' KB).');
      } else {
        done('failed', 'The clip could not be made: ' + data.error);
      }
    };
    worker.onerror = (e) => { e.preventDefault(); done('failed', 'The clip could not be made: ' + e.message); };
    worker.postMessage({ run });
  }
})();
