// The picture on the screen with sharp pixels, at the device's pixels: the
// program scales it with the window's own scaler (host_interface/sharp_scaler.h), so
// that a device pixel inside a game pixel is a copy of it and one on the
// border of two mixes them by how much of each it covers, and hands over
// the scaled rows in its memory (hosts/web/web_view.cpp). The game's own
// 800 x 600 picture is kept on a hidden canvas for a screenshot and for the
// page after the program's end.
//
// state: the page's state (its module, whether it ended); presented(address,
// w, h): told of each new picture of the program's, in its memory.
export function createView({ state, presented }) {
  const picture = document.getElementById('picture'); // the game's own 800 x 600 pixels
  const context = picture.getContext('2d');
  const view = document.getElementById('view'); // what the player sees, in device pixels
  const viewContext = view.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');

  let shown = null; // the last picture: { address, w, h }
  let viewImage = null; // an ImageData over the program's scaled picture
  let lastPicture = null; // the copy of the last picture, once the program's memory is gone

  // The picture drawn again whole (a new size of the canvas).
  function drawView() {
    const module = state.module;
    if (state.ended || (!shown && lastPicture)) {
      // the program's memory is gone: the last picture, plainly scaled
      pictureCanvas();
      viewContext.imageSmoothingEnabled = false;
      viewContext.drawImage(picture, 0, 0, view.width, view.height);
      return;
    }
    if (shown && module && module._farrowick_view_redraw) module._farrowick_view_redraw();
  }
  function viewSize() {
    return view.width * 65536 + view.height;
  }
  // The program's scaled picture, width x height at address in its memory:
  // the canvas takes the spans drawn anew (at spans: their count, then each
  // one's first and last row, and its columns left to right - 1). fresh: a new picture of the
  // program's (w x h at pictureAddress), not the last one drawn again.
  function show(address, width, height, spans, pictureAddress, w, h, fresh) {
    const memory = state.module.HEAPU8.buffer;
    if (
      !viewImage ||
      viewImage.data.buffer !== memory ||
      viewImage.address !== address ||
      viewImage.width !== width ||
      viewImage.height !== height
    ) {
      viewImage = new ImageData(new Uint8ClampedArray(memory, address, width * height * 4), width, height);
      viewImage.address = address;
    }
    const drawn = new Int32Array(memory, spans, 1 + 4 * new Int32Array(memory, spans, 1)[0]);
    for (let i = 1; i < drawn.length; i += 4) {
      const [first, last, left, right] = drawn.subarray(i, i + 4);
      viewContext.putImageData(viewImage, 0, 0, left, first, right - left, last - first + 1);
    }
    shown = { address: pictureAddress, w, h };
    if (fresh) presented(pictureAddress, w, h);
  }

  // The game's own picture on the hidden canvas, from the program's memory
  // or, after its end, from the copy it handed over as its host went.
  function pictureCanvas() {
    const module = state.module;
    if (shown && module && !state.ended) {
      const { address, w, h } = shown;
      context.putImageData(new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, address, w * h * 4), w, h), 0, 0);
    } else if (lastPicture) context.putImageData(lastPicture, 0, 0);
    return picture;
  }
  // The program's host goes: the copy of its last picture.
  function keep(address, w, h) {
    lastPicture = new ImageData(new Uint8ClampedArray(state.module.HEAPU8.slice(address, address + w * h * 4)), w, h);
    shown = null;
  }
  // Whether the program's picture at address is all black.
  function blank(address, w, h) {
    const words = new Uint32Array(state.module.HEAPU8.buffer, address, w * h);
    for (let i = 0; i < words.length; i++) if ((words[i] & 0xffffff) !== 0) return false;
    return true;
  }

  // The largest 4:3 picture that fits its place, in whole device pixels.
  function fit() {
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor((Math.min(box.width, (box.height * 4) / 3) * ratio) / 4) * 4;
    const w = Math.max(4, across),
      h = (w / 4) * 3;
    if (view.width !== w || view.height !== h) {
      view.width = w;
      view.height = h;
    }
    view.style.width = w / ratio + 'px';
    view.style.height = h / ratio + 'px';
    drawView();
  }
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);

  return {
    canvas: view,
    show,
    viewSize,
    keep,
    blank,
    fit,
    drawView,
    pictureCanvas,
    // A new program: nothing of the last one's pictures.
    forget() {
      shown = viewImage = lastPicture = null;
    },
    shownAddress: () => (shown ? shown.address : 0),
  };
}
