// webkit.mjs -- the web tier's engine adapter for WebKitGTK's MiniBrowser, driven through
// WebKitWebDriver by selenium-webdriver under an Xvfb of its own. The shape is chromium.mjs's;
// what differs:
// - WebDriver's own pointer and keys give made-up motion under the pointer lock, so clicks,
//   motion and keys are real X input (xdotool) on the page's X server;
// - a screen (Xvfb), a driver and a MiniBrowser a page: the screen's size and the scale
//   (GDK_SCALE) are the process's;
// - WebDriver has no scripts before the page's own: `init` scripts are served in the page's
//   document (served_init.mjs: the test server puts them first), and its errors are collected there;
// - element screenshots have black rows: the viewport's screenshot, cropped;
// - no touch (WebDriver's touch arrives as mouse events), no installability check, no switches.
import { execFile, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { promisify } from 'node:util';
import { Builder } from 'selenium-webdriver';
import { Unsupported } from './unsupported.mjs';
import { cropPng } from '../png.mjs';
import { registerInit } from './served_init.mjs';
import { boxOf, defaultViewport } from './common.mjs';

export const name = 'webkit';

const miniBrowser = process.env.VESTIGON_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const stepMs = 20_000;  // the longest any one step may take before it is called hung

const sleep = (ms) => new Promise((done) => { setTimeout(done, ms); });
const run = promisify(execFile);

// Within `ms`, or throws saying what hung.
async function timed(what, promise, ms = stepMs) {
  let timer;
  const timeout = new Promise((_, failed) => { timer = setTimeout(() => failed(new Error(`${what}: no answer in ${ms} ms`)), ms); });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// A display number no X server holds: neither its lock file nor its socket answers.
async function freeDisplay() {
  for (let n = 90 + Math.floor(Math.random() * 400); ; ++n) {
    const taken = await new Promise((done) => {
      const socket = createConnection({ path: `\0/tmp/.X11-unix/X${n}` });
      socket.once('connect', () => { socket.destroy(); done(true); });
      socket.once('error', () => done(false));
    });
    if (!taken && !existsSync(`/tmp/.X${n}-lock`)) return n;
  }
}

const freePort = () => new Promise((done) => {
  const server = createServer();
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => done(port));
  });
});

// A process we started, ended by its id.
function stop(child) {
  if (child && child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
}

// Waits until `check()` is truthy, every 25 ms, within `ms`.
async function until(what, check, ms = stepMs) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms`);
    await sleep(25);
  }
}

// An X server of its own, WebKitWebDriver on it, and one MiniBrowser session.
async function startSession({ screen, scale, javaScript }) {
  const display = `:${await freeDisplay()}`;
  const xvfb = spawn('Xvfb', [display, '-screen', '0', `${screen.width * scale}x${screen.height * scale}x24`, '-nolisten', 'tcp',
    // A key held is one press for a minute (the longest delay X takes): its auto-repeat would type
    // it again after a focus lost by the page alone.
    '-ardelay', '65000', '-arinterval', '65000'], { stdio: 'ignore' });
  const env = { ...process.env, DISPLAY: display, GDK_SCALE: String(scale), GDK_DPI_SCALE: '1' };
  delete env.WAYLAND_DISPLAY;
  const x = (...args) => timed(`xdotool ${args.join(' ')}`, run('xdotool', args, { env }));
  let driver = null;
  try {
    await until('Xvfb', async () => (await run('xdpyinfo', ['-display', display]).then(() => true, () => false)), 10_000);
    const port = await freePort();
    driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env });
    await until('WebKitWebDriver', () => fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false), 10_000);
    const args = ['--automation'];
    if (!javaScript) args.push('--enable-javascript=false');
    const wd = await timed('a MiniBrowser session', new Builder().usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({ browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: miniBrowser, args } }).build());
    return { wd, x, xvfb, driver };
  } catch (e) {
    stop(driver);
    stop(xvfb);
    throw e;
  }
}

// The X key at a position (event.code), named by what it types unshifted: X sends the key, and
// WebKit reads what it types with the modifiers held then.
const keysyms = { Escape: 'Escape', Enter: 'Return', Tab: 'Tab', ShiftLeft: 'Shift_L', ShiftRight: 'Shift_R', Shift: 'Shift_L', Space: 'space', AltLeft: 'Alt_L', F11: 'F11' };
const keysym = (code, key) => keysyms[code] ?? keysyms[key] ?? (/^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase() : key);

// fn(arg) in the page, awaited; errors come back as errors.
const evaluateIn = (wd, fn, arg) => timed('evaluate', wd.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const problems = () => window.testProblems ?? [];
    Promise.resolve().then(() => (${fn})(arguments[0]))
      .then((value) => done({ value: value === undefined ? null : value, problems: problems() }),
            (e) => done({ error: String(e && e.stack || e), problems: problems() }));`, arg));

