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
        // Over at least 1.5 s: the page's animation frames, the longest gap between two, and the
        // counts. Times are performance.now() in a callback that runs right after the program's
        // own in the same frame, the clock the program counts deadlines by; the last frame may
        // come well after 1.5 s on a busy machine, so the deadlines are weighed against the span.
        const seen = await page.evaluate(() => new Promise((done) => {
          const counted = () => [Module._vestigon_frames_run(), Module._vestigon_deadlines_passed()];
          const stamps = [];
          let first = null;
          const frame = () => {
            const now = performance.now();
            if (first === null) first = counted();
            stamps.push(now);
            if (now - stamps[0] < 1500) {
              requestAnimationFrame(frame);
              return;
            }
            const last = counted();
            done({
              callbacks: stamps.length,
              span: now - stamps[0],
              longest: Math.max(...stamps.slice(1).map((s, i) => s - stamps[i])),
              frames: last[0] - first[0],
              deadlines: last[1] - first[1],
            });
          };
          requestAnimationFrame(frame);
        }));
        const { frames, deadlines, span } = seen;
        const rate = ((deadlines * 1000) / span).toFixed(1);
        // A gap over four ticks (a machine too busy) forgets deadlines by design: then fewer
        // frames. Below 3.5 ticks none can be forgotten, whatever the program's own callback
        // took before ours.
        if (seen.longest <= 3.5 * web.tickMs) assert.equal(frames, deadlines);
        else assert.ok(frames <= deadlines && frames >= deadlines - Math.ceil(seen.longest / web.tickMs), `${frames} frames, ${deadlines} deadlines`);
        assert.ok(Math.abs(deadlines - span / web.tickMs) <= 2, `${deadlines} deadlines in ${span.toFixed(1)} ms`);
        console.log(`# ${seen.callbacks} animation frames in ${span.toFixed(1)} ms, ${frames} frames run, ${deadlines} deadlines (${rate}/s), longest gap ${seen.longest.toFixed(1)} ms`);
      } finally {
        await browser.close();
      }
    });
  }
});
