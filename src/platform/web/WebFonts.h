// The fonts of the browser build. The first download carries subsets of the CJK faces, cut to
// the game's own texts (tools/web/font-subset.py); the full faces, and the fallback chain's faces
// for other scripts and emoji, are fetched by the page when a character is drawn that the faces
// at hand lack, or when a text field takes the keyboard (a name may be in any script). Each
// arrives in the page's file system and takes over; texts drawn before are drawn again.
#pragma once
#include "platform/render/FontLibrary.h"

namespace pelluvia {

class WebFonts {
 public:
  // The subsets in the first download and where fetched faces are put.
  static constexpr const char* kSubsetRegular = "/fonts/NotoSansCJK-Regular-subset.otf";
  static constexpr const char* kSubsetBold = "/fonts/NotoSansCJK-Bold-subset.otf";
  static constexpr const char* kFullRegular = "/fonts/full/NotoSansCJK-Regular.otf";
  static constexpr const char* kFullBold = "/fonts/full/NotoSansCJK-Bold.otf";
  static constexpr const char* kFallbackRoot = "/fonts/fallback/";
  static FontFiles Files() { return {kSubsetRegular, kSubsetBold, kFallbackRoot}; }

  explicit WebFonts(FontLibrary& fonts);
  WebFonts(const WebFonts&) = delete;
  WebFonts& operator=(const WebFonts&) = delete;

  // The full CJK faces are wanted (a text field has the keyboard).
  void WantFullFaces();
  // Once a frame: puts faces that have arrived to use.
  void Poll();

 private:
  void WantMore();

  FontLibrary& fonts_;
  bool fullAsked_ = false, fullInUse_ = false;
  bool fallbacksAsked_ = false, fallbacksInUse_ = false;
};

}  // namespace pelluvia
