// The worker of "Save clip": the program once more (farrowick_clip.js, as
// fast as it goes), started on a run's recording with its own --clip, as on
// the command line; the GIF is encoded by omggif, which the program finds
// loaded here (hosts/web/host_services.js). This script only asks the
// program where the run ends (program/page_calls.h), starts it and hands
// back its file.
//
// A run longer than longestMs gives the clip of its first longestMs only
// (a GIF grows with every frame, and the browser holds all of it).
//
// Message in: { run: the recording's bytes, longestMs }.
// Messages out: { progress } (0 .. 1), then { gif (bytes), cutAtMs (where a
// long run was cut, or 0) } or { error }.
'use strict';
// The build writes these names with their content's hash in them.
const programCode = 'farrowick_clip.wasm';
importScripts('omggif.js', 'farrowick_clip.js');

const runFile = '/input/run.keys';
const clipFile = '/output/clip.gif';

onmessage = (event) => {
  const run = event.data.run;
  const longestMs = event.data.longestMs || Infinity;
  let endMs = NaN,
    cutAtMs = 0;
  const errors = [];
  const module = {
    noInitialRun: true, // main runs once the run's end is known, with its arguments
    locateFile: (name, folder) => folder + (name.endsWith('.wasm') ? programCode : name),
    print: () => {},
    printErr: (line) => errors.push(line.replace(/^farrowick: /, '')),
    farrowickClip: {
      progress(ns) {
        if (endMs > 0 && ns % 1e9 < 1e9 / 60)
          postMessage({ progress: Math.min(1, ns / 1e6 / Math.min(endMs, longestMs)) });
      },
    },
    preRun: [
      () => {
        for (const folder of ['/input', '/output', '/run']) module.FS.mkdir(folder);
        module.FS.writeFile(runFile, run);
      },
    ],
    onExit: (status) => {
      let gif = null;
      try {
        gif = module.FS.readFile(clipFile);
      } catch {
        /* not written */
      }
      if (status !== 0 || !gif) postMessage({ error: errors.join(' ') || 'the replay ended with status ' + status });
      else postMessage({ gif, cutAtMs }, [gif.buffer]);
    },
    onAbort: (what) => postMessage({ error: 'the replay failed: ' + what }),
  };
  createFarrowickClip(module).then(() => {
    // Where the replay ends, as the program reads the run (-1: it has no end,
    // and the program says what is wrong with it).
    endMs = module.ccall('farrowick_run_end_ms', 'number', ['string'], [runFile]);
    if (!(endMs > 0)) endMs = NaN;
    cutAtMs = endMs > longestMs ? longestMs : 0;
    module.callMain([
      '--dir',
      '/run',
      '--keys',
      runFile,
      '--clip',
      clipFile,
      ...(cutAtMs ? ['--until', String(cutAtMs)] : []),
    ]);
  });
};
