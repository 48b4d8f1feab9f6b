// motion.mjs -- the mouse's motion under the pointer lock, as the person made it: the browser's own
// motion around a change of the window, full screen or the lock is kept out.
//
// Firefox reports locked motion against the centre of the page's area on the screen. When that
// centre moves (full screen, the toolbar gone, the window resized), it reports the centre's move
// as motion of its own, once, and some time later: from a window to full screen on a 1366 x 768
// screen (-171, 0) and, the toolbar gone, (0, 86). Such a move, seen within a while of the change,
// is the browser's: it turns nothing.
const settleMs = 2000;  // how long after a change the browser's motion may come

// Where the page's area is centred on the screen, in CSS pixels; null where the browser does not
// say (only Firefox does, and only Firefox moves it so).
function centre() {
  if (typeof window.mozInnerScreenX !== 'number') return null;
  return { x: window.mozInnerScreenX + window.innerWidth / 2, y: window.mozInnerScreenY + window.innerHeight / 2 };
}

// Calls `moved(dx, dy)` with each motion under the lock, in CSS pixels, the browser's own left out.
export function lockedMotion(moved) {
  let last = centre();
  let owed = [];  // { dx, dy, until }: the browser's moves still to come, per axis

  function changed() {
    const now = centre();
    if (now && last) {
      const dx = Math.round(last.x - now.x);
      const dy = Math.round(last.y - now.y);
      if (dx !== 0 || dy !== 0) owed.push({ dx, dy, until: Date.now() + settleMs });
    }
    last = now;
  }
  // One axis of a motion is the browser's where it is that axis of a move still owed, to a pixel.
  const owes = (owedPart, part) => owedPart !== 0 && Math.abs(part - owedPart) <= 1;

  function onMove(e) {
    if (!document.pointerLockElement) return;
    let dx = e.movementX;
    let dy = e.movementY;
    owed = owed.filter((o) => o.until > Date.now() && (o.dx !== 0 || o.dy !== 0));
    for (const o of owed) {
      const x = owes(o.dx, dx);
      const y = owes(o.dy, dy);
      if ((x || dx === 0) && (y || dy === 0) && (x || y)) {
        if (x) { dx = 0; o.dx = 0; }
        if (y) { dy = 0; o.dy = 0; }
      }
    }
    if (dx !== 0 || dy !== 0) moved(dx, dy);
  }

  for (const type of ['fullscreenchange', 'pointerlockchange']) document.addEventListener(type, changed);
  window.addEventListener('resize', changed);
  document.addEventListener('mousemove', onMove);
}
