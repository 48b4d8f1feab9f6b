// program.mjs -- the bridge to the program: vestigon.js and vestigon.wasm loaded as a module of
// their own (no globals), the calls into the program, and the page's side of the calls it makes
// back (web_platform.cpp: show a picture, the picture's scale, hide the pointer, the lock, a pad's
// use, the end).

// Resolves to the program once its runtime is up; rejects with the line to say when it cannot
// load. `page`: what the program calls back; `versioned(file)`: a file's address at this version.
export async function loadProgram(page, versioned) {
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
  loaded = true;
  return {
    // In the click on the answer: `at` is where it was, in picture pixels.
    start: (answer, at) => module._vestigon_start(answer, at.x, at.y),
    touchStick: (dx, dy) => module._vestigon_touch_stick(dx, dy),
    touchLook: (from, to) => module._vestigon_touch_look(from.x, from.y, to.x, to.y),
    mouseMove: (dx, dy) => module._vestigon_mouse_move(dx, dy),
    close: () => module._vestigon_close(),
    diagnostics: () => ({
      pictureShown,
      framesRun: module._vestigon_frames_run?.() ?? 0,
      deadlinesPassed: module._vestigon_deadlines_passed?.() ?? 0,
    }),
  };
}
