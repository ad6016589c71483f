// The game in a resizable window: SDL video, the shared renderer (SDL's software renderer when
// the only GL is a software one), 60 frames a second paced by sleeping, mouse and touch as the
// primary pointer, keys and input-method text for fields and dialogs, drawn dialogs, and the
// application going to the background when the window is minimised or hidden.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/CommonServices.h"
#include "platform/driver/LaunchOptions.h"
#include "platform/driver/ScriptHost.h"
#include "platform/render/FrameRenderer.h"
#include "platform/sdl/DrawnDialogs.h"
#include "platform/sdl/OffsetClock.h"
#include "platform/sdl/WindowPlacement.h"

namespace pelluvia {

class BackgroundAudio;
class ComeForwardListener;
class ScaledSurface;
class Screen;

struct DesktopOptions : LaunchOptions {
  // The window's close button: returns true when the game took care of quitting itself.
  std::function<bool(World&)> onClose;
  // The system service (addresses, files, clipboard) of the platform the window is on: the
  // desktop's, or the browser page's. Required.
  // Given the event sink and the toasts (for what could not be opened).
  std::function<std::unique_ptr<HeadlessSystem>(IEventSink*, Toasts*)> makeSystem;
  FontFiles fonts;  // empty: the system's
  // Decoded pictures kept in the data folder's cache/ for a faster start (off in the browser,
  // whose data folder is stored in IndexedDB whole).
  bool keepDecodedPictures = true;
  // A second launch on the data folder brings this window forward (off in the browser, where a
  // second tab is the page's to turn away).
  bool listenForComeForward = true;
  // "software", "accelerated" or empty: chosen (software when the GL is a software one).
  std::string renderer;
  // Shows what the software renderer drew by the platform's own means (the browser's canvas),
  // given what changed (null: all of it; asked at every frame, with nothing changed too, as the
  // platform may have lost what it showed). Set, the renderer draws on a surface of its own
  // (ScaledSurface) at the window's size times surfaceScale, and this shows it; false: it is
  // enlarged onto the window's surface, which SDL presents. Empty: the window's surface, SDL's
  // present.
  std::function<bool(SDL_Surface*, const FrameDamage*)> presentSurface;
  // Pixels of that surface per window point, given the window's size in points (empty: 1).
  // Asked at every frame: a change (another screen, the page zoomed) makes the surface anew.
  std::function<double(int, int)> surfaceScale;
  std::string title = "Pelluvia";
  int width = 405, height = 720;  // window points at start
  // The size was asked for (--size): it wins over the size the window was left at, in its place.
  bool sizeAsked = false;
};

class DesktopGame : public ScriptHost {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // Opens the window; throws std::runtime_error with SDL's reason when it cannot.
  explicit DesktopGame(DesktopOptions options);
  ~DesktopGame() override;

  // Plays until the player quits; returns the exit code.
  int Run();
  // Runs a script in the window, then keeps the window up only if `stay`.
  int RunScript(const std::string& path);

  void Launch() override;
  void Frames(long long n) override;
  void Pause() override;
  void Resume() override;
  std::string Shot(const std::string& path) override;
  std::string Click(Vec2 canvas) override;
  std::string Key(const std::string& name) override;
  std::string Resize(int width, int height) override;
  World& world() override { return *world_; }
  const char* rendererName() const { return rendererName_.c_str(); }
  std::vector<std::function<void(Services&)>>& serviceHooks() { return common_.hooks; }

