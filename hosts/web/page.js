// The page around the game: starts the program with the options of the URL,
// shows its pictures, hands it the keys and the gamepads, plays its tones,
// and tells how it ended. The program is in farrowick.js and farrowick.wasm.
'use strict';

const width = 800, height = 600;
const canvas = document.getElementById('picture');
const context = canvas.getContext('2d', { alpha: false });
const statusLine = document.getElementById('status');
const params = new URLSearchParams(location.search);

// What the tests and the player may look at: frames put on the canvas, the
// program's files after it ends.
const farrowick = (window.farrowick = { framesPresented: 0, outputs: {}, module: null, ended: false });

// The program's options from the URL, with the native options' names.
// Outputs (record, log, trace, shot) are offered as downloads when it ends.
async function programArguments() {
  const args = ['--dir', '/records'];
  const outputs = [];
  for (const name of ['clock', 'until']) if (params.has(name)) args.push('--' + name, params.get(name));
  if (params.has('mute')) args.push('--mute');
  let keys = null;
  if (params.has('keys')) {
    const response = await fetch(params.get('keys'));
    if (!response.ok) throw new Error('cannot read the key script ' + params.get('keys') + ': ' + response.status);
    keys = new Uint8Array(await response.arrayBuffer());
    args.push('--keys', '/input/keys.txt');
  }
  const files = { record: 'record.keys', log: 'events.log', trace: 'trace.csv' };
  for (const [name, file] of Object.entries(files)) {
    if (params.has(name)) { args.push('--' + name, '/output/' + file); outputs.push(file); }
  }
  for (const ms of params.getAll('shot')) {
    const file = 'shot-' + ms + '.png';
    args.push('--shot', ms + ':/output/' + file);
    outputs.push(file);
  }
  if (params.has('args')) {
    args.push('--');
    for (const word of params.get('args').split(/\s+/)) if (word) args.push(word);
  }
  return { args, keys, outputs };
}

// The picture: the program hands over 800 x 600 RGBA in its own memory.
let imageData = null;
function present(address, w, h) {
  const memory = farrowick.module.HEAPU8;
  if (!imageData || imageData.data.buffer !== memory.buffer || imageData.address !== address) {
    imageData = new ImageData(new Uint8ClampedArray(memory.buffer, address, w * h * 4), w, h);
    imageData.address = address;
  }
  context.putImageData(imageData, 0, 0);
  farrowick.framesPresented++;
  if (document.body.dataset.state === 'loading') {
    document.body.dataset.state = 'running';
    farrowick.firstPictureMs = performance.now();
  }
  // The first picture that is not all black: the title screen, since navigation.
  if (farrowick.titleShownMs === undefined) {
    const words = new Uint32Array(memory.buffer, address, w * h);
    for (let i = 0; i < words.length; i += 7) {
      if ((words[i] & 0xffffff) !== 0) { farrowick.titleShownMs = performance.now(); break; }
    }
  }
}

// Sound: Web Audio, tones one after another. Browsers let a page sound only
// after the player's first key or click; until then tones are timed and silent.
let audio = null, nextToneAt = 0, muted = params.has('mute');
function startSound() {
  if (audio || muted) return;
  try {
    audio = new AudioContext();
    audio.resume();
    document.getElementById('sound-note').textContent = 'Sound is on.';
  } catch (e) {
    document.getElementById('sound-note').textContent = 'This browser plays no sound: ' + e.message;
  }
}
function soundOn() { return !!audio && !muted && audio.state === 'running'; }
function playSamples(samples, sampleRate) {
  const buffer = audio.createBuffer(1, samples.length, sampleRate);
  const channel = buffer.getChannelData(0);
  for (let i = 0; i < samples.length; i++) channel[i] = samples[i] / 32768;
  const source = audio.createBufferSource();
  source.buffer = buffer;
  source.connect(audio.destination);
  // Back to back, a little ahead of now; after a pause, from now again.
  if (nextToneAt < audio.currentTime + 0.01) nextToneAt = audio.currentTime + 0.03;
  source.start(nextToneAt);
  nextToneAt += samples.length / sampleRate;
}
document.getElementById('mute').addEventListener('click', (e) => {
  muted = !muted;
  e.target.textContent = muted ? 'Unmute' : 'Mute';
  if (!muted) startSound();
  canvas.focus();
});

