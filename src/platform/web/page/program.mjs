// program.mjs -- the bridge to the program: vestigon.js and vestigon.wasm loaded as a module of
// their own (no globals), the calls into the program, and the page's side of the calls it makes
// back. Both lists are the program's (bridge.h, through constants.mjs); the build checks that
// this file calls only what the program exports, and main.mjs answers every callback.
import { pageCallbacks, programCalls } from './constants.mjs?v=@VERSION@';

// Resolves to the program once its runtime is up; rejects with the line to say when it cannot
// load. `page`: what the program calls back; `versioned(file)`: a file's address at this version.
export async function loadProgram(page, versioned) {
  const missing = pageCallbacks.filter((name) => typeof page[name] !== 'function');
  if (missing.length > 0) throw new Error(`Vestigon's page lacks what the program calls: ${missing.join(', ')}.`);
  let factory;
  try {
    factory = (await import(versioned('./vestigon.js'))).default;
  } catch (e) {
    throw new Error('Vestigon could not load its program (vestigon.js is missing).');
  }
  let loaded = false;
  let pictureShown = false;
  let module;
  try {
    module = await factory({
      locateFile: (file) => versioned(file),
      onAbort() { if (loaded) page.failed('Vestigon stopped after an error.'); },
      print() {},
      printErr() {},
      page: {
        ...page,
        show(picture) {
          pictureShown = true;
          page.show(picture);
        },
      },
    });
  } catch (e) {
    throw new Error('Vestigon could not load its program (vestigon.wasm is missing or damaged).');
  }
  const call = Object.fromEntries(programCalls.map((name) => [name, module[`_${name}`]]));
  // A program of another version (an offline copy's, a proxy's) exports other calls.
  if (Object.values(call).some((f) => typeof f !== 'function')) throw new Error('Vestigon could not load its program (vestigon.js is of another version).');
  loaded = true;
  return {
    // In the click on the answer: `at` is where it was, in picture pixels.
    start: (answer, at) => call.vestigon_start(answer, at.x, at.y),
    touchStick: (dx, dy) => call.vestigon_touch_stick(dx, dy),
    touchLook: (from, to) => call.vestigon_touch_look(from.x, from.y, to.x, to.y),
    mouseMove: (dx, dy) => call.vestigon_mouse_move(dx, dy),
    // The page's area moved on the screen by (dx, dy) at `atMs` (performance.now()): motion the
    // browser reports as the mouse's, which turns nothing.
    pageMoved: (dx, dy, atMs) => call.vestigon_pointer_moved_by_page(dx, dy, atMs),
    padsConnected: (connected) => call.vestigon_pads_connected(connected ? 1 : 0),
    close: () => call.vestigon_close(),
    diagnostics: () => ({
      pictureShown,
      framesRun: call.vestigon_frames_run(),
      deadlinesPassed: call.vestigon_deadlines_passed(),
    }),
  };
}