  // One frame of `dt` seconds (events, a step, drawing), with no waiting for the next one (a
  // loop the platform runs, as the browser's animation frame, does that). True when a frame was
  // shown; false in the background, when quitting, and on the step that builds a scene, which
  // the next one follows at once.
  bool Frame(double dt);
  // Handles the events queued so far, outside a frame (the page going to the background).
  void PumpEvents();
  bool quitting() const;
  bool minimised() const { return minimised_; }
  bool firstFrameShown() const { return firstFrameShown_; }
  // Draws the frame shown now again, whole, and presents all of it: for the check that a picture
  // sent in pieces is the one drawn whole.
  void RedrawWhole();
  // Whether a text field has the keyboard, and where it is, in window points.
  bool textInputActive() const { return focusedField_ != 0; }
  SDL_Rect textInputRect() const { return inputRect_; }
  // Where the newest object on screen of that name (a button) is drawn, in window points.
  std::optional<SDL_Rect> WindowRectOf(const std::string& name) const;
  FontLibrary& fonts() { return *fonts_; }
  JsonEventSink& events() { return common_.events; }
  Toasts& toasts() { return common_.toasts; }
  SystemLanguage language() const { return options_.language; }
  SqlitePreferences& store() { return *common_.prefs; }

 private:
  IPreferences& preferences() override { return *common_.prefs; }
  IEventSink& eventSink() override { return common_.events; }
  void AdvanceClock(double seconds) override { clock_.Advance(seconds); }
  void SetClock(int64_t unixMicros) override { clock_.Set(unixMicros); }
  bool AnswerOldestDialog(bool yes) override { return dialogs_.AnswerOldest(yes); }
  nlohmann::json OpenDialogs() override { return dialogs_.ToJson(); }

  void OpenWindow();
  void ComeForward();
  void CreateRenderer();
  void MakeFrameRenderer();
  // The own surface at the size the window and its scale ask for now; made anew (with the frame
  // renderer, whose textures were the old renderer's) when it is not.
  void FitScaledSurface();
  // The pixel format the renderer draws in (the software renderer's window surface's).
  Uint32 DrawnFormat() const;
  void EndLaunch();
  // Records and draws a frame (what changed), dialogs included, and presents it.
  void Draw();
  void Present(const FrameDamage& damage);
  void OnEvent(const SDL_Event& e);
  void OnWindowEvent(const SDL_WindowEvent& e);
  void OnPointer(Vec2 pixels, int phase);  // 0 down, 1 move, 2 up
  void OnKey(const SDL_KeyboardEvent& e);
  void OnClose();
  void FocusField(class InputField* field);
  void KeepFieldFocus();
  Vec2 WindowToPixels(int x, int y) const;
  SDL_Rect WindowRectOf(const GameObject& o) const;
  void SleepUntilNextFrame();

  DesktopOptions options_;
  OffsetClock clock_;
  CommonServices common_;
  DrawnDialogs dialogs_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;   // the window's, or scaled_'s
  std::unique_ptr<ScaledSurface> scaled_;
  std::string rendererName_;
  bool software_ = false;   // SDL's software renderer, straight to the window surface
  bool exposed_ = false;    // the next present sends the whole surface
  BackgroundAudio* audio_ = nullptr;  // owned by common_
  HeadlessSystem* system_ = nullptr;  // owned by common_
  std::unique_ptr<PictureLoader> pictures_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<FrameRenderer> frame_;
  std::unique_ptr<World> world_;
  Screen* screen_ = nullptr;
  ScreenLayout layout_;

  WindowPlacement placement_;
  Uint32 comeForwardEvent_ = 0;
  std::unique_ptr<ComeForwardListener> comeForward_;
  bool minimised_ = false;
  bool closeRequested_ = false;
  bool firstFrameShown_ = false;
  bool frameReport_ = std::getenv("PELLUVIA_FRAME_REPORT") != nullptr;
  long long pressedButton_ = 0;   // serial of the object whose button is held, 0 none
  long long focusedField_ = 0;    // serial of the focused text field's object
  long long autoFocused_ = 0;     // the newest field given focus by itself
  bool dialogPointer_ = false;    // the current press belongs to a dialog
  SDL_Rect inputRect_{};          // where the input method was last told the field is
  std::chrono::steady_clock::time_point nextFrame_;
};

}  // namespace pelluvia
