// The yardstick for the game's cost: a bare SDL2 program that draws a full-screen background, 30
// rotated sprites and four text lines at 60 frames a second, paced by sleeping, with the same
// renderer choice as the game (SDL's software renderer straight to the window; --gl for SDL's
// default accelerated path). --size WxH sets the window's size (405x720 by default). With
// PELLUVIA_FIRST_FRAME_REPORT set it prints when its first frame is on screen.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// Loads the pictures and renders the text once, then redraws the whole scene in a single loop
// until the window is closed or the time given by --seconds is over. The first argument is the
// asset folder, so options count only from the second on. Sprite positions follow from the output
// size and their angles from the elapsed time; the number of frames goes to stderr at the end.
int main(int argc, char** argv) {
  std::string assets = argc > 1 ? argv[1] : "assets";
  bool gl = false;
  double seconds = 0;
  int width = 405, height = 720;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--gl")) gl = true;
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) ++i;
  }
  // Set before the window and renderer exist, so that SDL does not put the software renderer's
  // frames on screen through an accelerated one.
  if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, gl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
  if (!window || !r) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* bg = IMG_LoadTexture(r, (assets + "/Sprites/background.png").c_str());
  SDL_Texture* sprite = IMG_LoadTexture(r, (assets + "/Sprites/creature/kumanomi_0.png").c_str());
  TTF_Font* font = TTF_OpenFontIndex("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 21, 0);
  if (!bg || !sprite || !font) {
    std::fprintf(stderr, "bare_window: missing asset or font: %s\n", SDL_GetError());
    return 1;
  }
  const char* lines[4] = {"1日目", "20.000000mm", "70%", "クラゲ"};
  SDL_Texture* text[4];
  int tw[4], th[4];
  for (int i = 0; i < 4; ++i) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i], SDL_Color{255, 255, 255, 255});
    text[i] = SDL_CreateTextureFromSurface(r, s);
    tw[i] = s->w;
    th[i] = s->h;
    SDL_FreeSurface(s);
  }

  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
  const auto start = Clock::now();
  auto next = start;
  bool first = true, running = true;
  long long n = 0;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    int w, h;
    // Read each frame, because the window can be resized and on a high-DPI screen its output has
    // more pixels than its nominal size.
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, bg, nullptr, nullptr);
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < 30; ++i) {
      // 37 and 30 share no factor, so each sprite gets a column of its own: i = 1 gives 7, i = 2
      // gives 14. At a width of 405, i = 1 lands at 405 * (0.1 + 0.8 * 7 / 29), about 118.7.
      float x = static_cast<float>(w) * (0.1f + 0.8f * static_cast<float>((i * 37) % 30) / 29.0f);
      float y = static_cast<float>(h) * (0.15f + 0.7f * static_cast<float>(i) / 29.0f);
      SDL_FRect dst{x - 30, y - 30, 60, 60};
      // 40 degrees a second is one turn in 9 seconds; the 12 degree offsets spread the 30 sprites
      // over the full circle.
      SDL_RenderCopyExF(r, sprite, nullptr, &dst, std::fmod(t * 40 + i * 12, 360.0), nullptr, SDL_FLIP_NONE);
    }
    for (int i = 0; i < 4; ++i) {
      SDL_Rect dst{10 + (i % 2) * 190, 10 + (i / 2) * 40, tw[i], th[i]};
      SDL_RenderCopy(r, text[i], nullptr, &dst);
    }
    SDL_RenderPresent(r);
    if (first && std::getenv("PELLUVIA_FIRST_FRAME_REPORT")) {
      // Wall-clock time, unlike the steady clock used for pacing, can be compared with a time
      // taken by another process.
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
      std::fprintf(stderr, "first-frame %lld\n", static_cast<long long>(ns));
    }
    first = false;
    ++n;
    if (seconds > 0 && t >= seconds) running = false;
    next += frame;
    auto now = Clock::now();
    // A frame late by up to one period keeps the old schedule and catches up, as sleeping until a
    // past time returns at once. Beyond that the schedule restarts from now: with a deadline at
    // 100 ms, reaching here at 110 keeps it, and at 130 moves it to 130, so no burst of frames
    // follows a stall.
    if (next + frame < now) next = now;
    else std::this_thread::sleep_until(next);
  }
  std::fprintf(stderr, "frames %lld\n", n);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
