// Touch controls on a touch screen: taps answer, the stick walks, a drag on the right looks, the
// close button ends; against the headless backend's frames for the same input, as the mouse and
// keyboard's are (input.test.mjs).
import assert from 'node:assert/strict';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const shared = web.sharedBrowserAndPage();

// Fingers on the touch screen: `points` are [id, x, y] in CSS pixels, all the fingers down after
// the step; an end lifts them all.
const fingers = (page) => ({
  down: (points) => page.touch('start', points),
  move: (points) => page.touch('move', points),
  up: () => page.touch('end'),
});

const shown = (page, id) => web.visible(page, `#${id}`);
const startByTap = (init = []) => web.startWithNo(shared.browser, shared.url, { tap: true, init });

// Where the left thumb lands, and the right finger; well inside each half of a 1024 x 768 page.
const left = [200, 400];
const right = [700, 400];

describe('touch: the question', () => {
  test('the buttons are large enough for a finger where the pointer is coarse, before any touch', async () => {
    for (const [touch, tall] of [[true, true], [false, false]]) {
      const page = await web.openPage(shared.browser, shared.url, { touch });
      await web.waitForQuestion(page);
      const box = await page.box('#yes');
      assert.equal(box.height >= 44, tall, `Yes is ${box.height} CSS pixels tall on ${touch ? 'a touch screen' : 'a mouse'}`);
      await page.close();
    }
  });

  test('a tap on No: the program runs with the controls shown, no lock asked nor its line', async () => {
    const { page } = await startByTap();
    await web.runTicks(page, 2);
    assert.equal(await shown(page, 'touch'), true);
    assert.equal(await shown(page, 'close'), true);
    assert.deepEqual(await web.spied(page, 'locks'), []);
    assert.equal(await web.line(page), '');
    await page.close();
  });

  test('a tap on Cancel ends it at once', async () => {
    const page = await web.openPage(shared.browser, shared.url, { touch: true });
    await web.answer(page, 'cancel', null, { tap: true });
    // A tap's click is made up from the touch's end, and may come after the tap's answer.
    await web.waitForLine(page, 'Vestigon ended.');
    assert.equal(await shown(page, 'touch'), false);
    assert.equal((await web.diagnostics(page)).pictureShown, false);
    await page.close();
  });

  test('a tap on Yes: full screen turned to landscape, and turning the phone re-fits the picture', async () => {
    const orientation = web.spy('screen.orientation.lock', 'orientationLocks', { note: 'fullScreen', reply: 'resolve' });
    const page = await web.openPage(shared.browser, shared.url, { touch: true, init: [web.recordLocks, orientation] });
    await web.answer(page, 'yes', null, { tap: true });
    await web.waitForProgram(page);
    await page.waitForFunction(() => window.spied.orientationLocks.length > 0);
    assert.deepEqual(await web.spied(page, 'orientationLocks'), [{ arg: 'landscape', fullScreen: 'stage' }]);
    assert.deepEqual(await web.spied(page, 'locks'), []);
    // Upright, 768 x 1024: twice, centred; back on its side, 1024 x 768: three times.
    for (const [width, height, box] of [[768, 1024, [64, 272, 640, 480]], [1024, 768, [32, 24, 960, 720]]]) {
      await page.setViewport({ width, height });
      await page.waitForFunction((w) => document.getElementById('picture').getBoundingClientRect().width === w, box[2]);
      const b = await page.box('#picture');
      assert.deepEqual([b.x, b.y, b.width, b.height], box);
    }
    await page.close();
  });
});

