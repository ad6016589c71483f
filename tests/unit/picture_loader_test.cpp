// Pictures from the asset folder: the kept decoded copies must read back as the PNG decodes, a
// bad or stale copy must never be shown, and copying an opaque picture must look like blending it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/render/PictureCache.h"
#include "platform/render/PictureLoader.h"

namespace pelluvia {
namespace {
namespace fs = std::filesystem;

// Loads pictures through PictureLoader and compares them byte for byte. One test keeps decoded
// copies in a scratch Folder, spoils the copy or its source between loads, and uses the decode
// counter to tell a kept picture from one decoded again. Another blocks the cache folder, and the
// last draws through PictureCache with a software renderer, expecting the same pixels with
// blending off and on.
std::vector<Uint8> PixelsOf(const SDL_Surface& s) {
  std::vector<Uint8> out;
  for (int y = 0; y < s.h; ++y) {
    // A row can be longer in memory than its pixels, so rows are stepped by pitch and the padding
    // stays out of the comparison. The surface must have 4 bytes a pixel.
    const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
    out.insert(out.end(), row, row + s.w * 4);
  }
  return out;
}

struct Folder {
  fs::path root;
  Folder() {
    std::string dir = (fs::temp_directory_path() / "pelluvia-pictures-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer.
    root = mkdtemp(dir.data());
    fs::create_directories(root / "assets" / "Sprites" / "creature");
    // A copy, because a test changes the source's write time.
    fs::copy_file(fs::path(PELLUVIA_SOURCE_ASSET_DIR) / "Sprites" / "creature" / "kumanomi_0.png",
                  root / "assets" / "Sprites" / "creature" / "kumanomi_0.png");
  }
  ~Folder() { fs::remove_all(root); }
  fs::path cache() const { return root / "cache"; }
  fs::path entry() const { return cache() / "kumanomi_0.argb"; }
  fs::path source() const { return root / "assets" / "Sprites" / "creature" / "kumanomi_0.png"; }
};

// Inverts the byte `at` from the start, or from the end when negative.
void Flip(const fs::path& file, std::streamoff at) {
  // Opening for reading as well keeps the contents; writing alone would empty the file.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(at, at < 0 ? std::ios::end : std::ios::beg);
  // Remembered before the read, which moves on by one; the seek back also is what a stream needs
  // between reading and writing.
  const auto where = f.tellg();
  const char byte = static_cast<char>(f.get());
  f.seekp(where);
  f.put(static_cast<char>(~byte));
}

TEST(PictureLoader, AKeptPictureReadsBackAsDecodedAndABadOrStaleOneIsDecodedAgain) {
  Folder folder;
  std::string error;
  // With no cache folder this loader can only decode, which makes it the reference.
  PictureLoader plain(folder.root / "assets", {});
  LoadedSurface reference = plain.Load("kumanomi_0", error);
  ASSERT_TRUE(reference) << error;
  EXPECT_EQ(reference->format->format, PictureLoader::kFormat);
  const auto expected = PixelsOf(*reference);

  PictureLoader kept(folder.root / "assets", folder.cache());
  auto load = [&] {
    // An unmoved counter over one load means the picture came from the kept copy.
    const long long decodes = kept.decodes();
    LoadedSurface s = kept.Load("kumanomi_0", error);
    EXPECT_TRUE(s) << error;
    if (s) {
      EXPECT_EQ(PixelsOf(*s), expected);
      EXPECT_NE(s->userdata, nullptr) << "handed out mapped from the kept copy, decoded or not";
    }
    return s && kept.decodes() == decodes;  // read from the kept copy
  };
  // Nothing is kept yet, so the first load decodes and leaves the entry that the second one reads.
  EXPECT_FALSE(load());
  EXPECT_TRUE(fs::exists(folder.entry()));
  EXPECT_TRUE(load());

  const struct {
    const char* what;
    std::function<void()> spoil;
  } spoilt[] = {
      {"a pixel byte flipped", [&] { Flip(folder.entry(), -1000); }},
      {"cut short", [&] { fs::resize_file(folder.entry(), fs::file_size(folder.entry()) - 7); }},
      {"empty", [&] { fs::resize_file(folder.entry(), 0); }},
      {"another format", [&] { Flip(folder.entry(), 6); }},
      {"the picture changed since",
       [&] { fs::last_write_time(folder.source(), fs::last_write_time(folder.source()) + std::chrono::seconds(5)); }},
  };
  // The second load in a round proves a good entry is back, so the next row starts with just its
  // own damage. The changed write time leaves the pixels alone, so the decoded result still
  // matches.
  for (const auto& c : spoilt) {
    SCOPED_TRACE(c.what);
    c.spoil();
    EXPECT_FALSE(load()) << "decoded again";
    EXPECT_TRUE(load()) << "and kept afresh";
  }
  EXPECT_FALSE(kept.Load("no_such_picture", error));
  EXPECT_FALSE(error.empty());
}

TEST(PictureLoader, WithoutAWritableCacheThePictureStillLoads) {
  Folder folder;
  // A plain file in the path stops the folder from being made whatever the user's rights are, root
  // included.
  std::ofstream(folder.root / "blocked") << "a file where the folder would go";
  PictureLoader kept(folder.root / "assets", folder.root / "blocked" / "pictures");
  std::string error;
  EXPECT_TRUE(kept.Load("kumanomi_0", error)) << error;
  EXPECT_TRUE(kept.Load("kumanomi_0", error)) << error;
}

TEST(PictureCache, AnOpaquePictureCopiedLooksAsItDoesBlended) {
  PictureLoader loader(PELLUVIA_SOURCE_ASSET_DIR, {});
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(r) << SDL_GetError();
  {
    // The inner block ends the cache, and its use of the renderer, before the renderer is
    // destroyed.
    PictureCache pictures(r, loader);
    SDL_Texture* tank = pictures.Get("background");
    ASSERT_TRUE(tank);
    EXPECT_TRUE(pictures.IsOpaque(tank));
    EXPECT_FALSE(pictures.IsOpaque(pictures.Get("kumanomi_0")));  // its edges fade out
    auto draw = [&](SDL_BlendMode mode) {
      // Any see-through pixel would let this colour in when blended but not when copied, so the
      // two results would differ.
      SDL_SetRenderDrawColor(r, 200, 30, 90, 255);
      SDL_RenderClear(r);
      SDL_SetTextureColorMod(tank, 120, 230, 255);  // the water's tint
      SDL_SetTextureBlendMode(tank, mode);
      SDL_FRect dst{0, 0, 270, 480};  // scaled down, as in the window
      SDL_RenderCopyF(r, tank, nullptr, &dst);
      // SDL may hold draw calls back; the flush puts them on the target before its pixels are read
      // directly.
      SDL_RenderFlush(r);
      return PixelsOf(*target);
    };
    EXPECT_EQ(draw(SDL_BLENDMODE_NONE), draw(SDL_BLENDMODE_BLEND));
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace pelluvia
