// The page's zip for game sites (tools/web/package.sh): index.html at its root, every file the
// page needs, one date for all, the same bytes from a second build under another clock, zone
// and umask; unpacked and served, it runs.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import * as web from './fixtures.mjs';
import { describe, test } from './fixtures.mjs';

const run = promisify(execFile);
const epoch = 1_765_000_001;  // an odd second: zip dates count pairs of seconds
let work;
before(async () => {
  work = await mkdtemp(join(tmpdir(), 'vestigon-web-package-'));
});
after(async () => {
  await rm(work, { recursive: true, force: true });
});

// Makes the zip into WORK/name with the environment's changes; its path.
async function makeZip(name, env = {}, umask = '022') {
  const out = join(work, name);
  await run('bash', ['-c', `umask ${umask} && exec tools/web/package.sh "$0" "$1"`, web.webDir, out],
    { env: { ...process.env, SOURCE_DATE_EPOCH: String(epoch), ...env } });
  const zips = (await readdir(out)).filter((f) => f.endsWith('-web.zip'));
  assert.equal(zips.length, 1, `one zip in ${out}: ${zips}`);
  return join(out, zips[0]);
}

// Each entry's name, date and size, as Python's zipfile reads them; and unpacking.
const python = (code, ...args) => run('python3', ['-c', code, ...args]);
async function entries(zip) {
  const { stdout } = await python(
    'import json, sys, zipfile; print(json.dumps([[i.filename, list(i.date_time), i.file_size] for i in zipfile.ZipFile(sys.argv[1]).infolist()]))', zip);
  return JSON.parse(stdout);
}

describe('the web zip', () => {
  test('its entries: the page at the root in name order, one date, the SHA-256 beside it', async () => {
    const zip = await makeZip('first');
    const list = await entries(zip);
    const names = list.map(([name]) => name);
    assert.deepEqual(names, ['LICENSE.txt', ...await web.pageFiles()].sort());
    const when = new Date((epoch - 1) * 1000);
    const expected = [when.getUTCFullYear(), when.getUTCMonth() + 1, when.getUTCDate(), when.getUTCHours(), when.getUTCMinutes(), when.getUTCSeconds()];
    for (const [name, date, size] of list) {
      assert.deepEqual(date, expected, `${name}'s date`);
      if (name !== 'LICENSE.txt') assert.equal(size, (await readFile(join(web.webDir, name))).length, `${name}'s size`);
    }
    const sum = (await readFile(`${zip}.sha256`, 'utf8')).trim();
    const { stdout } = await run('sha256sum', [zip]);
    assert.equal(sum, `${stdout.split(' ')[0]}  ${zip.split('/').pop()}`);
  });

  test('a second build under another time zone and umask is byte for byte the first', async () => {
    const first = await readFile(await makeZip('again-a'));
    const second = await readFile(await makeZip('again-b', { TZ: 'Pacific/Kiritimati' }, '077'));
    assert.ok(first.equals(second), 'the two zips differ');
  });

  test('unpacked and served as a game site would, it runs', async () => {
    const zip = await makeZip('served');
    const dir = join(work, 'unpacked');
    await python('import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])', zip, dir);
    const server = await web.servePage({}, { dir });
    const browser = await web.launch();
    try {
      const page = await web.startedWithNo(browser, server.url);
      await web.runTicks(page, 2);
      assert.equal(await web.framesRun(page), 3);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
