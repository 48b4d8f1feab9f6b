// Keys, mouse look under pointer lock, focus and Escape: the page's frames against the headless
// backend's for the same input. The page's clock is frozen; each step of it is one animation
// frame and one deadline, so input sent after frame k reaches frame k + 1, as tick k's does there.
import assert from 'node:assert/strict';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const shared = web.sharedBrowserAndPage();

const startWithNo = (options) => web.startWithNo(shared.browser, shared.url, options);
const { expectHeadless, framesRun, recordLocks } = web;
const locked = (page) => page.evaluate(() => document.pointerLockElement?.id ?? null);

describe('walking', () => {
  test('W held for five ticks walks the headless backend\'s five steps', async () => {
    const { page, spot } = await startWithNo();
    await page.keyDown('KeyW', 'w');
    await web.runTicks(page, 5);
    await page.keyUp('KeyW', 'w');
    await web.runTicks(page, 2);
    await expectHeadless(page, 'no', 8, [spot, 'W+@1', 'W-@6']);
    await page.close();
  });

  // The release is matched to its press by the key's position: what it types may have changed.
  const releases = [
    ['Shift pressed between W\'s down and up', async (page) => {
      web.cannotIn(['firefox'], 'let a key go while Shift is held: its WebDriver drops the release');
      await page.keyDown('ShiftLeft', 'Shift');
      await page.keyUp('KeyW', 'W');  // its key reads "W" now; its code is still KeyW
      await page.keyUp('ShiftLeft', 'Shift');
    }],
    ['the layout switched while W is down', (page) => page.evaluate(() => {
      window.dispatchEvent(new KeyboardEvent('keyup', { key: '\u0444', code: 'KeyW' }));  // a Cyrillic layout's key there
    })],
  ];
  for (const [name, release] of releases) {
    test(`${name} cannot leave W held`, async () => {
      const { page, spot } = await startWithNo();
      await page.keyDown('KeyW', 'w');
      await web.runTicks(page, 2);
      await release(page);
      await web.runTicks(page, 3);
      await expectHeadless(page, 'no', 6, [spot, 'W+@1', 'W-@3']);
      await page.close();
    });
  }

  // Keys by place: on a French layout Z is at W's place (code KeyW) and W at Z's; both walk. The
  // events are the page's own, as no engine's driver sends a layout's pairs.
  const french = [['z', 'KeyW'], ['w', 'KeyZ']];
  for (const [key, code] of french) {
    test(`on a French layout ${key} at ${code} walks`, async () => {
      const { page, spot } = await startWithNo();
      const send = (type) => page.evaluate(([t, k, c]) => window.dispatchEvent(new KeyboardEvent(t, { key: k, code: c })), [type, key, code]);
      await send('keydown');
      await web.runTicks(page, 5);
      await send('keyup');
      await web.runTicks(page, 2);
      await expectHeadless(page, 'no', 8, [spot, 'W+@1', 'W-@6']);
      await page.close();
    });
  }

  // The window's blur only: an element's (the answer's button, hidden in the click and blurred
  // at the browser's next rendering, at times after a key went down) reaches the window's
  // listeners too, and loses no key.
  const blurs = [
    ['the window losing the focus releases the keys', () => window.dispatchEvent(new FocusEvent('blur')), ['focus@3']],
    ['a button losing the focus holds them', () => document.getElementById('again').dispatchEvent(new FocusEvent('blur')), []],
  ];
  for (const [name, blur, released] of blurs) {
    test(name, async () => {
      const { page, spot } = await startWithNo();
      await page.keyDown('KeyD', 'd');
      await web.runTicks(page, 2);
      await page.evaluate(blur);
      await web.runTicks(page, 3);
      await expectHeadless(page, 'no', 6, [spot, 'D+@1', ...released]);
      await page.close();
    });
  }

  test('a key held into the focus is held but no press: Escape does not end it, W walks', async () => {
    const { page, spot } = await startWithNo();
    // Repeats of keys the page never saw go down: held since before the focus.
    await page.evaluate(() => {
      for (const [key, code] of [['Escape', 'Escape'], ['w', 'KeyW']]) {
        window.dispatchEvent(new KeyboardEvent('keydown', { key, code, repeat: true }));
      }
    });
    await web.runTicks(page, 3);
    assert.equal(await web.line(page), '');
    await expectHeadless(page, 'no', 4, [spot, 'W+@1']);
    await page.close();
  });
});

