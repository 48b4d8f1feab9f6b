// Keys, mouse look under pointer lock, focus and Escape: the page's frames against the headless
// backend's for the same input. The page's clock is frozen; each step of it is one animation
// frame and one deadline, so input sent after frame k reaches frame k + 1, as tick k's does there.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as web from './harness.mjs';

const shared = web.sharedBrowserAndPage();

const startWithNo = (options) => web.startWithNo(shared.browser, shared.url, options);
const { expectHeadless, framesRun, recordLocks } = web;
const locked = (page) => page.evaluate(() => document.pointerLockElement?.id ?? null);

describe('walking', () => {
  test('W held for five ticks walks the headless backend\'s five steps', async () => {
    const { context, page, spot } = await startWithNo();
    await page.keyboard.down('w');
    await web.runTicks(page, 5);
    await page.keyboard.up('w');
    await web.runTicks(page, 2);
    await expectHeadless(page, 'no', 8, [spot, 'W+@1', 'W-@6']);
    await context.close();
  });

  // The release is matched to its press by the key's position: what it types may have changed.
  const releases = [
    ['Shift pressed between W\'s down and up', async (page) => {
      await page.keyboard.down('Shift');
      await page.keyboard.up('w');  // its key reads "W" now; its code is still KeyW
      await page.keyboard.up('Shift');
    }],
    ['the layout switched while W is down', (page) => page.evaluate(() => {
      window.dispatchEvent(new KeyboardEvent('keyup', { key: '\u0444', code: 'KeyW' }));  // a Cyrillic layout's key there
    })],
  ];
  for (const [name, release] of releases) {
    test(`${name} cannot leave W held`, async () => {
      const { context, page, spot } = await startWithNo();
      await page.keyboard.down('w');
      await web.runTicks(page, 2);
      await release(page);
      await web.runTicks(page, 3);
      await expectHeadless(page, 'no', 6, [spot, 'W+@1', 'W-@3']);
      await context.close();
    });
  }

  test('losing the focus releases the keys', async () => {
    const { context, page, spot } = await startWithNo();
    await page.keyboard.down('d');
    await web.runTicks(page, 2);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await web.runTicks(page, 3);
    await expectHeadless(page, 'no', 6, [spot, 'D+@1', 'focus@3']);
    await context.close();
  });

  test('a key held into the focus is held but no press: Escape does not end it, W walks', async () => {
    const { context, page, spot } = await startWithNo();
    // Repeats of keys the page never saw go down: held since before the focus.
    await page.evaluate(() => {
      for (const [key, code] of [['Escape', 'Escape'], ['w', 'KeyW']]) {
        window.dispatchEvent(new KeyboardEvent('keydown', { key, code, repeat: true }));
      }
    });
    await web.runTicks(page, 3);
    assert.equal(await web.line(page), '');
    await expectHeadless(page, 'no', 4, [spot, 'W+@1']);
    await context.close();
  });
});

describe('mouse look', () => {
  test('moves under the pointer lock turn and tilt by whole picture pixels, the rest carried', async () => {
    const { context, page, spot, at, scale } = await startWithNo();
    assert.equal(await locked(page), 'picture');  // asked in the click on No
    assert.equal(scale, 3);
    await page.mouse.move(at.x + 31, at.y - 12);  // 10 picture pixels right and 1 CSS pixel left over, 4 up
    await web.runTicks(page, 1);
    await page.mouse.move(at.x + 33, at.y - 12);  // with the 1 carried: 1 more
    await web.runTicks(page, 1);
    await expectHeadless(page, 'no', 3, [spot, '170,116@1', '161,120@2']);
    await context.close();
  });

  test('a lost lock stops the view turning until a click on the picture takes it again', async () => {
    const { context, page, spot, at } = await startWithNo();
    await page.evaluate(() => document.exitPointerLock());
    await page.waitForFunction(() => document.pointerLockElement === null);
    assert.equal(await web.line(page), 'Click the picture to look around again.');
    await page.mouse.move(at.x + 30, at.y);
    await web.runTicks(page, 1);
    await expectHeadless(page, 'no', 2, [spot]);
    // A click takes it again, and moves turn the view once more.
    await page.mouse.click(at.x + 30, at.y);
    await page.waitForFunction(() => document.pointerLockElement !== null);
    assert.equal(await web.line(page), '');
    await page.mouse.move(at.x + 36, at.y);
    await web.runTicks(page, 1);
    await expectHeadless(page, 'no', 3, [spot, '162,120@2']);
    const asked = await page.evaluate(() => window.locksAsked);
    assert.deepEqual(asked, [true, true], 'a lock asked in each click, and only then');
    await context.close();
  });
});

describe('Escape and full screen', () => {
  test('Yes asks the lock first, then full screen, then Keyboard Lock on Escape; Escape ends it all', async () => {
    const keyboardLock = () => {
      window.keyboardLocks = [];
      // Headless Chromium lets Escape through anyway: the call is what can be checked.
      navigator.keyboard.lock = (keys) => {
        window.keyboardLocks.push({ keys, fullScreen: document.fullscreenElement?.id ?? null });
        return Promise.resolve();
      };
    };
    const { context, page } = await web.openPage(shared.browser, shared.url, { init: [keyboardLock, recordLocks] });
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await page.waitForFunction(() => window.keyboardLocks.length > 0);
    assert.deepEqual(await page.evaluate(() => window.keyboardLocks), [{ keys: ['Escape'], fullScreen: 'stage' }]);
    assert.deepEqual(await page.evaluate(() => window.locksAsked), [true]);
    assert.equal(await locked(page), 'picture');
    await web.runTicks(page, 2);
    await page.keyboard.press('Escape');
    await web.runTicks(page, 1);
    const frames = await framesRun(page);
    assert.equal(frames, 4);  // the frame that noticed Escape was the last
    await web.runTicks(page, 5);
    assert.equal(await framesRun(page), frames, 'no more frames');
    assert.equal(await web.line(page), 'Vestigon ended.');
    assert.equal(await page.locator('#again').isVisible(), true);
    await page.waitForFunction(() => document.fullscreenElement === null && document.pointerLockElement === null);
    await context.close();
  });
});
