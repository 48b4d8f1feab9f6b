// sw.js -- keeps this version of the page for use without a network: the page itself from the
// network first, so that no visit stays on an old build, and its files from this version's cache.
'use strict';

const version = '@VERSION@';
const cacheName = `vestigon-${version}`;
const page = 'index.html';
// The page asks for each of its files by the version, so a page of another version never finds
// this one's files, nor this one another's.
const files = @PAGE_FILES@.map((file) => (file === page ? file : `${file}?v=${version}`));

self.addEventListener('install', (event) => {
  // Past the browser's own cache: what is kept must be what the server has now.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('vestigon-') && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.open(cacheName)
      .then((cache) => cache.match(page))
      .then((kept) => kept || Response.error())));
    return;
  }
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request))
    .then((kept) => kept || fetch(request)));
});
