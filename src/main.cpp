// pelluvia: the game. Without --headless it opens its window; with it, the whole game runs
// without one, driven by a script, printing one JSON event per line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "app/Define.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/SqlitePreferences.h"
#include "platform/System.h"
#include "platform/headless/HeadlessGame.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  using namespace pelluvia;
  CLI::App cli{"Pelluvia: a jellyfish that lives in real time"};
  bool headless = false, dev = false, verbose = false;
  std::string dataDir, clockText, zone, lang, server, script, logLevel = "info", logFile;
  uint64_t seed = 1;
  cli.add_flag("--headless", headless, "run without a window, driven by a script");
  cli.add_option("--data", dataDir, "data folder (default: the user's data folder)");
  cli.add_option("--clock", clockText, "headless: wall clock start, ISO 8601 with Z or an offset");
  cli.add_option("--tz", zone, "IANA time zone (default: the system's)");
  cli.add_option("--lang", lang, "ja or en (default: from the locale)")->check(CLI::IsMember({"ja", "en"}));
  cli.add_option("--seed", seed, "headless: random seed");
  cli.add_flag("--dev", dev, "development build");
  cli.add_option("--server", server, "root address of the maker's server");
  cli.add_flag("--verbose", verbose, "headless: also print log lines as events");
  cli.add_option("--log-level", logLevel, "trace, debug, info, warn, error, off");
  cli.add_option("--log-file", logFile, "write the diagnostic log to this file");
  cli.add_option("SCRIPT", script, "headless: script file, or - for standard input");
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
  DataFolderLock lock(dataDir);
  if (!lock.held()) {
    std::fprintf(stderr, "pelluvia: another Pelluvia is already running on %s\n", dataDir.c_str());
    return 3;
  }

  SystemLanguage language = lang.empty() ? LanguageFromEnvironment()
                                         : (lang == "ja" ? SystemLanguage::Japanese : SystemLanguage::English);
  Define::UseLanguage(language);
  if (!server.empty()) Define::UseServerRoot(server);

  if (!headless) {
    std::fprintf(stderr, "pelluvia: the window back end is not part of this build yet; use --headless\n");
    return 2;
  }

  HeadlessOptions options;
  options.dataDir = dataDir;
  if (!clockText.empty()) {
    int64_t micros;
    if (!ParseIsoTime(clockText, micros)) {
      std::fprintf(stderr, "pelluvia: --clock wants ISO 8601 with Z or an offset, got %s\n", clockText.c_str());
      return 2;
    }
    options.clockMicros = micros;
  }
  options.zone = zone;
  options.language = language;
  options.seed = seed;
  options.dev = dev;
  options.serverRoot = server;
  options.registerScenes = RegisterScenes;
  options.bootScene = BOOT_SCENE;
  return RunHeadlessScript(std::move(options), script);
}
