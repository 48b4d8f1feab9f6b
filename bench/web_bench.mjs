// web_bench.mjs -- the page's figures in headless Chromium: its bytes, the time from the click on
// No to the first picture, the browser's CPU while it runs against a bare page that only puts a
// 320 x 240 picture on a canvas 62.5 times a second, and the tick rate with the CPU slowed four
// times, as a slow phone's. Figures, never pass or fail.
//   node bench/web_bench.mjs   (after ./dev web; run from the source tree, tests/web's npm ci done)
// The page is driven as the web tier drives it (tests/web/driver.mjs); the DevTools figures are
// Chromium's own.
import { mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as web from '../tests/web/driver.mjs';
import { serve } from '../tools/web/serve.mjs';

const runs = Number(process.env.VESTIGON_WEB_BENCH_RUNS ?? 5);
const cpuSeconds = Number(process.env.VESTIGON_WEB_BENCH_SECONDS ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The page's bytes, as sent and gzipped (page/files names them).
async function bytes() {
  const files = (await web.pageFiles()).filter((f) => !f.endsWith('.png'));
  let total = 0;
  let zipped = 0;
  for (const f of files) {
    const body = await readFile(join(web.webDir, f));
    const z = gzipSync(body, { level: 9 }).length;
    console.log(`${f.padEnd(21)} ${String(body.length).padStart(7)} bytes, ${String(z).padStart(6)} gzipped`);
    total += body.length;
    zipped += z;
  }
  console.log(`${'page'.padEnd(21)} ${String(total).padStart(7)} bytes, ${String(zipped).padStart(6)} gzipped (the icon aside)`);
}

// Milliseconds from the click on No to the first picture put on the canvas, the page freshly loaded.
async function clickToPicture(browser, url) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const page = await web.openPage(browser, url, { clock: false, init: [web.script(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function putImageData(...args) {
        if (window.firstPicture === undefined) window.firstPicture = performance.now();
        return put.apply(this, args);
      };
      document.addEventListener('click', () => { if (window.clicked === undefined) window.clicked = performance.now(); }, true);
    })] });
    await page.waitForFunction(() => window.vestigonDiagnostics?.().loaded);  // the program loaded, as a reader waits
    await web.answer(page, 'no');
    await page.waitForFunction(() => window.firstPicture !== undefined);
    times.push(await page.evaluate(() => window.firstPicture - window.clicked));
    await page.close();
  }
  console.log(`click on No to the first picture: median ${median(times).toFixed(1)} ms of ${runs} (${times.map((t) => t.toFixed(1)).join(', ')})`);
}

