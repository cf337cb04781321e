// The service worker: the app starts with no network after one visit.
// Every file of this version is kept at install; files with a version in
// their name come from the cache, the page itself from the network when it
// answers (so that a new version is found) and from the cache otherwise.
// The service's own requests (POSTs) pass by untouched. The report module
// is not kept at install (most visits never ask for a PDF): it is kept in
// this version's cache the first time it is fetched, and so is the pack of
// dark pictures (fetched the first time the screens turn dark).
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'ninemoons-' + VERSION;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

// The page's own request goes out while the worker is still starting
// (navigation preload), not after it.
function preloadNavigations() {
  var preload = self.registration.navigationPreload;
  return preload ? preload.enable().catch(function () {}) : Promise.resolve();
}

self.addEventListener('activate', function (e) {
  e.waitUntil(preloadNavigations().then(function () { return caches.keys(); }).then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('ninemoons-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (e) {
  var request = e.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    e.respondWith(Promise.resolve(e.preloadResponse).then(function (preloaded) {
      return preloaded || fetch(request);
    }).catch(function () {
      return caches.match('./', {ignoreSearch: true}).then(function (r) { return r || caches.match('index.html'); });
    }));
    return;
  }
  e.respondWith(caches.match(request, {ignoreSearch: true}).then(function (cached) {
    if (cached) return cached;
    if (url.pathname.indexOf('/ninemoons-report.') < 0 && url.pathname.indexOf('/ninemoons-dark.') < 0)
      return fetch(request);
    return fetch(request).then(function (response) {
      if (response.ok) {
        var copy = response.clone();
        caches.open(CACHE).then(function (c) { return c.put(request, copy); });
      }
      return response;
    });
  }));
});
