// harness.mjs -- the web tier's shared steps: Debian's Chromium, the page served here, its
// picture read off the canvas or a screenshot, and the headless backend's frame for the same input.
import { execFile } from 'node:child_process';
import { inflateSync } from 'node:zlib';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { serve } from '../../tools/web/serve.mjs';

export const webDir = process.env.VESTIGON_WEB_DIR ?? 'build/web';
const headlessFrameTool = process.env.VESTIGON_HEADLESS_FRAME ?? 'build/release/tests/web/web_headless_frame';
export const width = 320;
export const height = 240;
export const tickMs = 16;

// Debian's Chromium, never a downloaded one. Extra arguments: --disable-frame-rate-limit and the like.
const executablePath = process.env.VESTIGON_CHROMIUM ?? '/usr/bin/chromium';
export function launch(args = []) {
  return chromium.launch({ executablePath, headless: true, args });
}

// A browser with a profile of its own in a fresh folder, as a person's is: Chromium offers to
// install a page and keeps service workers only outside an incognito context, which
// launch()'s contexts are. Close it with close(), which removes the folder.
export async function launchPersistent() {
  const dir = await mkdtemp(join(tmpdir(), 'vestigon-profile-'));
  const context = await chromium.launchPersistentContext(dir, { executablePath, headless: true, viewport: { width: 1024, height: 768 } });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(dir, { recursive: true, force: true });
    },
  };
}

// The page's folder (`dir`) on a free port or `port`; `replies` stand in for some of its files.
// close() stops it at once, the browser's open connections too, as a server taken down would.
export async function servePage(replies = {}, { dir = webDir, port = 0 } = {}) {
  const { server, url } = await serve(dir, { replies, port });
  return {
    url,
    port: server.address().port,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  };
}

