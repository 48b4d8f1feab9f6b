// fixtures.mjs -- the web tier's test files' one import: the driver (driver.mjs: the engine, the
// page, its clock, its pictures) and the test framework's fixtures around it.
import { after, before, test as frameworkTest } from 'node:test';
import { engine, launch, servePage, Unsupported } from './driver.mjs';

export * from './driver.mjs';
export { describe } from 'node:test';

// A test, skipped by name with the reason printed where the engine cannot make one of its steps
// (the adapter or the test throws Unsupported), never dropped silently.
export function test(name, body) {
  return frameworkTest(name, async (t) => {
    try {
      await body(t);
    } catch (e) {
      if (!(e instanceof Unsupported)) throw e;
      console.log(`# skipped in ${engine.name}: ${name}: ${e.message}`);
      t.skip(e.message);
    }
  });
}

// Throws Unsupported where the engine is one of `engines`: `what` it cannot do, and why.
export function cannotIn(engines, what) {
  if (engines.includes(engine.name)) throw new Unsupported(engine.name, what);
}

// Throws Unsupported where `feature()` is false in the page: `what` the engine cannot do without it.
export async function needs(page, feature, what) {
  if (!(await page.evaluate(feature))) throw new Unsupported(engine.name, what);
}

// One browser and one server for a test file's tests: `shared.browser`, `shared.url`, `shared.server`.
// `args`: the browser's extra switches.
export function sharedBrowserAndPage(args = []) {
  const shared = {};
  before(async () => {
    shared.browser = await launch(args);
    shared.server = await servePage();
    shared.url = shared.server.url;
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}
