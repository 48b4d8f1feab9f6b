// firefox.mjs -- the web tier's engine adapter for Debian's Firefox ESR, driven by puppeteer-core
// over WebDriver BiDi (no driver binary). The shape is chromium.mjs's; what differs:
// - each page is opened in a browser context of its own: the first tab never has the focus;
// - under the pointer lock Firefox reports motion as the pointer's place less the viewport's
//   centre, so a move by (dx, dy) is a move to centre + (dx, dy);
// - touch events need three preferences; Firefox has no installability check;
// - the screen (a full screen's size) and JavaScript turned off are the browser's, not a page's:
//   a page that asks for other ones gets a browser of its own with them, kept for the next.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { Unsupported } from './unsupported.mjs';
import { commonPage, defaultViewport } from './common.mjs';

export const name = 'firefox';

const executablePath = process.env.VESTIGON_FIREFOX ?? '/usr/bin/firefox-esr';

const touchPrefs = {
  'dom.w3c_touch_events.enabled': 1,
  'dom.w3c_touch_events.legacy_apis.enabled': true,
  'dom.maxtouchpoints.testing.value': 5,
};


// Puppeteer's key names, by the key's position where it has one: WebDriver sends a key by what it
// types, and Firefox finds its position from that as a US layout has it.
const keyNames = { ShiftLeft: 'Shift', ShiftRight: 'Shift', Space: ' ' };
const keyName = (code, key) => keyNames[code] ?? (/^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase() : key);

function wrapPage(context, page, { ownContext }) {
  const fingers = new Map();  // touch id -> puppeteer's handle
  return commonPage(context, page, {
    ownContext,
    waitForFunction: (frame, fn, arg, timeout) => frame.waitForFunction(fn, { timeout, polling: 'raf' }, arg),
    own: (base) => ({
      text: (selector) => page.$eval(selector, (e) => e.innerText),
      async moveBy(dx, dy) {
        const centre = await page.evaluate(() => document.pointerLockElement
          ? { x: Math.floor(innerWidth / 2), y: Math.floor(innerHeight / 2) } : null);
        if (centre) await page.mouse.move(centre.x + dx, centre.y + dy);
        else await base.moveBy(dx, dy);
      },
      keyDown: (code, key = code) => page.keyboard.down(keyName(code, key)),
      keyUp: (code, key = code) => page.keyboard.up(keyName(code, key)),
      async touch(kind, points = []) {
        for (const [id, x, y] of points) {
          if (kind === 'start') {
            if (!fingers.has(id)) fingers.set(id, await page.touchscreen.touchStart(x, y));  // the others are down already
          }
          else if (kind === 'move') await fingers.get(id).move(x, y);
        }
        if (kind === 'end') {
          const down = new Set(points.map(([id]) => id));
          for (const [id, handle] of fingers) {
            if (!down.has(id)) {
              await handle.end();
              fingers.delete(id);
            }
          }
        }
      },
      async setViewport({ width, height, scale = 1 }) {
        if (await page.evaluate(() => document.fullscreenElement !== null)) throw new Unsupported(name, 'resize a full-screen page: its WebDriver\'s setViewport never answers there');
        await page.setViewport({ width, height, deviceScaleFactor: scale });
      },
      async screenshot(selector) {
        const element = await page.$(selector);
        return Buffer.from(await element.screenshot());
      },
      installabilityErrors() { throw new Unsupported(name, 'tell whether it would install a page'); },
    }),
  });
}

async function open({ viewport = defaultViewport, scale = 1, touch = false, init = [] }, context) {
  const page = await context.newPage();
  await page.setViewport({ ...viewport, deviceScaleFactor: scale, hasTouch: touch });
  for (const { fn, arg } of init) await page.evaluateOnNewDocument(fn, arg);
  return page;
}

// Headless Firefox's screen is MOZ_HEADLESS_WIDTH x MOZ_HEADLESS_HEIGHT CSS pixels.
// A touch screen's pointer is coarse (1), a mouse's fine and hovering (2 | 4).
const startBrowser = ({ screen, scale, javaScript, touch, dir }) => puppeteer.launch({ browser: 'firefox', executablePath,
  headless: true, protocol: 'webDriverBiDi', userDataDir: dir,
  extraPrefsFirefox: { ...touchPrefs, ...(javaScript ? {} : { 'javascript.enabled': false }),
    ...(touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {}) },
  env: { ...process.env, MOZ_HEADLESS_WIDTH: String(screen.width), MOZ_HEADLESS_HEIGHT: String(screen.height) } });

export async function launch({ args = [], persistent = false } = {}) {
  if (args.length > 0) throw new Unsupported(name, `take Chromium's switches ${args.join(' ')}`);
  const dir = persistent ? await mkdtemp(join(tmpdir(), 'vestigon-profile-')) : undefined;
  const first = { screen: defaultViewport, scale: 1, javaScript: true, touch: false };
  const keyOf = ({ screen, scale, javaScript, touch }) => `${screen.width}x${screen.height}@${scale}${javaScript ? '' : ' no script'}${touch ? ' touch' : ''}`;
  const browsers = new Map([[keyOf(first), await startBrowser({ ...first, dir })]]);
  const browserFor = async (wanted) => {
    const key = keyOf(wanted);
    if (!browsers.has(key)) {
      if (persistent) throw new Unsupported(name, 'change its screen in a profile of its own');
      browsers.set(key, await startBrowser(wanted));
    }
    return browsers.get(key);
  };
  return {
    async newPage({ viewport = first.screen, screen = viewport, scale = 1, javaScript = true, touch = false, ...options } = {}) {
      const browser = await browserFor({ screen, scale, javaScript, touch });
      const context = persistent ? browser.defaultBrowserContext() : await browser.createBrowserContext();
      const page = await open({ viewport, scale, touch, ...options }, context);
      return wrapPage(context, page, { ownContext: !persistent });
    },
    async close() {
      for (const browser of browsers.values()) await browser.close();
      if (dir) await rm(dir, { recursive: true, force: true });
    },
  };
}
