// driver.mjs -- the page driven in a browser, for the web tier and the benchmark alike: the engine's
// adapter (engines/, by VESTIGON_WEB_ENGINE, Chromium by default), the page served here, a clock
// only the test moves, spies on the browser's calls, the picture read off the canvas or the screen,
// and the headless backend's frame for the same input. No test framework in it: fixtures.mjs adds that.
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { serve } from '../../tools/web/serve.mjs';
import { initScript } from './engines/served_init.mjs';
import { decodePng } from './png.mjs';

export const engine = await import(`./engines/${process.env.VESTIGON_WEB_ENGINE ?? 'chromium'}.mjs`);
export { Unsupported } from './engines/unsupported.mjs';
export { decodePng } from './png.mjs';

export const webDir = process.env.VESTIGON_WEB_DIR ?? 'build/web';
const renderTool = process.env.VESTIGON_RENDER_VIEW ?? 'build/release/tools/render_view/render_view';
// The picture's size, as the build gave it to the page.
const { picture } = await import(pathToFileURL(resolve(webDir, 'constants.mjs')));
export const { width, height } = picture;
export const tickMs = 16;

// A browser; `args`: extra switches (--disable-frame-rate-limit and the like); `persistent`: a
// profile of its own, as a person's: Chromium offers to install a page and keeps service workers
// only outside an incognito context.
export const launch = (args = [], options = {}) => engine.launch({ args, ...options });

// The page's files, as page/files names them.
export async function pageFiles() {
  const list = await readFile(new URL('../../src/platform/web/page/files', import.meta.url), 'utf8');
  return list.split('\n').filter((f) => f !== '' && !f.startsWith('#'));
}

