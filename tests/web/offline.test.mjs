// The page kept like an app: installable, run without a network once visited, a new version run
// at the next visit with the old one's copy gone, and inside another site's frame without any
// of it. In a browser with a profile of its own, as a person's (incognito keeps no installs).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as web from './harness.mjs';

let work;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'vestigon-offline-'));
});
after(async () => {
  await rm(work, { recursive: true, force: true });
});

// Every service worker the page registers, recorded in each frame.
function recordWorkers() {
  window.workersRegistered = [];
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function recorded(...args) {
    window.workersRegistered.push(String(args[0]));
    return register.apply(this, args);
  };
}
const workersRegistered = (frame) => frame.evaluate(() => window.workersRegistered);

const versionOf = (page) => page.evaluate(() => document.querySelector('meta[name="version"]').content);
const keptCopies = (page) => page.evaluate(() => caches.keys());

// The copies kept, once they are `expected` or 20 s have passed.
async function copiesOnceSettled(page, expected) {
  for (let waited = 0; ; waited += 200) {
    const kept = await keptCopies(page);
    if (waited >= 20_000 || JSON.stringify(kept) === JSON.stringify(expected)) return kept;
    await new Promise((done) => setTimeout(done, 200));
  }
}

// A copy of the page; `version`: as a build of that version would stamp it.
async function copyOfPage(name, version = null) {
  const dir = join(work, name);
  await cp(web.webDir, dir, { recursive: true });
  if (version) {
    const built = (await readFile(join(dir, 'index.html'), 'utf8')).match(/name="version" content="([^"]+)"/)[1];
    for (const file of ['index.html', 'sw.js', 'vestigon.webmanifest']) {
      const text = await readFile(join(dir, file), 'utf8');
      await writeFile(join(dir, file), text.replaceAll(built, version));
    }
  }
  return dir;
}

// Visits the page and waits until its service worker controls it, its copy kept.
async function visit(page, url) {
  await page.goto(url);
  await page.locator('#question').waitFor({ state: 'visible' });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20_000 });
}

// Answers No and waits for the first picture: the program ran.
async function runs(page) {
  await page.locator('#no').click();
  await web.waitForProgram(page);
}

describe('installed and offline', () => {
  test('Chromium finds the page installable', async () => {
    const browser = await web.launchPersistent();
    const server = await web.servePage();
    try {
      await browser.context.addInitScript(recordWorkers);
      const page = browser.context.pages()[0] ?? await browser.context.newPage();
      await visit(page, server.url);
      assert.deepEqual(await workersRegistered(page), ['sw.js']);
      const session = await browser.context.newCDPSession(page);
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await (await fetch(new URL('vestigon.webmanifest', server.url))).json();
      assert.equal(manifest.display, 'fullscreen');
      assert.equal(manifest.orientation, 'landscape');
      assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
    } finally {
      await browser.close();
      await server.close();
    }
  });

  test('once visited it runs with the server stopped; a new version runs at the next visit, the old copy gone', async () => {
    const browser = await web.launchPersistent();
    const first = await web.servePage({}, { dir: await copyOfPage('first') });
    const { port } = first;
    let next = null;
    try {
      const page = browser.context.pages()[0] ?? await browser.context.newPage();
      await visit(page, first.url);
      const version = await versionOf(page);
      assert.deepEqual(await keptCopies(page), [`vestigon-${version}`]);

      await first.close();
      await page.reload();
      assert.equal(await versionOf(page), version);
      await runs(page);

      // The next version at the same address: its page, and every file it loads, are its own.
      const newer = `${version}.next`;
      next = await web.servePage({}, { dir: await copyOfPage('next', newer), port });
      await page.reload();
      assert.equal(await versionOf(page), newer);
      await runs(page);
      const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
        .filter((name) => !name.endsWith('/sw.js')));
      const stale = loaded.filter((name) => !name.endsWith(`?v=${encodeURIComponent(newer)}`));
      assert.deepEqual(stale, [], 'files loaded that are not of the new version');
      // The new version's worker takes over once the browser has checked for it, after the visit.
      assert.deepEqual(await copiesOnceSettled(page, [`vestigon-${newer}`]), [`vestigon-${newer}`]);

      // Offline again: the new version's copy.
      await next.close();
      next = null;
      await page.reload();
      assert.equal(await versionOf(page), newer);
      await runs(page);
    } finally {
      await browser.close();
      await first.close();
      await next?.close();
    }
  });

  test('in another site\'s frame the page runs, and keeps no copy there', async () => {
    const server = await web.servePage();
    // A game site: another origin, the page in a frame that may go full screen.
    const site = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!DOCTYPE html><title>A game site</title><iframe src="${server.url}" allow="fullscreen" width="800" height="600"></iframe>`);
    });
    await new Promise((done) => site.listen(0, '127.0.0.1', done));
    const browser = await web.launchPersistent();
    try {
      await browser.context.addInitScript(recordWorkers);
      const page = browser.context.pages()[0] ?? await browser.context.newPage();
      await page.goto(`http://localhost:${site.address().port}/`);
      const frame = page.frames().find((f) => f.url().startsWith(server.url));
      assert.ok(frame, 'the page in its frame');
      await frame.locator('#question').waitFor({ state: 'visible' });
      await frame.locator('#no').click();
      await web.waitForProgram(frame);
      assert.deepEqual(await workersRegistered(frame), []);
    } finally {
      await browser.close();
      await server.close();
      site.closeAllConnections();
      await new Promise((done) => site.close(done));
    }
  });
});
