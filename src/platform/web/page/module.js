// The page around the game (loaded before the game's own code): the canvas, the loading bar, one
// tab at a time (Web Locks), the data folder kept in IndexedDB, the game's events for the page,
// and what the page says when the game cannot start, is open elsewhere or has ended.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const langs = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  const lang = params.get('lang') || (String(langs[0]).toLowerCase().startsWith('ja') ? 'ja' : 'en');
  const words = {
    ja: {
      title: 'ペルビア',
      loading: '読み込み中…',
      elsewhereTitle: 'ほかのタブで開いています',
      elsewhere: 'ペルビアはこのブラウザのほかのタブで開いています。\nクラゲのお世話はそちらのタブでどうぞ。',
      retry: 'もう一度試す',
      endedTitle: 'ペルビアを終了しました',
      ended: 'またいつでも会いに来てください。',
      again: 'もう一度遊ぶ',
      unsupportedTitle: 'このブラウザでは遊べません',
      unsupported: 'WebAssembly と IndexedDB が使えるブラウザで開いてください。',
      storageFailed: 'このブラウザに保存できません。\nプライベートブラウズを終えるか、保存を許可してください。',
      leave: '保存が終わっていません。',
    },
    en: {
      title: 'Pelluvia',
      loading: 'Loading…',
      elsewhereTitle: 'Open in another tab',
      elsewhere: 'Pelluvia is already open in another tab of this browser.\nPlease look after your jellyfish there.',
      retry: 'Try again',
      endedTitle: 'Pelluvia has closed',
      ended: 'Come back and visit any time.',
      again: 'Play again',
      unsupportedTitle: 'This browser cannot play Pelluvia',
      unsupported: 'Please open it in a browser with WebAssembly and IndexedDB.',
      storageFailed: 'This browser does not let the game save.\nLeave private browsing or allow storage, then reload.',
      leave: 'The game has not finished saving.',
    },
  }[lang === 'ja' ? 'ja' : 'en'];
  document.documentElement.lang = lang === 'ja' ? 'ja' : 'en';
  document.title = words.title;

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const notice = document.getElementById('notice');

  // A card over the page; `button` (optional): [label, action].
  function tell(title, text, button) {
    loading.hidden = true;
    notice.querySelector('h1').textContent = title;
    notice.querySelector('p').textContent = text;
    const b = notice.querySelector('button');
    b.hidden = !button;
    if (button) {
      b.textContent = button[0];
      b.onclick = button[1];
    }
    notice.hidden = false;
  }

  Module.canvas = canvas;
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());  // a long press is the game's
  Module.pageLanguage = lang === 'ja' ? 'ja' : 'en';
  Module.pageWords = words;
  Module.tell = tell;
  loading.querySelector('p').textContent = words.loading;

  // Download progress of the game's files, as emscripten reports it.
  Module.setStatus = function (text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (m) loading.querySelector('.bar div').style.width = Math.round((100 * m[1]) / m[2]) + '%';
  };

  // Every event line of the game (the headless driver's JSON), kept for the page and its tests.
  Module.gameEvents = [];
  Module.onGameEvent = function (line) {
    let event;
    try {
      event = JSON.parse(line);
    } catch (e) {
      return;
    }
    Module.gameEvents.push(event);
    if (Module.gameEvents.length > 5000) Module.gameEvents.splice(0, 1000);
    window.dispatchEvent(new CustomEvent('pelluvia-event', {detail: event}));
  };
  // The game as the headless driver's "dump" shows it, and where an object of that name (a
  // button) is on the page, in CSS pixels: for the console and the browser test.
  function fromGame(p) {
    if (!p) return null;
    const text = UTF8ToString(p);
    _free(p);
    return JSON.parse(text);
  }
  Module.dump = () => fromGame(Module._pelluvia_dump());
  Module.rectOf = (name) => {
    const size = lengthBytesUTF8(name) + 1;
    const arg = _malloc(size);
    stringToUTF8(name, arg, size);
    const r = fromGame(Module._pelluvia_rect(arg));
    _free(arg);
    if (!r) return null;
    const box = canvas.getBoundingClientRect();
    return {x: box.left + r.x, y: box.top + r.y, w: r.w, h: r.h};
  };
  Module.onFirstFrame = function (ms) {
    Module.firstFrameMs = ms;
    loading.hidden = true;
    window.dispatchEvent(new CustomEvent('pelluvia-first-frame', {detail: ms}));
  };
  Module.onCannotStart = (title, text) => tell(title, text);
  Module.onGameEnded = () => tell(words.endedTitle, words.ended, [words.again, () => location.reload()]);
  Module.onAbort = () => tell(words.unsupportedTitle, words.unsupported);

  if (typeof WebAssembly !== 'object' || !window.indexedDB) {
    tell(words.unsupportedTitle, words.unsupported);
    Module.noInitialRun = true;
  }

  // Brings the data folder back from IndexedDB, then lets the game start.
  function openDataFolder(done) {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    FS.syncfs(true, (err) => {
      if (err) {
        console.error('cannot read the saved game from IndexedDB', err);
        tell(words.unsupportedTitle, words.storageFailed);
        return;  // never started: nothing is written over a save that could not be read
      }
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      done();
    });
  }

  // One tab plays at a time: a second one would share the store behind the first one's back.
  function takeTheGame(start) {
    if (!navigator.locks) return start();
    navigator.locks.request('pelluvia-game', {ifAvailable: true}, (lock) => {
      if (!lock) {
        tell(words.elsewhereTitle, words.elsewhere, [words.retry, () => {
          notice.hidden = true;
          loading.hidden = false;
          takeTheGame(start);
        }]);
        return null;
      }
      start();
      return new Promise(() => {});  // held while the page lives
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    addRunDependency('pelluvia-data');
    takeTheGame(() => openDataFolder(() => removeRunDependency('pelluvia-data')));
  });

  Module.postRun = Module.postRun || [];
  Module.postRun.push(() => {
    // SDL has heard of the page going away by now; the game handles it at once, while it can.
    const hidden = () => {
      if (document.visibilityState === 'hidden') Module._pelluvia_page_hidden();
    };
    document.addEventListener('visibilitychange', hidden);
    window.addEventListener('pagehide', () => Module._pelluvia_page_hidden());
    window.addEventListener('beforeunload', (e) => {
      if (!Module.storeFlushing) return;
      e.preventDefault();
      e.returnValue = words.leave;
    });
    canvas.addEventListener('pointerdown', () => canvas.focus({preventScroll: true}));
    canvas.focus({preventScroll: true});
  });

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker not registered', e));
    });
  }
})();
