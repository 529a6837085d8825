// Keeps the page's own files (its modules among them) so that it opens and calculates without a
// network after one visit. The cache is named after the version: a new
// version fills a new cache and removes the old ones. Nothing but the
// page's own folder is asked for.
"use strict";

const CACHE = "valdoric-@PROJECT_VERSION@-@VALDORIC_PAGE_STAMP@";
const FILES = ["./", "index.html", "style.css", "valdoric.js", "valdoric.wasm",
               "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"@VALDORIC_PAGE_MODULES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("valdoric-") && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache when there, else from the network; an
// address with a fragment is the page itself.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const kept = await cache.match(event.request, { ignoreSearch: true });
    return kept || fetch(event.request);
  }));
});
