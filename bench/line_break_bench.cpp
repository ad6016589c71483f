// Breaking the longest dialog texts into balanced lines with the real face at the dialog text's
// size, as a dialog does when its text is first drawn: the guessed widths the game uses against
// measuring every candidate line. The counters say how many widths each measured.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/LineBreak.h"
#include "platform/render/TextRuns.h"

namespace pelluvia {
namespace {

const char* const kLongest[] = {
    "このセーブデータは新しいバージョンのPelluviaで作られました。ゲームを更新してから遊んでください。セーブデータは変更していません。",
    "To make the game better, the maker is told which screens and buttons are used; never your jellyfish's name or "
    "its data.",
};

template <bool kMeasuringEach>
void BM_BreakLongestDialogText(benchmark::State& state) {
  FontLibrary fonts;
  TextRuns runs(fonts);
  const std::string text = kLongest[state.range(0)];
  const int width = static_cast<int>(state.range(1));
  long measured = 0;
  auto measure = [&](std::string_view s) {
    ++measured;
    return runs.Width(s, 25, false);
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(kMeasuringEach ? BreakLinesMeasuringEach(text, width, measure)
                                            : BreakLines(text, width, measure, true));
  state.counters["widths"] = static_cast<double>(measured) / static_cast<double>(state.iterations());
  measured = 0;
  BreakLines(text, width, measure, false);
  state.counters["greedy_widths"] = static_cast<double>(measured);
}
// The dialog card's width at the window's first size and at the headless pictures' size.
BENCHMARK_TEMPLATE(BM_BreakLongestDialogText, false)->ArgsProduct({{0, 1}, {291, 388}})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BreakLongestDialogText, true)->ArgsProduct({{0, 1}, {291, 388}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelluvia
