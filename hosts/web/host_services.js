// The services the page lends the program, as a library of the browser's
// builds (--js-library): raw deflate through the page's CompressionStream
// and DecompressionStream, which answer only later, so that the program
// waits for them as it waits for real time (ASYNCIFY: a program built
// without it, the clip's, cannot wait and says so); and the GIF encoder that
// the worker of "Save clip" loads before the program (omggif's GifWriter).
// The C++ sides are run_format/deflate_web.cpp and
// program/gif_file_omggif.cpp.
mergeInto(LibraryManager.library, {
  // Whether this program can wait for the page's streams, and the page has them.
  farrowick_web_can_pack: function () {
    return typeof Asyncify !== 'undefined' &&
      typeof CompressionStream !== 'undefined' &&
      typeof DecompressionStream !== 'undefined'
      ? 1
      : 0;
  },
  // Packs (pack 1) or unpacks (pack 0) size bytes at from, the result kept
  // for farrowick_web_take_packed. Returns its length, -1 for damaged data,
  // -2 as soon as it would pass limit bytes (the stream is then cancelled).
  // The program goes on as from any of its waits (as safeSetTimeout does),
  // so that a main that returns then ends the program with its status.
  farrowick_web_pack__deps: ['$callUserCallback'],
  farrowick_web_pack: function (pack, from, size, limit) {
    const input = HEAPU8.slice(from, from + size);
    async function packed() {
      const reader = new Blob([input])
        .stream()
        .pipeThrough(pack ? new CompressionStream('deflate-raw') : new DecompressionStream('deflate-raw'))
        .getReader();
      const parts = [];
      let total = 0;
      try {
        for (;;) {
          const step = await reader.read();
          if (step.done) break;
          total += step.value.length;
          if (total > limit) {
            reader.cancel().catch(() => {});
            return -2;
          }
          parts.push(step.value);
        }
      } catch {
        return -1;
      }
      const whole = new Uint8Array(total);
      let at = 0;
      for (const part of parts) {
        whole.set(part, at);
        at += part.length;
      }
      Module.farrowickPacked = whole;
      return total;
    }
    return Asyncify.handleSleep((wakeUp) => {
      runtimeKeepaliveCounter += 1;
      packed().then((result) => {
        runtimeKeepaliveCounter -= 1;
        callUserCallback(() => wakeUp(result));
      });
    });
  },
  // Copies the last result to the program's memory at to, and lets it go.
  farrowick_web_take_packed: function (to) {
    HEAPU8.set(Module.farrowickPacked, to);
    Module.farrowickPacked = null;
  },

  // Whether the page loaded a GIF encoder.
  farrowick_gif_loaded: function () {
    return typeof GifWriter === 'function' ? 1 : 0;
  },
  // Starts a file of width x height without colours of its own, looping; 0
  // when the encoder refuses.
  farrowick_gif_begin: function (width, height) {
    try {
      const buffer = new Uint8Array(1 << 16);
      Module.farrowickGif = { writer: new GifWriter(buffer, width, height, { loop: 0 }), buffer };
      return 1;
    } catch {
      return 0;
    }
  },
  // One frame, its indices at indices (w a row) into its count colours (as
  // 0x00RRGGBB at colours), unchanged the index that leaves a pixel as it
  // was (-1: none), kept as it is under the next; 0 when the encoder refuses.
  farrowick_gif_add: function (x, y, w, h, indices, colours, count, unchanged, delay) {
    const gif = Module.farrowickGif;
    try {
      // An LZW code takes at most 12 bits a pixel; a frame's head and colours, less than 1 KB.
      const needed = gif.writer.getOutputBufferPosition() + w * h * 2 + 4096;
      if (needed > gif.buffer.length) {
        const larger = new Uint8Array(needed * 2);
        larger.set(gif.buffer.subarray(0, gif.writer.getOutputBufferPosition()));
        gif.buffer = larger;
        gif.writer.setOutputBuffer(larger);
      }
      const palette = Array.from(HEAPU32.subarray(colours >> 2, (colours >> 2) + count));
      const transparent = unchanged >= 0 ? unchanged : undefined;
      gif.writer.addFrame(x, y, w, h, HEAPU8.subarray(indices, indices + w * h), {
        palette,
        delay,
        disposal: 1,
        transparent,
      });
      return 1;
    } catch {
      return 0;
    }
  },
  // The file's trailer.
  farrowick_gif_end: function () {
    Module.farrowickGif.writer.end();
  },
  // How many bytes the encoder holds that the file has not had yet.
  farrowick_gif_waiting: function () {
    return Module.farrowickGif.writer.getOutputBufferPosition();
  },
  // Copies them to to; the encoder's buffer is then free for the next frame.
  farrowick_gif_take: function (to) {
    const gif = Module.farrowickGif;
    HEAPU8.set(gif.buffer.subarray(0, gif.writer.getOutputBufferPosition()), to);
    gif.writer.setOutputBufferPosition(0);
  },
  farrowick_gif_drop: function () {
    Module.farrowickGif = null;
  },
});
