// pads.mjs -- the browser's game pads: whether one is connected, as the gamepad events say, and
// the one poller that reads the standard mapping's pads at each animation callback for the page's
// readers (the question), and only while one is connected and someone reads. The program reads
// its own once a tick, and only while this module says one is connected.
import { standardPad } from './constants.mjs?v=@VERSION@';

const readers = new Set();
const connectedWatchers = new Set();
let connected = false;
let polling = false;

const connectedPads = () => (navigator.getGamepads ? [...navigator.getGamepads()].filter((p) => p && p.connected) : []);

function poll() {
  polling = connected && readers.size > 0;
  if (!polling) return;
  const pads = connectedPads().filter((p) => p.mapping === standardPad.mapping);
  for (const read of readers) read(pads);
  requestAnimationFrame(poll);
}

function startPolling() {
  if (!polling && connected && readers.size > 0) {
    polling = true;
    requestAnimationFrame(poll);
  }
}

// Each event says one pad came or went; the others are as they were, so all are counted again.
function recount() {
  const now = connectedPads().length > 0;
  if (now === connected) return;
  connected = now;
  for (const watch of connectedWatchers) watch(connected);
  startPolling();
}
window.addEventListener('gamepadconnected', recount);
window.addEventListener('gamepaddisconnected', recount);
recount();

// `read(pads)` at each animation callback while a pad is connected, with the standard pads;
// returns the call that stops it.
export function readPads(read) {
  readers.add(read);
  startPolling();
  return () => readers.delete(read);
}

// Whether any pad is connected; `watch(connected)` whenever that changes.
export const anyConnected = () => connected;
export function watchConnected(watch) { connectedWatchers.add(watch); }
