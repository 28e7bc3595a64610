// The worker of "Save clip": the program once more (farrowick_clip.js, as
// fast as it goes), started on a run's recording with its own --clip, as on
// the command line; the GIF is encoded by omggif, which the program finds
// loaded here (hosts/web/host_services.js). This script only starts the
// program and hands back its file.
//
// A run longer than longestMs gives the clip of its first longestMs only
// (a GIF grows with every frame, and the browser holds all of it).
//
// Message in: { run: the recording's bytes, longestMs }.
// Messages out: { progress } (0 .. 1), then { gif (bytes), cutAtMs (where a
// long run was cut, or 0) } or { error }.
'use strict';
importScripts('omggif.js', 'farrowick_clip.js');

const runFile = '/input/run.keys';
const clipFile = '/output/clip.gif';

// The time of a recording's end line in ms, where its replay ends; NaN
// when it has none (the program then says what is wrong).
function recordedEndMs(bytes) {
  const tail = new TextDecoder('latin1').decode(bytes.subarray(-64));
  const found = /(?:^|\n)end (\d+(?:\.\d+)?)\r?\n?$/.exec(tail);
  return found ? Number(found[1]) : NaN;
}

onmessage = (event) => {
  const run = event.data.run;
  const longestMs = event.data.longestMs || Infinity;
  const endMs = recordedEndMs(run);
  const cutAtMs = endMs > longestMs ? longestMs : 0;
  const errors = [];
  const module = {
    arguments: [
      '--dir',
      '/run',
      '--keys',
      runFile,
      '--clip',
      clipFile,
      ...(cutAtMs ? ['--until', String(cutAtMs)] : []),
    ],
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
  createFarrowickClip(module);
};
