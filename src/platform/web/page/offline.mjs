// offline.mjs -- installed or visited once, the page runs without a network (sw.js); not in
// another site's frame, where a game site shows it and such a copy is not the page's to keep.
export function keepOffline() {
  let framed = true;
  try {
    framed = window.top !== window.self;
  } catch (e) {
    // a frame that cannot even compare is framed
  }
  if (framed || !('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch(() => {});  // without it the page runs all the same
}
