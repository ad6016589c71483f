// pelluvia: the game. Without --headless it opens its window; with it, the whole game runs
// without one, driven by a script, printing one JSON event per line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/BackEndHooks.h"
#include "app/Define.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/SqlitePreferences.h"
#include "platform/StoreMessages.h"
#include "platform/System.h"
#include "platform/headless/HeadlessGame.h"
// The WebAssembly build of this program is the headless driver under node (the browser has its
// own entry, main_web.cpp): no window, no desktop reminders.
#ifndef __EMSCRIPTEN__
#define PELLUVIA_DESKTOP 1
#include "platform/desktop/ComeForward.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/ReminderHelper.h"
#include "platform/sdl/DesktopGame.h"
#include "platform/sdl/DesktopSystem.h"
#include "platform/sdl/ErrorBox.h"
#endif

int main(int argc, char** argv) {
  using namespace pelluvia;
  CLI::App cli{"Pelluvia: a jellyfish that lives in real time"};
  bool headless = false, dev = false, verbose = false, reminders = false;
  std::string notifications;
  std::string dataDir, clockText, zone, lang, server, script, logLevel = "info", logFile, assets, windowScript,
      renderer, pictures, windowSize;
  uint64_t seed = 1;
  cli.add_flag("--headless", headless, "run without a window, driven by a script");
  cli.add_flag("--reminders", reminders, "run the reminder helper: show the scheduled reminders, then end");
  cli.add_option("--notifications", notifications,
                 "recorder (events only; headless default) or desktop (real reminders; window default)")
      ->check(CLI::IsMember({"recorder", "desktop"}));
  cli.add_option("--data", dataDir, "data folder (default: the user's data folder)");
  cli.add_option("--clock", clockText, "headless: wall clock start, ISO 8601 with Z or an offset");
  cli.add_option("--tz", zone, "IANA time zone (default: the system's)");
  cli.add_option("--lang", lang, "ja or en (default: from the locale)")->check(CLI::IsMember({"ja", "en"}));
  cli.add_option("--seed", seed, "headless: random seed");
  cli.add_flag("--dev", dev, "development build");
  cli.add_option("--server", server, "root address of the maker's server");
  std::string analytics, collector;
  cli.add_option("--analytics", analytics, "on or off: page views for the maker's statistics (kept for later launches)")
      ->check(CLI::IsMember({"on", "off"}));
  cli.add_option("--analytics-collector", collector, "where page views go (default: the server's mp/collect)");
  cli.add_flag("--verbose", verbose, "headless: also print log lines as events");
  cli.add_option("--log-level", logLevel, "trace, debug, info, warn, error, off");
  cli.add_option("--log-file", logFile, "write the diagnostic log to this file");
  cli.add_option("SCRIPT", script, "headless: script file, or - for standard input");
  cli.add_option("--script", windowScript, "run this script in the window (the headless script language)");
  cli.add_option("--pictures", pictures,
                 "where shared pictures are copied (default: the Pictures folder; headless: DATA/Pictures)");
  cli.add_option("--assets", assets, "asset folder (default: the source tree's, else the installed one)");
  cli.add_option("--renderer", renderer, "window: software or accelerated (default: software without a GPU)")
      ->check(CLI::IsMember({"software", "accelerated"}));
  int windowWidth = 405, windowHeight = 720;
  cli.add_option("--size", windowSize, "window: its size at start, WxH in points (default 405x720)")
      ->check([&](const std::string& v) {
        char end = 0;
        if (std::sscanf(v.c_str(), "%dx%d%c", &windowWidth, &windowHeight, &end) != 2 || windowWidth < 1 ||
            windowHeight < 1 || windowWidth > 16384 || windowHeight > 16384)
          return std::string("wants WxH, e.g. 1080x1920");
        return std::string();
      });
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    std::fputs(cli.help().c_str(), stderr);
    return 2;
  }

  ConfigureLog(logLevel, logFile, headless && !verbose);
  if (dataDir.empty()) dataDir = DefaultDataDir();
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
#ifdef PELLUVIA_DESKTOP
  // The helper runs beside the game, so it does not take the game's lock.
  if (reminders) return RunReminderHelper(dataDir, assets);
#else
  if (reminders || !headless || notifications == "desktop") {
    std::fprintf(stderr, "pelluvia: this build is the headless driver only; run it with --headless\n");
    return 2;
  }
