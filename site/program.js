// The program's start in the page, and its end: its command line from the
// page's address (asked of the program, options.js) and the key script it
// names, fetched; one start of the program with the page's side of it
// (page_contract.js) and its files; the program once more beside it for a
// moment (a share link); what it wrote, offered at its end; Play again; and
// the records another tab saved, read in.
import { programCalls } from './options.js';
import { loadProgramCode } from './loading.js';
import { makeFarrowickPage } from './page_contract.js';

// state: the page's state (window.farrowick); share: the run's link and clip
// (share.js); board: the board's side; createFarrowick: the program's
// factory; panels, view, sound, input, offline: the page's parts; calls: the
// page's calls for the program (page_contract.js's pageCalls).
export function createProgram({ state, share, board, createFarrowick, panels, view, sound, input, offline, calls }) {
  const wasmModule = loadProgramCode(
    document.getElementById('progress'),
    document.getElementById('program-code').getAttribute('href'),
  );
  let programCallsMade = null; // the program's calls for its command line (options.js)

  // The program's options from the URL, made by the program; the key script fetched.
  async function programArguments() {
    programCallsMade =
      programCallsMade ||
      (await programCalls(createFarrowick, wasmModule).catch((e) => {
        throw new Error('The game failed: ' + e.message + '. Reloading the page may help.');
      }));
    const options = programCallsMade.options(location.search);
    if (options.muted) sound.muteThisVisit();
    const keys = options.keys !== null ? await keyScript(options.keys) : null;
    const { args, outputs, keysFile, outputFolder, recordsFolder } = options;
    return { args, keys, outputs, keysFile, outputFolder, recordsFolder, calls: programCallsMade };
  }
  // The bytes of the key script at the address given.
  async function keyScript(given) {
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
        navigator.onLine === false ? 'the browser is offline' : 'the address could not be reached (' + e.message + ')',
      );
    }
    if (!response.ok)
      fail('the server answered ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
    return new Uint8Array(await response.arrayBuffer());
  }

  // What the program said on its way out, for the player: its report
  // without the DOS prompt for a key, which was pressed already.
  function stoppedText(status, messages) {
    const said = messages.filter((line) => line.trim() !== '' && line !== 'Hit any key to return to system');
    return 'The game stopped' + (said.length ? ': ' + said.join(' ') : ' with status ' + status) + '.';
  }

  function ended(status, { outputs, outputFolder, recordsFolder }, messages) {
    view.pictureCanvas();
    state.ended = true;
    input.letGo();
    const fs = state.module.FS;
    const files = [];
    for (const name of outputs) {
      try {
        const bytes = fs.readFile(outputFolder + '/' + name);
        state.outputs[name] = bytes;
        files.push({ name, bytes });
      } catch {
        /* not written */
      }
    }
    try {
      state.records = fs.readFile(recordsFolder + '/bikehigh.sco');
    } catch {
      /* none */
    }
    const { told, problem } = share.ended(status, messages);
    if (problem) {
      // A shared run the program refused: the program's reason, in one box.
      document.body.dataset.state = 'failed';
      document.body.dataset.status = String(status);
      panels.showProblem(problem);
      return;
    }
    panels.showEnded(
      status === 0 ? 'The game has ended. Play again?' : (told || stoppedText(status, messages)) + ' Play again?',
      files,
    );
    document.body.dataset.state = 'ended';
    document.body.dataset.status = String(status);
  }

  let baseSetup = null,
    setup = null;
  async function start() {
    state.startedMs = state.startedMs || performance.now();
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
      panels.showProblem(e.message);
      return;
    }
    state.page = makeFarrowickPage(calls, board.side);
    const errors = [];
    // The object handed in becomes the program's module (its memory, its FS)
    // at once: the program may show a picture, or end, before the promise settles.
    state.module = {
      arguments: setup.args,
      canvas: view.canvas,
      farrowickPage: state.page,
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
    share.attach(state.module, runAside);
    await createFarrowick(state.module);
    view.canvas.focus({ preventScroll: true });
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
    panels.showProblem('The game failed: ' + what + '. Reloading the page may help.');
  }

  // What another tab saved: read in from the site's storage under the lock
  // the saves take (files/file_lock_web.cpp), so that the next title shows it.
  function refreshRecords() {
    const module = state.module;
    if (!module || state.ended || !module.FS || !navigator.locks) return;
    navigator.locks
      .request('farrowick-files', () => new Promise((done) => module.FS.syncfs(true, () => done())))
      .catch(() => {});
  }
  if (typeof BroadcastChannel === 'function') new BroadcastChannel('farrowick-records').onmessage = refreshRecords;
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) refreshRecords();
  });

  // Play again: the program anew, without reloading the page, unless a new
  // version is waiting to be taken. After a shared run, the viewer's own game.
  panels.onButton('again', () => {
    if (offline.newVersion()) {
      location.reload();
      return;
    }
    panels.hideEnded();
    delete document.body.dataset.status;
    document.body.dataset.state = 'loading';
    Object.assign(state, { ended: false, outputs: {}, module: null, framesPresented: 0 });
    view.forget();
    share.again();
    start().catch((e) => failed(e.message));
  });

  return { start: () => start().catch((e) => failed(e.message)) };
}