describe('touch: walking and looking', () => {
  // The stick holds the keys of its push, and walks the keyboard's whole steps. The thumb's moves
  // before the first tick: Chromium keeps back a first move within its touch slop, so the dead
  // zone is reached from outside it.
  const pushes = [
    ['forward', [[0, -40]], ['W']],
    ['back', [[0, 30]], ['S']],
    ['to the left', [[-25, 5]], ['A']],
    ['forward and right', [[30, -30]], ['W', 'D']],
    ['within the dead zone', [[0, -30], [6, -6]], []],
  ];
  for (const [name, moves, keys] of pushes) {
    test(`the stick pushed ${name} holds ${keys.join(' and ') || 'nothing'}`, async () => {
      const { page, spot } = await startByTap();
      const touch = fingers(page);
      await touch.down([[0, ...left]]);
      for (const [dx, dy] of moves) await touch.move([[0, left[0] + dx, left[1] + dy]]);
      await web.runTicks(page, 5);
      await touch.up();
      await web.runTicks(page, 2);
      const events = keys.flatMap((k) => [`${k}+@1`, `${k}-@6`]);
      await web.expectHeadless(page, 'no', 8, [spot, ...events]);
      assert.equal(await shown(page, 'stick'), false, 'the stick goes with the thumb');
      await page.close();
    });
  }

  test('a drag on the right turns and tilts as the mouse does: whole picture pixels, the rest carried', async () => {
    const { page, spot, scale } = await startByTap();
    assert.equal(scale, 3);
    const touch = fingers(page);
    // The mouse look test's moves, by a finger: 10 picture pixels right and 1 CSS pixel over, 4 up.
    await touch.down([[0, ...right]]);
    await touch.move([[0, right[0] + 31, right[1] - 12]]);
    await web.runTicks(page, 1);
    await touch.move([[0, right[0] + 33, right[1] - 12]]);  // with the 1 carried: 1 more
    await web.runTicks(page, 1);
    await touch.up();
    await web.expectHeadless(page, 'no', 3, [spot, '170,116@1', '161,120@2']);
    await page.close();
  });

  test('two thumbs: the stick walks while the right finger looks', async () => {
    const { page, spot } = await startByTap();
    const touch = fingers(page);
    await touch.down([[0, ...left]]);
    await touch.down([[0, ...left], [1, ...right]]);
    await touch.move([[0, left[0], left[1] - 40], [1, right[0] + 31, right[1] - 12]]);
    await web.runTicks(page, 3);
    await touch.up();
    await web.runTicks(page, 1);
    await web.expectHeadless(page, 'no', 5, [spot, 'W+@1', '170,116@1', 'W-@4']);
    await page.close();
  });

  test('the close button ends it as Escape does', async () => {
    const { page } = await startByTap();
    await web.runTicks(page, 2);
    const box = await page.box('#close');
    // The tap's click, made up from the touch's end, may come after the tap's answer: the next
    // tick is the one after the click has asked the close (a listener after the page's own).
    await page.evaluate(() => document.getElementById('close').addEventListener('click', () => { window.closeClicked = true; }));
    await page.tap(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => window.closeClicked === true);
    await web.runTicks(page, 1);
    const frames = await web.framesRun(page);
    assert.equal(frames, 4);  // the frame that saw the close was the last
    await web.runTicks(page, 3);
    assert.equal(await web.framesRun(page), frames, 'no more frames');
    assert.equal(await web.line(page), 'Vestigon ended.');
    assert.equal(await shown(page, 'touch'), false);
    assert.equal(await shown(page, 'close'), false);
    await page.close();
  });

  test('on a device with both, a mouse click on the picture takes the lock again over the touch layer', async () => {
    const { page, at } = await web.startWithNo(shared.browser, shared.url, { touch: true });
    await page.tap(right[0], right[1]);
    assert.equal(await shown(page, 'touch'), true);
    await page.evaluate(() => document.exitPointerLock());
    await page.waitForFunction(() => document.pointerLockElement === null);
    await page.click(at.x + 30, at.y);
    await page.waitForFunction(() => document.pointerLockElement !== null);
    assert.deepEqual(await web.spied(page, 'locks'), [true, true]);
    await page.close();
  });

  test('a mouse and keyboard never show the touch controls; the first touch does', async () => {
    const { page, at } = await web.startWithNo(shared.browser, shared.url, { touch: true });
    await page.keyDown('KeyW', 'w');
    await page.moveBy(30, 0);
    await page.click(at.x, at.y);
    await web.runTicks(page, 2);
    assert.deepEqual([await shown(page, 'touch'), await shown(page, 'close')], [false, false]);
    await page.tap(right[0], right[1]);
    assert.deepEqual([await shown(page, 'touch'), await shown(page, 'close')], [true, true]);
    await page.close();
  });
});
