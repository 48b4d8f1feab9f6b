// The world's 62.5 ticks a second at any rate of animation frames, and no burst after a pause.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as web from './harness.mjs';

let server;
before(async () => {
  server = await web.servePage();
});
after(async () => {
  await server?.close();
});

const counts = (page) => page.evaluate(() => ({
  frames: Module._vestigon_frames_run(),
  deadlines: Module._vestigon_deadlines_passed(),
}));

describe('ticks', () => {
  test('a paused page goes on from now: at most four frames, then one a tick', async () => {
    const browser = await web.launch();
    try {
      const { page } = await web.startedWithNo(browser, server.url);
      await web.runTicks(page, 2);
      assert.deepEqual(await counts(page), { frames: 3, deadlines: 3 });
      await page.clock.fastForward(10_000);  // one animation frame after 10 s without any
      assert.deepEqual(await counts(page), { frames: 7, deadlines: 3 + 625 });
      await web.runTicks(page, 1);
      assert.deepEqual(await counts(page), { frames: 8, deadlines: 3 + 626 });
    } finally {
      await browser.close();
    }
  });

  // Animation frames further apart than a tick, as on a slow phone: one frame a deadline passed,
  // at most four a callback. The start's own frame is deadline 0.
  const slow = [
    ['40 ms apart', 40, 4, { frames: 11, deadlines: 11 }],  // 2, 3, 2, 3 deadlines a gap
    ['80 ms apart', 80, 3, { frames: 13, deadlines: 16 }],  // 5 a gap, 4 run
  ];
  for (const [name, gap, callbacks, expected] of slow) {
    test(`callbacks ${name}: one frame a deadline passed, at most four`, async () => {
      const browser = await web.launch();
      try {
        const { page } = await web.startedWithNo(browser, server.url);
        for (let i = 0; i < callbacks; ++i) await page.clock.fastForward(gap);  // one animation frame each
        assert.deepEqual(await counts(page), expected);
      } finally {
        await browser.close();
      }
    });
  }

  // Real time: animation frames at the display's rate, or as fast as Chromium runs them.
  for (const args of [[], ['--disable-frame-rate-limit']]) {
    test(`Chromium ${args.join(' ') || 'at its normal frame rate'}: one frame a deadline passed`, async () => {
      const browser = await web.launch(args);
      try {
        const { page } = await web.startedWithNo(browser, server.url, { clock: false });
        // Over 1.5 s: the page's animation frames, the longest gap between two, and the counts.
        const seen = await page.evaluate(() => new Promise((done) => {
          const counted = () => [Module._vestigon_frames_run(), Module._vestigon_deadlines_passed()];
          const stamps = [];
          let first = null;
          const frame = (t) => {
            if (first === null) first = counted();  // after the program's own callback of this frame
            stamps.push(t);
            if (t - stamps[0] < 1500) {
              requestAnimationFrame(frame);
              return;
            }
            const last = counted();
            done({
              callbacks: stamps.length,
              longest: Math.max(...stamps.slice(1).map((s, i) => s - stamps[i])),
              frames: last[0] - first[0],
              deadlines: last[1] - first[1],
            });
          };
          requestAnimationFrame(frame);
        }));
        const { frames, deadlines } = seen;
        const rate = (deadlines / 1.5).toFixed(1);
        // A gap over four ticks (a machine too busy) forgets deadlines by design: then fewer frames.
        if (seen.longest <= 4 * web.tickMs) assert.equal(frames, deadlines);
        else assert.ok(frames <= deadlines && frames >= deadlines - Math.ceil(seen.longest / web.tickMs), `${frames} frames, ${deadlines} deadlines`);
        assert.ok(Math.abs(deadlines - 1.5 * 62.5) <= 3, `${deadlines} deadlines in 1.5 s`);
        console.log(`# ${seen.callbacks} animation frames, ${frames} frames run, ${deadlines} deadlines (${rate}/s), longest gap ${seen.longest.toFixed(1)} ms`);
      } finally {
        await browser.close();
      }
    });
  }
});
