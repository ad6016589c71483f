#include "platform/render/FrameRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/Toasts.h"
#include "platform/Widgets.h"
#include "platform/render/Shapes.h"
#include "platform/render/SizedTexture.h"
#include "platform/render/SweepUnused.h"
#include "platform/render/UiTree.h"

namespace pelluvia {

namespace {
Color Darker(Color c) { return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a}; }

Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color Modulation(Color c, float alpha) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)}; }
// What a sized picture keeps of a modulation: the colour goes into its pixels, the alpha stays.
SDL_Color AlphaOnly(SDL_Color c) { return {255, 255, 255, c.a}; }

SDL_FRect ToF(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }
SDL_Rect ToClip(const PixelRect& r) {
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(std::ceil(r.w)), static_cast<int>(std::ceil(r.h))};
}

// For a picture scaled as it is drawn: smooth sampling keeps scaled edges from jagging; on the
// software renderer it costs by the pixel, so pictures covering much of the screen keep the nearest.
void ChooseSampling(SDL_Texture* t, const SDL_FRect& dst, const ScreenLayout& layout) {
  const float area = static_cast<float>(layout.outputWidth) * static_cast<float>(layout.outputHeight);
  SDL_SetTextureScaleMode(t, dst.w * dst.h > area * 0.5f ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}
struct Part {
  SDL_Rect src;
  SDL_FRect dst;
  SDL_FPoint centre;  // of the whole picture, from dst's top left
};

// The part of a picture drawn into `dst`, turned by `angle` degrees about dst's centre and mirrored
// by `flip`, that can fall inside `clip`; none when all of it may (draw it whole).
std::optional<Part> VisiblePart(const SDL_FRect& dst, float angle, int flip, const SDL_FRect& clip, int tw, int th) {
  const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
  const float rad = angle * 3.14159265f / 180, cs = std::cos(rad), sn = std::sin(rad);
  // The clip's corners turned back into the picture's unturned frame, and their bounds there.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (float px : {clip.x, clip.x + clip.w})
    for (float py : {clip.y, clip.y + clip.h}) {
      const float dx = px - cx, dy = py - cy;
      const float ux = cx + dx * cs + dy * sn, uy = cy - dx * sn + dy * cs;
      x0 = std::min(x0, ux), y0 = std::min(y0, uy), x1 = std::max(x1, ux), y1 = std::max(y1, uy);
    }
  x0 = std::max(x0, dst.x), y0 = std::max(y0, dst.y);
  x1 = std::min(x1, dst.x + dst.w), y1 = std::min(y1, dst.y + dst.h);
  if (x0 >= x1 || y0 >= y1) return Part{};
  if (x0 <= dst.x && y0 <= dst.y && x1 >= dst.x + dst.w && y1 >= dst.y + dst.h) return std::nullopt;
  // In texture pixels, widened to whole ones; a mirrored axis counts from the other side.
  const bool fx = flip & SDL_FLIP_HORIZONTAL, fy = flip & SDL_FLIP_VERTICAL;
  auto span = [](float a, float b, float origin, float size, int pixels, bool mirrored, int& s0, int& s1) {
    float u0 = (a - origin) / size, u1 = (b - origin) / size;
    if (mirrored) std::tie(u0, u1) = std::pair{1 - u1, 1 - u0};
    s0 = std::clamp(static_cast<int>(std::floor(u0 * pixels)), 0, pixels);
    s1 = std::clamp(static_cast<int>(std::ceil(u1 * pixels)), 0, pixels);
  };
  int sx0, sx1, sy0, sy1;
  span(x0, x1, dst.x, dst.w, tw, fx, sx0, sx1);
  span(y0, y1, dst.y, dst.h, th, fy, sy0, sy1);
  auto back = [](int s0, int s1, float origin, float size, int pixels, bool mirrored, float& a, float& b) {
    float u0 = static_cast<float>(s0) / pixels, u1 = static_cast<float>(s1) / pixels;
    if (mirrored) std::tie(u0, u1) = std::pair{1 - u1, 1 - u0};
    a = origin + u0 * size, b = origin + u1 * size;
  };
  float ax, bx, ay, by;
  back(sx0, sx1, dst.x, dst.w, tw, fx, ax, bx);
  back(sy0, sy1, dst.y, dst.h, th, fy, ay, by);
  return Part{{sx0, sy0, sx1 - sx0, sy1 - sy0}, {ax, ay, bx - ax, by - ay}, {cx - ax, cy - ay}};
}
}  // namespace

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, PictureLoader& pictures, FontLibrary& fonts, Uint32 outputFormat)
    : renderer_(renderer),
      outputFormat_(outputFormat),
      pictures_(renderer, pictures, outputFormat),
      texts_(renderer, fonts),
      shapes_(renderer, list_),
      turned_(renderer),
      lights_(renderer, pictures_, list_) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

