// screen.mjs -- full screen (with the Keyboard Lock on Escape and the orientation lock) and the
// pointer lock: asked for, left, and what the browser did with them.

// `stage` goes full screen, `canvas` takes the lock. `ended()`: whether the program has ended,
// when all of it is let go again. `told` hears what the page says of it: refused() when full
// screen is refused, leftByBrowser(keptEscape) when the browser, not the page, left full screen.
export function screenModes(stage, canvas, ended, told) {
  let leavingByPage = false;  // the page itself is leaving full screen (Alt+Enter): nothing to say

  function leave() {
    if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    // Rejects only where the document is no longer full screen, which is what was asked.
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  }

  // The lock only ever in a click: a browser refuses it otherwise, and a page should not try.
  // Returns 'noLock' where there is none.
  function askLock() {
    if (!canvas.requestPointerLock) return 'noLock';
    try {
      const asked = canvas.requestPointerLock();
      // A refusal comes as pointerlockerror too, which the page says: the promise adds nothing.
      if (asked && asked.catch) asked.catch(() => {});
    } catch (e) {
      // refused at once: pointerlockerror says so
    }
    return null;
  }

  // Returns 'noFullScreen' where there is none (an iPhone's browsers): the stage is the window,
  // and the picture fills it by whole factors all the same.
  function askFullScreen() {
    if (!stage.requestFullscreen) return 'noFullScreen';
    stage.requestFullscreen().then(() => {
      if (ended()) return;
      // Escape then reaches the page instead of leaving full screen, where the browser can do it.
      // Refused, the browser takes Escape, and the page says so when it does (leftByBrowser).
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      // A phone turns the picture sideways, where the browser lets a full-screen page ask; a
      // desktop refuses, and the picture fits either way.
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }, () => told.refused());
    return null;
  }

  // Alt+Enter, as on the desktop: full screen and back (the keypress is the gesture the browser
  // asks for). Returns what askFullScreen does.
  function toggleFullScreen() {
    if (!document.fullscreenElement) return askFullScreen();
    leavingByPage = true;
    document.exitFullscreen().catch(() => { leavingByPage = false; });  // not full screen after all
    return null;
  }

  // Full screen and the lock come some time after they are asked: one that arrives after the
  // end, a failure in the same click for one, is let go at once.
  const leaveIfEnded = () => { if (ended()) leave(); };
  document.addEventListener('fullscreenchange', () => {
    leaveIfEnded();
    if (document.fullscreenElement || ended()) return;
    if (!leavingByPage) told.leftByBrowser(Boolean(navigator.keyboard && navigator.keyboard.lock));
    leavingByPage = false;
  });
  document.addEventListener('pointerlockchange', leaveIfEnded);

  return { askLock, askFullScreen, toggleFullScreen, leave, locked: () => document.pointerLockElement === canvas };
}
