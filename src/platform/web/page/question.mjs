// question.mjs -- the program's question, asked by the page before the program starts: its
// caption, text and buttons, the keys a question box answers by, and a game pad's D-pad and A.
import { answers, question, standardPad, title } from './constants.mjs?v=@VERSION@';
import { readPads } from './pads.mjs?v=@VERSION@';

// Shows the question in `box` (its caption and text elements, and the Yes, No and Cancel buttons);
// `answered(answer, event, how)` once, with the click (null for a key or a pad) and how it was
// given ('pad' for a pad).
export function ask({ box, caption, text, buttons }, answered) {
  const values = [answers.yes, answers.no, answers.cancel];
  caption.textContent = title;
  text.textContent = question;
  let stopPads = () => {};
  let open = true;
  const give = (answer, event, how) => {
    if (!open) return;
    open = false;
    box.hidden = true;
    document.removeEventListener('keydown', onKey);
    stopPads();
    answered(answer, event, how);
  };
  const here = () => buttons.indexOf(document.activeElement);
  const step = (by) => buttons[(Math.max(here(), 0) + by + buttons.length) % buttons.length].focus();
  function onKey(event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      give(answers.cancel, null);
    } else if (event.key === 'Enter' && !buttons.includes(document.activeElement)) {
      event.preventDefault();
      give(answers.yes, null);
    } else if (event.key === 'Tab') {
      // Tab goes round the three buttons, as in a question box.
      event.preventDefault();
      if (here() < 0) buttons[0].focus();
      else step(event.shiftKey ? -1 : 1);
    }
  }
  // The D-pad steps (down or right 1, up or left -1) and A answers, once for each press; what is
  // down at the first reading is no press.
  let was = null;
  stopPads = readPads((pads) => {
    const down = (i) => pads.some((p) => p.buttons[i] && p.buttons[i].pressed);
    const now = {
      step: down(standardPad.down) || down(standardPad.right) ? 1 : down(standardPad.up) || down(standardPad.left) ? -1 : 0,
      a: down(standardPad.a),
    };
    if (was && now.step !== 0 && now.step !== was.step) step(now.step);
    if (was && now.a && !was.a) give(values[Math.max(here(), 0)], null, 'pad');
    was = now;
  });
  buttons.forEach((button, i) => button.addEventListener('click', (e) => give(values[i], e)));
  document.addEventListener('keydown', onKey);
  box.hidden = false;
  buttons[0].focus();  // Yes is the default
}
