// Every failure says one line on the page and leaves full screen and the lock; the page runs
// under its strict Content-Security-Policy.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const shared = web.sharedBrowserAndPage();

const loadFailure = 'Vestigon could not load its program (vestigon.wasm is missing or damaged).';
// The calls the page makes into the program, as the build wrote them for the page.
const { programCalls } = await import(pathToFileURL(resolve(web.webDir, 'constants.mjs')).href);

describe('failures', () => {
  const cases = [
    { name: 'the wasm file missing', replies: { '/vestigon.wasm': { status: 404 } }, line: loadFailure },
    { name: 'the wasm file damaged', replies: { '/vestigon.wasm': { body: Buffer.from('\0asm\x01\0\0\0garbage'), type: 'application/wasm' } }, line: loadFailure },
    { name: 'the script missing', replies: { '/vestigon.js': { status: 404 } }, line: 'Vestigon could not load its program (vestigon.js is missing).' },
    { name: 'a script of another version, without a call the page makes',
      replies: { '/vestigon.js': { body: 'export default async (module) => module;', type: 'text/javascript' } },
      line: 'Vestigon could not load its program (vestigon.js is of another version).' },
    { name: 'no WebAssembly', init: () => { delete window.WebAssembly; }, line: 'This browser has no WebAssembly: Vestigon cannot run here.' },
    { name: 'no 2D canvas', init: () => { HTMLCanvasElement.prototype.getContext = () => null; }, line: 'This browser cannot draw on a 2D canvas: Vestigon cannot run here.' },
  ];
  for (const c of cases) {
    test(`${c.name}: one line, no question`, () => web.withServer(c.replies ?? {}, async (url) => {
      const page = await web.openPage(shared.browser, url, { clock: false, init: c.init ? [web.script(c.init)] : [] });
      await web.waitForLine(page, c.line);
      assert.equal(await web.visible(page, '#question'), false);
      await page.close();
    }));
  }

  test('a failure after the answer: its line, full screen and the lock left', () => {
    // A program that loads, with every call the page makes, and breaks in its start.
    const calls = programCalls.map((name) => `_${name}() { return 0; }`).join(', ');
    const broken = `export default async (module) => ({ ...module, ${calls}, _vestigon_start() { throw new Error('the program broke'); } });`;
    return web.withServer({ '/vestigon.js': { body: broken, type: 'text/javascript' } }, async (url) => {
      const page = await web.openPage(shared.browser, url, { clock: false });
      await page.waitForFunction(() => window.vestigonDiagnostics().loaded);
      await web.answer(page, 'yes');
      await web.waitForLine(page, 'Vestigon stopped: the program broke');
      await page.waitForFunction(() => document.fullscreenElement === null && document.pointerLockElement === null);
      await page.close();
    });
  });

  test('without JavaScript the page says it needs it', () => web.withServer({}, async (url) => {
    const page = await web.openPage(shared.browser, url, { clock: false, javaScript: false });
    assert.equal((await page.text('#line')).trim(), 'Vestigon needs JavaScript, which is turned off for this page.');
    await page.close();
  }));
});

describe('the strict Content-Security-Policy', () => {
  test('the page runs under it with no violation, and it is in force', () => web.withServer({}, async (url) => {
    const page = await web.openPage(shared.browser, url);
    assert.match(page.response.headers['content-security-policy'], /script-src 'self' 'wasm-unsafe-eval';/);
    await web.answer(page, 'no');
    await web.waitForProgram(page);
    await web.runTicks(page, 3);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(page.problems, []);
    // In force: an inline script is refused.
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true;';
      document.body.appendChild(script);
    });
    assert.equal(await page.evaluate(() => window.inlineRan ?? false), false);
    await page.close();
  }));

  test('nothing in the page comes from another origin, and its script has no eval', async () => {
    const html = await readFile(join(web.webDir, 'index.html'), 'utf8');
    assert.doesNotMatch(html, /(src|href)="(https?:)?\/\//);
    assert.doesNotMatch(html, /<script>|<style>| style="/);
    const script = await readFile(join(web.webDir, 'vestigon.js'), 'utf8');
    assert.doesNotMatch(script, /\beval\(|new Function\(/);
  });
});
