#include "platform/sdl/DesktopGame.h"

#include <SDL_image.h>
#include <malloc.h>
#include <signal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/Widgets.h"
#include "platform/desktop/PicturesFolder.h"
#include "platform/driver/KeyRouting.h"
#include "platform/render/Capture.h"
#include "platform/render/UiTree.h"
#include "platform/desktop/ComeForward.h"
#include "platform/sdl/BackgroundAudio.h"
#include "platform/sdl/DisplayLoss.h"
#include "platform/sdl/KeyPress.h"
#include "platform/sdl/ScaledSurface.h"

namespace pelluvia {

namespace {
// SDL turns SIGTERM into a quit, which the game takes as the menu's quit (reminders scheduled, the
// store saved). A closed terminal sends SIGHUP, which would end the game on the spot without them;
// it is passed on as SIGTERM. Left alone when ignored (nohup).
void HangUpAsTerm(int) { ::raise(SIGTERM); }
void LeaveOnHangUpAsOnTerm() {
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction hangUp {};
  hangUp.sa_handler = HangUpAsTerm;
  sigemptyset(&hangUp.sa_mask);
  ::sigaction(SIGHUP, &hangUp, nullptr);
}

using Clock = std::chrono::steady_clock;
const auto kFrame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

GameObject* BySerial(World& world, long long serial) {
  if (serial == 0) return nullptr;
  for (auto& o : world.objects())
    if (o->serial() == serial) return o->destroyed() || !o->activeInHierarchy() ? nullptr : o.get();
  return nullptr;
}

// A machine without a GPU has no render node; there SDL's GL path runs on a software GL, which
// costs several times what SDL's own software renderer does.
bool HasGpu() {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/dev/dri", ec); !ec && it != decltype(it){}; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

void PopLastCharacter(std::string& s) {
  if (s.empty()) return;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;  // UTF-8 continuation bytes
  s.erase(i);
}
}  // namespace

DesktopGame::DesktopGame(DesktopOptions options)
    : options_(std::move(options)),
      clock_(options_.zone),
      common_(options_.dataDir, options_.language, options_.dev, options_.out, options_.store),
      dialogs_(&common_.events) {
  if (options_.clockMicros) clock_.Set(*options_.clockMicros);
  common_.UseLaunchOptions(options_);
  if (!options_.makeSystem) throw std::logic_error("DesktopOptions::makeSystem is required");
  common_.system = options_.makeSystem(&common_.events, &common_.toasts);
  system_ = common_.system.get();
  if (options_.picturesDir.empty()) common_.picturesFolder = PicturesFolder();  // the player's, not DATA/Pictures
  // The window class and app id match the desktop entry.
  setenv("SDL_VIDEO_X11_WMCLASS", "pelluvia", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "pelluvia", 0);
  const auto assetRoot = FindAssetRoot(options_.assetDir);
  pictures_ = std::make_unique<PictureLoader>(
      assetRoot, options_.keepDecodedPictures ? std::filesystem::path(options_.dataDir) / "cache" / "pictures" : "");
  fonts_ = std::make_unique<FontLibrary>(options_.fonts);  // its faces open while SDL starts the window
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Pelluvia");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  LeaveOnHangUpAsOnTerm();
  SDL_EnableScreenSaver();
  // No audio device is not an error: the service logs once and the game runs silent. The device
  // opens once the first frame is on screen.
  auto audio = std::make_unique<BackgroundAudio>(assetRoot);
  audio_ = audio.get();
  common_.audio = std::move(audio);
  OpenWindow();
  OnDisplayLost([this] {
    if (world_ && options_.onClose) options_.onClose(*world_);
    common_.prefs->Save();
  });
  // The size window lists and switchers show; the larger ones come from the desktop entry's theme.
  if (SDL_Surface* icon = IMG_Load((assetRoot / "icons" / "hicolor" / "64x64" / "apps" / "pelluvia.png").c_str())) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  CreateRenderer();
  MakeFrameRenderer();
  SDL_StopTextInput();  // only while a text field has focus
}

void DesktopGame::MakeFrameRenderer() {
  frame_ = std::make_unique<FrameRenderer>(sdl_, *pictures_, *fonts_, DrawnFormat());
  frame_->overlays = options_.overlays;
  if (scaled_) frame_->UseTarget(scaled_->surface());
  // The software renderer's surface keeps its pixels between frames: only what changed is
  // drawn and sent to the screen. A GL back buffer keeps nothing.
  const char* frames = std::getenv("PELLUVIA_FRAMES");
  frame_->SetPartial(software_ && !(frames && std::string(frames) == "full"));
}

void DesktopGame::FitScaledSurface() {
  if (!scaled_) return;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const double k = options_.surfaceScale ? options_.surfaceScale(ww, wh) : 1.0;
  const int w = std::max(1, static_cast<int>(std::lround(ww * k)));
  const int h = std::max(1, static_cast<int>(std::lround(wh * k)));
  if (scaled_->Fits(w, h)) return;
  const bool remake = frame_ != nullptr;
  frame_.reset();  // its textures go before their renderer
  scaled_->Make(w, h);
  sdl_ = scaled_->renderer();
  if (remake) MakeFrameRenderer();
  exposed_ = true;
}

DesktopGame::~DesktopGame() {
  OnDisplayLost(nullptr);
  comeForward_.reset();
  if (window_) SaveWindowPlacement(options_.dataDir, placement_);
  EndLaunch();
  frame_.reset();
  fonts_.reset();
  pictures_.reset();
  if (sdl_ && !scaled_) SDL_DestroyRenderer(sdl_);
  scaled_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopGame::OpenWindow() {
  // Where the player left it, on the displays there are now; else centred at the starting size.
  const WindowRect minimum{0, 0, 180, 320};
  WindowRect rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height};
  std::optional<WindowPlacement> saved = LoadWindowPlacement(options_.dataDir);
  if (saved) {
    std::vector<WindowRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    if (options_.sizeAsked) {
      saved->rect.w = options_.width;
      saved->rect.h = options_.height;
      saved->maximized = false;
    }
    if (auto fitted = FitToDisplays(saved->rect, displays, minimum)) rect = *fitted;
  }
  window_ = SDL_CreateWindow(options_.title.c_str(), rect.x, rect.y, rect.w, rect.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(window_, minimum.w, minimum.h);
  SDL_GetWindowPosition(window_, &placement_.rect.x, &placement_.rect.y);
  SDL_GetWindowSize(window_, &placement_.rect.w, &placement_.rect.h);
  if (saved && saved->maximized) SDL_MaximizeWindow(window_);
  // A second launch on this data folder brings this window forward (see ComeForward.h).
  if (!options_.listenForComeForward) return;
  comeForwardEvent_ = SDL_RegisterEvents(1);
  comeForward_ = std::make_unique<ComeForwardListener>(options_.dataDir, [type = comeForwardEvent_] {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);  // to the game's thread, waking it if it waits in the background
  });
}

void DesktopGame::ComeForward() {
  SDL_ShowWindow(window_);
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
  common_.events.Emit("come_forward", nlohmann::json::object());
}

void DesktopGame::CreateRenderer() {
  std::string choice = options_.renderer;
  if (const char* env = std::getenv("PELLUVIA_RENDERER"); choice.empty() && env) choice = env;
  if (choice.empty()) choice = HasGpu() ? "accelerated" : "software";
  auto software = [this] {
    if (options_.presentSurface) {
      scaled_ = std::make_unique<ScaledSurface>();
      FitScaledSurface();
      return;
    }
    // Straight to the window's X image, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  };
  if (choice == "software") {
    software();
  } else {
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl_) {
      spdlog::warn("no accelerated renderer ({}); drawing in software", SDL_GetError());
      software();
    }
  }
  if (!sdl_) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  SDL_RendererInfo info;
  SDL_GetRendererInfo(sdl_, &info);
  rendererName_ = info.name ? info.name : "?";
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  spdlog::info("renderer: {}, window pixels {}", rendererName_, SDL_GetPixelFormatName(DrawnFormat()));
}

Uint32 DesktopGame::DrawnFormat() const {
  if (!software_) return SDL_PIXELFORMAT_ARGB8888;
  if (scaled_) return ScaledSurface::kFormat;
  // The surface's own: in the browser it is not the one SDL reports for the window (the
  // display's), and pictures in another format are converted pixel by pixel at every draw.
  const SDL_Surface* s = SDL_GetWindowSurface(window_);
  return s ? s->format->format : SDL_GetWindowPixelFormat(window_);
}

void DesktopGame::Launch() {
  EndLaunch();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  layout_ = ScreenLayout::Compute(w, h, nullptr);
  world_ = common_.MakeWorld(common_.Make(&clock_, &dialogs_), options_.seed, static_cast<int>(layout_.screen.w),
                             static_cast<int>(layout_.screen.h));
  screen_ = world_->FindObjectOfType<Screen>(true);
  common_.UseTime(&world_->time());
  if (options_.registerScenes) options_.registerScenes(*world_);
  common_.storeReport.Begin(*world_, options_.bootScene);
  nextFrame_ = Clock::now();
}

void DesktopGame::EndLaunch() {
  if (!world_) return;
  common_.prefs->Save();  // the engine saves when the app quits
  common_.EndWorld();
  world_.reset();
  screen_ = nullptr;
  pressedButton_ = focusedField_ = autoFocused_ = 0;
  SDL_StopTextInput();
  // Dialogs of an ended launch are dropped unanswered; their callbacks belong to the old world.
  dialogs_.DiscardAll();
}

bool DesktopGame::quitting() const {
  return closeRequested_ || common_.system->quit || (world_ && world_->quitRequested());
}

int DesktopGame::Run() {
  Launch();
  auto last = Clock::now();
  while (!quitting()) {
    if (minimised_) {
      // In the background: no frames, no drawing; wake on the next event or once a second.
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 1000)) OnEvent(e);
      PumpEvents();
      audio_->Poll();
      last = Clock::now();
      continue;
    }
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (Frame(std::clamp(dt, 0.0, 0.1))) SleepUntilNextFrame();
  }
  EndLaunch();
  return 0;
}

