// Pictures turned by our own pass land where SDL's turning copy puts them, at every angle and
// flip, centred where asked, with clean smoothed edges, and are made again only when the angle or place changes;
// the fast pass gives what a plain per-pixel turn gives, to a level per channel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/render/TurnedPictures.h"

namespace pelluvia {
namespace {

constexpr int kW = 240, kH = 200;

// A 48 x 30 picture: translucent blue, with an opaque red block in its top-left corner. Outside
// the picture the pixels are transparent black, as in the art's margins.
SDL_Surface* Marked() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 30, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
          x < 2 || y < 2 || x >= s->w - 2 || y >= s->h - 2 ? 0 : x < 14 && y < 10 ? 0xFFFF0000u : 0xC02040FFu;
  return s;
}

struct Centroids {
  double redX = 0, redY = 0, allX = 0, allY = 0;
};

// Where the red block and the whole picture landed on a black target.
Centroids Measure(SDL_Surface& target) {
  double rn = 0, an = 0;
  Centroids c;
  for (int y = 0; y < target.h; ++y)
    for (int x = 0; x < target.w; ++x) {
      const Uint32 p = static_cast<Uint32*>(target.pixels)[y * target.pitch / 4 + x];
      const int r = (p >> 16) & 0xFF, b = p & 0xFF;
      if (r > 128 && b < 100) c.redX += x, c.redY += y, ++rn;
      if (r + b > 60) c.allX += x, c.allY += y, ++an;
    }
  c.redX /= rn, c.redY /= rn, c.allX /= an, c.allY /= an;
  return c;
}

TEST(TurnedPictures, LandWhereSdlTurnsThemWithCleanEdges) {
  SDL_Surface* source = Marked();
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(r) << SDL_GetError();
  SDL_Texture* texture = SDL_CreateTextureFromSurface(r, source);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  Premultiply(*source);  // as the picture cache keeps it for turning
  const SDL_Rect part = OpaquePart(*source);
  EXPECT_EQ(part.x, 2);  // the transparent margin is left out
  EXPECT_EQ(part.w, 44);
  {
    TurnedPictures turned(r);
    const SDL_RendererFlip flips[] = {SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL};
    for (double angle : {0.0, 17.5, 90.0, 135.0, 212.0, -40.0})
      for (SDL_RendererFlip flip : flips) {
        SCOPED_TRACE(::testing::Message() << "angle " << angle << " flip " << flip);
        const float cx = 117.3f, cy = 96.6f;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const SDL_FRect dst{cx - 24, cy - 15, 48, 30};
        SDL_RenderCopyExF(r, texture, nullptr, &dst, angle, nullptr, flip);
        SDL_RenderFlush(r);
        const Centroids bySdl = Measure(*target);
        SDL_RenderClear(r);
        const auto piece = turned.Get(*source, part, 1, angle, flip, cx, cy);
        ASSERT_TRUE(piece.texture);
        SDL_RenderCopyF(r, piece.texture, &piece.src, &piece.dst);
        SDL_RenderFlush(r);
        const Centroids ours = Measure(*target);
        // SDL places a turned copy by whole pixels, up to a pixel and a half off; ours is centred
        // where it was asked to be (pixel (x, y) has its centre at x + 0.5).
        EXPECT_NEAR(ours.redX, bySdl.redX, 1.6);
        EXPECT_NEAR(ours.redY, bySdl.redY, 1.6);
        EXPECT_NEAR(ours.allX, bySdl.allX, 1.6);
        EXPECT_NEAR(ours.allY, bySdl.allY, 1.6);
        EXPECT_NEAR(ours.allX, cx - 0.5, 0.35);
        EXPECT_NEAR(ours.allY, cy - 0.5, 0.35);
        // The smoothed edge keeps the picture's own colour: no dark rim from the transparent margin.
        SDL_Surface* turnedPixels = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(piece.dst.w),
                                                                   static_cast<int>(piece.dst.h), 32,
                                                                   SDL_PIXELFORMAT_ARGB8888);
        TurnPicture(*source, source->w / 2.0, source->h / 2.0, angle, flip, cx - piece.dst.x, cy - piece.dst.y,
                    *turnedPixels);
        int edges = 0;
        for (int i = 0; i < turnedPixels->w * turnedPixels->h; ++i) {
          const Uint32 p = static_cast<Uint32*>(turnedPixels->pixels)[i];
          const int a = static_cast<int>(p >> 24), red = (p >> 16) & 0xFF, blue = p & 0xFF;
          if (a < 0x20 || a >= 0xC0) continue;  // nearly transparent ones carry little colour to judge
          ++edges;
          // Red and blue mixed in any share keep red + blue above 250; black let in would not.
          EXPECT_GT(red + blue, 240) << "a darkened edge pixel " << std::hex << p;
        }
        EXPECT_GT(edges, 0);
        SDL_FreeSurface(turnedPixels);
      }
    // Standing still costs nothing: the same angle and place give the same texture.
    turned.Sweep();
    const auto a = turned.Get(*source, part, 1, 30, SDL_FLIP_NONE, 100, 100);
    turned.Sweep();
    const auto b = turned.Get(*source, part, 1, 30, SDL_FLIP_NONE, 100, 100);
    EXPECT_EQ(a.texture, b.texture);
    turned.Sweep();
    turned.Sweep();
    EXPECT_EQ(turned.size(), 0u) << "what a frame did not use is let go";
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
  SDL_FreeSurface(source);
}

// Soft pixels everywhere, none clear, premultiplied: the whole picture is its part.
SDL_Surface* Gradient(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Uint32 a = 40 + (x * 5 + y * 3) % 216, r = a * x / w, b = a * y / h;
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = a << 24 | r << 16 | (a / 2) << 8 | b;
    }
  return s;
}

