// The page's service worker: keeps every file of the game, so that after one visit it plays
// with the host out of reach. The host comes first, so a new build replaces the kept one on the
// next visit; the kept copy answers only when the host cannot.
// SPDX-License-Identifier: GPL-2.0-or-later
'use strict';
var CACHE = 'brunolt';
var FILES = ['./', 'index.html', 'words.js', 'loader.js', 'page.js', 'page.css', 'touch.js',
             'favicon.png', 'brunolt.js', 'brunolt.wasm', 'brunolt.data',
             'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

function fresh(url) {
  return new Request(url, {cache: 'no-cache', credentials: 'same-origin'});
}

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE)
                      .then(function(cache) { return cache.addAll(FILES.map(fresh)); })
                      .then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', function(event) {
  var url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's own address may carry a query; the kept copy is the one without.
  var key = url.origin + url.pathname;
  event.respondWith(fetch(fresh(key)).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function(cache) { return cache.put(key, copy); });
    }
    return response;
  }, function() {
    return caches.match(key).then(function(kept) { return kept || Response.error(); });
  }));
});
