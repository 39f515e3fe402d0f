// duvo's offline worker: every file of one build of the site, kept in a cache named
// for that build's contents, so after one visit the page loads with the network off.
// A new build installs beside the old one, takes over once it is whole and removes
// every other build's cache; a request is answered from one build's cache only.
'use strict';

// Written by the build (web/site_version.cmake): a hash over every file of the site,
// and the files themselves ('./' is index.html).
const VERSION = '@DUVO_SITE_VERSION@';
const FILES = [@DUVO_SITE_FILES@];
const PREFIX = 'duvo-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  // Fetched past the browser's own cache, so no file of an older build slips in; a
  // file that cannot be fetched fails the install and the old build stays.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-store' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith(PREFIX) && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim())
    .then(() => self.clients.matchAll())
    .then((clients) => clients.forEach((c) => c.postMessage({ taken: VERSION }))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // A file of this build comes from its cache; anything else (a name the site does
  // not have) goes to the network as it would without the worker.
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});

self.addEventListener('message', (event) => {
  if (event.data === 'version') event.source.postMessage({ version: VERSION });
});