// What a turned texture holds in its box.
std::vector<Uint32> BoxPixels(SDL_Texture* texture, const SDL_Rect& box) {
  void* pixels = nullptr;
  int pitch = 0;
  std::vector<Uint32> out;
  if (SDL_LockTexture(texture, &box, &pixels, &pitch) != 0) return out;
  for (int y = 0; y < box.h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
    out.insert(out.end(), row, row + box.w);
  }
  SDL_UnlockTexture(texture);
  return out;
}

TEST(TurnedPictures, TurningFrameByFrameWritesOverOneTextureWithTheNewPicture) {
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
  ASSERT_TRUE(r) << SDL_GetError();
  SDL_Surface* frames[] = {Gradient(150, 110), Gradient(146, 114)};  // two frames of an animation, cropped apart
  {
    TurnedPictures turned(r);
    // A texture known by its address and size, as another made at the same address differs in size.
    std::tuple<SDL_Texture*, int, int> was{};
    int made = 0;
    std::set<std::pair<int, int>> boxes;
    for (int frame = 0; frame < 24; ++frame) {
      SCOPED_TRACE(::testing::Message() << "frame " << frame);
      // A slow turn and glide, its animation frame changing every third frame.
      SDL_Surface* source = frames[frame / 3 % 2];
      const double angle = 20 + frame * 0.7;
      const float cx = 200.25f + frame * 0.25f, cy = 190.5f - frame * 0.25f;
      const SDL_Rect part{0, 0, source->w, source->h};
      const auto piece = turned.Get(*source, part, 1 + frame / 3 % 2, angle, SDL_FLIP_NONE, cx, cy);
      ASSERT_TRUE(piece.texture);
      std::tuple<SDL_Texture*, int, int> texture{piece.texture, 0, 0};
      SDL_QueryTexture(piece.texture, nullptr, nullptr, &std::get<1>(texture), &std::get<2>(texture));
      made += texture != was;
      was = texture;
      EXPECT_EQ(piece.src.w, static_cast<int>(piece.dst.w));
      EXPECT_EQ(piece.src.h, static_cast<int>(piece.dst.h));
      boxes.insert({piece.src.w, piece.src.h});
      // Its box holds this frame's picture, as a turn into a picture of the box's size gives it.
      SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, piece.src.w, piece.src.h, 32, SDL_PIXELFORMAT_ARGB8888);
      TurnPicture(*source, source->w / 2.0, source->h / 2.0, angle, SDL_FLIP_NONE, cx - piece.dst.x, cy - piece.dst.y,
                  *expected);
      const std::vector<Uint32> got = BoxPixels(piece.texture, piece.src);
      ASSERT_EQ(got.size(), static_cast<size_t>(expected->w * expected->h));
      int wrong = 0;
      for (int i = 0; i < expected->w * expected->h; ++i) wrong += got[i] != static_cast<Uint32*>(expected->pixels)[i];
      EXPECT_EQ(wrong, 0);
      SDL_FreeSurface(expected);
      turned.Sweep();
      EXPECT_EQ(turned.size(), 1u);
    }
    EXPECT_GT(boxes.size(), 8u) << "the box changed size as it turned";
    EXPECT_LE(made, 2) << "textures made for " << boxes.size() << " sizes of box";
    // One much larger is not squeezed into it.
    SDL_Surface* grown = Gradient(300, 220);
    const auto big = turned.Get(*grown, {0, 0, 300, 220}, 3, 10, SDL_FLIP_NONE, 200, 200);
    ASSERT_TRUE(big.texture);
    int w = 0, h = 0;
    SDL_QueryTexture(big.texture, nullptr, nullptr, &w, &h);
    EXPECT_GE(big.src.w, 300);
    EXPECT_GE(w, big.src.w);
    EXPECT_GE(h, big.src.h);
    SDL_FreeSurface(grown);
  }
  for (SDL_Surface* f : frames) SDL_FreeSurface(f);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(canvas);
}

