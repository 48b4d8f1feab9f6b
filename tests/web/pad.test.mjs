// A game pad on the page (a scripted navigator.getGamepads of the "standard" mapping): the left
// stick and D-pad walk, the right stick turns and tilts at its rate, Back held ends, the question
// is answered with it, and the touch controls hide while it is used; against the headless
// backend's frames for the same input.
import assert from 'node:assert/strict';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const shared = web.sharedBrowserAndPage();

// The page's gamepad: plugged in or not, its four axes and its buttons, set by the test.
const scriptedPad = web.script(() => {
  const pad = {
    id: 'Test pad', index: 0, connected: false, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  window.testPad = {
    // As a browser does, with the event the page counts its pads by.
    plug(on) {
      pad.connected = on;
      window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
    axes(values) { pad.axes = values; },
    button(i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => [pad.connected ? pad : null],
  });
});

const buttons = { a: 0, back: 8, up: 12, down: 13 };
const plug = (page, on) => page.evaluate((o) => window.testPad.plug(o), on);
const axes = (page, values) => page.evaluate((v) => window.testPad.axes(v), values);
const button = (page, i, down) => page.evaluate(([b, d]) => window.testPad.button(b, d), [i, down]);
// Two animation frames: the question's reading of the pad has seen what was set.
const twoFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const startWithNo = (options = {}) => web.startWithNo(shared.browser, shared.url, { init: [scriptedPad], ...options });
// Events at tick k for ticks `from` to `to`.
const each = (from, to, event) => Array.from({ length: to - from + 1 }, (_, i) => `${event}@${from + i}`);

describe('pad: walking and looking', () => {
  const pushes = [
    ['the left stick forward', [0, -1, 0, 0], null, ['W']],
    ['the left stick back and left', [-0.7, 0.7, 0, 0], null, ['S', 'A']],
    ['the left stick within its dead zone', [0.1, -0.1, 0, 0], null, []],
    ['the D-pad up', [0, 0, 0, 0], buttons.up, ['W']],
  ];
  for (const [name, stick, pressed, keys] of pushes) {
    test(`${name} holds ${keys.join(' and ') || 'nothing'}`, async () => {
      const { page, spot } = await startWithNo();
      await plug(page, true);
      await axes(page, stick);
      if (pressed !== null) await button(page, pressed, true);
      await web.runTicks(page, 5);
      await axes(page, [0, 0, 0, 0]);
      if (pressed !== null) await button(page, pressed, false);
      await web.runTicks(page, 2);
      await web.expectHeadless(page, 'no', 8, [spot, ...keys.flatMap((k) => [`${k}+@1`, `${k}-@6`])]);
      await page.close();
    });
  }

  // Full right: 250 pixels a second, 4 a tick; full up: half that. The first reading starts the time.
  const looks = [
    ['right turns 4 pixels a tick', [0, 0, 1, 0], '164,120'],
    ['up tilts 2 a tick', [0, 0, 0, -1], '160,118'],
  ];
  for (const [name, stick, moved] of looks) {
    test(`the right stick full ${name}`, async () => {
      const { page, spot } = await startWithNo();
      await plug(page, true);
      await web.runTicks(page, 1);
      await axes(page, stick);
      await web.runTicks(page, 4);
      await axes(page, [0, 0, 0, 0]);
      await web.runTicks(page, 2);
      await web.expectHeadless(page, 'no', 8, [spot, ...each(2, 5, moved)]);
      await page.close();
    });
  }

  test('plugged in after the start it walks; pulled out while held, nothing walks on', async () => {
    const { page, spot } = await startWithNo();
    await web.runTicks(page, 2);
    await axes(page, [0, -1, 0, 0]);
    await plug(page, true);
    await web.runTicks(page, 3);
    await plug(page, false);
    await web.runTicks(page, 3);
    await web.expectHeadless(page, 'no', 9, [spot, 'W+@3', 'W-@6']);
    await page.close();
  });

  test('Back held half a second ends as Escape does', async () => {
    const { page } = await startWithNo();
    await plug(page, true);
    await button(page, buttons.back, true);
    await web.runTicks(page, 30);  // 480 ms
    assert.notEqual(await web.line(page), 'Vestigon ended.');
    await web.runTicks(page, 3);
    assert.equal(await web.line(page), 'Vestigon ended.');
    const frames = await web.framesRun(page);
    await web.runTicks(page, 3);
    assert.equal(await web.framesRun(page), frames, 'no more frames');
    await page.close();
  });
});

describe('pad: the question and the touch controls', () => {
  test('the D-pad moves the focus to No and A answers it; no lock is asked', async () => {
    const page = await web.openPage(shared.browser, shared.url, { init: [web.recordLocks, scriptedPad] });
    await web.waitForQuestion(page);
    await plug(page, true);
    await twoFrames(page);
    await button(page, buttons.down, true);
    await page.waitForFunction(() => document.activeElement?.id === 'no');
    await button(page, buttons.down, false);
    await twoFrames(page);
    await button(page, buttons.a, true);
    await web.waitForProgram(page);
    assert.equal(await web.visible(page, '#question'), false);
    assert.deepEqual(await web.spied(page, 'locks'), []);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await page.close();
  });

  // A pad's press is no user activation, and browsers refuse full screen without one; the test's
  // own driver may count as one, so the refusal is made sure of.
  test('Yes by the pad\'s A, where full screen is refused for it: the page says so and runs', async () => {
    const refused = web.spy('Element.prototype.requestFullscreen', 'fullScreens', { reply: 'reject' });
    const page = await web.openPage(shared.browser, shared.url, { init: [scriptedPad, refused] });
    await web.waitForQuestion(page);
    await plug(page, true);
    await twoFrames(page);
    await button(page, buttons.a, true);
    await web.waitForProgram(page);
    await web.waitForLine(page, 'Full screen was refused: Vestigon runs on the page.');
    assert.equal((await web.spied(page, 'fullScreens')).length, 1);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await page.close();
  });

  test('the touch controls hide while the pad is used and come back at the next touch', async () => {
    web.cannotIn(['webkit'], 'touch: its WebDriver\'s touches arrive as mouse events');
    const { page } = await startWithNo({ tap: true });
    const shown = () => web.visible(page, '#touch');
    await web.runTicks(page, 1);
    assert.equal(await shown(), true);
    await plug(page, true);
    await web.runTicks(page, 1);
    assert.equal(await shown(), true, 'a pad plugged in but at rest');
    await axes(page, [0, 0, 0.5, 0]);
    await web.runTicks(page, 2);
    assert.equal(await shown(), false);
    await axes(page, [0, 0, 0, 0]);
    await web.runTicks(page, 2);
    assert.equal(await shown(), false, 'still hidden once the pad rests');
    await page.tap(700, 400);
    assert.equal(await shown(), true);
    await page.close();
  });
});
