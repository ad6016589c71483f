// The CJK font found on the system (Noto Sans CJK from fonts-noto-cjk): each face is opened on a
// worker thread while the window starts, and resized for each text drawn (opening the large
// collection costs milliseconds; changing the size does not). A face no text has needed for a
// while is closed (each holds megabytes of the font's tables) and opened again when one does.
#pragma once
#include <SDL_ttf.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelluvia {

// The font file, or empty when none of the usual places has it. PELLUVIA_FONT overrides.
std::string FindCjkFont(bool bold);

// Where the faces come from; an empty field: the system's.
struct FontFiles {
  std::string regular, bold;  // the CJK faces (see FindCjkFont)
  std::string fallbackRoot;   // the folder of the fallback chain's files (/usr/share/fonts/truetype/)
};

class FontLibrary {
 public:
  // Throws std::runtime_error naming the package fonts-noto-cjk when no font is found.
  explicit FontLibrary(FontFiles files = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The face set to `pixelSize`; null only if the file cannot be opened. Valid until the next call.
  TTF_Font* Get(int pixelSize, bool bold);

  using Clock = std::chrono::steady_clock;
  // How long a face stays open with no text drawn or measured in it.
  static constexpr std::chrono::seconds kIdleClose{10};
  // Closes the faces unused since `now - kIdleClose`; true when it closed any. Texts drawn before
  // stay as they are: a face opened again is the same face.
  bool CloseIdle(Clock::time_point now);

  // The chain after the CJK face, for what it lacks: faces of other scripts (some written right
  // to left), then emoji in colour, then monochrome symbols. Each is opened the first time a
  // character needs it; a face whose file is not installed is skipped.
  struct Fallback {
    const char* file;    // under the fallback root
    const char* script;  // ISO 15924, for shaping
    bool rightToLeft;
    TTF_Font* font = nullptr;
    bool tried = false;
    bool bitmap = false;  // fixed-size colour glyphs: drawn at their size, then scaled
    Clock::time_point lastUse{};
  };
  // 0: the CJK face; 1 + i: fallback i. The CJK face when no face has the character.
  int FaceFor(char32_t c, bool bold);
  // Face `face` at `pixelSize` (bitmap faces stay at their one size); null when it cannot open.
  TTF_Font* FaceAt(int face, int pixelSize, bool bold);
  const Fallback* FallbackOf(int face) const { return face >= 1 ? &fallbacks_[static_cast<size_t>(face - 1)] : nullptr; }
  int fallbackCount() const { return static_cast<int>(fallbacks_.size()); }

  // For a platform that brings its faces later (the browser starts on subsets of the CJK faces
  // and fetches the rest): told when a character is drawn that no face at hand has.
  std::function<void()> onMissingGlyph;
  // The CJK faces from these files from now on, and every fallback file not found so far looked
  // for again; texts drawn before are drawn again (see generation()).
  void ReplaceCjkFaces(const std::string& regular, const std::string& bold);
  void LookAgainForFallbacks();
  // Counts the changes of faces: a text drawn under an older count is drawn anew.
  unsigned generation() const { return generation_; }

 private:
  TTF_Font* OpenFallback(Fallback& f);
  std::vector<Fallback> fallbacks_;
  std::unordered_map<char32_t, int> faceOf_;

  struct Face {
    std::future<TTF_Font*> opening;
    TTF_Font* font = nullptr;
    bool ready = false;
    int size = 0;
    bool started = false;  // opening on a worker (not on first use)
    Clock::time_point lastUse = Clock::now();
  };
  static std::future<TTF_Font*> OpenLater(const std::string& path);
  std::string regular_, bold_, fallbackRoot_;
  Face faces_[2];
  unsigned generation_ = 0;
};

}  // namespace pelluvia
