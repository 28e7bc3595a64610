// The site kept for playing offline: on the first visit every file of the
// game goes into a cache named after this version, and the game is served
// from it from then on, with or without a network. A new version (this file
// changes with any file of the site) fills its own cache, takes over at
// once (the page's next start or reload runs it) and drops the old one. The
// records are not here: they live in the site's IndexedDB, which no version
// touches.
'use strict';
const version = '@SITE_VERSION@';
// Every file of the site, Save clip's too, as the build lists them (hosts/web/site_files.cmake).
const files = '@SITE_FILES@'.split(' ');
const cacheName = 'farrowick-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((name) => name.startsWith('farrowick-') && name !== cacheName)
            .map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

// The page's own files from the cache; anything else (a key script) from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!files.includes(name)) return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(new URL(name, scope).href))
      .then((kept) => kept || fetch(request)),
  );
});
