// question.mjs -- the program's question, asked by the page before the program starts: its
// caption, text and buttons, the keys a question box answers by, and a game pad's D-pad and A.
import { answers, question, title } from './constants.mjs?v=@VERSION@';

// The "standard" mapping's buttons: A, and the D-pad's up, down, left and right.
const padButtons = { a: 0, up: 12, down: 13, left: 14, right: 15 };

// Calls `moved(step)` when the D-pad is pressed (1 down or right, -1 up or left) and `pressed()`
// when A is, once for each press, in every animation callback until `open()` is false. What is
// down at the first reading is no press.
function watchPads(open, moved, pressed) {
  let was = null;
  function read() {
    if (!open()) return;
    const pads = navigator.getGamepads ? [...navigator.getGamepads()].filter((p) => p && p.connected && p.mapping === 'standard') : [];
    const down = (i) => pads.some((p) => p.buttons[i] && p.buttons[i].pressed);
    const now = {
      step: down(padButtons.down) || down(padButtons.right) ? 1 : down(padButtons.up) || down(padButtons.left) ? -1 : 0,
      a: down(padButtons.a),
    };
    if (was && now.step !== 0 && now.step !== was.step) moved(now.step);
    if (was && now.a && !was.a) pressed();
    was = now;
    if (open()) requestAnimationFrame(read);
  }
  requestAnimationFrame(read);
}

// Shows the question; `answered(answer, event, how)` once, with the click (null for a key or a
// pad) and how it was given ('pad' for a pad).
export function ask(box, answered) {
  const byId = (id) => document.getElementById(id);
  const buttons = [byId('yes'), byId('no'), byId('cancel')];
  const values = [answers.yes, answers.no, answers.cancel];
  byId('question-title').textContent = title;
  byId('question-text').textContent = question;
  let open = true;
  const give = (answer, event, how) => {
    if (!open) return;
    open = false;
    box.hidden = true;
    document.removeEventListener('keydown', onKey);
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
  buttons.forEach((button, i) => button.addEventListener('click', (e) => give(values[i], e)));
  document.addEventListener('keydown', onKey);
  watchPads(() => open, step, () => give(values[Math.max(here(), 0)], null, 'pad'));
  box.hidden = false;
  buttons[0].focus();  // Yes is the default
}
