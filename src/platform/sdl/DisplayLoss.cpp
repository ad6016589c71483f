#include "platform/sdl/DisplayLoss.h"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <cstring>
#endif

namespace pelluvia {

#ifdef __EMSCRIPTEN__
void OnDisplayLost(std::function<void()>) {}  // a page has no display connection to lose
#else
namespace {
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

std::function<void()>& Leave() {
  static std::function<void()> leave;
  return leave;
}
IoErrorHandler g_previous = nullptr;

int OnIoError(void* display) {
  std::function<void()> leave = std::move(Leave());
  Leave() = nullptr;
  if (leave) leave();
  // Xlib's own says what happened and ends the process.
  return g_previous ? g_previous(display) : 0;
}
}  // namespace

void OnDisplayLost(std::function<void()> leave) {
  Leave() = std::move(leave);
  static bool installed = false;
  if (installed || !Leave()) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // The one SDL opened; the game does not link Xlib itself.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
  if (!set) return;
  g_previous = set(OnIoError);
  installed = true;
}
#endif

}  // namespace pelluvia