describe('mouse look', () => {
  test('moves under the pointer lock turn and tilt by whole picture pixels, the rest carried', async () => {
    const { page, spot, scale } = await startWithNo();
    assert.equal(await locked(page), 'picture');  // asked in the click on No
    assert.equal(scale, 3);
    await page.moveBy(31, -12);  // 10 picture pixels right and 1 CSS pixel left over, 4 up
    await web.runTicks(page, 1);
    await page.moveBy(2, 0);  // with the 1 carried: 1 more
    await web.runTicks(page, 1);
    await expectHeadless(page, 'no', 3, [spot, '170,116@1', '161,120@2']);
    await page.close();
  });

  test('a lost lock stops the view turning until a click on the picture takes it again', async () => {
    const { page, spot, at } = await startWithNo();
    // The element goes before pointerlockchange runs; the program learns of it in that event, and
    // writes the line there: the line is what shows it knows.
    await page.evaluate(() => document.exitPointerLock());
    await web.waitForLine(page, 'Click the picture to look around again; Escape ends Vestigon.');
    assert.equal(await locked(page), null);
    await page.moveBy(30, 0);
    await web.runTicks(page, 1);
    await expectHeadless(page, 'no', 2, [spot]);
    // A click takes it again, and moves turn the view once more.
    await page.click(at.x + 30, at.y);
    await web.waitForLine(page, '');
    assert.equal(await locked(page), 'picture');
    await page.moveBy(6, 0);
    await web.runTicks(page, 1);
    await expectHeadless(page, 'no', 3, [spot, '162,120@2']);
    assert.deepEqual(await web.spied(page, 'locks'), [true, true], 'a lock asked in each click, and only then');
    await page.close();
  });
});

describe('Escape and full screen', () => {
  test('Yes asks the lock first, then full screen, then Keyboard Lock on Escape; Escape ends it all', async () => {
    // Headless Chromium lets Escape through anyway: the call is what can be checked.
    const keyboardLock = web.spy('navigator.keyboard.lock', 'keyboardLocks', { note: 'fullScreen', reply: 'resolve' });
    const page = await web.openPage(shared.browser, shared.url, { init: [keyboardLock, recordLocks] });
    await web.needs(page, () => navigator.keyboard?.lock !== undefined, 'keep Escape from the browser: it has no Keyboard Lock');
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await page.waitForFunction(() => window.spied.keyboardLocks.length > 0);
    assert.deepEqual(await web.spied(page, 'keyboardLocks'), [{ arg: ['Escape'], fullScreen: 'stage' }]);
    assert.deepEqual(await web.spied(page, 'locks'), [true]);
    await web.waitForLockAnswer(page);  // full screen came first; the lock may come after it
    assert.equal(await locked(page), 'picture');
    await web.runTicks(page, 2);
    await web.press(page, 'Escape');
    await web.runTicks(page, 1);
    const frames = await framesRun(page);
    assert.equal(frames, 4);  // the frame that noticed Escape was the last
    await web.runTicks(page, 5);
    assert.equal(await framesRun(page), frames, 'no more frames');
    assert.equal(await web.line(page), 'Vestigon ended.');
    assert.equal(await web.visible(page, '#again'), true);
    await page.waitForFunction(() => document.fullscreenElement === null && document.pointerLockElement === null);
    await page.close();
  });

  test('Alt+Enter takes the page to full screen and back, as on the desktop, and says nothing of Escape', async () => {
    const { page } = await startWithNo();
    const altEnter = async () => {
      await page.keyDown('AltLeft', 'Alt');
      await web.press(page, 'Enter');
      await page.keyUp('AltLeft', 'Alt');
    };
    await altEnter();
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await altEnter();
    await page.waitForFunction(() => document.fullscreenElement === null);
    await web.runTicks(page, 1);
    // Firefox lets go of the lock with full screen: then the line says how to take it again,
    // once the page has had the lock's pointerlockchange, which comes after the element goes.
    const lockLost = 'Click the picture to look around again; Escape ends Vestigon.';
    await page.waitForFunction((lost) => document.getElementById('line').textContent === (document.pointerLockElement ? '' : lost), lockLost)
      .catch(async () => assert.fail(`the line reads "${await web.line(page)}" with the lock on ${await locked(page)}`));
    assert.equal(await framesRun(page), 2, 'still running');
    await page.close();
  });

  // Firefox and WebKit have no Keyboard Lock (forced away in Chromium): the browser takes the
  // first Escape to leave full screen, the program goes on, the page says so, the next Escape ends.
  test('where the browser takes Escape, the page says another ends it, and the next one does', async () => {
    const noKeyboardLock = web.script(() => { delete Navigator.prototype.keyboard; });
    const page = await web.openPage(shared.browser, shared.url, { init: [noKeyboardLock] });
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await web.runTicks(page, 2);
    // Headless Chromium hands Escape to the page: there the browser's part is leaving full screen.
    if (web.engine.name === 'chromium') await page.evaluate(() => document.exitFullscreen());
    else await web.press(page, 'Escape');
    await web.waitForLine(page, 'The browser took Escape to leave full screen: click the picture to look around again; Escape again ends Vestigon.');
    await web.runTicks(page, 1);
    assert.equal(await framesRun(page), 4, 'still running');
    await web.press(page, 'Escape');
    await web.runTicks(page, 1);
    assert.equal(await web.line(page), 'Vestigon ended.');
    assert.equal(await framesRun(page), 5);
    await page.close();
  });

  // Going full screen, and the lock coming, move the page on the screen; Firefox reports that as
  // locked motion of its own, some time later. It turns nothing, as the start frame shows.
  test('Yes starts at the start view whatever the browser reports while it goes full screen', async () => {
    const page = await web.openPage(shared.browser, shared.url);
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await page.waitForFunction(() => document.fullscreenElement !== null && document.pointerLockElement !== null);
    // Firefox's motion comes within 300 ms of the change; give it a second.
    await new Promise((done) => { setTimeout(done, 1000); });
    await web.runTicks(page, 1);
    await expectHeadless(page, 'yes', 2);
    await page.close();
  });

  // The same where the browser's own motion is made up: a page area whose centre moves on the
  // screen (Firefox's mozInnerScreenX/Y, set by the test) in two changes, 171 right as the window
  // goes full screen and 86 up as the toolbar goes, and the motion Firefox would report: one axis
  // a report, or both changes in one report, as it sends them at times on Yes. The person's next
  // move turns.
  const pageMoves = [
    ['one axis a report', [[-171, 0], [0, 86]]],
    ['both axes in one report', [[-171, 86]]],
  ];
  for (const [name, reports] of pageMoves) {
    test(`motion the size of the page's moves on the screen, ${name}, turns nothing; the next does`, async () => {
      const movingPage = web.script(() => {
        window.testScreen = { x: 0, y: 86 };
        Object.defineProperty(window, 'mozInnerScreenX', { get: () => window.testScreen.x, configurable: true });
        Object.defineProperty(window, 'mozInnerScreenY', { get: () => window.testScreen.y, configurable: true });
      });
      const { page, spot } = await startWithNo({ init: [movingPage] });
      await page.evaluate((sent) => {
        for (const place of [{ x: 171, y: 86 }, { x: 171, y: 0 }]) {
          window.testScreen = place;
          window.dispatchEvent(new Event('resize'));
        }
        for (const [movementX, movementY] of sent) document.dispatchEvent(new MouseEvent('mousemove', { movementX, movementY }));
      }, reports);
      await web.runTicks(page, 1);
      await page.moveBy(30, 0);  // the person's
      await web.runTicks(page, 1);
      await expectHeadless(page, 'no', 3, [spot, '170,120@2']);
      await page.close();
    });
  }

  // As a person tries it: No, a turn, a walk and Escape, then the page again and Yes in the same
  // browser tab. Whatever the browser reports while the page goes full screen turns nothing.
  test('Yes after a run that was answered No and ended starts at the start view', async () => {
    const { page } = await startWithNo();
    await page.moveBy(20, 0);
    await page.keyDown('KeyW', 'w');
    await web.runTicks(page, 3);
    await page.keyUp('KeyW', 'w');
    await web.press(page, 'Escape');
    await web.runTicks(page, 1);
    await web.waitForLine(page, 'Vestigon ended.');
    assert.equal(await web.visible(page, '#again'), true);
    await page.reload();  // what Start again does, with the driver waiting for the page
    await web.waitForQuestion(page);
    await web.answer(page, 'yes');
    await web.waitForProgram(page);
    await page.waitForFunction(() => document.fullscreenElement !== null && document.pointerLockElement !== null);
    await new Promise((done) => { setTimeout(done, 1000); });
    await web.runTicks(page, 1);
    await expectHeadless(page, 'yes', 2);
    await page.close();
  });
});

