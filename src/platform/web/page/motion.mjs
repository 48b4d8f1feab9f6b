// motion.mjs -- the mouse's motion under the pointer lock, and the page's own moves on the screen
// that the browser reports as such motion: each move is handed to the program, whose settle rule
// (the desktop's too) keeps it from the view while the person's motion turns it.
//
// Firefox reports locked motion against the centre of the page's area on the screen. When that
// centre moves (full screen, the toolbar gone, the window resized), it reports the centre's move
// as motion of its own, some time later, per axis or both at once: from a window to full screen on
// a 1366 x 768 screen (-171, 0) and, the toolbar gone, (0, 86). Taking the lock puts the pointer
// at that centre, and the move from where it was comes the same way.

// Where the page's area is centred on the screen, in CSS pixels; null where the browser does not
// say (only Firefox does, and only Firefox moves it so).
function centre() {
  if (typeof window.mozInnerScreenX !== 'number') return null;
  return { x: window.mozInnerScreenX + window.innerWidth / 2, y: window.mozInnerScreenY + window.innerHeight / 2 };
}

// Calls `moved(dx, dy)` with each motion under the lock, in CSS pixels, and `pageMoved(dx, dy,
// atMs)` with each move of the page's (performance.now()'s clock) that the browser will report.
export function lockedMotion(moved, pageMoved) {
  let last = centre();
  let pointer = null;  // where the pointer last was on the page without the lock

  function changed() {
    const now = centre();
    if (now && last) pageMoved(last.x - now.x, last.y - now.y, performance.now());
    last = now;
  }
  function lockChanged() {
    changed();
    if (last && pointer && document.pointerLockElement) {
      pageMoved(window.innerWidth / 2 - pointer.x, window.innerHeight / 2 - pointer.y, performance.now());
    }
  }

  document.addEventListener('fullscreenchange', changed);
  document.addEventListener('pointerlockchange', lockChanged);
  window.addEventListener('resize', changed);
  document.addEventListener('mousemove', (e) => {
    if (!document.pointerLockElement) pointer = { x: e.clientX, y: e.clientY };
    else moved(e.movementX, e.movementY);
  });
}
