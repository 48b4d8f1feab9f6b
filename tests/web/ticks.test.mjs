// The world's 62.5 ticks a second at any rate of animation frames, and no burst after a pause.
import assert from 'node:assert/strict';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const shared = web.sharedBrowserAndPage();

const counts = async (page) => {
  const { framesRun: frames, deadlinesPassed: deadlines } = await web.diagnostics(page);
  return { frames, deadlines };
};

describe('ticks', () => {
  test('a paused page goes on from now: at most four frames, then one a tick', async () => {
    const page = await web.startedWithNo(shared.browser, shared.url);
    await web.runTicks(page, 2);
    assert.deepEqual(await counts(page), { frames: 3, deadlines: 3 });
    await web.jump(page, 10_000);  // one animation frame after 10 s without any
    assert.deepEqual(await counts(page), { frames: 7, deadlines: 3 + 625 });
    await web.runTicks(page, 1);
    assert.deepEqual(await counts(page), { frames: 8, deadlines: 3 + 626 });
    await page.close();
  });

  // Animation frames further apart than a tick, as on a slow phone: one frame a deadline passed,
  // at most four a callback. The start's own frame is deadline 0.
  const slow = [
    ['40 ms apart', 40, 4, { frames: 11, deadlines: 11 }],  // 2, 3, 2, 3 deadlines a gap
    ['80 ms apart', 80, 3, { frames: 13, deadlines: 16 }],  // 5 a gap, 4 run
  ];
  for (const [name, gap, callbacks, expected] of slow) {
    test(`callbacks ${name}: one frame a deadline passed, at most four`, async () => {
      const page = await web.startedWithNo(shared.browser, shared.url);
      for (let i = 0; i < callbacks; ++i) await web.jump(page, gap);
      assert.deepEqual(await counts(page), expected);
      await page.close();
    });
  }

  // The status line's frames a second where callbacks bunch frames: each frame is counted at its
  // own tick's time, so after 2.1 s the picture is the headless backend's, figure and all (62 or
  // 63), whatever the callbacks' spacing. Counted at the callback's time it read up to 66.
  for (const gap of [16, 33, 50]) {
    test(`callbacks ${gap} ms apart: the status line counts the tick rate`, async () => {
      const { page, spot } = await web.startWithNo(shared.browser, shared.url);
      for (let ms = 0; ms < 2100; ms += gap) await web.jump(page, gap);
      const { frames, deadlines } = await counts(page);
      assert.equal(frames, deadlines, 'no deadline forgotten');
      await web.expectHeadless(page, 'no', frames, [spot]);
      await page.close();
    });
  }

  // Real time: animation frames at the display's rate, or as fast as Chromium runs them. Over
  // 1.5 s, each animation frame of ours (right after the program's, in the same frame) reads what
  // the program ran in it: one frame for each deadline passed, at most four, whatever the machine.
  const rates = [[null, 'at its normal frame rate'], [['--disable-frame-rate-limit'], 'unlimited']];
  for (const [args, name] of rates) {
    test(`real animation frames, ${name}: one frame a deadline passed`, async () => {
      const browser = args ? await web.launch(args) : shared.browser;
      try {
        const page = await web.startedWithNo(browser, shared.url, { clock: false });
        const seen = await page.evaluate(() => new Promise((done) => {
          const read = () => {
            const d = window.vestigonDiagnostics();
            return [d.framesRun, d.deadlinesPassed];
          };
          const steps = [];
          let last = read();
          const start = performance.now();
          const frame = () => {
            const now = read();
            steps.push([now[0] - last[0], now[1] - last[1]]);
            last = now;
            if (performance.now() - start < 1500) requestAnimationFrame(frame);
            else done(steps);
          };
          requestAnimationFrame(frame);
        }));
        const wrong = seen.filter(([frames, deadlines]) => frames !== Math.min(deadlines, 4));
        assert.deepEqual(wrong, [], 'callbacks that ran other than one frame a deadline, at most four');
        const frames = seen.reduce((sum, [f]) => sum + f, 0);
        const deadlines = seen.reduce((sum, [, d]) => sum + d, 0);
        assert.ok(frames > 0, 'frames ran');
        console.log(`# ${seen.length} animation frames in 1.5 s, ${frames} frames run, ${deadlines} deadlines`);
        await page.close();
      } finally {
        if (args) await browser.close();
      }
    });
  }
});
