// duvo's offline worker: every file of one build of the site, kept in a cache named
// for that build's contents, so after one visit the page loads with the network off.
// A new build installs beside the old one, takes over once it is whole and removes
// every other build's cache; a request is answered from one build's cache only.
'use strict';

// Written by the build (web/site_version.cmake): a hash over every file of the site,
// and each file with the SHA-256 of its bytes ('./' is index.html).
const VERSION = '@DUVO_SITE_VERSION@';
const FILES = [@DUVO_SITE_FILES@
];
const PREFIX = 'duvo-';
const CACHE = PREFIX + VERSION;

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// Keeps one file of this build: from the browser's own cache when it holds these
// very bytes (the visit that installs has just fetched them), else from the server
// past that cache. Bytes of any other build fail the install, and the old build stays.
async function keep(cache, [name, digest]) {
  for (const mode of ['force-cache', 'no-store']) {
    let response = null;
    try {
      response = await fetch(new Request(name, { cache: mode }));
    } catch (e) {
      continue;
    }
    if (!response.ok) continue;
    if (await sha256(await response.clone().arrayBuffer()) === digest) {
      await cache.put(name, response);
      return;
    }
  }
  throw new Error(`${name} of this build cannot be fetched`);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((file) => keep(cache, file))))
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
