/*
 * Upgrades the game's fonts in two stages, each with an asked flag and an in-use flag. Requests
 * only set the asked flag; Poll does the fetching and swapping, one look per call, until the page
 * reports success or failure.
 */
#include "platform/web/WebFonts.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

namespace {

// 0: not arrived, 1: in the file system, -1: could not be fetched.
EM_JS(int, PelluviaFontsFetch, (int which), {
  if (!Module.fonts) return -1;
  return which === 0 ? Module.fonts.full() : Module.fonts.fallbacks();
});

}  // namespace

namespace pelluvia {

WebFonts::WebFonts(FontLibrary& fonts) : fonts_(fonts) {
  fonts_.onMissingGlyph = [this] { WantMore(); };
}

void WebFonts::WantFullFaces() { fullAsked_ = true; }

void WebFonts::WantMore() {
  // The first missing glyph asks for the full CJK faces; the fallbacks are asked for only by one
  // still missing once that stage is settled.
  if (!fullInUse_) fullAsked_ = true;
  else fallbacksAsked_ = true;
}

void WebFonts::Poll() {
  if (fullAsked_ && !fullInUse_) {
    const int state = PelluviaFontsFetch(0);
    if (state != 0) {
      fullInUse_ = true;  // arrived, or given up on: asked no more either way
      if (state > 0) fonts_.ReplaceCjkFaces(kFullRegular, kFullBold);
      else spdlog::warn("fonts: the full CJK faces could not be fetched; the game's own texts still show");
    }
  }
  if (fallbacksAsked_ && !fallbacksInUse_) {
    const int state = PelluviaFontsFetch(1);
    if (state != 0) {
      fallbacksInUse_ = true;
      if (state > 0) fonts_.LookAgainForFallbacks();
      else spdlog::warn("fonts: the faces for other scripts could not be fetched");
    }
  }
}

}  // namespace pelluvia
