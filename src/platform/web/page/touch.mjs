// touch.mjs -- the touch controls, by Pointer Events: a stick where the left thumb lands walks,
// a finger on the right half looks, the close button ends. Drawn by the page over the picture,
// never into its pixels; shown only while the program runs on a page that has been touched.
const stickReach = 36;  // how far the knob follows the thumb, CSS pixels

// `program()`: the running program, or null; its touchStick, touchLook and close are called. The
// program holds the keys the stick's push leans to, as it does a pad's.
export function touchControls({ stage, layer, stick, knob, closeButton }, program) {
  let stickFinger = null;  // { id, x, y }: where the left thumb landed, CSS pixels
  let lookFinger = null;   // { id, x, y }: where the right finger was, CSS pixels
  const fingers = (e) => e.pointerType !== 'mouse';  // a pen is a finger

  function lift(e) {
    if (stickFinger && e.pointerId === stickFinger.id) {
      stickFinger = null;
      stick.hidden = true;
      program()?.touchStick(0, 0);
    } else if (lookFinger && e.pointerId === lookFinger.id) lookFinger = null;
  }

  layer.addEventListener('pointerdown', (e) => {
    if (!fingers(e)) return;
    e.preventDefault();  // no mouse events made up from the touch
    const box = stage.getBoundingClientRect();
    if (e.clientX < box.left + box.width / 2) {
      if (stickFinger) return;
      stickFinger = { id: e.pointerId, x: e.clientX, y: e.clientY };
      stick.style.left = `${e.clientX - box.left}px`;
      stick.style.top = `${e.clientY - box.top}px`;
      knob.style.transform = '';
      stick.hidden = false;
    } else if (!lookFinger) {
      lookFinger = { id: e.pointerId, x: e.clientX, y: e.clientY };
    }
  });
  layer.addEventListener('pointermove', (e) => {
    if (stickFinger && e.pointerId === stickFinger.id) {
      const dx = e.clientX - stickFinger.x;
      const dy = e.clientY - stickFinger.y;
      const push = Math.hypot(dx, dy);
      const follow = push > stickReach ? stickReach / push : 1;
      knob.style.transform = `translate(${dx * follow}px, ${dy * follow}px)`;
      program()?.touchStick(dx, dy);
    } else if (lookFinger && e.pointerId === lookFinger.id) {
      // From where the finger was: the program takes both places to whole device pixels.
      const to = { x: e.clientX, y: e.clientY };
      program()?.touchLook(lookFinger, to);
      lookFinger = { id: lookFinger.id, ...to };
    }
  });
  layer.addEventListener('pointerup', lift);
  layer.addEventListener('pointercancel', lift);
  closeButton.addEventListener('click', () => program()?.close());

  return {
    // The controls shown or hidden; hidden, they let go of every finger.
    show(shown) {
      layer.hidden = !shown;
      closeButton.hidden = !shown;
      if (!shown) {
        if (stickFinger) program()?.touchStick(0, 0);  // what the stick held is let go with it
        stickFinger = null;
        lookFinger = null;
        stick.hidden = true;
      }
    },
  };
}
