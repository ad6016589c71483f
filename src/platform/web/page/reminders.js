// Reminders in the browser (see WebNotifications). The game hands over its schedule when it goes
// to the background and clears it when it comes back. While the tab is open each reminder is
// shown at its time with the Notifications API; the same schedule goes to the maker's server for
// Web Push, so it arrives when the tab is closed too (the server's contract: deploy/README.md,
// "Web Push"). Both carry one tag per kind, so a reminder shown twice shows once. Permission is
// asked for once, after the player's own tap, never on load.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const server = (params.get('server') || location.origin + '/').replace(/\/?$/, '/');
  const askedKey = 'pelluvia-notifications-asked';
  let schedule = [];
  let timers = [];
  let subscription = null;
  let sendQueued = false;

  const supported = 'Notification' in window;

  function tagOf(kind) {
    return 'pelluvia-' + (kind || 'reminder');
  }

  async function show(r) {
    if (!supported || Notification.permission !== 'granted') return;
    const options = {body: r.text, tag: tagOf(r.kind), icon: 'icons/pelluvia-192.png', data: {url: location.href}};
    try {
      const registration = navigator.serviceWorker && (await navigator.serviceWorker.getRegistration());
      if (registration) return await registration.showNotification(r.title, options);
    } catch (e) {
      console.warn('reminder through the service worker failed', e);
    }
    new Notification(r.title, options);  // eslint-disable-line no-new
  }

  // A browser timer waits at most 2^31 - 1 ms (about 24 days; longer ones fire at once): a
  // reminder further away waits in steps.
  const longestWait = 0x7fffffff;
  function wait(r, i) {
    const left = r.at * 1000 - Date.now();
    timers[i] = setTimeout(() => (left > longestWait ? wait(r, i) : show(r)), Math.max(0, Math.min(left, longestWait)));
  }
  function arm() {
    timers.forEach(clearTimeout);
    timers = [];
    schedule.forEach(wait);
  }

  // The whole schedule, once the game has said all of it (the end of the current task: in time
  // even when the page is being closed; keepalive lets the request outlive it).
  function send() {
    if (sendQueued) return;
    sendQueued = true;
    queueMicrotask(() => {
      sendQueued = false;
      Module.pushSchedule = schedule.slice();
      if (!subscription) return;
      fetch(server + 'push/schedule', {
        method: 'POST',
        keepalive: true,
        headers: {'Content-Type': 'application/json'},
        body: JSON.stringify({subscription: subscription.toJSON(), reminders: schedule}),
      }).catch((e) => console.warn('the reminder schedule did not reach the server', e));
    });
  }

  function decodeKey(base64url) {
    const base64 = (base64url + '='.repeat((4 - (base64url.length % 4)) % 4)).replace(/-/g, '+').replace(/_/g, '/');
    return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  }

  // A push subscription with the server's key; none when the server or the browser has no push.
  async function subscribe() {
    if (!('serviceWorker' in navigator) || !('PushManager' in window)) return;
    try {
      const registration = await navigator.serviceWorker.ready;
      subscription = await registration.pushManager.getSubscription();
      if (!subscription && Notification.permission === 'granted') {
        const reply = await fetch(server + 'push/vapid_public_key');
        if (!reply.ok) return;
        const {key} = await reply.json();
        subscription = await registration.pushManager.subscribe({userVisibleOnly: true, applicationServerKey: decodeKey(key)});
      }
      if (subscription && schedule.length) send();
    } catch (e) {
      console.warn('no push subscription', e);
    }
  }

  // Asked once, inside the player's tap (browsers allow it only then).
  function askOnce() {
    if (!supported || Notification.permission !== 'default' || localStorage.getItem(askedKey)) return;
    localStorage.setItem(askedKey, '1');
    Notification.requestPermission().then((answer) => {
      if (answer === 'granted') subscribe();
    });
  }
  document.getElementById('canvas').addEventListener('pointerup', askOnce);
  if (supported && Notification.permission === 'granted') subscribe();

  Module.reminders = {
    add(at, title, text, kind) {
      schedule.push({at: Math.round(at), title, text, kind});
      arm();
      send();
    },
    clear() {
      schedule = [];
      arm();
      send();
      if (navigator.serviceWorker) {
        navigator.serviceWorker.getRegistration().then((registration) => {
          if (!registration) return;
          registration.getNotifications().then((shown) => shown.forEach((n) => n.tag.startsWith('pelluvia-') && n.close()));
        }).catch(() => {});
      }
    },
  };
})();
