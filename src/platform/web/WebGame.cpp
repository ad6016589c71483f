#include "platform/web/WebGame.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>

#include "platform/driver/ScriptHost.h"

#include "platform/web/WebSystem.h"

namespace {

pelluvia::WebGame* g_game = nullptr;

// Every event line of the game, for the page (and a browser test) to read.
EM_JS(void, PelluviaPageEvent, (const char* line), {
  if (Module.onGameEvent) Module.onGameEvent(UTF8ToString(line));
});

// SDL sizes a WebGL canvas by the screen's pixel ratio when the page is resized.
EM_JS(void, PelluviaTellResize, (), { window.dispatchEvent(new Event('resize')); });

EM_JS(void, PelluviaFirstFrame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame(performance.now());
});

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void pelluvia_page_hidden() {
  if (g_game) g_game->PageHidden();
}
// For the page's console and its tests, as the headless driver's "dump" and an object's place:
// JSON, to be freed by the caller.
EMSCRIPTEN_KEEPALIVE char* pelluvia_dump() { return g_game ? strdup(g_game->Dump().c_str()) : nullptr; }
EMSCRIPTEN_KEEPALIVE char* pelluvia_rect(const char* name) {
  return g_game && name ? strdup(g_game->RectOf(name).c_str()) : nullptr;
}
// The frame on the canvas drawn and presented again whole: a test compares the two pictures.
EMSCRIPTEN_KEEPALIVE void pelluvia_redraw_whole() {
  if (g_game) g_game->RedrawWhole();
}
}

namespace pelluvia {

void WebGame::SetUpPage() {
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
}

WebGame::WebGame(DesktopOptions options, std::string reminderTitle)
    : game_(std::move(options)), flush_(&game_.events()), notifications_(&game_.events(), std::move(reminderTitle)),
      share_(game_.toasts(), &game_.events(), game_.language()), fonts_(game_.fonts()) {
  g_game = this;
  game_.events().observer = [](const nlohmann::json& line) {
    PelluviaPageEvent(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  };
  game_.store().OnCommitted([this] { flush_.Request(); });
  game_.serviceHooks().push_back([this](Services& s) {
    s.notifications = &notifications_;
    s.share = &share_;
  });
}

void WebGame::Start() {
  game_.Launch();
  lastMs_ = emscripten_get_now();
  // 0 frames a second: the browser's animation frame, which stops while the page is hidden.
  emscripten_set_main_loop_arg(&WebGame::Tick, this, 0, 0);
}

void WebGame::PageHidden() {
  // SDL has queued the page's going to the background when it saw it, but a page being left
  // may not tell it: the same event, so the game pauses either way (once).
  if (!game_.minimised()) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_HIDDEN;
    SDL_PushEvent(&e);
  }
  game_.PumpEvents();
}

std::string WebGame::Dump() { return DumpWorld(game_).dump(); }

std::string WebGame::RectOf(const std::string& name) const {
  const auto r = game_.WindowRectOf(name);
  if (!r) return "null";
  return nlohmann::json{{"x", r->x}, {"y", r->y}, {"w", r->w}, {"h", r->h}}.dump();
}

void WebGame::Tick(void* self) { static_cast<WebGame*>(self)->Frame(); }

void WebGame::Frame() {
  // The ratio can change with the page's size unchanged (the window moved to another screen),
  // and the browser need not say so: told as a resize, before this frame is drawn.
  const double ratio = emscripten_get_device_pixel_ratio();
  if (pixelRatio_ && ratio != pixelRatio_) PelluviaTellResize();
  pixelRatio_ = ratio;
  const double now = emscripten_get_now();
  const double dt = std::clamp((now - lastMs_) / 1000.0, 0.0, 0.1);
  lastMs_ = now;
  // A step that builds a scene shows nothing: the scene's first frame follows at once.
  if (!game_.Frame(dt) && !game_.quitting() && !game_.minimised()) game_.Frame(0);
  if (game_.quitting()) {
    emscripten_cancel_main_loop();
    return;
  }
  ime_.Sync(game_.textInputActive(), game_.textInputRect());
  if (game_.textInputActive()) fonts_.WantFullFaces();  // the player may type any character
  if (!announcedFirstFrame_ && game_.firstFrameShown()) {
    announcedFirstFrame_ = true;
    PelluviaFirstFrame();
  }
  fonts_.Poll();
}

}  // namespace pelluvia
