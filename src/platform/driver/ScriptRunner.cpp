/*
 * Drives a game from text, one command per line, through the ScriptHost it is given. RunScriptFile
 * chooses the stream, RunScriptLines feeds it line by line to ExecScriptLine, and an error text
 * ends the run while an empty one lets it go on. ExecScriptLine checks numbers against their
 * ranges before it hands them to the host or the world. DumpWorld walks the active objects and
 * gathers one JSON snapshot, which the `dump` command sends out as an event.
 */
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Toasts.h"
#include "platform/Widgets.h"
#include "platform/driver/ScriptHost.h"

namespace pelluvia {

namespace {
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The rest of the line after the first `n` words, leading blanks removed.
std::string RestAfter(const std::string& line, int n) {
  // Works on the raw line rather than on the words from Split, so blanks inside a text or a path
  // survive.
  size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  if (i < line.size()) ++i;  // one separating blank
  return line.substr(std::min(i, line.size()));
}

// Script texts may carry \n, \r, \t and \\ escapes.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Longest stretch one `run` or `frames` line may play: a week of frames takes minutes; longer
// spans are a clock jump.
constexpr double kMaxRunSeconds = 7 * 86400;
// 604800 seconds at 60 frames each: 36288000 frames.
constexpr long long kMaxFrames = static_cast<long long>(kMaxRunSeconds) * 60;
constexpr double kFrameSeconds = 1.0 / 60.0;
// Taps and clicks land on the screen or near it; anything beyond is no coordinate.
constexpr double kMaxCoordinate = 1e6;

bool ParseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12x" leaves `end` on the x and is
  // refused. An empty string would pass that test, hence the separate check; infinities and NaN
  // are refused too.
  return end && *end == '\0' && !s.empty() && std::isfinite(out);
}

bool ParseNumber(const std::string& s, double lo, double hi, double& out) {
  return ParseNumber(s, out) && out >= lo && out <= hi;
}

// A whole decimal number in [lo, hi]; one that does not fit is refused, not clipped.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
  // from_chars takes no leading plus sign, so it is stepped over here.
  const char* begin = s.data() + (!s.empty() && s[0] == '+');
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return begin != end && ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

// The wall clock `seconds` from now stays where date strings can be read back.
bool ClockCanMove(World& world, double seconds) {
  int64_t moved = 0;
  // `moved` is only a place for the result; the clock itself is not touched. Without a clock there
  // is no range to leave, so every move is allowed.
  return !world.services().clock || MoveInClockRange(world.services().clock->NowUnixMicros(), seconds, moved);
}

const char* kClockUsage = "clock wants +N[s|m|h|d] or an ISO 8601 time, within 0001-01-01 to 9999-12-30";
}  // namespace

