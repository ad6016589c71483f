// The game's service worker: shows the reminders the maker's server pushes, brings the game
// forward when one is clicked, and keeps the game's files so that it opens without a network
// (the network first: a newer game is always taken when it can be reached).
'use strict';
const CACHE = 'pelluvia-files';
const SCOPE = self.registration.scope;

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('push', (event) => {
  let data = {};
  try {
    data = event.data ? event.data.json() : {};
  } catch (e) {
    data = {text: event.data ? event.data.text() : ''};
  }
  event.waitUntil(self.registration.showNotification(data.title || 'Pelluvia', {
    body: data.text || '',
    tag: 'pelluvia-' + (data.kind || 'reminder'),  // the page shows the same reminder under the same tag
    icon: 'icons/pelluvia-192.png',
    data: {url: SCOPE},
  }));
});

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({type: 'window', includeUncontrolled: true}).then((windows) => {
    for (const w of windows) {
      if (w.url.startsWith(SCOPE) && 'focus' in w) return w.focus();
    }
    return self.clients.openWindow(SCOPE);
  }));
});

// Only the game's own files: the server's routes (notices, transfers, push) always go out.
function isGameFile(url) {
  return url.origin === self.location.origin && url.href.startsWith(SCOPE) && !url.search;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !isGameFile(new URL(request.url))) return;
  event.respondWith(fetch(request).then((reply) => {
    if (reply.ok && reply.type === 'basic') {
      const copy = reply.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return reply;
  }, () => caches.match(request).then((kept) => kept || Response.error())));
});
