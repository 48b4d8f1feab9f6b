// served_init.mjs -- scripts for an engine whose driver cannot run any before the page's own: the
// test server puts them first in the document that asks for them by `test-init=TOKEN`.
const scripts = new Map();
let next = 0;

// The token a document's address carries for these scripts ([{ fn, arg }]).
export function registerInit(init) {
  const token = String(++next);
  scripts.set(token, init.map(({ fn, arg }) => `(${fn})(${JSON.stringify(arg)});`).join('\n'));
  return token;
}

// For the test server: the scripts of a token, or undefined.
export const initScript = (token) => scripts.get(token);