// CPU seconds of the browser's processes (all of them: renderer, GPU, browser), the children of
// this one, from /proc.
async function browserCpu(rootPid) {
  const { readdir } = await import('node:fs/promises');
  const ticks = new Map();
  const parent = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const text = await readFile(`/proc/${entry}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  const mine = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent) {
      if (!mine.has(pid) && mine.has(ppid)) {
        mine.add(pid);
        grew = true;
      }
    }
  }
  mine.delete(rootPid);
  let total = 0;
  for (const pid of mine) total += ticks.get(pid) ?? 0;
  return total / 100;  // USER_HZ
}

// The renderer's main-thread task time (Chromium's DevTools alone tell it) and all the browser's
// CPU (with WebKit's, its X server's) over `cpuSeconds`.
async function cpuWhile(page) {
  let task = async () => NaN;
  if (web.engine.name === 'chromium') {
    const session = await page.native.context().newCDPSession(page.native);
    await session.send('Performance.enable');
    task = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  }
  const pid = process.pid;
  const t0 = await task();
  const c0 = await browserCpu(pid);
  const w0 = Date.now();
  await new Promise((done) => setTimeout(done, cpuSeconds * 1000));
  const wall = (Date.now() - w0) / 1000;
  const renderer = ((await task()) - t0) / wall;
  const all = ((await browserCpu(pid)) - c0) / wall;
  return { renderer: renderer * 100, all: all * 100 };
}

const barePage = `<!DOCTYPE html><meta charset="utf-8"><title>bare</title>
<style>html,body{margin:0;background:#000}canvas{width:960px;height:720px;image-rendering:pixelated}</style>
<canvas width="320" height="240"></canvas><script src="bare.js"></script>`;
// The same rule as the program's, without the program: a picture at each deadline, at most one a frame.
const bareScript = `const c = document.querySelector('canvas').getContext('2d', { alpha: false });
const picture = new ImageData(320, 240);
const start = performance.now();
let last = -1;
function frame(now) {
  const due = Math.floor((now - start) / 16);
  if (due > last) {
    last = due;
    picture.data[(due % (320 * 240)) * 4] = 255;
    c.putImageData(picture, 0, 0);
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);`;

async function cpu(browser, url) {
  const dir = await mkdtemp(join(tmpdir(), 'vestigon-bare-'));
  await writeFile(join(dir, 'index.html'), barePage);
  await writeFile(join(dir, 'bare.js'), bareScript);
  const bare = await serve(dir);
  try {
    const results = {};
    for (const [name, address] of [['Vestigon', url], ['bare page', bare.url]]) {
      const page = await web.openPage(browser, address, { clock: false });
      if (name === 'Vestigon') {
        await web.answer(page, 'no');
        await web.waitForProgram(page);
      }
      results[name] = await cpuWhile(page);
      await page.close();
    }
    for (const [name, r] of Object.entries(results)) {
      const renderer = Number.isNaN(r.renderer) ? '' : `renderer main thread ${r.renderer.toFixed(1)} % of a core, `;
      console.log(`${name.padEnd(10)} ${renderer}all the browser's processes ${r.all.toFixed(1)} % of a core`);
    }
  } finally {
    await new Promise((done) => bare.server.close(done));
    await rm(dir, { recursive: true });
  }
}

// The tick rate a slow phone keeps: the page's CPU slowed `rate` times (DevTools' throttling),
// frames run and deadlines passed over `cpuSeconds`, and the animation frames' rate.
async function throttledTicks(browser, url, rate) {
  const page = await web.startedWithNo(browser, url, { clock: false });
  const session = await page.native.context().newCDPSession(page.native);
  await session.send('Emulation.setCPUThrottlingRate', { rate });
  const counts = () => page.evaluate(() => {
    const { framesRun, deadlinesPassed } = window.vestigonDiagnostics();
    return { frames: framesRun, deadlines: deadlinesPassed, now: performance.now() };
  });
  const callbacks = () => page.evaluate((ms) => new Promise((done) => {
    let n = 0;
    const start = performance.now();
    const frame = (t) => (t - start < ms ? (++n, requestAnimationFrame(frame)) : done(n));
    requestAnimationFrame(frame);
  }), cpuSeconds * 1000);
  const before = await counts();
  const seen = await callbacks();
  const after = await counts();
  const seconds = (after.now - before.now) / 1000;
  console.log(`CPU slowed ${rate} times: ${((after.frames - before.frames) / seconds).toFixed(1)} frames/s run, ` +
    `${((after.deadlines - before.deadlines) / seconds).toFixed(1)} deadlines/s, ${(seen / seconds).toFixed(1)} animation frames/s`);
  await page.close();
}

// Figures from a busy machine say little: its load is printed before and after.
const load = async () => (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
console.log(`${web.engine.name}; load average ${await load()}`);
const server = await web.servePage();
const browser = await web.launch();
try {
  await bytes();
  console.log(`(${(await stat(join(web.webDir, 'vestigon.wasm'))).size} bytes of wasm)`);
  await clickToPicture(browser, server.url);
  await cpu(browser, server.url);
  // Only Chromium's DevTools slow a page's CPU.
  if (web.engine.name === 'chromium') for (const rate of [1, 4]) await throttledTicks(browser, server.url, rate);
} finally {
  await browser.close();
  await server.close();
  console.log(`load average ${await load()}`);
}
