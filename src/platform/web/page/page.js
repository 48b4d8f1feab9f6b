// page.js -- the page around the program: its question, the picture's place, the lock, the lines.
'use strict';

(() => {
  const Answer = { yes: 1, no: 0, cancel: -1 };
  const byId = (id) => document.getElementById(id);
  const stage = byId('stage');
  const canvas = byId('picture');
  const question = byId('question');
  const line = byId('line');
  const again = byId('again');
  const buttons = [byId('yes'), byId('no'), byId('cancel')];

  let context = null;
  let scale = 1;              // device pixels a picture pixel, a whole number
  let loaded = false;         // the program's runtime is up
  let startWith = null;       // an answer given before it was
  let state = 'asking';       // asking, starting, running, ended
  let lastPointer = null;     // the pointer's last place over the page, for an answer given by key

  const say = (text) => { line.textContent = text; };
  const lockLost = 'Click the picture to look around again.';
  const lockRefused = 'The pointer lock was refused: click the picture to look around.';
  const lockLines = [lockLost, lockRefused];

  // The picture at the largest whole multiple of 320 x 240 device pixels that fits, centred,
  // its corner on a whole device pixel so that no pixel is resampled.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = stage.clientHeight * ratio;
    scale = Math.max(1, Math.min(Math.floor(width / 320), Math.floor(height / 240)));
    canvas.style.width = `${(320 * scale) / ratio}px`;
    canvas.style.height = `${(240 * scale) / ratio}px`;
    canvas.style.left = `${Math.max(0, Math.floor((width - 320 * scale) / 2)) / ratio}px`;
    canvas.style.top = `${Math.max(0, Math.floor((height - 240 * scale) / 2)) / ratio}px`;
  }

  // Browser zoom changes devicePixelRatio, often without a resize: watch the ratio itself.
  function watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  }

  function leaveFullScreenAndLock() {
    if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  }

  function finish(text, offerAgain) {
    state = 'ended';
    question.hidden = true;
    leaveFullScreenAndLock();
    canvas.classList.remove('no-pointer');
    say(text);
    again.hidden = !offerAgain;
  }

  const fail = (text) => finish(text, true);

  // The lock only ever in a click: a browser refuses it otherwise, and a page should not try.
  function askLock() {
    if (!canvas.requestPointerLock) return;
    try {
      const asked = canvas.requestPointerLock();
      if (asked && asked.catch) asked.catch(() => {});
    } catch (e) {
      // refused at once: pointerlockerror says so
    }
  }

  function askFullScreen() {
    if (!stage.requestFullscreen) {
      say('This browser has no full screen: Vestigon runs on the page.');
      return;
    }
    stage.requestFullscreen().then(() => {
      if (state === 'ended') return;
      // Escape then reaches the page instead of leaving full screen, where the browser can do it.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
    }, () => say('Full screen was refused: Vestigon runs on the page.'));
  }

  // Where the click on the answer was, in picture pixels, clamped to the picture.
  function spot(event) {
    const at = event && event.detail > 0 ? { x: event.clientX, y: event.clientY } : lastPointer;
    if (!at) return { x: 160, y: 120 };
    const box = canvas.getBoundingClientRect();
    const clamp = (v, most) => Math.min(most, Math.max(0, v));
    return {
      x: clamp(Math.floor(((at.x - box.left) * 320) / box.width), 319),
      y: clamp(Math.floor(((at.y - box.top) * 240) / box.height), 239),
    };
  }

  function start(answer, at) {
    state = 'running';
    say('');
    let code;
    try {
      code = Module._vestigon_start(answer, at.x, at.y);
    } catch (e) {
      if (state !== 'ended') fail(`Vestigon stopped: ${e && e.message ? e.message : e}`);
      return;
    }
    if (code !== 0 && state !== 'ended') fail('Vestigon could not open its display.');
  }

  function answerWith(answer, event) {
    if (state !== 'asking') return;
    question.hidden = true;
    if (answer === Answer.cancel) {
      finish('Vestigon ended.', true);
      return;
    }
    // In this order: full screen uses up the click's user activation, and a lock asked after it is refused.
    askLock();
    if (answer === Answer.yes) askFullScreen();
    const at = spot(event);
    if (loaded) start(answer, at);
    else {
      state = 'starting';
      startWith = { answer, at };
      say('Loading…');
    }
  }

  function onQuestionKey(event) {
    if (state !== 'asking' || question.hidden) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      answerWith(Answer.cancel, null);
    } else if (event.key === 'Enter' && !buttons.includes(document.activeElement)) {
      event.preventDefault();
      answerWith(Answer.yes, null);
    } else if (event.key === 'Tab') {
      // Tab goes round the three buttons, as in a question box.
      event.preventDefault();
      const here = buttons.indexOf(document.activeElement);
      const step = event.shiftKey ? buttons.length - 1 : 1;
      buttons[(here < 0 ? 0 : here + step) % buttons.length].focus();
    }
  }

  // What the program calls (web_platform.cpp).
  window.VestigonPage = {
    show(picture) { context.putImageData(picture, 0, 0); },
    scale() { return scale; },
    hidePointer() { canvas.classList.add('no-pointer'); },
    lockChanged(locked) {
      if (state !== 'running') return;
      if (!locked) say(lockLost);
      else if (lockLines.includes(line.textContent)) say('');  // other lines, a refused full screen, stay
    },
    ended() { if (state !== 'ended') finish('Vestigon ended.', true); },
  };

  function load() {
    if (typeof WebAssembly !== 'object') {
      fail('This browser has no WebAssembly: Vestigon cannot run here.');
      return;
    }
    context = canvas.getContext('2d', { alpha: false });
    if (!context) {
      fail('This browser cannot draw on a 2D canvas: Vestigon cannot run here.');
      return;
    }
    window.Module = {
      onRuntimeInitialized() {
        loaded = true;
        if (startWith) start(startWith.answer, startWith.at);
      },
      onAbort() {
        if (state === 'ended') return;
        fail(loaded ? 'Vestigon stopped after an error.' : 'Vestigon could not load its program (vestigon.wasm is missing or damaged).');
      },
      print() {},
      printErr() {},
    };
    const script = document.createElement('script');
    script.src = 'vestigon.js';
    script.onerror = () => fail('Vestigon could not load its program (vestigon.js is missing).');
    document.head.appendChild(script);

    buttons[0].addEventListener('click', (e) => answerWith(Answer.yes, e));
    buttons[1].addEventListener('click', (e) => answerWith(Answer.no, e));
    buttons[2].addEventListener('click', (e) => answerWith(Answer.cancel, e));
    document.addEventListener('keydown', onQuestionKey);
    question.hidden = false;
    buttons[0].focus();  // Yes is the default
  }

  document.addEventListener('mousemove', (e) => { lastPointer = { x: e.clientX, y: e.clientY }; });
  canvas.addEventListener('click', () => { if (state === 'running' && document.pointerLockElement !== canvas) askLock(); });
  document.addEventListener('pointerlockerror', () => {
    if (state === 'running') say(lockRefused);
  });
  // Full screen and the lock come some time after they are asked: one that arrives after the
  // end, a failure in the same click for one, is let go at once.
  const leaveIfEnded = () => { if (state === 'ended') leaveFullScreenAndLock(); };
  document.addEventListener('fullscreenchange', () => { fit(); leaveIfEnded(); });
  document.addEventListener('pointerlockchange', leaveIfEnded);
  again.addEventListener('click', () => window.location.reload());
  window.addEventListener('resize', fit);
  fit();
  watchRatio();
  load();
})();
