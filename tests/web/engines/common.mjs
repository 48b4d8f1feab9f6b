// common.mjs -- what the engines' adapters share: an element's box read in the page, and a
// frame's calls with its place in the viewport added to the boxes.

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