int DesktopGame::RunScript(const std::string& path) {
  Launch();
  int code = RunScriptFile(*this, path);
  EndLaunch();
  return code;
}

void DesktopGame::Frames(long long n) {
  for (long long i = 0; i < n && !quitting(); ++i) {
    if (!minimised_) {
      if (Frame(kFrameSeconds)) SleepUntilNextFrame();
      continue;
    }
    // In the background the rest of the run's time passes without frames: nothing steps or
    // draws, and the loop sleeps until an event or the end of that time.
    const auto until = Clock::now() + (n - i) * kFrame;
    while (minimised_ && !quitting()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return;
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(left, 1000)))) OnEvent(e);
      audio_->Poll();
    }
    i += static_cast<long long>((Clock::now() - (until - (n - i) * kFrame)) / kFrame);
  }
}

bool DesktopGame::Frame(double dt) {
  const auto began = Clock::now();
  PumpEvents();
  if (quitting() || minimised_) return false;
  system_->Poll();
  world_->Step(dt);
  KeepFieldFocus();
  // A scene this step asked to replace is not shown again: the next step, which follows at once,
  // builds and starts the new one before it is drawn.
  if (world_->scenePending()) return false;
  Draw();
  // The faces' megabytes go back to the system: the allocator keeps freed memory otherwise.
  if (fonts_->CloseIdle(FontLibrary::Clock::now())) {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }
  if (!firstFrameShown_) {
    firstFrameShown_ = true;
    // For the start-up benchmark: when the first frame reached the screen, in wall-clock time.
    if (std::getenv("PELLUVIA_FIRST_FRAME_REPORT"))
      std::fprintf(stderr, "first-frame %lld\n",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count()));
  }
  audio_->Poll();
  // For the frame-time benchmark: each frame's work, before the wait for the next one.
  if (frameReport_)
    std::fprintf(stderr, "frame %lld %.3f\n", world_->time().frameCount,
                 std::chrono::duration<double, std::milli>(Clock::now() - began).count());
  return true;
}