// The page's folder (`dir`) on a free port or `port`; `replies` stand in for some of its files.
// close() stops it at once, the browser's open connections too, as a server taken down would.
export async function servePage(replies = {}, { dir = webDir, port = 0 } = {}) {
  const { server, url } = await serve(dir, { replies, port, initScript });
  return {
    url,
    port: server.address().port,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  };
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

// The page's clock, only the test moves it: performance.now() starts at 0 and stands still; the
// browser's animation frames go on, so each step of time is taken in by the next one, as by a
// frame of the display. The program reads no other clock.
function frozenClock() {
  let now = 0;
  performance.now = () => now;
  const nextFrame = () => new Promise((done) => { requestAnimationFrame(() => done()); });
  window.testClock = {
    // Time on by `ms` in animation frames 16 ms apart, as a 62.5 Hz display shows them.
    async runFor(ms) {
      for (let left = ms; left > 0; left -= 16) {
        now += Math.min(16, left);
        window.noteTrace?.('clock on');
        await nextFrame();
        window.noteTrace?.('frame taken');
      }
    },
    // Time on by `ms` at once, then one animation frame: a page that got none for that long.
    async jump(ms) {
      now += ms;
      window.noteTrace?.('clock jumped');
      await nextFrame();
      window.noteTrace?.('frame taken');
    },
  };
}

// Moves the frozen clock on by whole ticks: an animation frame each, one deadline each.
export const runTicks = (page, ticks) => page.evaluate((ms) => window.testClock.runFor(ms), ticks * tickMs);
// One animation frame after `ms` without any.
export const jump = (page, ms) => page.evaluate((t) => window.testClock.jump(t), ms);

// Records each call of the function at `path` (from window: 'Element.prototype.requestPointerLock')
// in the page's spied[name], as `note` says: 'activation' (whether a user's click was under way),
// 'arg' (its first argument) or 'fullScreen' ({ arg, fullScreen: the full-screen element's id });
// `reply` 'resolve' or 'reject' stands in for the call, which otherwise runs.
export function spy(path, name, { note = 'arg', reply = null } = {}) {
  return {
    arg: { path, name, note, reply },
    fn: ({ path: where, name: key, note: how, reply: answer }) => {
      const parts = where.split('.');
      const last = parts.pop();
      const owner = parts.reduce((o, p) => o?.[p], window);
      if (!owner) return;
      const original = owner[last];
      window.spied ??= {};
      window.spied[key] = [];
      owner[last] = function spied(...args) {
        const noted = {
          activation: () => navigator.userActivation.isActive,
          arg: () => String(args[0]),
          fullScreen: () => ({ arg: args[0], fullScreen: document.fullscreenElement?.id ?? null }),
        }[how]();
        window.spied[key].push(noted);
        if (answer === 'resolve') return Promise.resolve();
        if (answer === 'reject') return Promise.reject(new TypeError('refused'));
        return original.apply(this, args);
      };
    },
  };
}
export const spied = (page, name) => page.evaluate((key) => window.spied[key], name);

// Every pointer lock asked, with whether the page had a user's click at that moment.
export const recordLocks = spy('Element.prototype.requestPointerLock', 'locks', { note: 'activation' });

// A script of our own run in the page before its own: `fn(arg)`, serialised.
export const script = (fn, arg = null) => ({ fn, arg });

// The Content-Security-Policy's violations, whatever their kind, collected by the page itself.
const violations = script(() => {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
});

// What the page saw, in order, for a failing comparison's message: each key, locked motion and
// lock change as it reached the page, and each animation frame the clock took, with the clock's
// time and the frames the program had run by then.
const trace = script(() => {
  window.pageTrace = [];
  window.lockEvents = 0;  // pointerlockchange and pointerlockerror, as the program sees them
  const note = (what) => {
    const frames = window.vestigonDiagnostics?.().framesRun ?? '-';
    window.pageTrace.push(`t=${performance.now()} frames=${frames} ${what}`);
  };
  window.noteTrace = note;
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (e) => note(`${type} ${e.code} ${e.key}${e.repeat ? ' repeat' : ''}`), { capture: true });
  }
  document.addEventListener('mousemove', (e) => note(`mousemove ${e.movementX},${e.movementY} locked=${document.pointerLockElement?.id ?? null}`), { capture: true });
  document.addEventListener('pointerlockchange', () => {
    window.lockEvents += 1;
    note(`pointerlockchange ${document.pointerLockElement?.id ?? null}`);
  }, { capture: true });
  document.addEventListener('pointerlockerror', () => {
    window.lockEvents += 1;
    note('pointerlockerror');
  }, { capture: true });
  window.addEventListener('blur', (e) => note(`blur ${e.target === window ? 'window' : `#${e.target.id}`}`), { capture: true });
});

// A page at `url`, by default with its clock frozen at its start, so that only the test moves
// time on; its viewport and screen the screen size a test asks for. `init`: scripts (script(),
// spy()) that run in the page before its own; `touch`: a touch screen, whose pointer is coarse.
export async function openPage(browser, url, { clock = true, init = [], ...options } = {}) {
  const page = await browser.newPage({ ...options, init: [violations, trace, ...(clock ? [script(frozenClock)] : []), ...init] });
  page.response = await page.goto(url);
  return page;
}

// Whether an element is shown.
export const visible = (page, selector) => page.evaluate((s) => {
  const e = document.querySelector(s);
  return e !== null && !e.closest('[hidden]') && e.getClientRects().length > 0;
}, selector);

export const line = (page) => page.evaluate(() => document.getElementById('line').textContent);
export const waitForLine = (page, text, timeout = 20_000) =>
  page.waitForFunction((t) => document.getElementById('line').textContent === t, text, { timeout });

export const waitForQuestion = (page) => page.waitForFunction(() => {
  const q = document.getElementById('question');
  return q !== null && !q.hidden;
});

const middle = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

// Clicks an element in its middle.
export async function clickOn(page, selector) {
  const { x, y } = middle(await page.box(selector));
  await page.click(x, y);
}

// Clicks an answer's button, or taps it (`tap`, on a touch screen): by default in its middle, or
// at a point of the page.
export async function answer(page, which, at = null, { tap = false } = {}) {
  await waitForQuestion(page);
  const point = at ?? middle(await page.box(`#${which}`));
  if (tap) await page.tap(point.x, point.y);
  else await page.click(point.x, point.y);
}

// Presses a key and lets it go.
export async function press(page, code, key = code) {
  await page.keyDown(code, key);
  await page.keyUp(code, key);
}

// What the page shows for its diagnostics: the picture shown at least once, the frames the program
// ran, the deadlines passed.
export const diagnostics = (page) => page.evaluate(() => window.vestigonDiagnostics?.() ?? null);
export const framesRun = async (page) => (await diagnostics(page)).framesRun;

// Waits until the program is up and its first picture is on the canvas.
export async function waitForProgram(page) {
  await page.waitForFunction(() => window.vestigonDiagnostics?.().pictureShown === true, null, { timeout: 20_000 });
}

// The lock a click asked has come or been refused, and the program knows: the element is set
// before pointerlockchange runs, and the program turns the view by the mouse only from then on.
export async function waitForLockAnswer(page) {
  await page.waitForFunction(() => (window.spied?.locks ?? []).length <= window.lockEvents, null, { timeout: 20_000 });
}

// The page opened (openPage's `options`) and answered No in the button's middle, its program up.
export async function startedWithNo(browser, url, options = {}) {
  const page = await openPage(browser, url, options);
  await answer(page, 'no');
  await waitForProgram(page);
  return page;
}

// Where a click at `at` (viewport CSS pixels) falls on the picture at `box`, in picture pixels,
// clamped to the picture: the page's own rule, from the page as built.
export const { spotIn: pictureSpot } = await import(pathToFileURL(resolve(webDir, 'layout.mjs')).href);

// The page started with No, clicked or tapped (`tap`) at a point of its button, so the pointer
// starts there: `spot` is that start as a headless event, `at` the point, `scale` the picture's.
// `touch`: on a touch screen, though answered by the mouse.
// `at`: where on the button, from its box; `options`: openPage's.
export async function startWithNo(browser, url, { tap = false, touch = tap, init = [], at: where = (b) => b.x + 10, ...options } = {}) {
  const page = await openPage(browser, url, { init: [recordLocks, ...init], touch, ...options });
  await waitForQuestion(page);
  const picture = await page.box('#picture');
  // The question covers the middle; a point on No, mapped to the picture as the page maps it.
  const button = await page.box('#no');
  const at = { x: Math.round(where(button)), y: Math.round(button.y + button.height / 2) };
  await answer(page, 'no', at, { tap });
  await waitForProgram(page);
  await waitForLockAnswer(page);
  const spot = pictureSpot(picture, at);
  return { page, at, spot: `${spot.x},${spot.y}@0`, scale: picture.width / width };
}

// The frames run so far are `frames`, and the canvas shows the headless backend's picture after
// that many frames of `events`.
export async function expectHeadless(page, answerName, frames, events = []) {
  const seen = async () => `; the page saw:\n  ${((await page.evaluate(() => window.pageTrace)) ?? []).join('\n  ')}`;
  const run = await framesRun(page);
  if (run !== frames) assert.equal(run, frames, `frames run${await seen()}`);
  const { count, first } = differences(await canvasPixels(page), await headlessFrame(answerName, frames, events));
  if (count !== 0) assert.equal(count, 0, `${differing(count, first)} after ${events.join(' ')}${await seen()}`);
}

const differing = (count, first) => `${count} pixels differ from the headless frame, the first at ${first}`;

// No pixel differs.
export function expectSame(shown, expected) {
  const { count, first } = differences(shown, expected);
  assert.equal(count, 0, differing(count, first));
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
  const png = decodePng(await page.screenshot('#picture'));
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

// The headless backend's last picture after `frames` frames of the same input (render_view's
// input script), RGBA.
export async function headlessFrame(answerName, frames, events = []) {
  const { stdout } = await promisify(execFile)(renderTool, ['--run', answerName, String(frames), ...events],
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