// Returns an empty string on success, also for blank lines and # comments, and otherwise the error
// text. Each command tests its word count along with its name, so a known command with the wrong
// number of words can fall through to the unknown-line error at the end.
std::string ExecScriptLine(ScriptHost& host, const std::string& rawLine) {
  std::string line = rawLine;
  // getline leaves the carriage return of a CRLF file on the line, where it would end up in typed
  // texts and paths.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto words = Split(line);
  if (words.empty() || words[0][0] == '#') return "";
  const std::string& cmd = words[0];
  World& world = host.world();

  if (cmd == "frames" && words.size() == 2) {
    long long n;
    if (!ParseInt(words[1], 0, kMaxFrames, n)) return "frames wants a count of frames from 0 to " + std::to_string(kMaxFrames);
    // Checked for the whole span before the first frame is played, so a refused line does not
    // leave the game part of the way there.
    if (!ClockCanMove(world, n * kFrameSeconds)) return "frames would move the clock past 9999-12-30";
    host.Frames(n);
    return "";
  }
  if (cmd == "run" && words.size() == 2) {
    double s;
    if (!ParseNumber(words[1], 0, kMaxRunSeconds, s))
      return "run wants seconds from 0 to 604800 (a week; move the clock for longer)";
    if (!ClockCanMove(world, s)) return "run would move the clock past 9999-12-30";
    // A part of a frame counts as a whole one: 0.51 s is 30.6 frames and plays 31. The small
    // subtraction keeps a quotient that rounding left just above 6 from becoming 7.
    host.Frames(static_cast<long long>(std::ceil(s / kFrameSeconds - 1e-9)));
    return "";
  }
  if (cmd == "clock" && words.size() == 2) {
    const std::string& arg = words[1];
    if (arg[0] == '+' || arg[0] == '-') {
      // The last character is the unit unless it is a digit: "+2h" gives 2 * 3600 = 7200 seconds,
      // while "+90" is read whole as 90 seconds. An unknown letter gets the factor 1 here but is
      // refused by the strchr test below.
      char unit = arg.back();
      double mult = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : 1;
      std::string num = std::isdigit(static_cast<unsigned char>(unit)) ? arg : arg.substr(0, arg.size() - 1);
      double v;
      if (!ParseNumber(num, v) || (!std::isdigit(static_cast<unsigned char>(unit)) && !std::strchr("smhd", unit)) ||
          !ClockCanMove(world, v * mult))
        return kClockUsage;
      host.AdvanceClock(v * mult);
      return "";
    }
    int64_t micros;
    if (!ParseIsoTime(arg, micros) || !InClockRange(micros)) return kClockUsage;
    host.SetClock(micros);
    return "";
  }
  if (cmd == "press" && words.size() == 2) {
    for (auto& o : world.objects()) {
      if (o->destroyed() || !o->activeInHierarchy() || o->name != words[1]) continue;
      if (auto* b = o->GetComponent<Button>()) {
        // Return straight after the click: its handler may change the world's objects, and the
        // loop must not go on over them.
        b->Click();
        return "";
      }
    }
    return "no button named " + words[1] + " is on screen";
  }
  if (cmd == "panel" && words.size() == 2) {
    // The active panel with the highest serial counts as the open one, and only it is searched, so
    // a button of the same name on an older panel is not pressed.
    GameObject* newest = nullptr;
    for (auto& o : world.objects())
      if (!o->destroyed() && o->activeInHierarchy() && o->GetComponent<Panel>() &&
          (!newest || o->serial() > newest->serial()))
        newest = o.get();
    if (!newest) return "no panel is open";
    // The panel object may itself carry the button, so its own name is tried before its children.
    GameObject* child = newest->name == words[1] ? newest : newest->FindChild(words[1]);
    Button* b = child && child->activeInHierarchy() ? child->GetComponent<Button>() : nullptr;
    if (!b) return "the open panel has no button named " + words[1];
    b->Click();
    return "";
  }
  if (cmd == "tap" && words.size() == 3) {
    double x, y;
    if (!ParseNumber(words[1], -kMaxCoordinate, kMaxCoordinate, x) ||
        !ParseNumber(words[2], -kMaxCoordinate, kMaxCoordinate, y))
      return "tap wants X Y in world units";
    PointerState& p = world.pointer();
    // Press and release fall into the same frame, and the single step below lets the game see
    // them.
    p.down = p.up = true;
    p.held = false;
    p.overUi = false;
    p.world = {static_cast<float>(x), static_cast<float>(y)};
    host.Frames(1);
    return "";
  }
  if (cmd == "answer" && words.size() == 2 && (words[1] == "yes" || words[1] == "no")) {
    if (!host.AnswerOldestDialog(words[1] == "yes")) return "no dialog is open";
    return "";
  }
  if (cmd == "type" && words.size() >= 1) {
    InputField* field = nullptr;
    // Serials are compared with a start of -1, so the first active field found is taken even if
    // its serial is 0.
    long long best = -1;
    for (auto& o : world.objects())
      if (!o->destroyed() && o->activeInHierarchy())
        if (auto* f = o->GetComponent<InputField>(); f && o->serial() > best) {
          field = f;
          best = o->serial();
        }
    if (!field) return "no text field is open";
    // A bare `type` has no rest and so sets an empty text.
    field->SetText(Unescape(RestAfter(line, 1)));
    return "";
  }
  if (cmd == "pause" && words.size() == 1) {
    host.Pause();
    return "";
  }
  if (cmd == "resume" && words.size() == 1) {
    host.Resume();
    return "";
  }
  if (cmd == "relaunch" && words.size() == 1) {
    // A launch may replace the world, as HeadlessGame does, so the `world` reference must not be
    // used after this call.
    host.Launch();
    return "";
  }
  if (cmd == "pref" && words.size() >= 3 && (words[1] == "int" || words[1] == "string")) {
    IPreferences& prefs = host.preferences();
    if (words[1] == "int") {
      long long v;
      if (words.size() != 4 || !ParseInt(words[3], INT_MIN, INT_MAX, v)) return "pref int wants KEY N (a 32-bit number)";
      prefs.SetInt(words[2], static_cast<int>(v));
    } else {
      // The value is the raw rest after three words, so it may contain blanks, and `pref string
      // KEY` alone stores an empty string.
      prefs.SetString(words[2], Unescape(RestAfter(line, 3)));
    }
    prefs.Save();
    return "";
  }
  if (cmd == "dump" && words.size() == 1) {
    host.eventSink().Emit("dump", DumpWorld(host));
    return "";
  }
  if (cmd == "click" && words.size() == 3) {
    double x, y;
    if (!ParseNumber(words[1], -kMaxCoordinate, kMaxCoordinate, x) ||
        !ParseNumber(words[2], -kMaxCoordinate, kMaxCoordinate, y))
      return "click wants X Y in canvas pixels";
    return host.Click({static_cast<float>(x), static_cast<float>(y)});
  }
  if (cmd == "key" && words.size() == 2) return host.Key(words[1]);
  if (cmd == "size" && words.size() == 3) {
    long long w, h;
    if (!ParseInt(words[1], 90, 8192, w) || !ParseInt(words[2], 160, 8192, h))
      return "size wants W H in pixels (90 x 160 to 8192 x 8192)";
    return host.Resize(static_cast<int>(w), static_cast<int>(h));
  }
  if (cmd == "shot" && words.size() >= 2) {
    std::string path = RestAfter(line, 1);
    std::string error = host.Shot(path);
    if (!error.empty()) return "shot " + path + ": " + error;
    // The event goes out only once the picture was taken without an error, so a reader can take it
    // as the sign of success.
    host.eventSink().Emit("shot", {{"path", path}});
    return "";
  }
  return "unknown script line: " + line;
}

