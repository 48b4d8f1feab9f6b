// layout.mjs -- the picture's place: the largest whole multiple of its size in device pixels that
// fits the stage, centred, its corner on a whole device pixel so that no pixel is resampled.
import { picture } from './constants.mjs?v=@VERSION@';

// Keeps `canvas` fitted to `stage` as the window, the screen's orientation, full screen or the
// zoom change; scale() is the device pixels a picture pixel, a whole number.
export function fitPicture(stage, canvas) {
  let scale = 1;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = stage.clientHeight * ratio;
    scale = Math.max(1, Math.min(Math.floor(width / picture.width), Math.floor(height / picture.height)));
    canvas.style.width = `${(picture.width * scale) / ratio}px`;
    canvas.style.height = `${(picture.height * scale) / ratio}px`;
    canvas.style.left = `${Math.max(0, Math.floor((width - picture.width * scale) / 2)) / ratio}px`;
    canvas.style.top = `${Math.max(0, Math.floor((height - picture.height * scale) / 2)) / ratio}px`;
  }
  // Browser zoom changes devicePixelRatio, often without a resize: watch the ratio itself.
  function watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  }
  window.addEventListener('resize', fit);
  if (screen.orientation) screen.orientation.addEventListener('change', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();
  watchRatio();
  return { scale: () => scale };
}

// Where a viewport point `at` falls on a picture shown in `box` ({ x, y, width, height }, CSS
// pixels of the viewport), in picture pixels, clamped to the picture.
export function spotIn(box, at) {
  const clamp = (v, most) => Math.min(most, Math.max(0, v));
  return {
    x: clamp(Math.floor(((at.x - box.x) * picture.width) / box.width), picture.width - 1),
    y: clamp(Math.floor(((at.y - box.y) * picture.height) / box.height), picture.height - 1),
  };
}

// Where a viewport point falls on the picture in `canvas`.
export const pictureSpot = (canvas, at) => spotIn(canvas.getBoundingClientRect(), at);
