// common.mjs -- what the engines' adapters share: the viewport a page has unless it asks for
// another, an element's box read in the page, a frame's calls with its place in the viewport
// added to the boxes, and the page calls playwright's and puppeteer's pages make alike.

// The viewport (and screen) of a page that asks for none, CSS pixels.
export const defaultViewport = { width: 1024, height: 768 };

// A selector's box in the viewport (run in the page), or null.
export function boxOf(selector) {
  const element = document.querySelector(selector);
  if (!element) return null;
  const r = element.getBoundingClientRect();
  return { x: r.x, y: r.y, width: r.width, height: r.height };
}

// evaluate, waitForFunction and click as given; box() offset by `offset()`, the frame's corner.
export function frameCalls({ evaluate, waitForFunction, offset, click }) {
  return {
    evaluate,
    waitForFunction,
    async box(selector) {
      const b = await evaluate(boxOf, selector);
      const o = await offset();
      return b && { ...b, x: b.x + o.x, y: b.y + o.y };
    },
    click,
  };
}

// The frame of a page (playwright's or puppeteer's: the same calls) whose address starts with
// `urlPrefix`, as `calls(frame, offset)` makes it; null where there is none.
export function frameOf(page, urlPrefix, calls) {
  const frame = page.frames().find((f) => f.url().startsWith(urlPrefix));
  if (!frame) return null;
  return calls(frame, async () => {
    const b = await (await frame.frameElement()).boundingBox();
    return { x: b.x, y: b.y };
  });
}

// The adapter's page around a playwright or puppeteer `page` in `context` (closed with it where
// `ownContext`): its problems collected, goto and reload with the response's headers, a click and
// motion by whole pixels from the last place, a tap, frames, close. `waitForFunction(frame, fn,
// arg, timeout)` is the library's own; `own(base)` adds or replaces calls, `base` the shared ones.
export function commonPage(context, page, { ownContext, waitForFunction, own }) {
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  let pointer = { x: 0, y: 0 };
  const headersOf = (response) => ({ headers: response ? response.headers() : {} });
  const frameLike = (frame, offset) => frameCalls({
    evaluate: (fn, arg) => frame.evaluate(fn, arg),
    waitForFunction: (fn, arg, { timeout = 20_000 } = {}) => waitForFunction(frame, fn, arg, timeout),
    offset,
    click: (x, y) => wrapped.click(x, y),
  });
  const base = {
    problems,
    ...frameLike(page.mainFrame(), async () => ({ x: 0, y: 0 })),
    goto: async (url) => headersOf(await page.goto(url)),
    reload: async () => headersOf(await page.reload()),
    async click(x, y) {
      await page.mouse.click(x, y);
      pointer = { x, y };
    },
    async moveBy(dx, dy) {
      pointer = { x: pointer.x + dx, y: pointer.y + dy };
      await page.mouse.move(pointer.x, pointer.y);
    },
    tap: (x, y) => page.touchscreen.tap(x, y),
    frame: (urlPrefix) => frameOf(page, urlPrefix, frameLike),
    close: () => (ownContext ? context.close() : page.close()),
    native: page,  // for the benchmark's DevTools figures, never for the tests
  };
  const wrapped = { ...base, ...own(base) };
  return wrapped;
}
