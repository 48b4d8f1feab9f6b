// page.js -- the page around the program: its question, the picture's place, the lock, the lines,
// the touch controls and the offline copy.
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
  const touchLayer = byId('touch');
  const stick = byId('stick');
  const knob = byId('knob');
  const closeButton = byId('close');
  // The build's version: every file the page loads is asked for by it, so that an offline copy of
  // an older version never mixes its files with this one's.
  const version = document.querySelector('meta[name="version"]').content;
  const versioned = (file) => `${file}?v=${encodeURIComponent(version)}`;

  let context = null;
  let scale = 1;              // device pixels a picture pixel, a whole number
  let loaded = false;         // the program's runtime is up
  let startWith = null;       // an answer given before it was
  let state = 'asking';       // asking, starting, running, ended
  let lastPointer = null;     // the pointer's last place over the page, for an answer given by key
  let touched = false;        // the page has been touched: the touch controls are shown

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
    showTouchControls();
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
      // A phone turns the picture sideways, where the browser lets a full-screen page ask.
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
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
    showTouchControls();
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
    // A tap needs no lock (phones have none): the fingers look. A click's pointer type says which
    // it was; an answer by key is the mouse's.
    const byTouch = event ? (event.pointerType ? event.pointerType === 'touch' : touched) : false;
    // In this order: full screen uses up the click's user activation, and a lock asked after it is refused.
    if (!byTouch) askLock();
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

  // Touch controls: shown once the page is touched, so a mouse and keyboard never see them, and
  // only while the program runs. Drawn by the page over the picture, never into its pixels.
  const W = 1, A = 2, S = 4, D = 8;  // the stick's keys, as web_platform.h numbers them
  const deadZone = 12;               // CSS pixels of push that hold no key
  const stickReach = 36;             // how far the knob follows the thumb
  let stickFinger = null;            // { id, x, y }: where the left thumb landed, CSS pixels
  let lookFinger = null;             // { id, x, y }: the right finger, whole device pixels

  function showTouchControls() {
    const shown = touched && state === 'running';
    touchLayer.hidden = !shown;
    closeButton.hidden = !shown;
    if (!shown) {
      stickFinger = null;
      lookFinger = null;
      stick.hidden = true;
    }
  }

  // The keys a push of (dx, dy) from the landing point holds: eight sectors of 45 degrees, so a
  // diagonal holds two.
  function stickKeys(dx, dy) {
    const push = Math.hypot(dx, dy);
    if (push < deadZone) return 0;
    const slant = Math.sin(Math.PI / 8) * push;
    return (dy < -slant ? W : 0) | (dx < -slant ? A : 0) | (dy > slant ? S : 0) | (dx > slant ? D : 0);
  }

  const call = (name, ...args) => { if (state === 'running' && Module[name]) Module[name](...args); };
  const devicePixels = (v) => Math.round(v * (window.devicePixelRatio || 1));

  function moveStick(t) {
    const dx = t.clientX - stickFinger.x;
    const dy = t.clientY - stickFinger.y;
    const push = Math.hypot(dx, dy);
    const follow = push > stickReach ? stickReach / push : 1;
    knob.style.transform = `translate(${dx * follow}px, ${dy * follow}px)`;
    call('_vestigon_touch_keys', stickKeys(dx, dy));
  }

  function onTouchStart(event) {
    event.preventDefault();  // no scrolling, no zoom, no mouse events made up from the touch
    const box = stage.getBoundingClientRect();
    for (const t of event.changedTouches) {
      if (t.clientX < box.left + box.width / 2) {
        if (stickFinger) continue;
        stickFinger = { id: t.identifier, x: t.clientX, y: t.clientY };
        stick.style.left = `${t.clientX - box.left}px`;
        stick.style.top = `${t.clientY - box.top}px`;
        knob.style.transform = '';
        stick.hidden = false;
      } else if (!lookFinger) {
        lookFinger = { id: t.identifier, x: devicePixels(t.clientX), y: devicePixels(t.clientY) };
      }
    }
  }

  function onTouchMove(event) {
    event.preventDefault();
    for (const t of event.changedTouches) {
      if (stickFinger && t.identifier === stickFinger.id) moveStick(t);
      else if (lookFinger && t.identifier === lookFinger.id) {
        // Whole device pixels from where the finger was, as a mouse reports its movement.
        const x = devicePixels(t.clientX);
        const y = devicePixels(t.clientY);
        if (x !== lookFinger.x || y !== lookFinger.y) call('_vestigon_touch_look', x - lookFinger.x, y - lookFinger.y);
        lookFinger.x = x;
        lookFinger.y = y;
      }
    }
  }

  function onTouchEnd(event) {
    event.preventDefault();
    for (const t of event.changedTouches) {
      if (stickFinger && t.identifier === stickFinger.id) {
        stickFinger = null;
        stick.hidden = true;
        call('_vestigon_touch_keys', 0);
      } else if (lookFinger && t.identifier === lookFinger.id) lookFinger = null;
    }
  }

  function listenToTouches() {
    document.addEventListener('touchstart', () => {
      if (touched) return;
      touched = true;
      showTouchControls();
    }, { capture: true, passive: true });
    for (const [name, handler] of [['touchstart', onTouchStart], ['touchmove', onTouchMove],
      ['touchend', onTouchEnd], ['touchcancel', onTouchEnd]]) {
      touchLayer.addEventListener(name, handler, { passive: false });
    }
    closeButton.addEventListener('click', () => call('_vestigon_close'));
  }

  // Installed or visited once, the page runs without a network (sw.js); not in another site's
  // frame, where a game site shows it and such a copy is not the page's to keep.
  function keepOffline() {
    let framed = true;
    try {
      framed = window.top !== window.self;
    } catch (e) {
      // a frame that cannot even compare is framed
    }
    if (framed || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(() => {});  // without it the page runs all the same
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
      locateFile: (file) => versioned(file),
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
    script.src = versioned('vestigon.js');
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
  // A mouse's click on the picture takes the lock again; the touch layer lies over it once touched.
  const retakeLock = (e) => {
    if (state === 'running' && e.pointerType !== 'touch' && document.pointerLockElement !== canvas) askLock();
  };
  canvas.addEventListener('click', retakeLock);
  touchLayer.addEventListener('click', retakeLock);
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
  if (screen.orientation) screen.orientation.addEventListener('change', fit);
  listenToTouches();
  keepOffline();
  fit();
  watchRatio();
  load();
})();