// Kept in memory for blending straight into the output: the same pixels as the texture, each
// row's part holding all that is not clear in it and leaving the clear corners out, and the
// picture written over from frame to frame (as the textures are) with a new serial each time.
TEST(TurnedPictures, InMemoryEachRowsPartHoldsItsPixelsAndLeavesTheClearCornersOut) {
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
  ASSERT_TRUE(r) << SDL_GetError();
  // A disc with a clear ring inside it, in a clear square.
  SDL_Surface* source = Gradient(140, 140);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 140; ++x) {
      const double d = std::hypot(x - 69.5, y - 69.5);
      if (d > 68 || (d > 30 && d < 36)) static_cast<Uint32*>(source->pixels)[y * source->pitch / 4 + x] = 0;
    }
  const SDL_Rect part{0, 0, 140, 140};
  {
    TurnedPictures inMemory(r), asTextures(r);
    const SpanPicture* was = nullptr;
    uint64_t serial = 0;
    int made = 0;
    // A slow turn and glide, flipped now and then.
    for (int step = 0; step < 12; ++step) {
      {
        const double angle = 20 + step * 1.5;
        const auto flip = step % 3 == 2 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
        SCOPED_TRACE(::testing::Message() << angle << " degrees, flip " << flip);
        const float cx = 200.3f + static_cast<float>(step), cy = 190.6f;
        const auto got = inMemory.Get(*source, part, 1, angle, flip, cx, cy, true);
        const auto texture = asTextures.Get(*source, part, 1, angle, flip, cx, cy);
        ASSERT_TRUE(got.picture);
        ASSERT_TRUE(texture.texture);
        EXPECT_FALSE(got.texture);
        EXPECT_EQ(got.dst.x, texture.dst.x);
        EXPECT_EQ(got.dst.y, texture.dst.y);
        const SpanPicture& p = *got.picture;
        ASSERT_EQ(p.width, texture.src.w);
        ASSERT_EQ(p.height, texture.src.h);
        EXPECT_EQ(p.pixels, BoxPixels(texture.texture, texture.src));
        long long inRows = 0, notClear = 0, outside = 0;
        for (int y = 0; y < p.height; ++y) {
          const SpanPicture::Row row = p.rows[static_cast<size_t>(y)];
          inRows += row.to - row.from;
          for (int x = 0; x < p.width; ++x) {
            const bool seen = p.pixels[static_cast<size_t>(y) * p.width + x] != 0;
            notClear += seen;
            outside += seen && (x < row.from || x >= row.to);
          }
        }
        EXPECT_EQ(outside, 0) << "pixels not clear outside their row's part";
        EXPECT_LT(inRows, 0.85 * p.width * p.height) << "the clear corners left out";
        EXPECT_LE(notClear, inRows);
        made += &p != was;
        EXPECT_NE(got.serial, serial);
        was = &p, serial = got.serial;
        inMemory.Sweep(), asTextures.Sweep();
      }
    }
    EXPECT_LE(made, 2) << "pictures made as the box grew and shrank";
  }
  SDL_FreeSurface(source);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(canvas);
}

