// The game in a browser page: the window's game (DesktopGame: the SDL canvas, the shared
// renderer, pointer, keys, drawn dialogs) run on the page's animation frame instead of a loop
// that sleeps, with the page's own services: addresses, clipboard and sharing (WebSystem),
// reminders by notification and Web Push (WebNotifications), the share sheet (WebShare), saves
// flushed to IndexedDB
// (IndexedDbFlush), text input through the page's input method (TextInputBridge), HTTP through
// the browser's fetch, and fonts that start small and are completed when needed (WebFonts).
#pragma once
#include <memory>
#include <string>

#include "platform/sdl/DesktopGame.h"
#include "platform/web/IndexedDbFlush.h"
#include "platform/web/TextInputBridge.h"
#include "platform/web/WebFonts.h"
#include "platform/web/WebNotifications.h"
#include "platform/web/WebShare.h"

namespace pelluvia {

class WebGame {
 public:
  // Call SetUpPage() before: the canvas is the page's. `reminderTitle`: the title of reminders
  // the game gives none.
  WebGame(DesktopOptions options, std::string reminderTitle);
  // Hints SDL needs before it starts: keys are read on the canvas (the text box has its own).
  static void SetUpPage();

  // Launches the game and hands the loop to the page: returns at once, the game runs on.
  void Start();
  // The page is being hidden or left: the game handles it now (saves, schedules its reminders),
  // as the page may not run again.
  void PageHidden();
  // The driver's "dump" snapshot, and where an object of that name is drawn (canvas CSS pixels),
  // both JSON ("null" when there is no such object).
  std::string Dump();
  std::string RectOf(const std::string& name) const;
  // The frame on the canvas drawn and presented again whole (for the browser test).
  void RedrawWhole() { game_.RedrawWhole(); }

 private:
  static void Tick(void* self);
  void Frame();

  DesktopGame game_;
  IndexedDbFlush flush_;
  WebNotifications notifications_;
  WebShare share_;
  TextInputBridge ime_;
  WebFonts fonts_;
  double lastMs_ = 0;
  double pixelRatio_ = 0;  // the screen's, at the last frame
  bool announcedFirstFrame_ = false;
};

}  // namespace pelluvia
