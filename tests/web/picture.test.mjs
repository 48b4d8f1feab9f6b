// The question's answers and the picture: on the page, in full screen, at devicePixelRatio 2,
// equal to the headless backend's frame for the same start.
import assert from 'node:assert/strict';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const shared = web.sharedBrowserAndPage();
const open = (options) => web.openPage(shared.browser, shared.url, options);
const pictureCursor = (page) => page.evaluate(() => getComputedStyle(document.getElementById('picture')).cursor);

describe('the question', () => {
  test('Cancel ends it at once: no program, no picture, the page says it ended', async () => {
    const page = await open();
    await web.answer(page, 'cancel');
    assert.equal(await web.line(page), 'Vestigon ended.');
    assert.equal(await web.visible(page, '#again'), true);
    assert.equal((await web.diagnostics(page)).pictureShown, false);
    const pixels = await web.canvasPixels(page);
    assert.ok(pixels.every((v, i) => i % 4 === 3 || v === 0), 'the canvas stays black');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('Escape is Cancel, Tab and Shift+Tab go round the buttons', async () => {
    const page = await open();
    await web.waitForQuestion(page);
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'yes');  // the default
    const order = [];
    for (let i = 0; i < 3; ++i) {
      await web.press(page, 'Tab');
      order.push(await focused());
    }
    assert.deepEqual(order, ['no', 'cancel', 'yes']);
    await page.keyDown('ShiftLeft', 'Shift');
    await web.press(page, 'Tab');
    await page.keyUp('ShiftLeft', 'Shift');
    assert.equal(await focused(), 'cancel');
    await web.press(page, 'Escape');
    assert.equal(await web.line(page), 'Vestigon ended.');
    await page.close();
  });
});

// The page's rule for where a click falls on the picture, with numbers worked by hand: the
// picture three times on a 1024 x 768 page is 960 x 720 at (32, 24), a picture pixel 3 CSS pixels.
describe('where a click falls on the picture', () => {
  const box = { x: 32, y: 24, width: 960, height: 720 };
  const cases = [
    ['the corner', { x: 32, y: 24 }, { x: 0, y: 0 }],
    ['10 and 5 in: the fourth column, the second row', { x: 42, y: 29 }, { x: 3, y: 1 }],
    ['the middle', { x: 512, y: 384 }, { x: 160, y: 120 }],
    ['the last pixel\'s last fraction', { x: 991.9, y: 743.9 }, { x: 319, y: 239 }],
    ['left of and above the picture, clamped', { x: 0, y: 3 }, { x: 0, y: 0 }],
    ['right of and below it, clamped', { x: 1000, y: 760 }, { x: 319, y: 239 }],
  ];
  for (const [name, at, spot] of cases) {
    test(name, () => { assert.deepEqual(web.pictureSpot(box, at), spot); });
  }
});

describe('the first picture', () => {
  test('No: the picture on the page, the pointer where No was clicked', async () => {
    const { page, spot } = await web.startWithNo(shared.browser, shared.url, { at: (b) => b.x + b.width / 3 });
    const expected = await web.headlessFrame('no', 1, [spot]);
    web.expectSame(await web.canvasPixels(page), expected);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    // 1024 x 768 holds the picture three times, centred, the line below it.
    const shown = await web.shownPixels(page, 3);
    assert.equal(shown.uneven, 0);
    web.expectSame(shown.pixels, expected);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  // A phone held sideways with its toolbar shown: the viewport is smaller than the screen. The
  // whole picture shows within the viewport, twice in device pixels, at whole device pixels.
  test('a tap on No on a phone whose toolbar takes part of the screen: the whole picture in the viewport', async () => {
    const viewport = { width: 740, height: 300 };
    const { page, spot } = await web.startWithNo(shared.browser, shared.url,
      { tap: true, viewport, screen: { width: 740, height: 360 }, scale: 2 });
    const box = await page.box('#picture');
    assert.deepEqual([box.y, box.y + box.height], [30, 270], 'centred in the viewport');
    assert.equal(await page.evaluate(() => document.getElementById('stage').clientHeight), viewport.height);
    const shown = await web.shownPixels(page, 2);
    assert.equal(shown.uneven, 0);
    web.expectSame(shown.pixels, await web.headlessFrame('no', 1, [spot]));
    await page.close();
  });

  const fullScreens = [
    { screen: { width: 1024, height: 768 }, scale: 1, block: 3 },
    { screen: { width: 1920, height: 1080 }, scale: 1, block: 4 },
    { screen: { width: 1024, height: 768 }, scale: 2, block: 6 },  // devicePixelRatio 2: device pixels count
  ];
  for (const { screen, scale, block } of fullScreens) {
    test(`Yes: full screen at ${screen.width} x ${screen.height}, devicePixelRatio ${scale}, the picture ${block} times`, async () => {
      web.cannotIn(['webkit'], 'cover its screen in full screen: with no window manager its window keeps its size');
      const page = await open({ viewport: screen, scale });
      await web.answer(page, 'yes');
      await web.waitForProgram(page);
      // The first picture is drawn in the click; full screen, and the re-fit to it, come after.
      const centred = ([width, height]) => {
        const box = document.getElementById('picture').getBoundingClientRect();
        return document.fullscreenElement?.id === 'stage' &&
          Math.round(box.x * 2 + box.width) === width && Math.round(box.y * 2 + box.height) === height;
      };
      await page.waitForFunction(centred, [screen.width, screen.height]).catch(async () => {
        assert.fail(`full screen on ${await page.evaluate(() => document.fullscreenElement?.id ?? null)}, the picture at ${JSON.stringify(await page.box('#picture'))}`);
      });
      const expected = await web.headlessFrame('yes', 1);  // the pointer starts in the middle
      web.expectSame(await web.canvasPixels(page), expected);
      const shown = await web.shownPixels(page, block);
      assert.equal(shown.uneven, 0, 'every picture pixel one block of one colour');
      web.expectSame(shown.pixels, expected);
      const box = await page.box('#picture');
      assert.deepEqual([box.x * 2 + box.width, box.y * 2 + box.height].map(Math.round), [screen.width, screen.height], 'centred');
      assert.equal(await pictureCursor(page), 'none');
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  test('Yes with full screen refused: the picture goes on on the page, and the line says so', async () => {
    const refuse = web.spy('Element.prototype.requestFullscreen', 'fullScreens', { reply: 'reject' });
    const page = await open({ init: [refuse] });
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await web.waitForLine(page, 'Full screen was refused: Vestigon runs on the page.');
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    const shown = await web.shownPixels(page, 3);
    assert.equal(shown.uneven, 0);
    web.expectSame(shown.pixels, await web.headlessFrame('yes', 1));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a zoom that changes devicePixelRatio re-fits the picture to whole device pixels', async () => {
    const { page } = await web.startWithNo(shared.browser, shared.url);
    // The zoom: the CSS viewport shrinks to 512 x 384 and devicePixelRatio becomes 2. The page
    // re-fits in its resize and media-query handlers, which run after the ratio changes:
    // 1024 x 768 device pixels again, three times, at whole device pixels, centred.
    await page.setViewport({ width: 512, height: 384, scale: 2 });
    const placement = () => {
      const box = document.getElementById('picture').getBoundingClientRect();
      return [box.x, box.y, box.width, box.height].map((v) => v * devicePixelRatio).join(' ');
    };
    const expected = '32 24 960 720';
    await page.waitForFunction(() => {
      const box = document.getElementById('picture').getBoundingClientRect();
      return [box.x, box.y, box.width, box.height].map((v) => v * devicePixelRatio).join(' ') === '32 24 960 720';
    }, null, { timeout: 5000 }).catch(async () => assert.fail(`the picture at ${await page.evaluate(placement)} device pixels, not ${expected}`));
    await page.close();
  });
});
