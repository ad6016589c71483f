// The driver's script language, shared by the headless game and the window: one command per
// line (frames, run, clock, press, panel, tap, answer, type, pause, resume, relaunch, pref,
// dump, shot; in the window also click and key, which go through its real input path). A back end offers what the commands need through ScriptHost.
#pragma once
#include <cstdint>
#include <istream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Events.h"
#include "platform/Preferences.h"
#include "platform/World.h"

namespace pelluvia {

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual World& world() = 0;
  virtual IPreferences& preferences() = 0;
  virtual IEventSink& eventSink() = 0;
  // Runs n frames of 1/60 s game time each.
  virtual void Frames(long long n) = 0;
  virtual void AdvanceClock(double seconds) = 0;
  virtual void SetClock(int64_t unixMicros) = 0;
  virtual bool AnswerOldestDialog(bool yes) = 0;
  virtual nlohmann::json OpenDialogs() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Launch() = 0;
  // Saves a PNG of the frame as it is now; an error text, or empty on success.
  virtual std::string Shot(const std::string& path) = 0;
  // A mouse press and release at a canvas point, and a key press ("enter", "escape",
  // "backspace"), fed to the back end's own input handling; an error text when it has none.
  virtual std::string Click(Vec2 /*canvas*/) { return "click needs the window"; }
  virtual std::string Key(const std::string& /*name*/) { return "key needs the window"; }
  // The output size in pixels: the window's inside, or the pictures headless.
  virtual std::string Resize(int /*width*/, int /*height*/) { return "size is not supported here"; }
};

// Executes one script line; returns an error text, or empty on success.
std::string ExecScriptLine(ScriptHost& host, const std::string& line);
// The "dump" snapshot: scene, texts on screen, the store, open dialogs, and every component's part.
nlohmann::json DumpWorld(ScriptHost& host);
// Runs every line of `in`, stopping at the first error (named by its line on standard error) or
// when the game asks to quit. Returns the process exit code.
int RunScriptLines(ScriptHost& host, std::istream& in);
// The same for a file, or standard input for "" or "-".
int RunScriptFile(ScriptHost& host, const std::string& path);

}  // namespace pelluvia