ScreenLayout FrameRenderer::Layout(const World& world) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return ScreenLayout::Compute(w, h, Camera::Main(world));
}

void FrameRenderer::BeginFrame(const World& world, FrameUse use) {
  const ScreenLayout layout = Layout(world);
  canvasScale_ = layout.canvasScale();
  list_.Begin(layout.outputWidth, layout.outputHeight);
  // The bars are black; cameras clear their viewports over them in depth order. What a later
  // clear or the opaque tank hides is dropped before drawing (DrawList::Cull).
  FillRect(list_, {0, 0, static_cast<float>(layout.outputWidth), static_cast<float>(layout.outputHeight)},
           {0, 0, 0, 255});
  auto cameras = world.FindObjectsOfType<Camera>();
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* cam : cameras)
    if (cam->enabled && cam->clearSolidColor) {
      Color bg = cam->backgroundColor;
      bg.a = 1;
      FillRect(list_, layout.ToPixels(cam->rect), ToSdl(bg));
    }

  // A software renderer's surface takes the light and the turned creature straight into its pixels.
  frameTarget_ = target_;
  if (!frameTarget_ && software_)
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) frameTarget_ = SDL_GetWindowSurface(window);
  if (!software_ || !TakesLightMaps(frameTarget_)) frameTarget_ = nullptr;

  const SDL_Rect viewport = ToClip(layout.viewport), screen = ToClip(layout.screen);
  list_.SetClip(&viewport);
  DrawSprites(world, layout);
  // Light adds to the water and the creature; the interface stays above it.
  lights_.Draw(world, layout, frameTarget_ != nullptr);
  list_.SetClip(&screen);
  DrawInterface(world, layout, use);
  list_.SetClip(nullptr);

  for (auto& source : overlays) {
    std::optional<Color> c = source ? source(world) : std::nullopt;
    if (!c || c->a <= 0) continue;
    FillRect(list_, {-10, -10, layout.outputWidth + 20.0f, layout.outputHeight + 20.0f}, ToSdl(*c));
  }
  if (use == FrameUse::Screen) DrawToasts(world, layout);
}

FrameDamage FrameRenderer::EndFrame() {
  list_.Cull();
  FrameDamage damage = partial_ && drawn_ ? FrameDamage::Between(&previous_, list_) : FrameDamage::Whole(list_.output());
  for (const SDL_Rect& area : damage.rects) list_.Render(renderer_, area, frameTarget_);
  std::swap(previous_, list_);
  list_.Begin(previous_.output().w, previous_.output().h);  // what is added before the next frame goes nowhere
  drawn_ = true;
  // Only now: the list drew from these textures.
  DropUnusedRuntimeTextures();
  texts_.Sweep();
  shapes_.Sweep();
  turned_.Sweep();
  pictures_.Sweep();
  return damage;
}