// What some browsers lack, forced away in the others: the program runs all the same, the keys
// walk, and the line says what is missing.
describe('what a browser lacks', () => {
  const cases = [
    ['no element full screen (an iPhone)', 'yes', () => { delete Element.prototype.requestFullscreen; },
      'This browser offers no full screen here: Vestigon fills the window.'],
    ['no pointer lock (an iPhone)', 'no', () => { delete Element.prototype.requestPointerLock; },
      'This browser has no pointer lock: the keys walk, the mouse does not look around.'],
    ['a pointer lock that answers with no promise', 'no', () => {
      const ask = Element.prototype.requestPointerLock;
      Element.prototype.requestPointerLock = function requestPointerLock() { ask.call(this); };
    }, ''],
    ['no orientation lock', 'yes', () => { if (screen.orientation) delete Object.getPrototypeOf(screen.orientation).lock; }, ''],
  ];
  for (const [name, which, lack, expected] of cases) {
    test(`${name}: it runs and walks, and says what is missing`, async () => {
      const page = await web.openPage(shared.browser, shared.url, { init: [web.script(lack)] });
      await web.answer(page, which);
      await web.waitForProgram(page);
      await page.keyDown('KeyW', 'w');
      await web.runTicks(page, 3);
      await page.keyUp('KeyW', 'w');
      assert.equal(await web.line(page), expected);
      const box = await page.box('#picture');
      assert.equal(box.width % 320, 0, 'a whole factor');
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});