// The standard gamepad's controls, as bits in the host's order: south, east,
// right trigger, left trigger, pad up, pad down, start, back.
const padButtons = [0, 1, 7, 6, 12, 13, 9, 8];
function padInputs(index) {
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

// Keys: the program maps each press to the PC's keys (hosts/web/web_keys.cpp).
function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.getElementById('screen').requestFullscreen().catch(() => {});
}
document.addEventListener('keydown', (event) => {
  startSound();
  if (!farrowick.module || farrowick.ended) return;
  // The name into the program's buffer, then the call (ccall would wait on
  // the program's own wait, which is running).
  const module = farrowick.module;
  const name = new TextEncoder().encode(event.key);
  if (name.length >= 63) return;
  const buffer = module._farrowick_key_name();
  module.HEAPU8.set(name, buffer);
  module.HEAPU8[buffer + name.length] = 0;
  const taken = module._farrowick_key_down(event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0);
  if (taken === 2) toggleFullscreen();
  if (taken !== 0) event.preventDefault();
});
document.addEventListener('pointerdown', startSound);
document.getElementById('fullscreen').addEventListener('click', () => { toggleFullscreen(); canvas.focus(); });
document.getElementById('screenshot').addEventListener('click', () => {
  canvas.toBlob((blob) => download(blob, 'farrowick-' + new Date().toISOString().replace(/[:.]/g, '-') + '.png'));
  canvas.focus();
});

// A hidden tab pauses the game, and its sound.
function paused() { return document.hidden; }
document.addEventListener('visibilitychange', () => {
  if (!audio) return;
  if (document.hidden) audio.suspend(); else audio.resume();
});

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
}

function ended(status, outputs, messages) {
  farrowick.ended = true;
  const fs = farrowick.module.FS;
  const downloads = document.getElementById('downloads');
  for (const file of outputs) {
    try {
      const bytes = fs.readFile('/output/' + file);
      farrowick.outputs[file] = bytes;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes]));
      link.download = file;
      link.textContent = file;
      downloads.append(link, ' ');
    } catch (e) { /* not written */ }
  }
  try { farrowick.records = fs.readFile('/records/bikehigh.sco'); } catch (e) { /* none */ }
  const text = status === 0 ? 'The program has ended (status 0).'
                            : 'The program has ended with status ' + status + '. ' + messages.join(' ');
  document.getElementById('ended-text').textContent = text;
  statusLine.textContent = text;
  document.getElementById('ended').hidden = false;
  document.body.dataset.state = 'ended';
  document.body.dataset.status = String(status);
  farrowickShare.ended(status);
}
document.getElementById('again').addEventListener('click', () => location.reload());

async function start() {
  farrowick.startedMs = performance.now();
  // Ask the browser to keep the records' storage even when it runs short.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  let setup;
  try {
    setup = await programArguments();
    await farrowickShare.setUp(setup); // a shared run's link, and the recording of every run (share.js)
  } catch (e) {
    statusLine.textContent = e.message;
    document.body.dataset.status = 'failed';
    return;
  }
  const page = {
    present, soundOn, playSamples, padInputs, paused,
    recordsNote(note) { document.getElementById('records-note').textContent = note; },
  };
  const errors = [];
  // The object handed in becomes the program's module (its memory, its FS)
  // at once: the program may show a picture, or end, before the promise settles.
  farrowick.module = {
    arguments: setup.args,
    canvas,
    farrowickPage: page,
    print: (line) => console.log(line),
    printErr: (line) => { errors.push(line); console.error(line); },
    preRun: [(module) => {
      module.FS.mkdir('/input');
      module.FS.mkdir('/output');
      if (setup.keys) module.FS.writeFile('/input/keys.txt', setup.keys);
    }],
    onExit: (status) => ended(status, setup.outputs, status !== 0 ? errors : []),
    onAbort: (what) => { statusLine.textContent = 'The program failed: ' + what; document.body.dataset.status = 'failed'; },
  };
  farrowickShare.attach(farrowick.module);
  await createFarrowick(farrowick.module);
  canvas.focus();
}

const script = document.createElement('script');
script.src = 'farrowick.js';
script.onload = start;
document.head.append(script);
