// The preference store on the start path and at every save: opening a store the size a year of
// play leaves (read, integrity check, log set up), and a save of a few changed keys (one WAL
// commit with full sync).
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/SqlitePreferences.h"

namespace {

namespace fs = std::filesystem;

struct StoreFolder {
  fs::path dir = fs::temp_directory_path() / ("pelluvia-bench-store-" + std::to_string(::getpid()));
  std::string path = (dir / "prefs.sqlite").string();
  StoreFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    pelluvia::SqlitePreferences store(path);
    // The game's keys and a notice mark per notice seen over a year.
    for (int i = 0; i < 60; ++i) store.SetInt("serverNoticeResult_" + std::to_string(i), 1);
    store.SetString("firstSaveDate", "-8584975396854775808");
    store.SetString("playerName", "Kurage");
    store.Save();
  }
  ~StoreFolder() { fs::remove_all(dir); }
};

void BM_PreferenceStoreOpen(benchmark::State& state) {
  spdlog::set_level(spdlog::level::warn);
  StoreFolder folder;
  for (auto _ : state) {
    pelluvia::SqlitePreferences store(folder.path);
    benchmark::DoNotOptimize(store.loaded());
  }
}
BENCHMARK(BM_PreferenceStoreOpen)->Unit(benchmark::kMicrosecond);

void BM_PreferenceStoreSave(benchmark::State& state) {
  StoreFolder folder;
  pelluvia::SqlitePreferences store(folder.path);
  int n = 0;
  for (auto _ : state) {
    store.SetString("lastSaveDate", std::to_string(++n));
    store.SetInt("hungryParam", n % 100);
    benchmark::DoNotOptimize(store.Save());
  }
}
BENCHMARK(BM_PreferenceStoreSave)->Unit(benchmark::kMicrosecond);

}  // namespace