void DesktopGame::Draw() {
  layout_ = frame_->Layout(*world_);
  if (common_.capture.pending()) {
    // A picture of this frame is drawn and read first, without toasts and ads, and never shown:
    // the frame for the screen is then drawn and presented whole over it.
    frame_->BeginFrame(*world_, FrameRenderer::FrameUse::Picture);
    dialogs_.Draw(*frame_, layout_);
    frame_->EndFrame();
    common_.capture.Read(sdl_, layout_.screen);
    frame_->Invalidate();
  }
  frame_->BeginFrame(*world_);
  dialogs_.Draw(*frame_, layout_);
  Present(frame_->EndFrame());
}

void DesktopGame::RedrawWhole() {
  if (!world_) return;
  frame_->Invalidate();
  exposed_ = true;
  Draw();
}

void DesktopGame::Present(const FrameDamage& damage) {
  if (scaled_) {
    // Asked with nothing changed too: the platform may have lost what it showed.
    const bool whole = !frame_->partial() || damage.whole || exposed_;
    SDL_RenderFlush(sdl_);
    if (options_.presentSurface(scaled_->surface(), whole ? nullptr : &damage)) {
      exposed_ = false;
      return;
    }
    if (SDL_Surface* shown = SDL_GetWindowSurface(window_)) {
      SDL_BlitScaled(scaled_->surface(), nullptr, shown, nullptr);
      SDL_UpdateWindowSurface(window_);
    }
    exposed_ = false;
    return;
  }
  if (!frame_->partial() || damage.whole || exposed_) {
    SDL_RenderPresent(sdl_);
    exposed_ = false;
    return;
  }
  if (damage.empty()) return;  // nothing changed: nothing to send
  SDL_RenderFlush(sdl_);
  if (SDL_UpdateWindowSurfaceRects(window_, damage.rects.data(), static_cast<int>(damage.rects.size())) != 0)
    SDL_RenderPresent(sdl_);
}