// Errors the page meets, kept where evaluate() reads them: WebDriver reports none itself. And the
// input events it has seen: X's input reaches the page some time after xdotool returns.
function watchPage() {
  // Motion from 0, so that the first move is waited for too. A key's count starts at its first:
  // the browser keeps an Escape that leaves full screen from the page.
  window.testInputs = { motion: 0 };
  const count = (type) => { window.testInputs[type] = (window.testInputs[type] ?? 0) + 1; };
  for (const type of ['keydown', 'keyup', 'mousemove', 'mouseup', 'blur', 'pointerlockchange', 'pointerlockerror']) {
    window.addEventListener(type, () => count(type), true);
  }
  // Motion that moved: X's warps under the lock bring moves of nothing, which are not the test's.
  window.addEventListener('mousemove', (e) => { if (e.movementX !== 0 || e.movementY !== 0) count('motion'); }, true);
  // The locks asked, so that a click knows whether to wait for one's answer.
  const ask = Element.prototype.requestPointerLock;
  if (ask) {
    Element.prototype.requestPointerLock = function requestPointerLock(...args) {
      count('lockAsked');
      return ask.apply(this, args);
    };
  }
  window.testProblems = [];
  window.addEventListener('error', (e) => window.testProblems.push(`page error: ${e.message}`));
  window.addEventListener('unhandledrejection', (e) => window.testProblems.push(`page error: ${e.reason}`));
  const error = console.error.bind(console);
  console.error = (...args) => {
    window.testProblems.push(`console: ${args.join(' ')}`);
    error(...args);
  };
}

