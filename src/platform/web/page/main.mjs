// main.mjs -- the page around the program: one state and its transitions (asking, loading,
// running, ended), the lines beside the picture, full screen and the pointer lock. The other
// modules each do one job: layout.mjs the picture's place, question.mjs the question,
// program.mjs the bridge to the program, touch.mjs the touch controls, motion.mjs the mouse's
// motion under the lock, offline.mjs the offline copy.
import { fitPicture, pictureSpot } from './layout.mjs?v=@VERSION@';
import { ask } from './question.mjs?v=@VERSION@';
import { loadProgram } from './program.mjs?v=@VERSION@';
import { touchControls } from './touch.mjs?v=@VERSION@';
import { lockedMotion } from './motion.mjs?v=@VERSION@';
import { keepOffline } from './offline.mjs?v=@VERSION@';
import { answers, picture } from './constants.mjs?v=@VERSION@';

const byId = (id) => document.getElementById(id);
const stage = byId('stage');
const questionBox = byId('question');
const canvas = byId('picture');
const lineBox = byId('line');
const again = byId('again');
// The build's version: every file the page loads is asked for by it, so that an offline copy of
// an older version never mixes its files with this one's.
const version = document.querySelector('meta[name="version"]').content;
const versioned = (file) => `${file}?v=${encodeURIComponent(version)}`;

const lines = {
  lockLost: 'Click the picture to look around again; Escape ends Vestigon.',
  lockRefused: 'The pointer lock was refused: click the picture to look around.',
  noLock: 'This browser has no pointer lock: the keys walk, the mouse does not look around.',
  noFullScreen: 'This browser offers no full screen here: Vestigon fills the window.',
  fullScreenRefused: 'Full screen was refused: Vestigon runs on the page.',
  fullScreenLeft: 'The browser took Escape to leave full screen: click the picture to look around again; Escape again ends Vestigon.',
};

// Everything the page knows. `phase`: asking (the question shown), loading (answered before the
// program was loaded), running, ended. Only go() changes the phase.
const state = {
  phase: 'asking',
  program: null,         // the loaded program (program.mjs)
  answered: null,        // { answer, at, notice } given while loading
  fullScreen: false,     // the stage is full screen, as the answer asked
  line: '',              // what the line says, and which of `lines` it is, if one
  lineKind: null,
  touched: false,        // the page has been touched: the touch controls are shown
  padUsed: false,        // a pad used since the last touch: the touch controls are hidden
  pointerType: 'mouse',  // the last pointer that went down
  pointer: null,         // the pointer's last place over the page, for an answer given by key
};

const layout = fitPicture(stage, canvas);
const touch = touchControls({ stage, layer: byId('touch'), stick: byId('stick'), knob: byId('knob'), closeButton: byId('close') },
  () => (state.phase === 'running' ? state.program : null));
let context = null;

function showTouch() { touch.show(state.touched && !state.padUsed && state.phase === 'running'); }

function say(text, kind = null) {
  state.line = text;
  state.lineKind = kind;
  lineBox.textContent = text;
}

function leaveFullScreenAndLock() {
  if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
  if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
}

// The one place the phase changes, with what each phase shows. `line`: the line to say, if any;
// `offerAgain`: the Start again button, once ended.
function go(phase, { line = null, offerAgain = true } = {}) {
  if (state.phase === 'ended') return;  // nothing comes back from the end but a reload
  state.phase = phase;
  if (line !== null) say(line);
  if (phase !== 'asking') questionBox.hidden = true;
  showTouch();
  if (phase === 'ended') {
    leaveFullScreenAndLock();
    canvas.classList.remove('no-pointer');
    again.hidden = !offerAgain;
  }
}

const fail = (text) => go('ended', { line: text });

// The lock only ever in a click: a browser refuses it otherwise, and a page should not try.
// Returns the line to say where there is none.
function askLock() {
  if (!canvas.requestPointerLock) return lines.noLock;
  try {
    const asked = canvas.requestPointerLock();
    if (asked && asked.catch) asked.catch(() => {});
  } catch (e) {
    // refused at once: pointerlockerror says so
  }
  return null;
}

// Returns the line to say where there is no full screen (an iPhone's browsers have none): the
// stage is the window, and the picture fills it by whole factors all the same.
function askFullScreen() {
  if (!stage.requestFullscreen) return lines.noFullScreen;
  stage.requestFullscreen().then(() => {
    if (state.phase === 'ended') return;
    state.fullScreen = true;
    // Escape then reaches the page instead of leaving full screen, where the browser can do it.
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
    // A phone turns the picture sideways, where the browser lets a full-screen page ask.
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
  }, () => {
    // Refused while the program still loads: said once it runs, or its start would clear it.
    if (state.phase === 'loading') state.answered.notice = lines.fullScreenRefused;
    else say(lines.fullScreenRefused);
  });
  return null;
}

// Alt+Enter, as on the desktop: full screen and back (the keypress is the gesture the browser
// asks for). Left by the page itself, the line says nothing of Escape.
function toggleFullScreen() {
  if (!document.fullscreenElement) {
    const missing = askFullScreen();
    if (missing) say(missing);
    return;
  }
  state.fullScreen = false;
  document.exitFullscreen().catch(() => {});
}