std::string DesktopGame::Shot(const std::string& path) {
  // The picture is the window's surface as just presented: the frame the player sees.
  Draw();
  std::string error = SaveRendererPng(sdl_, path);
  // For the check that a frame drawn in pieces is the frame drawn whole: the same frame drawn
  // whole off screen, beside it.
  if (error.empty() && std::getenv("PELLUVIA_SHOT_WHOLE")) {
    try {
      OffscreenCanvas whole(layout_.outputWidth, layout_.outputHeight, FindAssetRoot(options_.assetDir),
                            options_.overlays, DrawnFormat());
      whole.renderer().SetPartial(false);
      whole.renderer().BeginFrame(*world_);
      dialogs_.Draw(whole.renderer(), layout_);
      whole.renderer().EndFrame();
      error = SaveRendererPng(whole.renderer().sdl(), path + ".whole.png");
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  return error;
}

std::string DesktopGame::Click(Vec2 canvas) {
  // Through SDL's own queue, so the press takes the same road as a player's mouse.
  Vec2 px = layout_.CanvasToPixel(canvas);
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(window_);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(px.x * ww / std::max(ow, 1));
  e.button.y = static_cast<int>(px.y * wh / std::max(oh, 1));
  SDL_PushEvent(&e);
  Frames(1);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  Frames(1);
  return "";
}

std::string DesktopGame::Key(const std::string& name) {
  SDL_Keycode k = name == "enter" ? SDLK_RETURN : name == "escape" ? SDLK_ESCAPE : name == "backspace" ? SDLK_BACKSPACE : 0;
  if (!k) return "key wants enter, escape or backspace";
  PushKeyPress(k, SDL_GetWindowID(window_));
  Frames(1);
  return "";
}

std::string DesktopGame::Resize(int width, int height) {
  SDL_SetWindowSize(window_, width, height);
  Frames(2);  // the window manager's answer arrives as events
  return "";
}

void DesktopGame::SleepUntilNextFrame() {
  auto now = Clock::now();
  nextFrame_ += kFrame;
  // Behind by more than a frame (a slow frame, a debugger): start counting again from now.
  if (nextFrame_ + kFrame < now) nextFrame_ = now;
  else std::this_thread::sleep_until(nextFrame_);
}

void DesktopGame::Pause() {
  SaveWindowPlacement(options_.dataDir, placement_);  // a game ended while away keeps its place too
  world_->SetPaused(true);
  common_.prefs->Save();  // the engine saves when the app goes to the background
}

void DesktopGame::Resume() { world_->SetPaused(false); }

void DesktopGame::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) OnEvent(e);
  FitScaledSurface();
  if (!world_) return;
  // The screen the game sees: the letterboxed portrait area, in output pixels.
  layout_ = frame_->Layout(*world_);
  if (screen_) {
    screen_->width = static_cast<int>(layout_.screen.w);
    screen_->height = static_cast<int>(layout_.screen.h);
    screen_->safeArea = {0, 0, layout_.screen.w, layout_.screen.h};
  }
}