// One browser and one server for a test file's tests: `shared.browser`, `shared.url`.
export function sharedBrowserAndPage(args = []) {
  const shared = {};
  before(async () => {
    shared.browser = await launch(args);
    shared.server = await servePage();
    shared.url = shared.server.url;
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// Runs `body(url)` against the page served with `replies` standing in for some of its files.
export async function withServer(replies, body) {
  const server = await servePage(replies);
  try {
    return await body(server.url);
  } finally {
    await server.close();
  }
}

// A page at `url` with its clock frozen at its start, so that only the test moves time on;
// the context's viewport and screen are the screen size a test asks for.
const frozen = new WeakSet();  // pages whose clock only the test moves

// `init`: scripts that run in the page before its own; `touch`: a touch screen, whose pointer is coarse.
export async function openPage(browser, url, { viewport = { width: 1024, height: 768 }, scale = 1, clock = true, init = [], touch = false } = {}) {
  const context = await browser.newContext({ viewport, screen: viewport, deviceScaleFactor: scale, hasTouch: touch });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  // The Content-Security-Policy's violations, whatever their kind, are collected by the page itself.
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  for (const script of init) await page.addInitScript(script);
  if (clock) {
    await page.clock.install({ time: 1_000_000 });
    await page.clock.pauseAt(1_001_000);
    frozen.add(page);
  }
  await page.goto(url);
  return { context, page, problems };
}

// Clicks an answer's button, or taps it (`tap`, on a touch screen): by default in its middle, or
// at a point of the page. On a frozen clock the start is put on an animation frame's time (a
// multiple of 16 ms of performance.now()), so that each later frame falls on a tick deadline.
export async function answer(page, which, at = null, { tap = false } = {}) {
  await page.locator('#question').waitFor({ state: 'visible' });
  if (frozen.has(page)) {
    const offGrid = await page.evaluate((tick) => performance.now() % tick, tickMs);
    if (offGrid !== 0) await page.clock.runFor(tickMs - offGrid);
  }
  if (tap) {
    const box = await page.locator(`#${which}`).boundingBox();
    const point = at ?? { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.touchscreen.tap(point.x, point.y);
  } else if (at) await page.mouse.click(at.x, at.y);
  else await page.locator(`#${which}`).click();
}

// Waits until the program is up and its first picture is on the canvas.
export async function waitForProgram(page) {
  await page.waitForFunction(() => window.Module && Module.picture !== undefined, null, { timeout: 20_000 });
}

// The page opened (openPage's `options`) and answered No in the button's middle, its program up.
export async function startedWithNo(browser, url, options = {}) {
  const opened = await openPage(browser, url, options);
  await answer(opened.page, 'no');
  await waitForProgram(opened.page);
  return opened;
}

export const line = (page) => page.locator('#line').textContent();

// Every pointer lock asked is recorded with whether the page had a user's click at that moment.
export function recordLocks() {
  window.locksAsked = [];
  const ask = Element.prototype.requestPointerLock;
  Element.prototype.requestPointerLock = function requestPointerLock(...args) {
    window.locksAsked.push(navigator.userActivation.isActive);
    return ask.apply(this, args);
  };
}

// The page started with No, clicked or tapped (`tap`) at a point of its button, so the pointer
// starts there: `spot` is that start as a headless event, `at` the point, `scale` the picture's.
// `touch`: on a touch screen, though answered by the mouse.
export async function startWithNo(browser, url, { tap = false, touch = tap, init = [] } = {}) {
  const opened = await openPage(browser, url, { init: [recordLocks, ...init], touch });
  const { page } = opened;
  await page.locator('#question').waitFor({ state: 'visible' });
  const picture = await page.locator('#picture').boundingBox();
  // The question covers the middle; a point on No, mapped to the picture as the page maps it.
  const button = await page.locator('#no').boundingBox();
  const at = { x: Math.round(button.x + 10), y: Math.round(button.y + button.height / 2) };
  await answer(page, 'no', at, { tap });
  await waitForProgram(page);
  opened.spot = `${Math.floor(((at.x - picture.x) * 320) / picture.width)},${Math.floor(((at.y - picture.y) * 240) / picture.height)}@0`;
  opened.at = at;
  opened.scale = picture.width / 320;
  return opened;
}

export const framesRun = (page) => page.evaluate(() => Module._vestigon_frames_run());

// The frames run so far are `frames`, and the canvas shows the headless backend's picture after
// that many frames of `events`.
export async function expectHeadless(page, answerName, frames, events) {
  assert.equal(await framesRun(page), frames, 'frames run');
  const { count, first } = differences(await canvasPixels(page), await headlessFrame(answerName, frames, events));
  assert.equal(count, 0, `${count} pixels differ from the headless frame, the first at ${first}`);
}

// The canvas's own pixels, RGBA.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('picture');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  return Uint8Array.from(data);
}

// The picture as the screen shows it: a screenshot of the canvas, each picture pixel a block of
// `blockPixels` screenshot pixels that must all be of one colour. Returns { pixels, uneven }.
export async function shownPixels(page, blockPixels) {
  const png = decodePng(await page.locator('#picture').screenshot({ scale: 'device' }));
  if (png.width !== width * blockPixels || png.height !== height * blockPixels) {
    throw new Error(`the picture shows as ${png.width} x ${png.height}, not ${width} x ${height} times ${blockPixels}`);
  }
  const pixels = new Uint8Array(width * height * 4);
  let uneven = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const first = ((y * blockPixels) * png.width + x * blockPixels) * 4;
      for (let c = 0; c < 4; ++c) pixels[(y * width + x) * 4 + c] = png.data[first + c];
      for (let by = 0; by < blockPixels; ++by) {
        for (let bx = 0; bx < blockPixels; ++bx) {
          const i = (((y * blockPixels) + by) * png.width + x * blockPixels + bx) * 4;
          if (png.data[i] !== png.data[first] || png.data[i + 1] !== png.data[first + 1] || png.data[i + 2] !== png.data[first + 2]) ++uneven;
        }
      }
    }
  }
  return { pixels, uneven };
}

// The headless backend's last picture after `frames` frames of the same input (headless_frame.cpp).
export async function headlessFrame(answerName, frames, events = []) {
  const { stdout } = await promisify(execFile)(headlessFrameTool, [answerName, String(frames), ...events],
    { encoding: 'buffer', maxBuffer: 1 << 20 });
  return new Uint8Array(stdout);
}

// Pixels whose colour differs (alpha aside), and the first of them for the message.
export function differences(shown, expected) {
  let count = 0;
  let first = null;
  for (let i = 0; i < width * height; ++i) {
    const o = i * 4;
    if (shown[o] !== expected[o] || shown[o + 1] !== expected[o + 1] || shown[o + 2] !== expected[o + 2]) {
      if (count++ === 0) first = `(${i % width}, ${Math.floor(i / width)}) shows ${shown.slice(o, o + 3)}, expected ${expected.slice(o, o + 3)}`;
    }
  }
  return { count, first };
}

// Moves the page's frozen clock on by whole ticks: an animation frame each, one deadline each.
export const runTicks = (page, ticks) => page.clock.runFor(ticks * tickMs);

// A PNG as Chromium writes screenshots: 8-bit RGB or RGBA, not interlaced.
export function decodePng(buffer) {
  let offset = 8;
  let w = 0;
  let h = 0;
  let channels = 0;
  const chunks = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('a PNG of another depth or interlaced');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`a PNG of colour type ${body[9]}`);
    } else if (type === 'IDAT') chunks.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = w * channels;
  const rows = new Uint8Array(h * stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 0xff;
    }
  }
  const data = new Uint8Array(w * h * 4);
  for (let i = 0; i < w * h; ++i) {
    for (let k = 0; k < 3; ++k) data[i * 4 + k] = rows[i * channels + k];
    data[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width: w, height: h, data };
}
