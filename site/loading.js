// The program's code, fetched at once with its progress shown, compiled
// while it comes in, and kept for Play again. The bar counts against the
// size the build wrote into site_files.json, so that it shows how far the
// download has come even when the server sends it compressed.

// The file's size as built, or 0 when it is not known.
export async function builtSize(name) {
  try {
    const response = await fetch('site_files.json', { credentials: 'same-origin' });
    const sizes = (await response.json()).sizes;
    return Number(sizes[name]) || 0;
  } catch {
    return 0;
  }
}

// How far a download has come, from 0 to 1; the bytes received when no total is known.
export function loadedShare(received, total) {
  return total > 0 ? Math.min(1, received / total) : null;
}

// address: the program's code under the name the build gave it (index.html names it).
export function loadProgramCode(progress, address) {
  const code = (async () => {
    const [response, built] = await Promise.all([fetch(address, { credentials: 'same-origin' }), builtSize(address)]);
    if (!response.ok) throw new Error('the game could not be loaded: the server answered ' + response.status);
    const coded = response.headers.get('Content-Encoding');
    // What comes uncompressed says its size; the build's size counts the unpacked bytes that the stream gives.
    const total = built || (coded && coded !== 'identity' ? 0 : Number(response.headers.get('Content-Length') || 0));
    let received = 0;
    const counted = response.body.pipeThrough(
      new TransformStream({
        transform(chunk, controller) {
          received += chunk.length;
          const share = loadedShare(received, total);
          if (share !== null) progress.value = share;
          progress.textContent = progress.title =
            Math.round(received / 1024) + (total ? ' of ' + Math.round(total / 1024) : '') + ' KB';
          controller.enqueue(chunk);
        },
      }),
    );
    const module = await WebAssembly.compileStreaming(
      new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }),
    );
    progress.value = 1;
    return module;
  })();
  code.catch(() => {}); // the failure is shown when the program asks for it
  return code;
}
