// The question's answers and the picture: on the page, in full screen, at devicePixelRatio 2,
// equal to the headless backend's frame for the same start.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as web from './harness.mjs';

const shared = web.sharedBrowserAndPage();

// Clicks No at a whole-pixel point of its button; the picture pixel under it, as the page reads it.
async function clickNo(page) {
  await page.locator('#question').waitFor({ state: 'visible' });
  const button = await page.locator('#no').boundingBox();
  const at = { x: Math.round(button.x + button.width / 3), y: Math.round(button.y + button.height / 2) };
  const picture = await page.locator('#picture').boundingBox();
  await web.answer(page, 'no', at);
  return {
    x: Math.min(319, Math.max(0, Math.floor(((at.x - picture.x) * 320) / picture.width))),
    y: Math.min(239, Math.max(0, Math.floor(((at.y - picture.y) * 240) / picture.height))),
  };
}

async function expectFrame(shown, expected) {
  const { count, first } = web.differences(shown, expected);
  assert.equal(count, 0, `${count} pixels differ, the first at ${first}`);
}

describe('the question', () => {
  test('Cancel ends it at once: no program, no picture, the page says it ended', async () => {
    const { context, page, problems } = await web.openPage(shared.browser, shared.url);
    await web.answer(page, 'cancel');
    assert.equal(await web.line(page), 'Vestigon ended.');
    assert.equal(await page.locator('#again').isVisible(), true);
    assert.equal(await page.evaluate(() => window.Module?.picture), undefined);
    const pixels = await web.canvasPixels(page);
    assert.ok(pixels.every((v, i) => i % 4 === 3 || v === 0), 'the canvas stays black');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('Escape is Cancel, Tab and Shift+Tab go round the buttons', async () => {
    const { context, page } = await web.openPage(shared.browser, shared.url);
    await page.locator('#question').waitFor({ state: 'visible' });
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'yes');  // the default
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Tab');
      order.push(await focused());
    }
    assert.deepEqual(order, ['no', 'cancel', 'yes']);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'cancel');
    await page.keyboard.press('Escape');
    assert.equal(await web.line(page), 'Vestigon ended.');
    await context.close();
  });
});

describe('the first picture', () => {
  test('No: the picture on the page, the pointer where No was clicked', async () => {
    const { context, page, problems } = await web.openPage(shared.browser, shared.url);
    const spot = await clickNo(page);
    await web.waitForProgram(page);
    await expectFrame(await web.canvasPixels(page), await web.headlessFrame('no', 1, [`${spot.x},${spot.y}@0`]));
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    // 1024 x 768 holds the picture three times, centred, the line below it.
    const shown = await web.shownPixels(page, 3);
    assert.equal(shown.uneven, 0);
    await expectFrame(shown.pixels, await web.headlessFrame('no', 1, [`${spot.x},${spot.y}@0`]));
    assert.deepEqual(problems, []);
    await context.close();
  });

  const fullScreens = [
    { screen: { width: 1024, height: 768 }, scale: 1, block: 3 },
    { screen: { width: 1920, height: 1080 }, scale: 1, block: 4 },
    { screen: { width: 1024, height: 768 }, scale: 2, block: 6 },  // devicePixelRatio 2: device pixels count
  ];
  for (const { screen, scale, block } of fullScreens) {
    test(`Yes: full screen at ${screen.width} x ${screen.height}, devicePixelRatio ${scale}, the picture ${block} times`, async () => {
      const { context, page, problems } = await web.openPage(shared.browser, shared.url, { viewport: screen, scale });
      await web.answer(page, 'yes');
      await web.waitForProgram(page);
      assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'stage');
      const expected = await web.headlessFrame('yes', 1);  // the pointer starts in the middle
      await expectFrame(await web.canvasPixels(page), expected);
      const shown = await web.shownPixels(page, block);
      assert.equal(shown.uneven, 0, 'every picture pixel one block of one colour');
      await expectFrame(shown.pixels, expected);
      const box = await page.locator('#picture').boundingBox();
      assert.deepEqual([box.x * 2 + box.width, box.y * 2 + box.height].map(Math.round), [screen.width, screen.height], 'centred');
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('picture')).cursor), 'none');
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test('Yes with full screen refused: the picture goes on on the page, and the line says so', async () => {
    const refuse = () => {
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
    };
    const { context, page, problems } = await web.openPage(shared.browser, shared.url, { init: [refuse] });
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await page.waitForFunction(() => document.getElementById('line').textContent !== '');
    assert.equal(await web.line(page), 'Full screen was refused: Vestigon runs on the page.');
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    const shown = await web.shownPixels(page, 3);
    assert.equal(shown.uneven, 0);
    await expectFrame(shown.pixels, await web.headlessFrame('yes', 1));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a zoom that changes devicePixelRatio re-fits the picture to whole device pixels', async () => {
    const { context, page } = await web.openPage(shared.browser, shared.url, { viewport: { width: 1024, height: 768 } });
    await clickNo(page);
    await web.waitForProgram(page);
    const session = await context.newCDPSession(page);
    // Chromium's zoom: the CSS viewport shrinks to 512 x 384 and devicePixelRatio becomes 2.
    await session.send('Emulation.setDeviceMetricsOverride', { width: 512, height: 384, deviceScaleFactor: 2, mobile: false });
    // The page re-fits in its resize and media-query handlers, which run after the ratio changes.
    const placement = () => {
      const box = document.getElementById('picture').getBoundingClientRect();
      return [box.x, box.y, box.width, box.height].map((v) => v * devicePixelRatio);
    };
    await page.waitForFunction(() => devicePixelRatio === 2
      && document.getElementById('picture').getBoundingClientRect().width * devicePixelRatio === 960, null, { timeout: 5000 })
      .catch(() => {});  // the check below says what it is instead
    const placed = await page.evaluate(placement);
    // 1024 x 768 device pixels again: three times, at whole device pixels, centred.
    assert.deepEqual(placed, [32, 24, 960, 720]);
    await context.close();
  });
});