// Keys are first given their empty values, then the components of active objects fill in their
// parts through Inspect. The order matters: a default set after that loop would wipe what a
// component wrote.
nlohmann::json DumpWorld(ScriptHost& host) {
  World& world = host.world();
  nlohmann::json snap = nlohmann::json::object();
  snap["state"] = nullptr;
  snap["scene"] = world.sceneName();
  nlohmann::json texts = nlohmann::json::object();
  for (auto& o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    // Texts are keyed by object name, so of several active objects with one name the last in the
    // list wins.
    if (auto* t = o->GetComponent<Text>()) texts[o->name] = t->text;
  }
  snap["texts"] = texts;
  nlohmann::json prefs = nlohmann::json::object();
  for (auto& [k, v] : host.preferences().All()) {
    // A stored value that is not an int has to be a string: std::get throws for any other type.
    if (auto* i = std::get_if<int>(&v)) prefs[k] = *i; else prefs[k] = std::get<std::string>(v);
  }
  snap["prefs"] = prefs;
  snap["dialogs"] = host.OpenDialogs();
  snap["toasts"] = world.services().toasts ? world.services().toasts->ToJson() : nlohmann::json::array();
  snap["pellets"] = 0;
  snap["creature"] = nullptr;
  // What the ad layer and the game's ad panels show now (each view adds its own part).
  snap["ads"] = {{"banner", nullptr}, {"interstitial", nullptr}, {"native", nlohmann::json::array()}};
  for (auto& o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components()) c->Inspect(snap);
  }
  return snap;
}

int RunScriptLines(ScriptHost& host, std::istream& in) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in an error matches the line in the script.
    ++number;
    std::string error = ExecScriptLine(host, line);
    if (!error.empty()) {
      std::fprintf(stderr, "pelluvia: script line %d: %s\n", number, error.c_str());
      return 1;
    }
    // Looked at after each line, so a script that makes the game quit ends with success and its
    // remaining lines are not run.
    if (host.world().quitRequested()) break;
  }
  return 0;
}

// Exit codes: 0 for a script that ran through or quit the game, 1 for a line that failed, 2 for a
// script that cannot be opened.
int RunScriptFile(ScriptHost& host, const std::string& path) {
  if (path.empty() || path == "-") return RunScriptLines(host, std::cin);
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "pelluvia: cannot read the script %s\n", path.c_str());
    return 2;
  }
  return RunScriptLines(host, file);
}

}  // namespace pelluvia
