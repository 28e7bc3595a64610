// The link of a run: its recording, the records it started with and the
// game's command line, as JSON deflated and in base64url, in the fragment
// of the page's address (#run=...), which no server sees. This module alone
// knows the format; it touches no page, so that another codec (the
// program's own, in its wasm) can take its place behind the same two calls:
//   await linkFor(run, pageAddress) -> the link
//   await runFromLink(fragment)     -> the run, or an Error saying what is wrong
// A run is { keys: the recording as text, records: bytes or null, args: words }.

export const fragmentName = 'run';
// A link longer than this is refused before it is read: a typical round
// takes a kilobyte or two.
export const longestFragment = 65536;
// What a link may unpack to at most; a run of an hour takes far less.
export const largestRun = 1 << 20;

// --- Bytes as text and back, base64url ---

export function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return text;
}
export function latin1Bytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}
export function base64url(bytes) {
  return btoa(latin1(bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
export function fromBase64url(text) {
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
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// --- The recording in steps: a key's time as the nanoseconds since the
// key before, which repeat, so that deflate takes them to little ---

export function msText(ns) {
  return Math.floor(ns / 1e6) + '.' + String(ns % 1e6).padStart(6, '0');
}

export function keysAsSteps(keys) {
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
export function keysFromSteps(steps) {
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

// The link of run on the page at pageAddress (its origin and path).
export async function linkFor(run, pageAddress) {
  const steps = keysAsSteps(run.keys);
  const payload = { v: 1, args: run.args, records: run.records ? latin1(run.records) : null };
  // The steps only where they give the recording back as it was.
  if (keysFromSteps(steps) === run.keys) payload.steps = steps;
  else payload.keys = run.keys;
  const packed = await deflate(new TextEncoder().encode(JSON.stringify(payload)));
  return pageAddress + '#' + fragmentName + '=' + base64url(packed);
}

// What the player is told of a link that cannot be played.
export class LinkError extends Error {}

function damaged(why) {
  return new LinkError(
    'This share link is damaged (' + why + '), so the run cannot be played. Ask for the link again, or copy all of it.',
  );
}
function isWordList(list) {
  return Array.isArray(list) && list.length <= 64 && list.every((w) => typeof w === 'string' && w.length <= 256);
}

// The run of a link's fragment (the text after "run="); throws a LinkError
// that says what is wrong with the link.
export async function runFromLink(fragment) {
  if (typeof DecompressionStream === 'undefined') {
    throw new LinkError(
      'This browser cannot unpack a shared run (it has no DecompressionStream); open the link in a newer one.',
    );
  }
  if (fragment.length > longestFragment) {
    throw new LinkError(
      'This share link is too long (' +
        fragment.length +
        ' characters in its run; ' +
        'a link of this game holds at most ' +
        longestFragment +
        '), so it is not played.',
    );
  }
  if (!/^[A-Za-z0-9_-]+$/.test(fragment) || fragment.length % 4 === 1)
    throw damaged('it holds characters a run has not');
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(await inflate(fromBase64url(fragment), largestRun));
  } catch (e) {
    if (e instanceof RangeError) {
      throw new LinkError(
        'This share link unpacks to more than ' +
          (largestRun >> 20) +
          ' MB, more than any run takes, so it is not played.',
      );
    }
    throw damaged('its run cannot be unpacked');
  }
  let payload;
  try {
    payload = JSON.parse(text);
  } catch {
    throw damaged('its run is not readable');
  }
  if (!payload || typeof payload !== 'object' || payload.v !== 1) throw damaged('it is not a run of this game');
  const keys = typeof payload.steps === 'string' ? keysFromSteps(payload.steps) : payload.keys;
  if (typeof keys !== 'string' || !isWordList(payload.args)) throw damaged('its run is incomplete');
  const records = payload.records;
  if (records !== null && (typeof records !== 'string' || records.length > 65536 || /[^\x00-\xff]/.test(records))) {
    throw damaged('its records are not readable');
  }
  return { keys, records: records === null ? null : latin1Bytes(records), args: payload.args };
}