#endif
  std::optional<int64_t> clockMicros;
  if (!clockText.empty()) {
    int64_t micros;
    if (!ParseIsoTime(clockText, micros) || !InClockRange(micros)) {
      std::fprintf(stderr, "pelluvia: --clock wants ISO 8601 with Z or an offset within 0001-01-01 to 9999-12-30, got %s\n",
                   clockText.c_str());
      return 2;
    }
    clockMicros = micros;
  }

  SystemLanguage language = lang.empty() ? LanguageFromEnvironment()
                                         : (lang == "ja" ? SystemLanguage::Japanese : SystemLanguage::English);
  // What keeps the game from starting goes to standard error, and in a box when there is a window.
  auto refuse = [&](const std::string& title, const std::string& text, int code) {
    std::fprintf(stderr, "pelluvia: %s: %s\n", title.c_str(), text.c_str());
#ifdef PELLUVIA_DESKTOP
    if (!headless) ShowErrorBox(title, text);
#endif
    return code;
  };
  DataFolderLock lock(dataDir);
  if (lock.busy()) {
#ifdef PELLUVIA_DESKTOP
    // The player wanted the game, and the running window comes forward with it.
    if (!headless && AskToComeForward(dataDir)) return 0;
#endif
    std::fprintf(stderr, "pelluvia: another Pelluvia is already running on %s\n", dataDir.c_str());
#ifdef PELLUVIA_DESKTOP
    if (!headless) {
      const bool ja = language == SystemLanguage::Japanese;
      ShowErrorBox("Pelluvia", ja ? "このデータフォルダの Pelluvia はもう起動していますが、前に出すことができませんでした。\n" +
                                        dataDir + "\n先に起動している方を終了してから、もう一度起動してください。"
                                  : "Pelluvia is already running on this data folder, but it could not be brought "
                                    "forward.\n" +
                                        dataDir + "\nQuit the one that is running, then start again.");
    }
#endif
    return 3;
  }
  // Opened here, before any window, so that a save that cannot be used stops the start.
  auto store = std::make_shared<SqlitePreferences>(dataDir + "/prefs.sqlite");
  if (!store->loaded()) {
    auto why = StoreMessages::CannotStart(language, *store);
    return refuse(why.title, why.text, 4);
  }
  if (!lock.held()) return refuse("Pelluvia", lock.error(), 3);

  Define::UseLanguage(language);
  if (!server.empty()) Define::UseServerRoot(server);
  if (!collector.empty()) Define::UseAnalyticsCollector(collector);

  // What both back ends are told about this launch.
  auto launch = [&](LaunchOptions& o) {
    o.dataDir = dataDir;
    o.store = store;
    o.clockMicros = clockMicros;
    o.zone = zone;
    o.language = language;
    o.seed = seed;
    o.dev = dev;
    o.assetDir = assets;
    o.houseAdsUrl = Define::Instance().HOUSE_ADS_URL;
    o.analyticsCollector = Define::Instance().ANALYTICS_COLLECTOR_URL;
    if (!analytics.empty()) o.analyticsOff = analytics == "off";
    o.picturesDir = pictures;
    UseGameScenes(o);
  };

#ifdef PELLUVIA_DESKTOP
  if (!headless) {
#ifdef __GLIBC__
    // Pictures come and go in blocks of a few hundred kilobytes to megabytes (one decoded for a
    // moment, a dialog's dim layer). Once one was freed glibc would serve the next from the heap,
    // where freed pages stay counted against the game; mapped apart, they go back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    DesktopOptions window;
    launch(window);
    window.out = windowScript.empty() ? nullptr : stdout;
    window.onClose = QuitFromWindow;
    window.makeSystem = [&](IEventSink* events, Toasts* toasts) -> std::unique_ptr<HeadlessSystem> {
      return std::make_unique<DesktopSystem>(events, language, dev, toasts);
    };
    window.renderer = renderer;
    window.width = windowWidth;
    window.height = windowHeight;
    window.sizeAsked = !windowSize.empty();
    window.title = Define::Instance().APP_TITLE;
    try {
      DesktopNotifications desktopNotifications(dataDir, Define::Instance().APP_TITLE);
      DesktopGame game(std::move(window));
      if (notifications != "recorder")
        game.serviceHooks().push_back([&](Services& s) { s.notifications = &desktopNotifications; });
      return windowScript.empty() ? game.Run() : game.RunScript(windowScript);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pelluvia: %s\n", e.what());
      return 1;
    }
  }
#endif

  HeadlessOptions options;
  launch(options);
  options.verbose = verbose;
  options.serverRoot = server;
#ifdef PELLUVIA_DESKTOP
  if (notifications == "desktop")
    options.makeNotifications = [dataDir](IEventSink* events) -> std::unique_ptr<INotificationService> {
      return std::make_unique<DesktopNotifications>(dataDir, Define::Instance().APP_TITLE, events);
    };
#endif
  return RunHeadlessScript(std::move(options), script);
}
