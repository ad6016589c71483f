/*
 * Carries text entry both ways between the game and the page's text box. Sync passes the field's
 * state and place to the page when they change; the page answers through the exported functions,
 * which put SDL events on the queue. That path uses static methods alone, so it needs no bridge
 * object.
 */
#include "platform/web/TextInputBridge.h"

#include "platform/sdl/KeyPress.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace {

EM_JS(void, PelluviaImeSync, (int active, int x, int y, int w, int h), {
  if (Module.ime) Module.ime.sync(!!active, x, y, w, h);
});

// The longest start of `text` from `from` that fits `room` bytes and ends on a character.
size_t FittingBytes(const std::string& text, size_t from, size_t room) {
  // With 31 bytes of room and three-byte characters, byte 31 is the middle of the eleventh, so n
  // steps back to 30: ten whole characters.
  size_t n = std::min(room, text.size() - from);
  while (n > 0 && from + n < text.size() && (static_cast<unsigned char>(text[from + n]) & 0xC0) == 0x80) --n;
  return n;
}

Uint32 FocusedWindowId() {
  SDL_Window* w = SDL_GetKeyboardFocus();
  return w ? SDL_GetWindowID(w) : 0;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void pelluvia_ime_text(const char* utf8) { pelluvia::TextInputBridge::PushText(utf8 ? utf8 : ""); }
EMSCRIPTEN_KEEPALIVE void pelluvia_ime_composition(const char* utf8) {
  pelluvia::TextInputBridge::PushComposition(utf8 ? utf8 : "");
}
// 0 Enter, 1 Escape, 2 Backspace.
EMSCRIPTEN_KEEPALIVE void pelluvia_ime_key(int which) {
  static const SDL_Keycode kKeys[] = {SDLK_RETURN, SDLK_ESCAPE, SDLK_BACKSPACE};
  if (which >= 0 && which < 3) pelluvia::TextInputBridge::PushKey(kKeys[which]);
}
}

namespace pelluvia {

void TextInputBridge::Sync(bool active, SDL_Rect rect) {
  // A rectangle that changes while no field has the keyboard is not sent; a field that moves while
  // active is.
  if (active == active_ && (!active || std::memcmp(&rect, &rect_, sizeof rect) == 0)) return;
  active_ = active;
  rect_ = rect;
  PelluviaImeSync(active, rect.x, rect.y, rect.w, rect.h);
}

void TextInputBridge::PushText(const std::string& utf8) {
  // An event carries 31 bytes: longer text (a paste, a whole phrase) goes in pieces.
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = FocusedWindowId();
  for (size_t at = 0; at < utf8.size();) {
    const size_t n = FittingBytes(utf8, at, sizeof e.text.text - 1);
    // Nothing fits only when malformed text has a run of continuation bytes longer than a piece;
    // without this exit the loop would never advance.
    if (n == 0) break;
    // The event is reused, so a shorter last piece would otherwise end with bytes of the one
    // before.
    std::memset(e.text.text, 0, sizeof e.text.text);
    std::memcpy(e.text.text, utf8.data() + at, n);
    SDL_PushEvent(&e);
    at += n;
  }
}

void TextInputBridge::PushComposition(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  e.edit.windowID = FocusedWindowId();
  const size_t n = FittingBytes(utf8, 0, sizeof e.edit.text - 1);  // the field shows its start
  std::memcpy(e.edit.text, utf8.data(), n);
  e.edit.start = 0;
  e.edit.length = 0;
  SDL_PushEvent(&e);
}

void TextInputBridge::PushKey(SDL_Keycode key) { PushKeyPress(key, FocusedWindowId()); }

}  // namespace pelluvia