TEST(TurnedPictures, AGlideWithinAQuarterOfAPixelKeepsThePictureAndThePlaceAloneDecidesIt) {
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas);
  ASSERT_TRUE(r) << SDL_GetError();
  SDL_Surface* source = Gradient(150, 110);
  const SDL_Rect part{0, 0, 150, 110};
  struct Step {
    const char* what;
    float dx, dy;
    bool kept;
  };
  const Step steps[] = {
      {"standing still", 0, 0, true},
      {"a tenth of a pixel aside", 0.1f, 0, true},
      {"a twentieth down and back", -0.05f, 0.05f, true},
      {"across the next quarter aside", 0.15f, 0, false},
      {"across the next quarter down", 0, -0.15f, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    TurnedPictures turned(r), fresh(r);
    const auto before = turned.Get(*source, part, 1, 30, SDL_FLIP_NONE, 150.25f, 140.5f);
    ASSERT_TRUE(before.texture);
    const std::vector<Uint32> was = BoxPixels(before.texture, before.src);
    turned.Sweep();  // the next frame
    const float cx = 150.25f + step.dx, cy = 140.5f + step.dy;
    const auto now = turned.Get(*source, part, 1, 30, SDL_FLIP_NONE, cx, cy);
    const auto asked = fresh.Get(*source, part, 1, 30, SDL_FLIP_NONE, cx, cy);
    ASSERT_TRUE(now.texture);
    ASSERT_TRUE(asked.texture);
    const std::vector<Uint32> got = BoxPixels(now.texture, now.src);
    // What was drawn before does not matter: a frame drawn whole elsewhere shows the same.
    EXPECT_EQ(got, BoxPixels(asked.texture, asked.src));
    EXPECT_EQ(now.dst.x, asked.dst.x);
    EXPECT_EQ(now.dst.y, asked.dst.y);
    if (step.kept) {
      EXPECT_EQ(now.texture, before.texture);
      EXPECT_EQ(got, was) << "the picture turned before";
      EXPECT_EQ(now.dst.x, before.dst.x);
      EXPECT_EQ(now.dst.y, before.dst.y);
    } else {
      EXPECT_NE(got, was) << "turned again at its new place";
    }
  }
  SDL_FreeSurface(source);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(canvas);
}

// The turn done the plain way, every target pixel on its own: the four pixels around its source
// point (clear outside the picture), bilinear per channel in 1/256, then the alpha divided back
// out. The point steps in 16.16 along the row from the first pixel whose point comes within a
// pixel of the picture, as the fast pass steps it, so both sample at the same weights.
void TurnPlainly(const SDL_Surface& source, double pivotX, double pivotY, double angle, SDL_RendererFlip flip,
                 double centreX, double centreY, SDL_Surface& target) {
  const double rad = angle * M_PI / 180, c = std::cos(rad), s = std::sin(rad);
  const double fx = (flip & SDL_FLIP_HORIZONTAL) ? -1 : 1, fy = (flip & SDL_FLIP_VERTICAL) ? -1 : 1;
  const double du = fx * c, dv = -fy * s;
  const long su = std::lround(du * 65536), sv = std::lround(dv * 65536);
  auto texel = [&](long x, long y) -> Uint32 {
    if (x < 0 || y < 0 || x >= source.w || y >= source.h) return 0;
    return static_cast<const Uint32*>(source.pixels)[y * source.pitch / 4 + x];
  };
  // The first x whose point start + x * step, or the next one's, lies inside (0, size + 1).
  auto firstNear = [&](double start, double step, int size) {
    if (std::fabs(step) < 1e-9) return 0;
    const double a = (0 - start) / step, b = (size + 1 - start) / step;
    return static_cast<int>(std::clamp(std::floor(std::min(a, b)), -1.0, target.w + 1.0));
  };
  for (int y = 0; y < target.h; ++y)
    for (int x = 0; x < target.w; ++x) {
      const double dy = y + 0.5 - centreY, dx = 0.5 - centreX;
      const double u0 = fx * (dx * c + dy * s) + pivotX - 0.5 + 1, v0 = fy * (-dx * s + dy * c) + pivotY - 0.5 + 1;
      const int from = std::clamp(std::max({0, firstNear(u0, du, source.w), firstNear(v0, dv, source.h)}), 0, target.w);
      const long u = std::lround((u0 + from * du) * 65536) + (x - from) * su;
      const long v = std::lround((v0 + from * dv) * 65536) + (x - from) * sv;
      Uint32 out = 0;
      if (u > 0 && v > 0) {
        const long x0 = u / 65536 - 1, y0 = v / 65536 - 1, wx = u / 256 % 256, wy = v / 256 % 256;
        const Uint32 p[4] = {texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1)};
        int ch[4];
        for (int k = 0; k < 4; ++k) {
          auto at = [&](int i) { return static_cast<long>(p[i] >> (8 * k) & 0xFF); };
          const long top = (at(0) * (256 - wx) + at(1) * wx) / 256, bottom = (at(2) * (256 - wx) + at(3) * wx) / 256;
          ch[k] = static_cast<int>((top * (256 - wy) + bottom * wy) / 256);
        }
        const int a = ch[3];
        if (a > 0)
          for (int k = 0; k < 3; ++k) ch[k] = std::min(255, static_cast<int>(std::lround(ch[k] * 255.0 / a)));
        else
          ch[0] = ch[1] = ch[2] = 0;
        out = static_cast<Uint32>(a) << 24 | static_cast<Uint32>(ch[2]) << 16 | static_cast<Uint32>(ch[1]) << 8 |
              static_cast<Uint32>(ch[0]);
      }
      static_cast<Uint32*>(target.pixels)[y * target.pitch / 4 + x] = out;
    }
}