// `notice`: what the answer could not have, said once the program runs.
function start(answer, at, notice) {
  go('running', { line: notice ?? '' });
  try {
    state.program.start(answer, at);  // a program that ends at once calls ended()
  } catch (e) {
    fail(`Vestigon stopped: ${e && e.message ? e.message : e}`);
  }
}

function answered(answer, event, how) {
  if (state.phase !== 'asking') return;  // a failure came first
  if (answer === answers.cancel) {
    go('ended', { line: 'Vestigon ended.' });
    return;
  }
  // A finger needs no lock (phones have none): the fingers look. A pad's press is no user
  // activation, so a lock would be refused: the pad looks. An answer by key is the mouse's.
  const byFinger = event !== null && state.pointerType !== 'mouse';
  // In this order: full screen uses up the click's user activation, and a lock asked after it is refused.
  const noLock = byFinger || how === 'pad' ? null : askLock();
  const notice = (answer === answers.yes ? askFullScreen() : null) ?? noLock;
  const where = event && event.detail > 0 ? { x: event.clientX, y: event.clientY } : state.pointer;
  const at = where ? pictureSpot(canvas, where) : { x: picture.width / 2, y: picture.height / 2 };
  if (state.program) start(answer, at, notice);
  else {
    state.answered = { answer, at, notice };
    go('loading', { line: 'Loading…' });
  }
}

// What the program calls (web_platform.cpp).
const page = {
  show(image) { context.putImageData(image, 0, 0); },
  scale: () => layout.scale(),
  hidePointer() { canvas.classList.add('no-pointer'); },
  lockChanged(locked) {
    if (state.phase !== 'running') return;
    if (!locked) {
      if (state.lineKind !== 'escape') say(lines.lockLost, 'lock');  // which says it too
    }
    else if (state.lineKind === 'lock' || state.lineKind === 'escape') say('');  // other lines, a refused full screen, stay
  },
  ended() { go('ended', { line: 'Vestigon ended.' }); },
  padUsed() {
    state.padUsed = true;
    showTouch();
  },
  failed: fail,
};

// What the tests and the benchmark read, and nothing else does: whether the program loaded and
// a picture was shown, the frames it ran and the deadlines that passed.
window.vestigonDiagnostics = () => ({
  loaded: state.program !== null,
  ...(state.program ? state.program.diagnostics() : { pictureShown: false, framesRun: 0, deadlinesPassed: 0 }),
});

// Pointer Events tell mouse, pen and finger apart; a pen is a finger here. The first finger
// shows the touch controls.
document.addEventListener('pointerdown', (e) => {
  state.pointerType = e.pointerType;
  if (e.pointerType !== 'mouse' && (!state.touched || state.padUsed)) {
    state.touched = true;
    state.padUsed = false;
    showTouch();
  }
}, { capture: true, passive: true });
document.addEventListener('pointermove', (e) => { state.pointer = { x: e.clientX, y: e.clientY }; }, { passive: true });
lockedMotion((dx, dy) => { if (state.phase === 'running') state.program.mouseMove(dx, dy); });
document.addEventListener('keydown', (e) => {
  if (state.phase !== 'running' || e.key !== 'Enter' || !e.altKey || e.repeat) return;
  e.preventDefault();
  toggleFullScreen();
});
// A mouse's click on the picture takes the lock again; the touch layer lies over it once touched.
const retakeLock = () => {
  if (state.phase === 'running' && state.pointerType === 'mouse' && document.pointerLockElement !== canvas) askLock();
};
canvas.addEventListener('click', retakeLock);
byId('touch').addEventListener('click', retakeLock);
document.addEventListener('pointerlockerror', () => {
  if (state.phase === 'running') say(lines.lockRefused, 'lock');
});
// Full screen and the lock come some time after they are asked: one that arrives after the
// end, a failure in the same click for one, is let go at once.
const leaveIfEnded = () => { if (state.phase === 'ended') leaveFullScreenAndLock(); };
document.addEventListener('fullscreenchange', () => {
  leaveIfEnded();
  // Left while running: where Escape cannot be kept (no Keyboard Lock), the browser took it.
  if (state.fullScreen && !document.fullscreenElement && state.phase === 'running') {
    state.fullScreen = false;
    if (!(navigator.keyboard && navigator.keyboard.lock)) say(lines.fullScreenLeft, 'escape');
  }
});
document.addEventListener('pointerlockchange', leaveIfEnded);
again.addEventListener('click', () => window.location.reload());
keepOffline();

if (typeof WebAssembly !== 'object') fail('This browser has no WebAssembly: Vestigon cannot run here.');
else if (!(context = canvas.getContext('2d', { alpha: false }))) fail('This browser cannot draw on a 2D canvas: Vestigon cannot run here.');
else {
  loadProgram(page, versioned).then((program) => {
    state.program = program;
    if (state.phase === 'loading') start(state.answered.answer, state.answered.at, state.answered.notice);
  }, (e) => fail(e.message));
  ask(questionBox, answered);
}
