// chromium.mjs -- the web tier's engine adapter for Debian's Chromium, driven by playwright-core.
// Every engine-specific call of the tier is in an adapter; the tests and the benchmark see only
// this shape (tests/web/driver.mjs picks the adapter by VESTIGON_WEB_ENGINE):
//
//   name                          the engine's name, for skips and messages
//   launch({ args, persistent })  -> browser; `args`: extra command-line switches; `persistent`: a
//                                 profile of its own in a fresh folder, as a person's (installs,
//                                 service workers), removed at close()
//   browser.newPage({ viewport, screen, scale, touch, init, javaScript })
//                                 -> page, in a context of its own (a persistent browser has one):
//                                 `viewport` and `screen` in CSS pixels ({ width, height }),
//                                 `scale` the devicePixelRatio, `touch` a touch screen (a coarse
//                                 pointer), `init` [{ fn, arg }] run in every document before its
//                                 own scripts, `javaScript` false turns it off
//   browser.close()
//   page.goto(url), page.reload() -> { headers } of the document's response
//   page.evaluate(fn, arg)        fn(arg) in the page, its result (JSON-like)
//   page.waitForFunction(fn, arg, { timeout })  until fn(arg) is truthy in the page, or throws
//   page.box(selector)            the element's box in CSS pixels of the viewport, or null
//   page.text(selector)           the element's rendered text (also without JavaScript)
//   page.click(x, y)              a real, trusted mouse click at a viewport point
//   page.moveBy(dx, dy)           real mouse motion by whole CSS pixels from where it is, which
//                                 the page sees as movementX/Y exactly under the pointer lock
//   page.keyDown(code, key), page.keyUp(code, key)  a real key by its position (event.code) and
//                                 what it types (event.key)
//   page.tap(x, y), page.touch(kind, points)  a finger's tap; touches 'start' | 'move' | 'end' with
//                                 points [[id, x, y]], every finger down after the step
//   page.setViewport({ width, height, scale })  the window resized, or zoomed to `scale`
//   page.screenshot(selector)     PNG of the element as shown, at device pixels
//   page.installabilityErrors()   why the browser would not install the page ([] when it would)
//   page.frame(urlPrefix)         the page in a frame: evaluate, waitForFunction, box, click
//   page.problems                 page errors and console errors, collected
//   page.close()
//
// What an engine cannot do throws Unsupported (engines/unsupported.mjs), which the tests skip by
// name. Time is the driver's own (a clock installed as an init script), the same in every engine.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { commonPage, defaultViewport } from './common.mjs';

export const name = 'chromium';

// Debian's Chromium, never a downloaded one.
const executablePath = process.env.VESTIGON_CHROMIUM ?? '/usr/bin/chromium';

function wrapPage(context, page, { ownContext }) {
  let cdp = null;
  const session = async () => { cdp ??= await context.newCDPSession(page); return cdp; };
  return commonPage(context, page, {
    ownContext,
    waitForFunction: (frame, fn, arg, timeout) => frame.waitForFunction(fn, arg, { timeout }),
    own: () => ({
      text: (selector) => page.locator(selector).innerText(),
      keyDown: (code, key = code) => page.keyboard.down(key),
      keyUp: (code, key = code) => page.keyboard.up(key),
      async touch(kind, points = []) {
        const type = { start: 'touchStart', move: 'touchMove', end: 'touchEnd' }[kind];
        const event = type.toLowerCase();
        const seen = () => page.evaluate((e) => window.testTouches[e], event);
        const before = await seen();
        await (await session()).send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([id, x, y]) => ({ id, x, y })) });
        // A move is answered before the page has it, at times only in a later animation frame:
        // the tick it reaches would depend on when. Its pointer events come just before it.
        await page.waitForFunction(([e, n]) => window.testTouches[e] > n, [event, before], { timeout: 5_000 })
          .catch(() => { throw new Error(`the page never saw the ${event} sent`); });
      },
      async setViewport({ width, height, scale = null }) {
        if (scale === null) await page.setViewportSize({ width, height });
        // Chromium's zoom: the CSS viewport shrinks and devicePixelRatio grows.
        else await (await session()).send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: false });
      },
      screenshot: (selector) => page.locator(selector).screenshot({ scale: 'device' }),
      async installabilityErrors() {
        return (await (await session()).send('Page.getInstallabilityErrors')).installabilityErrors;
      },
    }),
  });
}

// The touch events the page has seen, counted before its own scripts see them.
function countTouches() {
  window.testTouches = { touchstart: 0, touchmove: 0, touchend: 0 };
  for (const type of Object.keys(window.testTouches)) {
    window.addEventListener(type, () => { window.testTouches[type] += 1; }, { capture: true, passive: true });
  }
}

async function addInit(target, init) {
  for (const { fn, arg } of [{ fn: countTouches, arg: null }, ...init]) await target.addInitScript(fn, arg);
}

export async function launch({ args = [], persistent = false } = {}) {
  if (persistent) {
    const dir = await mkdtemp(join(tmpdir(), 'vestigon-profile-'));
    const context = await chromium.launchPersistentContext(dir, { executablePath, headless: true, args,
      viewport: defaultViewport });
    return {
      async newPage({ init = [] } = {}) {
        await addInit(context, init);
        const page = context.pages()[0] ?? await context.newPage();
        return wrapPage(context, page, { ownContext: false });
      },
      async close() {
        await context.close();
        await rm(dir, { recursive: true, force: true });
      },
    };
  }
  const browser = await chromium.launch({ executablePath, headless: true, args });
  return {
    async newPage({ viewport = defaultViewport, screen = viewport, scale = 1, touch = false, init = [], javaScript = true } = {}) {
      const context = await browser.newContext({ viewport, screen, deviceScaleFactor: scale, hasTouch: touch,
        javaScriptEnabled: javaScript });
      await addInit(context, init);
      return wrapPage(context, await context.newPage(), { ownContext: true });
    },
    close: () => browser.close(),
    native: browser,  // for the benchmark
  };
}