void FrameRenderer::DrawSprites(const World& world, const ScreenLayout& layout) {
  std::vector<Sprite*> sprites = world.FindObjectsOfType<Sprite>();
  std::stable_sort(sprites.begin(), sprites.end(), [](Sprite* a, Sprite* b) {
    if (a->layer != b->layer) return a->layer < b->layer;
    return a->orderInLayer < b->orderInLayer;
  });
  const float ppu = layout.pixelsPerUnit();
  // Where a light mode dims the tank, everything but what glows by itself is lit by its ambient.
  Color ambient{1, 1, 1, 1};
  for (const Light* l : world.FindObjectsOfType<Light>())
    if (l->enabled && l->type == LightType::Ambient) {
      const float k = std::clamp(l->intensity, 0.0f, 1.0f);
      ambient = {ambient.r * Lerp(1, l->color.r, k), ambient.g * Lerp(1, l->color.g, k), ambient.b * Lerp(1, l->color.b, k), 1};
    }
  for (Sprite* s : sprites) {
    if (!s->enabled || s->color.a <= 0) continue;
    const Color lit = s->additive ? s->color
                                  : Color{s->color.r * ambient.r, s->color.g * ambient.g, s->color.b * ambient.b, s->color.a};
    const Transform& t = s->transform();
    Vec3 scale = t.lossyScale();
    float w = s->size.x * std::fabs(scale.x) * ppu, h = s->size.y * std::fabs(scale.y) * ppu;
    if (w <= 0 || h <= 0) continue;
    Vec2 c = layout.WorldToPixel(t.position().xy());
    SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    // A picture made in several sizes (the creature) is drawn from the one nearest its size; one
    // made cropped covers the centred part of its square.
    const PictureChoice choice = s->picture.empty() ? PictureChoice{} : pictures_.Choose(s->picture, std::max(w, h));
    if (choice.coverW != 1 || choice.coverH != 1)
      dst = {c.x - w * choice.coverW / 2, c.y - h * choice.coverH / 2, w * choice.coverW, h * choice.coverH};
    const SDL_Color mod = Modulation(lit, 1);
    const int flip = (scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
    const float angle = -t.rotation();  // the world turns counter-clockwise with y up; SDL clockwise with y down
    const bool turned = flip != 0 || std::fabs(std::remainder(angle, 360.0f)) >= 0.01f;
    const int width = static_cast<int>(dst.w), height = static_cast<int>(dst.h);
    const std::string& picture = choice.name;
    if (turned && !picture.empty()) {
      // Turned by us from the picture at the size drawn, smoothly, in one pass.
      uint64_t serial = 0;
      SDL_Rect part;
      if (const SDL_Surface* pixels = pictures_.SizedPixels(picture, width, height, mod, serial, part)) {
        if (part.w <= 0) continue;  // nothing but transparent pixels
        // Blended by us where we can: only the parts of its rows that are not clear.
        const bool inMemory = frameTarget_ && mod.a == 255 && !s->additive;
        const auto piece = turned_.GetPart(*pixels, part, width, height, serial, angle,
                                           static_cast<SDL_RendererFlip>(flip), c.x, c.y, inMemory);
        if (piece.picture) {
          list_.BlendPicture(piece.picture, piece.serial, static_cast<int>(piece.dst.x), static_cast<int>(piece.dst.y));
          continue;
        }
        if (piece.texture) {
          const SDL_Rect at{static_cast<int>(piece.dst.x), static_cast<int>(piece.dst.y), piece.src.w, piece.src.h};
          list_.CopyPart(piece.texture, piece.src, at, AlphaOnly(mod), s->additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
          continue;
        }
      }
    }
    if (!turned && !picture.empty() && mod.a == 255 && pictures_.Tiled(picture, width, height)) {
      DrawTiles(picture, dst, mod);
      continue;
    }
    // Made at the size drawn, tinted once; otherwise the picture's own texture, scaled and tinted
    // by the renderer each frame.
    SDL_Texture* tex = picture.empty() || turned ? nullptr : pictures_.Sized(picture, width, height, mod);
    SDL_Color drawn = AlphaOnly(mod);
    if (!tex && !picture.empty() && (tex = pictures_.Get(picture))) {
      // Pictures made in several sizes are drawn near their size: smooth always.
      if (choice.sized) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
      else ChooseSampling(tex, dst, layout);
      drawn = mod;
    }
    if (!tex) {
      // No picture: the tint alone still shows where the sprite is and what colour it has.
      FillRect(list_, {dst.x, dst.y, dst.w, dst.h}, ToSdl(lit));
      continue;
    }
    // An opaque picture at full alpha (the tank) is copied, not blended: the same pixels for less.
    const SDL_BlendMode blend = s->additive                                     ? SDL_BLENDMODE_ADD
                                : mod.a == 255 && pictures_.IsOpaque(picture) ? SDL_BLENDMODE_NONE
                                                                              : SDL_BLENDMODE_BLEND;
    if (!turned) {
      list_.Copy(tex, dst, drawn, blend);
      continue;
    }
    // Too big to keep at its size: turned by the renderer, which scales the whole picture before
    // turning it, so a creature larger than the tank is cut to the part that can show first.
    const SDL_BlendMode turnedBlend = blend == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_BLEND : blend;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const PixelRect& v = layout.viewport;
    if (const auto cut = VisiblePart(dst, angle, flip, {v.x, v.y, v.w, v.h}, tw, th)) {
      if (cut->src.w <= 0 || cut->src.h <= 0) continue;  // nothing of it shows
      list_.CopyTurned(tex, &cut->src, cut->dst, drawn, turnedBlend, angle, &cut->centre,
                       static_cast<SDL_RendererFlip>(flip));
    } else {
      list_.CopyTurned(tex, nullptr, dst, drawn, turnedBlend, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
  }
}

void FrameRenderer::DrawTiles(const std::string& picture, const SDL_FRect& dst, SDL_Color tint) {
  // Each tile is made only when some of it is drawn: in a frame drawn in pieces, a few.
  const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
  const int width = static_cast<int>(dst.w), height = static_cast<int>(dst.h);
  const int tile = PictureCache::kTile;
  // At exactly twice its size, on a surface drawn into straight, tiles are kept for half the
  // picture, the first drawn (where the frames drawn in pieces are, then the top), and the rest
  // worked out where they are drawn: half a window's worth of memory for a little more work in
  // the frames drawn whole.
  const bool paint = frameTarget_ && pictures_.EnlargesTwice(picture, width, height);
  const size_t budget = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 / 2;
  for (int ty = 0; ty < height; ty += tile)
    for (int tx = 0; tx < width; tx += tile) {
      const SDL_Rect part{tx, ty, std::min(tile, width - tx), std::min(tile, height - ty)};
      const SDL_Rect where{x + tx, y + ty, part.w, part.h};
      if (!SDL_HasIntersection(&where, &list_.clip())) continue;
      list_.CopyMade(PictureCache::TileSerial(picture, width, height, tint, part), where, {255, 255, 255, 255},
                     SDL_BLENDMODE_NONE,
                     [this, picture, width, height, tint, part, paint, budget] {
                       return paint ? pictures_.TileWithin(picture, width, height, tint, part, budget)
                                    : pictures_.Tile(picture, width, height, tint, part);
                     },
                     paint ? std::function<bool(SDL_Surface&, const SDL_Rect&)>(
                                 [this, picture, tint, part, where](SDL_Surface& target, const SDL_Rect& clip) {
                                   SDL_Rect in;
                                   if (!SDL_IntersectRect(&where, &clip, &in)) return true;
                                   const SDL_Rect region{part.x + in.x - where.x, part.y + in.y - where.y, in.w, in.h};
                                   return pictures_.PaintTile(picture, tint, region, target, in.x, in.y);
                                 })
                           : std::function<bool(SDL_Surface&, const SDL_Rect&)>());
    }
}

FrameRenderer::~FrameRenderer() {
  for (auto& [image, entry] : runtime_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
}

SDL_Texture* FrameRenderer::RuntimeTexture(const RawImage& image, int width, int height) {
  const Picture* picture = image.texture.get();
  if (!picture || picture->width <= 0 || picture->height <= 0 || width <= 0 || height <= 0 ||
      picture->rgba.size() < static_cast<size_t>(picture->width) * picture->height * 4)
    return nullptr;
  RuntimeTexture_& entry = runtime_[&image];
  entry.used = true;
  if (entry.texture && entry.picture == picture && entry.revision == image.revision && entry.width == width &&
      entry.height == height)
    return entry.texture;
  if (entry.texture) SDL_DestroyTexture(entry.texture);
  entry.texture = nullptr;
  entry.picture = picture;
  entry.revision = image.revision;
  entry.width = width;
  entry.height = height;
  SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture->rgba.data()), picture->width,
                                                         picture->height, 32, picture->width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* argb = rgba ? SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (argb) entry.texture = MakeSizedTexture(renderer_, *argb, width, height, {255, 255, 255, 255}, false, outputFormat_);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(rgba);
  return entry.texture;
}

void FrameRenderer::DropUnusedRuntimeTextures() {
  SweepUnused(runtime_, [](RuntimeTexture_& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
  });
}

void FrameRenderer::DrawInterface(const World& world, const ScreenLayout& layout, FrameUse use) {
  ForEachInDrawOrder(world, [&](GameObject& o, float alpha) {
    if (alpha <= 0 || !o.GetComponent<UiRect>()) return;
    if (use == FrameUse::Picture) {
      const GameObject* root = &o;
      while (root->transform.parent()) root = root->transform.parent();
      if (const UiRect* r = root->GetComponent<UiRect>(); r && !r->inPictures) return;
    }
    DrawElement(o, alpha, layout);
  });
}

void FrameRenderer::DrawElement(GameObject& o, float alpha, const ScreenLayout& layout) {
  PixelRect c = CanvasRectOf(o);
  Vec2 tl = layout.CanvasToPixel({c.x, c.y});
  const float k = layout.canvasScale();
  PixelRect box{tl.x, tl.y, c.w * k, c.h * k};
  auto* button = o.GetComponent<Button>();
  const bool pressed = button && button->pressed;

  if (auto* image = o.GetComponent<Image>(); image && image->enabled) {
    const SDL_Color mod = Modulation(pressed ? Darker(image->color) : image->color, alpha);
    const SDL_FRect dst = ToF(box);
    SDL_Texture* tex = image->picture.empty()
                           ? nullptr
                           : pictures_.Sized(image->picture, static_cast<int>(dst.w), static_cast<int>(dst.h), mod);
    if (tex) {
      list_.Copy(tex, dst, AlphaOnly(mod), SDL_BLENDMODE_BLEND);
    } else if (!image->picture.empty() && (tex = pictures_.Get(image->picture))) {
      ChooseSampling(tex, dst, layout);
      list_.Copy(tex, dst, mod, SDL_BLENDMODE_BLEND);
    } else if (image->outline > 0) {
      shapes_.Stroke(box, image->cornerRadius * k, std::max(1.0f, image->outline * k), mod);
    } else {
      shapes_.Fill(box, image->cornerRadius * k, mod);
    }
  } else if (auto* raw = o.GetComponent<RawImage>(); raw && raw->enabled) {
    // Fitted inside the box, keeping the picture's shape, untinted.
    const Picture* picture = raw->texture.get();
    SDL_FRect dst{};
    if (picture && picture->width > 0 && picture->height > 0) {
      const float f = std::min(box.w / static_cast<float>(picture->width), box.h / static_cast<float>(picture->height));
      dst = {box.x + (box.w - picture->width * f) / 2, box.y + (box.h - picture->height * f) / 2, picture->width * f,
             picture->height * f};
    }
    if (SDL_Texture* tex = RuntimeTexture(*raw, static_cast<int>(dst.w), static_cast<int>(dst.h)))
      list_.Copy(tex, dst, {255, 255, 255, Channel(alpha)}, SDL_BLENDMODE_BLEND);
    else
      FillRect(list_, box, ToSdl(raw->color, alpha));
  } else if (button && button->enabled) {
    // A button without a picture: a plain glass disc, so it can still be found and pressed.
    float d = std::min(box.w, box.h);
    PixelRect disc{box.x + (box.w - d) / 2, box.y + (box.h - d) / 2, d, d};
    shapes_.Fill(disc, d / 2, ToSdl(pressed ? Color{0.4f, 0.5f, 0.55f, 0.5f} : Color{1, 1, 1, 0.28f}, alpha));
    shapes_.Stroke(disc, d / 2, std::max(1.0f, 2 * k), ToSdl({1, 1, 1, 0.7f}, alpha));
  }

  if (auto* field = o.GetComponent<InputField>(); field && field->enabled) {
    shapes_.Fill(box, 10 * k, ToSdl({1, 1, 1, 0.95f}, alpha));
    shapes_.Stroke(box, 10 * k, std::max(1.0f, 2 * k),
                      ToSdl(field->focused ? Color{0.2f, 0.55f, 0.8f, 1} : Color{0.6f, 0.65f, 0.7f, 1}, alpha));
    const float pad = 12 * k;
    PixelRect inner{box.x + pad, box.y, box.w - 2 * pad, box.h};
    const float fontSize = std::max(16.0f, c.h * 0.5f);
    const int px = static_cast<int>(std::lround(fontSize * k));
    const TextTexture& typed = texts_.Get(field, 0, field->text, px, 0, false);
    const TextTexture* comp =
        field->composition.empty() ? nullptr : &texts_.Get(&field->composition, 0, field->composition, px, 0, false);
    // A text longer than the field scrolls so its end, where the caret is, stays in view.
    const float caret = std::max(1.0f, 2 * k);
    const float length = static_cast<float>(typed.width + (comp ? comp->width : 0)) + caret + 1;
    float x = inner.x - std::max(0.0f, length - inner.w);
    const SDL_Rect outer = list_.clip();
    SDL_Rect inside{static_cast<int>(std::floor(inner.x)), static_cast<int>(std::floor(inner.y)),
                    static_cast<int>(std::ceil(inner.w)), static_cast<int>(std::ceil(inner.h))};
    if (!SDL_IntersectRect(&inside, &outer, &inside)) inside = {0, 0, 0, 0};
    list_.SetClip(&inside);
    Color ink{0.1f, 0.12f, 0.16f, 1};
    if (typed.texture) {
      SDL_FRect dst{x, inner.y + (inner.h - typed.height) / 2, static_cast<float>(typed.width),
                    static_cast<float>(typed.height)};
      CopyText(field, typed, dst, Modulation(ink, alpha));
      x += typed.width;
    }
    if (comp && comp->texture) {
      SDL_FRect dst{x, inner.y + (inner.h - comp->height) / 2, static_cast<float>(comp->width),
                    static_cast<float>(comp->height)};
      CopyText(&field->composition, *comp, dst, Modulation({0.15f, 0.35f, 0.7f, 1}, alpha));
      // The text being composed is underlined, as input methods show it.
      FillRect(list_, {x, dst.y + dst.h - 2 * k, dst.w, std::max(1.0f, 2 * k)}, ToSdl({0.15f, 0.35f, 0.7f, 1}, alpha));
      x += comp->width;
    }
    if (field->focused) FillRect(list_, {x + 1, inner.y + inner.h * 0.22f, caret, inner.h * 0.56f}, ToSdl(ink, alpha));
    list_.SetClip(&outer);
  }

  if (auto* text = o.GetComponent<Text>(); text && text->enabled && !text->text.empty()) {
    int align = text->align == TextAlign::Left ? 0 : text->align == TextAlign::Right ? 2 : 1;
    DrawText(text, text->revision, text->text, static_cast<float>(text->fontSize), text->bold, text->color, alpha,
             text->shadow, box, align, true, text->fit);
  }
}

// Toasts sit above the button row, newest at the bottom, over fades too: a message about what
// the player just did must not wait for the screen to come back.
void FrameRenderer::DrawToasts(const World& world, const ScreenLayout& layout) {
  const Toasts* toasts = world.services().toasts;
  if (!toasts) return;
  auto shown = toasts->Visible();
  if (shown.empty()) return;
  const float k = layout.canvasScale();
  const float maxWidth = 460 * k, pad = 16 * k, gap = 10 * k;
  const int px = std::max(1, static_cast<int>(std::lround(22 * k)));
  float bottom = layout.CanvasToPixel({0, kCanvasHeight - 185}).y;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const TextTexture& t = texts_.Get(it->toast, static_cast<unsigned long long>(it->toast->id), it->toast->text, px,
                                      static_cast<int>(maxWidth - 2 * pad), false);
    if (!t.texture) continue;
    const float w = t.width + 2 * pad, h = t.height + pad;
    const Vec2 centre = layout.CanvasToPixel({kCanvasWidth / 2, 0});
    PixelRect card{std::round(centre.x - w / 2), std::round(bottom - h), std::round(w), std::round(h)};
    shapes_.Fill(card, std::min(h / 2, 22 * k), ToSdl({0.05f, 0.09f, 0.13f, 0.82f}, it->alpha));
    CopyText(it->toast, t, {card.x + pad, card.y + pad / 2, static_cast<float>(t.width), static_cast<float>(t.height)},
             Modulation({1, 1, 1, 1}, it->alpha));
    bottom = card.y - gap;
  }
}

void FrameRenderer::DrawText(const void* key, unsigned long long revision, const std::string& text, float fontSize,
                             bool bold, Color color, float alpha, bool shadow, const PixelRect& box, int align,
                             bool wrap, TextFit fit) {
  const int px = std::max(1, static_cast<int>(std::lround(fontSize * canvasScale_)));
  // A caption keeps some air at the ends of its button.
  const float room = fit == TextFit::Wrap ? box.w : box.w - 2 * std::min(12 * canvasScale_, box.w / 10);
  const int wrapWidth = wrap && room > px ? static_cast<int>(room) : 0;
  const TextTexture& t = texts_.Get(key, revision, text, px, wrapWidth, bold, fit, align == 1);
  if (!t.texture) return;
  float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  float x = align == 0 ? box.x : align == 2 ? box.x + box.w - w : box.x + (box.w - w) / 2;
  float y = box.y + (box.h - h) / 2;
  if (shadow) {
    const float off = std::max(1.0f, 2 * canvasScale_);
    CopyText(key, t, {x + off * 0.5f, y + off, w, h}, Modulation({0, 0.05f, 0.1f, 0.55f * color.a}, alpha));
  }
  CopyText(key, t, {x, y, w, h}, Modulation(color, alpha));
}

void FrameRenderer::CopyText(const void* key, const TextTexture& t, const SDL_FRect& dst, SDL_Color tint) {
  if (SDL_Texture* tinted = texts_.Tinted(key, tint)) list_.Copy(tinted, dst, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
  else list_.Copy(t.texture, dst, tint, SDL_BLENDMODE_BLEND);
}

}  // namespace pelluvia
