// The page kept like an app: installable, run without a network once visited, a new version run
// at the next visit with the old one's copy gone, and inside another site's frame without any
// of it. In a browser with a profile of its own, as a person's (incognito keeps no installs).
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

let work;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'vestigon-offline-'));
});
after(async () => {
  await rm(work, { recursive: true, force: true });
});

// Every service worker the page registers, recorded in each frame.
const recordWorkers = web.spy('ServiceWorkerContainer.prototype.register', 'workers');

const versionOf = (page) => page.evaluate(() => document.querySelector('meta[name="version"]').content);
const keptCopies = (page) => page.evaluate(() => caches.keys());

// Waits until the copies kept are `expected`: the browser finds the new version's worker after the
// visit, installs it, and the worker deletes the old copy as it is activated. Each step is an
// event of the page's registration, waited for in turn (60 s at most, for a busy machine).
async function waitForCopies(page, expected) {
  await page.evaluate(async (names) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const settled = async () => JSON.stringify(await caches.keys()) === JSON.stringify(names);
    const activated = (worker) => new Promise((done) => {
      if (worker.state === 'activated' || worker.state === 'redundant') done();
      worker.addEventListener('statechange', () => { if (worker.state === 'activated' || worker.state === 'redundant') done(); });
    });
    const steps = async () => {
      while (!(await settled())) {
        const active = registration.active?.state === 'activated' ? null : registration.active;
        const worker = registration.installing ?? registration.waiting ?? active;
        if (worker) await activated(worker);
        else await new Promise((done) => { registration.addEventListener('updatefound', done, { once: true }); });
      }
    };
    await Promise.race([steps(), new Promise((done) => { setTimeout(done, 60_000); })]);
  }, expected);
  assert.deepEqual(await keptCopies(page), expected);
}

// A copy of the page; `version`: as a build of that version would stamp it.
async function copyOfPage(name, version = null) {
  const dir = join(work, name);
  await cp(web.webDir, dir, { recursive: true });
  if (version) {
    const built = (await readFile(join(dir, 'index.html'), 'utf8')).match(/name="version" content="([^"]+)"/)[1];
    const stamped = (await readdir(dir)).filter((file) => /\.(html|mjs|js|webmanifest)$/.test(file));
    for (const file of stamped) {
      const text = await readFile(join(dir, file), 'utf8');
      await writeFile(join(dir, file), text.replaceAll(built, version));
    }
  }
  return dir;
}

// Visits the page and waits until its service worker controls it, its copy kept.
async function visit(page, url) {
  await page.goto(url);
  await web.waitForQuestion(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20_000 });
}

// Answers No and waits for the first picture: the program ran.
async function runs(page) {
  await web.answer(page, 'no');
  await web.waitForProgram(page);
}

describe('installed and offline', () => {
  test('Chromium finds the page installable', async () => {
    const browser = await web.launch([], { persistent: true });
    const server = await web.servePage();
    try {
      const page = await browser.newPage({ init: [recordWorkers] });
      await visit(page, server.url);
      assert.deepEqual(await web.spied(page, 'workers'), ['sw.js']);
      assert.deepEqual(await page.installabilityErrors(), []);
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
    const browser = await web.launch([], { persistent: true });
    const first = await web.servePage({}, { dir: await copyOfPage('first') });
    const { port } = first;
    let next = null;
    try {
      const page = await browser.newPage();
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
        .filter((name) => !name.endsWith('/sw.js') && !name.includes('/test-init.js')));  // the worker, and a test's own scripts
      const stale = loaded.filter((name) => !name.endsWith(`?v=${encodeURIComponent(newer)}`));
      assert.deepEqual(stale, [], 'files loaded that are not of the new version');
      // The new version's worker takes over once the browser has checked for it, after the visit.
      await waitForCopies(page, [`vestigon-${newer}`]);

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
    web.cannotIn(['webkit'], 'run the test\'s scripts in another site\'s frame: its WebDriver runs none before a page\'s own, and only our server adds them');
    const server = await web.servePage();
    // A game site: another origin, the page in a frame that may go full screen.
    const site = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      response.end(`<!DOCTYPE html><title>A game site</title><iframe src="${server.url}" allow="fullscreen" width="800" height="600"></iframe>`);
    });
    await new Promise((done) => site.listen(0, '127.0.0.1', done));
    const browser = await web.launch([], { persistent: true });
    try {
      const page = await browser.newPage({ init: [recordWorkers] });
      await page.goto(`http://localhost:${site.address().port}/`);
      const frame = page.frame(server.url);
      assert.ok(frame, 'the page in its frame');
      await web.answer(frame, 'no');
      await web.waitForProgram(frame);
      assert.deepEqual(await web.spied(frame, 'workers'), []);
    } finally {
      await browser.close();
      await server.close();
      site.closeAllConnections();
      await new Promise((done) => site.close(done));
    }
  });
});