// Premultiplied pixels of every kind: clear margins and holes, an opaque block, soft alpha.
SDL_Surface* Speckled(int w, int h, unsigned seed) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Uint32 kind = random() % 4;
      const Uint32 a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
      auto colour = [&] { return a ? random() % (a + 1) : 0; };
      Uint32 p = a << 24 | colour() << 16 | colour() << 8 | colour();
      if (w > 4 && (x == 0 || y == h - 1)) p = 0;
      if (w > 4 && x > w / 2 && y < h / 3) p = 0xFF000000u | (x * 9u & 0xFF) << 16 | 0x80u << 8 | (y * 7u & 0xFF);
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = p;
    }
  return s;
}

TEST(TurnedPictures, TurnAsAPlainPerPixelTurnDoes) {
  struct Picture {
    int w, h, targetW, targetH;  // a target smaller than the turned picture cuts it at the edges
    double pivotX, pivotY;
  };
  const Picture pictures[] = {
      {1, 1, 4, 4, 0.5, 0.5}, {2, 3, 6, 6, 1, 1.5}, {37, 23, 48, 48, 18.5, 11.5}, {37, 23, 20, 31, 10, 4},
      {64, 40, 80, 80, 32, 20},
  };
  const SDL_RendererFlip flips[] = {SDL_FLIP_NONE, SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL,
                                    static_cast<SDL_RendererFlip>(SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL)};
  unsigned seed = 1;
  int covered = 0;
  for (const Picture& pic : pictures) {
    SDL_Surface* source = Speckled(pic.w, pic.h, seed++);
    SDL_Surface* fast = SDL_CreateRGBSurfaceWithFormat(0, pic.targetW, pic.targetH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, pic.targetW, pic.targetH, 32, SDL_PIXELFORMAT_ARGB8888);
    for (double angle : {0.0, 90.0, 33.7, 180.0, 251.3, -0.4})
      for (SDL_RendererFlip flip : flips)
        for (double fraction : {0.0, 0.125, 0.5, 0.99}) {
          SCOPED_TRACE(::testing::Message() << pic.w << " x " << pic.h << " into " << pic.targetW << " x "
                                            << pic.targetH << ", angle " << angle << ", flip " << flip
                                            << ", fraction " << fraction);
          const double cx = pic.targetW / 2 + fraction, cy = pic.targetH / 2 + fraction / 2;
          TurnPicture(*source, pic.pivotX, pic.pivotY, angle, flip, cx, cy, *fast);
          TurnPlainly(*source, pic.pivotX, pic.pivotY, angle, flip, cx, cy, *plain);
          int worst = 0, where = -1;
          for (int i = 0; i < pic.targetW * pic.targetH; ++i) {
            const Uint32 a = static_cast<Uint32*>(fast->pixels)[i], b = static_cast<Uint32*>(plain->pixels)[i];
            covered += b != 0;
            for (int k = 0; k < 32; k += 8) {
              const int d = std::abs(static_cast<int>(a >> k & 0xFF) - static_cast<int>(b >> k & 0xFF));
              if (d > worst) worst = d, where = i;
            }
          }
          EXPECT_LE(worst, 1) << "at pixel " << where % pic.targetW << ", " << where / pic.targetW << ": " << std::hex
                              << static_cast<Uint32*>(fast->pixels)[where] << " against "
                              << static_cast<Uint32*>(plain->pixels)[where];
        }
    SDL_FreeSurface(plain);
    SDL_FreeSurface(fast);
    SDL_FreeSurface(source);
  }
  EXPECT_GT(covered, 10000) << "the cases turn something";
}

}  // namespace
}  // namespace pelluvia
