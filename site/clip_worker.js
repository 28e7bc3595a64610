// The worker of "Save clip": the program once more, headless and as fast as
// it goes (farrowick_clip.js), replays a run from its recording, and this
// script makes the GIF of its pictures with omggif, as the native --clip
// does: 30 frames for each second of emulated time, frame k the picture at
// k * 1000 / 30 ms (the last refresh at or before it), delays of 3, 3 and 4
// hundredths, each frame only the rectangle that changed, the first frame's
// colours the file's own and a colour table of its own for a frame whose
// colours differ, a frame where nothing changed one pixel as it was. The
// clip is the whole run: the frames before its end.
//
// A run longer than longestMs gives the clip of its first longestMs only
// (a GIF grows with every frame, and the browser holds all of it).
//
// Message in: { run: { keys, records, args }, longestMs } (records: bytes or null).
// Messages out: { progress } (0 .. 1), then { gif (bytes), cutAtMs (where a
// long run was cut, or 0) } or { error }.
'use strict';
importScripts('omggif.js', 'farrowick_clip.js');

const width = 800,
  height = 600,
  pagePixels = width * height;

// Frame k's time in ns, rounded to the nanosecond; the refresh that shows it.
function frameNs(k) {
  return Math.floor((k * 1e9 + 15) / 30);
}
function refreshAtOrBefore(ns) {
  return Math.floor((ns * 60 + 59) / 1e9);
}
function frameDelay(k) {
  return k % 3 === 2 ? 4 : 3;
}

