// Every failure says one line on the page and leaves full screen and the lock; the page runs
// under its strict Content-Security-Policy.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import * as web from './harness.mjs';

let browser;
before(async () => {
  browser = await web.launch();
});
after(async () => {
  await browser?.close();
});

const loadFailure = 'Vestigon could not load its program (vestigon.wasm is missing or damaged).';

describe('failures', () => {
  const cases = [
    { name: 'the wasm file missing', replies: { '/vestigon.wasm': { status: 404 } }, line: loadFailure },
    { name: 'the wasm file damaged', replies: { '/vestigon.wasm': { body: Buffer.from('\0asm\x01\0\0\0garbage'), type: 'application/wasm' } }, line: loadFailure },
    { name: 'the script missing', replies: { '/vestigon.js': { status: 404 } }, line: 'Vestigon could not load its program (vestigon.js is missing).' },
    { name: 'no WebAssembly', init: () => { delete window.WebAssembly; }, line: 'This browser has no WebAssembly: Vestigon cannot run here.' },
    { name: 'no 2D canvas', init: () => { HTMLCanvasElement.prototype.getContext = () => null; }, line: 'This browser cannot draw on a 2D canvas: Vestigon cannot run here.' },
  ];
  for (const c of cases) {
    test(`${c.name}: one line, no question`, () => web.withServer(c.replies ?? {}, async (url) => {
      const context = await browser.newContext();
      const page = await context.newPage();
      if (c.init) await page.addInitScript(c.init);
      await page.goto(url);
      await page.waitForFunction((text) => document.getElementById('line').textContent === text, c.line, { timeout: 20_000 });
      assert.equal(await page.locator('#question').isVisible(), false);
      await context.close();
    }));
  }

  test('a failure after the answer: its line, full screen and the lock left', () => web.withServer({}, async (url) => {
    const { context, page } = await web.openPage(browser, url, { clock: false });
    await page.waitForFunction(() => window.Module && typeof Module._vestigon_start === 'function');
    await page.evaluate(() => {
      Module._vestigon_start = () => { throw new Error('the program broke'); };
    });
    await web.answer(page, 'yes');
    await page.waitForFunction(() => document.getElementById('line').textContent !== '');
    assert.equal(await web.line(page), 'Vestigon stopped: the program broke');
    await page.waitForFunction(() => document.fullscreenElement === null && document.pointerLockElement === null);
    await context.close();
  }));

  test('without JavaScript the page says it needs it', () => web.withServer({}, async (url) => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(url);
    assert.equal((await page.locator('#line').innerText()).trim(), 'Vestigon needs JavaScript, which is turned off for this page.');
    await context.close();
  }));
});

describe('the strict Content-Security-Policy', () => {
  test('the page runs under it with no violation, and it is in force', () => web.withServer({}, async (url) => {
    const { context, page, problems } = await web.openPage(browser, url);
    const response = await page.reload();
    assert.match(response.headers()['content-security-policy'], /script-src 'self' 'wasm-unsafe-eval';/);
    await web.answer(page, 'no');
    await web.waitForProgram(page);
    await web.runTicks(page, 3);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(problems, []);
    // In force: an inline script is refused.
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true;';
      document.body.appendChild(script);
    });
    assert.equal(await page.evaluate(() => window.inlineRan ?? false), false);
    await context.close();
  }));

  test('nothing in the page comes from another origin, and its script has no eval', async () => {
    const html = await readFile(join(web.webDir, 'index.html'), 'utf8');
    assert.doesNotMatch(html, /(src|href)="(https?:)?\/\//);
    assert.doesNotMatch(html, /<script>|<style>| style="/);
    const script = await readFile(join(web.webDir, 'vestigon.js'), 'utf8');
    assert.doesNotMatch(script, /\beval\(|new Function\(/);
  });
});
