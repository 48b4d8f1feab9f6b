// main.mjs -- the page around the program: one state and its transitions (asking, loading,
// running, ended), the lines beside the picture, Alt+Enter, the pointer's kind, the diagnostics
// and the boot. The other modules each do one job: layout.mjs the picture's place, question.mjs
// the question, program.mjs the bridge to the program, screen.mjs full screen and the pointer
// lock, touch.mjs the touch controls, motion.mjs the mouse's motion under the lock, pads.mjs the
// game pads, offline.mjs the offline copy.
import { fitPicture, pictureSpot } from './layout.mjs?v=@VERSION@';
import { ask } from './question.mjs?v=@VERSION@';
import { loadProgram } from './program.mjs?v=@VERSION@';
import { screenModes } from './screen.mjs?v=@VERSION@';
import { touchControls } from './touch.mjs?v=@VERSION@';
import { lockedMotion } from './motion.mjs?v=@VERSION@';
import { anyConnected, watchConnected } from './pads.mjs?v=@VERSION@';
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
  ended: 'Vestigon ended.',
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
  lineKind: null,        // which of `lines` the line says, where it says one that may go again
  touched: false,        // the page has been touched: the touch controls are shown
  padUsed: false,        // a pad used since the last touch: the touch controls are hidden
  pointerType: 'mouse',  // the last pointer that went down
  pointer: null,         // the pointer's last place over the page, for an answer given by key
  pageMoves: [],         // the page's moves on the screen before the program runs, for its start
};

const layout = fitPicture(stage, canvas);
const touch = touchControls({ stage, layer: byId('touch'), stick: byId('stick'), knob: byId('knob'), closeButton: byId('close') },
  () => (state.phase === 'running' ? state.program : null));
const modes = screenModes(stage, canvas, () => state.phase === 'ended', {
  refused() {
    // Refused while the program still loads: said once it runs, or its start would clear it.
    if (state.phase === 'loading') state.answered.notice = lines.fullScreenRefused;
    else say(lines.fullScreenRefused);
  },
  // Left while running: where Escape cannot be kept (no Keyboard Lock), the browser took it.
  leftByBrowser(keptEscape) {
    if (state.phase === 'running' && !keptEscape) say(lines.fullScreenLeft, 'escape');
  },
});
let context = null;

function showTouch() { touch.show(state.touched && !state.padUsed && state.phase === 'running'); }

function say(text, kind = null) {
  state.lineKind = kind;
  lineBox.textContent = text;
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
    modes.leave();
    canvas.classList.remove('no-pointer');
    again.hidden = !offerAgain;
  }
}

const fail = (text) => go('ended', { line: text });

// `notice`: what the answer could not have, said once the program runs.
function start(answer, at, notice) {
  go('running', { line: notice ?? '' });
  try {
    state.program.padsConnected(anyConnected());
    state.program.start(answer, at);  // a program that ends at once calls ended()
    for (const [dx, dy, atMs] of state.pageMoves) state.program.pageMoved(dx, dy, atMs);
    state.pageMoves = [];
  } catch (e) {
    fail(`Vestigon stopped: ${e && e.message ? e.message : e}`);
  }
}

function answered(answer, event, how) {
  if (state.phase !== 'asking') return;  // a failure came first
  if (answer === answers.cancel) {
    go('ended', { line: lines.ended });
    return;
  }
  // A finger needs no lock (phones have none): the fingers look. A pad's press is no user
  // activation, so a lock would be refused: the pad looks. An answer by key is the mouse's.
  const byFinger = event !== null && state.pointerType !== 'mouse';
  // In this order: full screen uses up the click's user activation, and a lock asked after it is refused.
  const noLock = byFinger || how === 'pad' ? null : modes.askLock();
  const notice = lines[(answer === answers.yes ? modes.askFullScreen() : null) ?? noLock] ?? null;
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
  ended() { go('ended', { line: lines.ended }); },
  // At each tick a pad is used.
  padUsed() {
    if (state.padUsed) return;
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
lockedMotion((dx, dy) => { if (state.phase === 'running') state.program.mouseMove(dx, dy); }, (dx, dy, atMs) => {
  if (state.phase === 'running') state.program.pageMoved(dx, dy, atMs);
  else if (state.phase !== 'ended') state.pageMoves.push([dx, dy, atMs]);
});
watchConnected((connected) => { if (state.phase === 'running') state.program.padsConnected(connected); });
document.addEventListener('keydown', (e) => {
  if (state.phase !== 'running' || e.key !== 'Enter' || !e.altKey || e.repeat) return;
  e.preventDefault();
  const missing = modes.toggleFullScreen();
  if (missing) say(lines[missing]);
});
// A mouse's click on the picture takes the lock again; the touch layer lies over it once touched.
const retakeLock = () => {
  if (state.phase === 'running' && state.pointerType === 'mouse' && !modes.locked()) modes.askLock();
};
canvas.addEventListener('click', retakeLock);
byId('touch').addEventListener('click', retakeLock);
document.addEventListener('pointerlockerror', () => {
  if (state.phase === 'running') say(lines.lockRefused, 'lock');
});
again.addEventListener('click', () => window.location.reload());
keepOffline();

if (typeof WebAssembly !== 'object') fail('This browser has no WebAssembly: Vestigon cannot run here.');
else if (!(context = canvas.getContext('2d', { alpha: false }))) fail('This browser cannot draw on a 2D canvas: Vestigon cannot run here.');
else {
  loadProgram(page, versioned).then((program) => {
    state.program = program;
    if (state.phase === 'loading') start(state.answered.answer, state.answered.at, state.answered.notice);
  }, (e) => fail(e.message));
  const buttons = ['yes', 'no', 'cancel'].map(byId);
  ask({ box: questionBox, caption: byId('question-title'), text: byId('question-text'), buttons }, answered);
}