function sameColours(a, b) {
  for (let i = 0; i < 256; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The smallest rectangle holding every pixel whose colour differs; null when none does.
function changedRect(before, beforeColours, now, nowColours) {
  const samePalette = sameColours(beforeColours, nowColours);
  let left = width,
    right = -1,
    top = -1,
    bottom = -1;
  for (let y = 0; y < height; y++) {
    const row = y * width;
    let first = -1,
      last = -1;
    if (samePalette) {
      for (let x = 0; x < width; x++)
        if (before[row + x] !== now[row + x]) {
          first = x;
          break;
        }
      if (first < 0) continue;
      for (let x = width - 1; x >= first; x--)
        if (before[row + x] !== now[row + x]) {
          last = x;
          break;
        }
    } else {
      for (let x = 0; x < width; x++) {
        if (beforeColours[before[row + x]] === nowColours[now[row + x]]) continue;
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) continue;
    }
    if (top < 0) top = y;
    bottom = y;
    if (first < left) left = first;
    if (last > right) right = last;
  }
  return top < 0 ? null : { x: left, y: top, w: right - left + 1, h: bottom - top + 1 };
}

// The GIF as it grows; omggif writes into a buffer given to it, made larger
// before a frame that might not fit (an LZW code takes at most 12 bits a pixel).
class GifOut {
  constructor(colours) {
    this.colours = colours.slice();
    this.buffer = new Uint8Array(4 << 20);
    this.writer = new GifWriter(this.buffer, width, height, { palette: this.colours, loop: 0 });
  }
  add(rect, indices, colours, delay) {
    const needed = this.writer.getOutputBufferPosition() + rect.w * rect.h * 2 + 4096;
    if (needed > this.buffer.length) {
      const larger = new Uint8Array(Math.max(needed, this.buffer.length * 2));
      larger.set(this.buffer.subarray(0, this.writer.getOutputBufferPosition()));
      this.buffer = larger;
      this.writer.setOutputBuffer(larger);
    }
    const own = sameColours(colours, this.colours) ? undefined : colours;
    this.writer.addFrame(rect.x, rect.y, rect.w, rect.h, indices, { palette: own, delay, disposal: 1 });
  }
  finish() {
    return this.buffer.slice(0, this.writer.end());
  }
}

// The frames of the run, before endNs, as the program hands its pictures over.
class Clip {
  constructor(endNs) {
    this.endNs = endNs;
    this.expectedFrames = Math.ceil((endNs * 30) / 1e9);
    this.next = 0; // the next frame's number
    this.gif = null;
    this.last = new Uint8Array(pagePixels); // the frame before, as shown
    this.lastColours = new Uint32Array(256);
  }
  // The pictures of the frames whose refresh has come, all this one.
  refresh(lastRefresh, page, colours) {
    for (;;) {
      const ns = frameNs(this.next);
      if (ns >= this.endNs || refreshAtOrBefore(ns) > lastRefresh) break;
      this.add(page, colours);
    }
  }
  // At the end: a run that showed no frame gets its last picture as its one.
  finish(page, colours) {
    if (!this.gif) this.add(page, colours);
    return this.gif.finish();
  }
  add(page, colours) {
    const k = this.next++;
    let rect = { x: 0, y: 0, w: width, h: height };
    if (!this.gif) this.gif = new GifOut(colours);
    else rect = changedRect(this.last, this.lastColours, page, colours) || { x: 0, y: 0, w: 1, h: 1 };
    const indices = new Uint8Array(rect.w * rect.h);
    for (let y = 0; y < rect.h; y++) {
      const from = (rect.y + y) * width + rect.x;
      indices.set(page.subarray(from, from + rect.w), y * rect.w);
    }
    this.gif.add(rect, indices, colours, frameDelay(k));
    this.last.set(page);
    this.lastColours.set(colours);
    if (k % 30 === 0) postMessage({ progress: Math.min(1, k / Math.max(1, this.expectedFrames)) });
  }
}

// The time of a recording's end line in ns, where its replay ends.
function recordedEndNs(keys) {
  const found = /(?:^|\n)end (\d+)(?:\.(\d{1,6}))?\n?$/.exec(keys);
  if (!found) throw new Error('the recording has no end');
  return Number(found[1]) * 1e6 + Number((found[2] || '').padEnd(6, '0'));
}

function latin1Bytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

onmessage = (event) => {
  const run = event.data.run;
  const longestNs = (event.data.longestMs || Infinity) * 1e6;
  const errors = [];
  let gif = null,
    failure = null,
    clip,
    cutAtMs = 0;
  try {
    const endNs = recordedEndNs(run.keys);
    if (endNs > longestNs) cutAtMs = event.data.longestMs;
    clip = new Clip(Math.min(endNs, longestNs));
  } catch (e) {
    postMessage({ error: e.message });
    return;
  }
  const module = {
    arguments: [
      '--dir',
      '/run',
      '--keys',
      '/input/run.keys',
      ...(cutAtMs ? ['--until', String(cutAtMs)] : []),
      ...(run.args.length ? ['--', ...run.args] : []),
    ],
    print: () => {},
    printErr: (line) => errors.push(line),
    farrowickClip: {
      refresh(lastRefresh, page, colours) {
        try {
          clip.refresh(
            lastRefresh,
            module.HEAPU8.subarray(page, page + pagePixels),
            new Uint32Array(module.HEAPU8.buffer, colours, 256),
          );
        } catch (e) {
          failure = failure || e;
          throw e;
        }
      },
      finish(page, colours) {
        try {
          gif = clip.finish(
            module.HEAPU8.subarray(page, page + pagePixels),
            new Uint32Array(module.HEAPU8.buffer, colours, 256),
          );
        } catch (e) {
          failure = failure || e;
        }
      },
    },
    preRun: [
      () => {
        module.FS.mkdir('/input');
        module.FS.mkdir('/run');
        module.FS.writeFile('/input/run.keys', latin1Bytes(run.keys));
        if (run.records) module.FS.writeFile('/run/bikehigh.sco', run.records);
      },
    ],
    onExit: (status) => {
      if (failure) postMessage({ error: 'the clip could not be made: ' + failure.message });
      else if (status !== 0) postMessage({ error: 'the replay ended with status ' + status + '. ' + errors.join(' ') });
      else if (!gif) postMessage({ error: 'the run showed no picture' });
      else postMessage({ gif, cutAtMs }, [gif.buffer]);
    },
    onAbort: (what) => postMessage({ error: 'the replay failed: ' + what }),
  };
  createFarrowickClip(module);
};