Vec2 DesktopGame::WindowToPixels(int x, int y) const {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  return {static_cast<float>(x) * ow / std::max(ww, 1), static_cast<float>(y) * oh / std::max(wh, 1)};
}

void DesktopGame::OnEvent(const SDL_Event& e) {
  if (e.type == comeForwardEvent_ && comeForwardEvent_ != 0) return ComeForward();
  switch (e.type) {
    case SDL_QUIT: OnClose(); break;
    case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
    // Touch arrives as mouse events too (SDL's default), so one path serves both.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) OnPointer(WindowToPixels(e.button.x, e.button.y), 0);
      break;
    case SDL_MOUSEMOTION: OnPointer(WindowToPixels(e.motion.x, e.motion.y), 1); break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) OnPointer(WindowToPixels(e.button.x, e.button.y), 2);
      break;
    case SDL_KEYDOWN: OnKey(e.key); break;
    case SDL_TEXTINPUT:
      if (dialogs_.empty() && world_)
        if (GameObject* o = BySerial(*world_, focusedField_))
          if (auto* f = o->GetComponent<InputField>()) {
            f->composition.clear();
            f->SetText(f->text + e.text.text);
          }
      break;
    case SDL_TEXTEDITING:
      if (world_)
        if (GameObject* o = BySerial(*world_, focusedField_))
          if (auto* f = o->GetComponent<InputField>()) f->composition = e.edit.text;
      break;
    default: break;
  }
}

void DesktopGame::OnWindowEvent(const SDL_WindowEvent& e) {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const bool normal = !(flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN));
  // The place to come back to is the normal one: a maximised window remembers what it left.
  if (normal && e.event == SDL_WINDOWEVENT_MOVED) placement_.rect.x = e.data1, placement_.rect.y = e.data2;
  if (normal && e.event == SDL_WINDOWEVENT_SIZE_CHANGED) placement_.rect.w = e.data1, placement_.rect.h = e.data2;
  if (e.event == SDL_WINDOWEVENT_MAXIMIZED) placement_.maximized = true;
  if (e.event == SDL_WINDOWEVENT_RESTORED) placement_.maximized = false;
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      if (!minimised_ && world_) {
        minimised_ = true;
        Pause();
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      exposed_ = true;  // the screen lost what it showed: the whole surface goes again
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      frame_->Invalidate();  // a new window surface, its pixels anything
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (minimised_ && world_) {
        minimised_ = false;
        Resume();
        nextFrame_ = Clock::now();
      }
      break;
    default: break;
  }
}

void DesktopGame::OnClose() {
  if (!world_ || !options_.onClose || !options_.onClose(*world_)) closeRequested_ = true;
}

void DesktopGame::OnPointer(Vec2 pixels, int phase) {
  if (!world_) return;
  const Vec2 canvas = layout_.PixelToCanvas(pixels);
  PointerState& p = world_->pointer();
  if (phase == 0) {
    dialogPointer_ = !dialogs_.empty();
    if (dialogPointer_) return dialogs_.PointerDown(canvas);
    UiHit hit = HitTest(*world_, canvas);
    p.down = p.held = true;
    p.overUi = hit.object != nullptr;
    if (hit.button && hit.button->interactable) {
      pressedButton_ = hit.object->serial();
      hit.button->pressed = true;
    }
    FocusField(hit.field);
  } else if (dialogPointer_) {
    if (phase == 2) {
      dialogPointer_ = false;
      dialogs_.PointerUp(canvas);
    }
    return;
  }
  p.world = layout_.PixelToWorld(pixels);
  p.canvas = canvas;
  if (phase == 0 || !pressedButton_) {
    if (phase == 2) p.up = true, p.held = false;
    return;
  }
  GameObject* held = BySerial(*world_, pressedButton_);
  Button* b = held ? held->GetComponent<Button>() : nullptr;
  const bool over = b && HitTest(*world_, canvas).object == held;
  if (phase == 1) {
    if (b) b->pressed = over;
    return;
  }
  p.up = true;
  p.held = false;
  pressedButton_ = 0;
  if (b) {
    b->pressed = false;
    if (over) b->Click();  // a button acts on release over it
  }
}

