// The page's text box for the game's text fields (see TextInputBridge): while a field has the
// keyboard the box has the focus, sits over the field (so the input method's candidates and a
// phone's keyboard show there), and hands what is typed to the game: committed text, the text
// being composed, and Enter, Escape and Backspace.
(function () {
  'use strict';
  const box = document.getElementById('ime');
  const canvas = document.getElementById('canvas');
  let active = false;
  let composing = false;

  function send(fn, text) {
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    fn(p);
    _free(p);
  }

  // The committed text reaches the game; the box is emptied for the next.
  function commit() {
    const text = box.value;
    box.value = '';
    if (text) send(Module._pelluvia_ime_text, text);
  }

  box.addEventListener('compositionstart', () => {
    composing = true;
  });
  box.addEventListener('compositionupdate', (e) => send(Module._pelluvia_ime_composition, e.data || ''));
  box.addEventListener('compositionend', () => {
    composing = false;
    send(Module._pelluvia_ime_composition, '');
    commit();
  });
  box.addEventListener('input', (e) => {
    if (!composing && !e.isComposing) commit();
  });
  box.addEventListener('keydown', (e) => {
    if (composing || e.isComposing || e.keyCode === 229) return;  // the input method's own keys
    const which = e.key === 'Enter' ? 0 : e.key === 'Escape' ? 1 : e.key === 'Backspace' && !box.value ? 2 : -1;
    if (which < 0) return;
    e.preventDefault();
    Module._pelluvia_ime_key(which);
  });
  // Focus taken away (the player tapped elsewhere on the page) comes back while the field is open.
  box.addEventListener('blur', () => {
    if (active) setTimeout(() => { if (active) box.focus({preventScroll: true}); }, 0);
  });

  Module.ime = {
    // From the game, when a field takes or gives up the keyboard or moves: window points, which
    // are the canvas's CSS pixels.
    sync(on, x, y, w, h) {
      active = on;
      if (!on) {
        composing = false;
        box.value = '';
        box.blur();
        canvas.focus({preventScroll: true});
        return;
      }
      const r = canvas.getBoundingClientRect();
      box.style.left = r.left + x + 'px';
      box.style.top = r.top + y + 'px';
      box.style.width = Math.max(w, 1) + 'px';
      box.style.height = Math.max(h, 1) + 'px';
      if (document.activeElement !== box) box.focus({preventScroll: true});
    },
  };
})();
