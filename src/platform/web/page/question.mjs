// question.mjs -- the program's question, asked by the page before the program starts: its
// caption, text and buttons, and the keys a question box answers by.
import { answers, question, title } from './constants.mjs?v=@VERSION@';

// Shows the question; `answered(answer, event)` once, with the click (null for a key).
export function ask(box, answered) {
  const byId = (id) => document.getElementById(id);
  const buttons = [byId('yes'), byId('no'), byId('cancel')];
  const values = [answers.yes, answers.no, answers.cancel];
  byId('question-title').textContent = title;
  byId('question-text').textContent = question;
  let open = true;
  const give = (answer, event) => {
    if (!open) return;
    open = false;
    box.hidden = true;
    document.removeEventListener('keydown', onKey);
    answered(answer, event);
  };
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
      const here = buttons.indexOf(document.activeElement);
      const step = event.shiftKey ? buttons.length - 1 : 1;
      buttons[(here < 0 ? 0 : here + step) % buttons.length].focus();
    }
  }
  buttons.forEach((button, i) => button.addEventListener('click', (e) => give(values[i], e)));
  document.addEventListener('keydown', onKey);
  box.hidden = false;
  buttons[0].focus();  // Yes is the default
}