void DesktopGame::OnKey(const SDL_KeyboardEvent& e) {
  const SDL_Keycode k = e.keysym.sym;
  const bool enter = k == SDLK_RETURN || k == SDLK_KP_ENTER;
  if (!world_) return;
  GameObject* o = BySerial(*world_, focusedField_);
  InputField* f = o && dialogs_.empty() ? o->GetComponent<InputField>() : nullptr;
  if (f && !f->composition.empty()) return;  // the input method has these keys while composing
  if (k == SDLK_BACKSPACE) {
    if (f && !f->text.empty()) {
      std::string t = f->text;
      PopLastCharacter(t);
      f->SetText(t);
    }
    return;
  }
  if ((!enter && k != SDLK_ESCAPE) || e.repeat) return;
  // Dialogs, then the open panel or the menu: Enter confirms, Escape refuses.
  if (RouteAnswerKey(*world_, dialogs_, enter ? AnswerKey::Enter : AnswerKey::Escape)) return;
  if (f && enter && f->onEndEdit) f->onEndEdit(f->text);
  else if (f && k == SDLK_ESCAPE) FocusField(nullptr);
}

void DesktopGame::FocusField(InputField* field) {
  if (GameObject* old = BySerial(*world_, focusedField_))
    if (auto* f = old->GetComponent<InputField>(); f && f != field) {
      f->focused = false;
      f->composition.clear();
    }
  focusedField_ = field ? field->gameObject().serial() : 0;
  if (!field) {
    SDL_StopTextInput();
    return;
  }
  field->focused = true;
  inputRect_ = {};
  SDL_StartTextInput();
}

SDL_Rect DesktopGame::WindowRectOf(const GameObject& o) const {
  PixelRect c = CanvasRectOf(o);
  Vec2 tl = layout_.CanvasToPixel({c.x, c.y});
  Vec2 br = layout_.CanvasToPixel({c.x + c.w, c.y + c.h});
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_, &ow, &oh);
  const float sx = static_cast<float>(ww) / ow, sy = static_cast<float>(wh) / oh;
  return {static_cast<int>(tl.x * sx), static_cast<int>(tl.y * sy), static_cast<int>((br.x - tl.x) * sx),
          static_cast<int>((br.y - tl.y) * sy)};
}

std::optional<SDL_Rect> DesktopGame::WindowRectOf(const std::string& name) const {
  if (!world_) return std::nullopt;
  GameObject* found = nullptr;
  for (auto& o : world_->objects())
    if (!o->destroyed() && o->activeInHierarchy() && o->name == name && (!found || o->serial() > found->serial()))
      found = o.get();
  if (!found) return std::nullopt;
  return WindowRectOf(*found);
}

void DesktopGame::KeepFieldFocus() {
  GameObject* o = BySerial(*world_, focusedField_);
  if (focusedField_ && !o) FocusField(nullptr);
  if (!o) {
    // A text field that has just opened takes the keyboard by itself.
    InputField* newest = nullptr;
    for (auto& obj : world_->objects())
      if (!obj->destroyed() && obj->activeInHierarchy() && obj->serial() > autoFocused_)
        if (auto* f = obj->GetComponent<InputField>(); f && f->enabled) newest = f;
    if (!newest) return;
    autoFocused_ = newest->gameObject().serial();
    FocusField(newest);
    o = &newest->gameObject();
  }
  // The input method's candidate window opens just below the field.
  const SDL_Rect r = WindowRectOf(*o);
  if (r.x == inputRect_.x && r.y == inputRect_.y && r.w == inputRect_.w && r.h == inputRect_.h) return;
  inputRect_ = r;
  SDL_SetTextInputRect(&r);
}

}  // namespace pelluvia
