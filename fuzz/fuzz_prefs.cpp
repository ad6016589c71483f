// Any bytes as the preference store's file: the store opens it without a crash; it is either read,
// moved aside as damaged and started afresh, or (a newer game's) left alone; and on this healthy
// disk a store that opened saves, and reads back what it saved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <spdlog/spdlog.h>

#include "platform/SqlitePreferences.h"

using namespace pelluvia;
namespace fs = std::filesystem;

namespace {
fs::path dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed folder where there is one: a store is written per input.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  dir = base / ("pelluvia-fuzz-prefs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  spdlog::set_level(spdlog::level::off);
  std::atexit([] { fs::remove_all(dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  const std::string path = (dir / "prefs.sqlite").string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    SqlitePreferences store(path);
    if (store.newer()) return 0;
    if (!store.loaded()) std::abort();  // on a healthy disk: read, or damaged and started afresh
    store.SetString("fuzz", "written");
    if (!store.Save()) std::abort();
  }
  SqlitePreferences again(path);
  if (!again.loaded() || !again.movedAside().empty() || again.GetString("fuzz") != "written") std::abort();
  return 0;
}
