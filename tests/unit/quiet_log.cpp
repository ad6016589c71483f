// Tests keep the diagnostic log to warnings and errors so their output stays readable.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

namespace {
struct QuietLog : ::testing::Environment {
  void SetUp() override { spdlog::set_level(spdlog::level::warn); }
};
const auto* const kQuietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);
}  // namespace