function wrapPage(session, { scale, init }) {
  const { wd, x } = session;
  let problems = [];
  let origin = null;  // the viewport's top left corner on the X screen, in device pixels
  const withProblems = (result) => {
    problems = result.problems;
    if (result.error) throw new Error(result.error);
    return result.value;
  };
  const evaluate = async (fn, arg) => withProblems(await evaluateIn(wd, fn, arg));
  const place = async () => {
    const r = await evaluate(() => ({ top: outerHeight - innerHeight, left: outerWidth - innerWidth, x: screenX, y: screenY }));
    origin = { x: (r.x + r.left) * scale, y: (r.y + r.top) * scale };
  };
  const at = (px, py) => [String(Math.round(origin.x + px * scale)), String(Math.round(origin.y + py * scale))];
  const inFrame = (urlPrefix) => async (body) => {
    const frames = await wd.findElements({ css: 'iframe' });
    for (const element of frames) {
      if ((await element.getAttribute('src') ?? '').startsWith(urlPrefix)) {
        const b = await evaluate((e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y }; }, element);
        await wd.switchTo().frame(element);
        try {
          return await body(b);
        } finally {
          await wd.switchTo().defaultContent();
        }
      }
    }
    throw new Error(`no frame at ${urlPrefix}`);
  };
  // On a loaded machine WebKitWebDriver at times fails to bring a script's result back ("Could
  // not parse script result"); a condition waited for is only a read, so it is read again.
  const read = (fn, arg) => evaluate(fn, arg).catch((e) => {
    if (/Could not parse script result/.test(e.message)) return false;
    throw e;
  });
  const waitIn = async (fn, arg, timeout) => until('waitForFunction', () => read(fn, arg), timeout);
  // Sends X input, then waits until the page has seen its event of `type`.
  const input = async (type, ...args) => {
    const seen = () => evaluate((t) => window.testInputs?.[t] ?? null, type);
    const before = await seen();
    await x(...args);
    if (before !== null) await until(`the page's ${type}`, async () => (await seen()) > before, 5_000);
  };
  const served = (url) => {
    if (init.length === 0 || !/^https?:/.test(url)) return url;
    const u = new URL(url);
    u.searchParams.set('test-init', registerInit(init));
    return u.href;
  };
  // The document's response headers, asked again from here: WebDriver does not tell them, and a
  // request from the page would show among its resources.
  const headers = async () => {
    const response = await fetch(await wd.getCurrentUrl(), { method: 'HEAD' }).catch(() => null);
    return { headers: response ? Object.fromEntries(response.headers) : {} };
  };
  const page = {
    get problems() { return problems; },
    evaluate,
    waitForFunction: (fn, arg, { timeout = 20_000 } = {}) => waitIn(fn, arg, timeout),
    box: (selector) => evaluate(boxOf, selector),
    async goto(url) {
      await timed('navigation', wd.get(served(url)));
      await place();
      return headers();
    },
    async reload() {
      await timed('reload', wd.navigate().refresh());
      await place();
      return headers();
    },
    text: (selector) => evaluate((s) => document.querySelector(s).innerText, selector),
    async click(px, py) {
      await x('mousemove', '--sync', ...at(px, py));
      const counts = () => evaluate(() => {
        const seen = window.testInputs ?? {};
        return { asked: seen.lockAsked ?? 0, answered: (seen.pointerlockchange ?? 0) + (seen.pointerlockerror ?? 0), blurs: seen.blur ?? 0 };
      });
      const before = await counts();
      const wasLocked = await evaluate(() => document.pointerLockElement !== null);
      await input('mouseup', 'click', '1');
      // A lock asked in the click: its answer comes some time later, however slow the machine.
      const asked = (await counts()).asked - before.asked;
      if (wasLocked || asked === 0) return;
      await until('the lock\'s answer', async () => (await counts()).answered - before.answered >= asked);
      // Without a window manager the pointer lock's grab takes X's focus from the window once,
      // a moment after the lock: the page sees a blur then. Wait for it, so that it comes before
      // the test's next step rather than in the middle of it.
      if (!(await evaluate(() => document.pointerLockElement !== null))) return;
      await until('the grab\'s blur', async () => (await counts()).blurs > before.blurs, 5_000).catch(() => {});
    },
    async moveBy(dx, dy) {
      if (dx !== 0 || dy !== 0) await input('motion', 'mousemove_relative', '--sync', '--', String(dx * scale), String(dy * scale));
    },
    keyDown: (code, key = code) => input('keydown', 'keydown', keysym(code, key)),
    keyUp: (code, key = code) => input('keyup', 'keyup', keysym(code, key)),
    tap() { throw new Unsupported(name, 'touch: its WebDriver\'s touches arrive as mouse events'); },
    touch() { throw new Unsupported(name, 'touch: its WebDriver\'s touches arrive as mouse events'); },
    async setViewport({ width, height, scale: zoom = scale }) {
      if (zoom !== scale) throw new Unsupported(name, 'change its scale in a running page');
      const r = await evaluate(() => ({ top: outerHeight - innerHeight, left: outerWidth - innerWidth }));
      await wd.manage().window().setRect({ width: width + r.left, height: height + r.top });
      await until('the window\'s new size', () => evaluate((w) => innerWidth === w.width && innerHeight === w.height, { width, height }), 5_000);
      await place();
    },
    async screenshot(selector) {
      const b = await evaluate(boxOf, selector);
      const png = Buffer.from(await wd.takeScreenshot(), 'base64');
      return cropPng(png, { x: Math.round(b.x * scale), y: Math.round(b.y * scale), width: Math.round(b.width * scale), height: Math.round(b.height * scale) });
    },
    installabilityErrors() { throw new Unsupported(name, 'tell whether it would install a page'); },
    frame(urlPrefix) {
      const within = inFrame(urlPrefix);
      return {
        evaluate: (fn, arg) => within(() => evaluate(fn, arg)),
        waitForFunction: (fn, arg, { timeout = 20_000 } = {}) => until('waitForFunction in a frame', () => within(() => evaluate(fn, arg)), timeout),
        box: (selector) => within(async (o) => {
          const b = await evaluate(boxOf, selector);
          return b && { ...b, x: b.x + o.x, y: b.y + o.y };
        }),
        click: (px, py) => page.click(px, py),
      };
    },
    async close() {
      await timed('closing the session', wd.quit()).catch(() => {});
      stop(session.driver);
      stop(session.xvfb);
    },
  };
  return page;
}

// Each page's MiniBrowser starts with a profile of its own, as `persistent` asks.
export async function launch({ args = [] } = {}) {
  if (args.length > 0) throw new Unsupported(name, `take Chromium's switches ${args.join(' ')}`);
  const pages = new Set();
  return {
    async newPage({ viewport = defaultViewport, screen = viewport, scale = 1, touch = false, init = [], javaScript = true } = {}) {
      if (touch) throw new Unsupported(name, 'touch: its WebDriver\'s touches arrive as mouse events');
      const session = await startSession({ screen, scale, javaScript });
      const page = wrapPage(session, { scale, init: [{ fn: watchPage, arg: null }, ...init] });
      pages.add(page);
      const close = page.close;
      page.close = async () => { pages.delete(page); await close(); };
      await session.wd.manage().window().setRect({ x: 0, y: 0 });
      await page.goto('about:blank');
      await page.setViewport(viewport);
      // The window holds X's focus: with none set, focus follows the pointer, and the pointer
      // lock's grab takes it away for a moment, which the page sees as a lost focus.
      const { stdout } = await session.x('search', '--sync', '--onlyvisible', '--class', 'MiniBrowser');
      await session.x('windowfocus', '--sync', stdout.trim().split('\n')[0]);
      return page;
    },
    async close() {
      for (const page of [...pages]) await page.close();
    },
  };
}
