#include "platform/sdl/WindowPlacement.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace pelluvia {

namespace {
std::filesystem::path FileIn(const std::string& dataDir) { return std::filesystem::path(dataDir) / "window.json"; }

// How much of the window must show on a display for the window to stay where it was: its title
// and a good part of the tank, enough to grab it.
constexpr int kVisible = 96;

int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }
}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const std::string& dataDir) {
  std::ifstream in(FileIn(dataDir));
  if (!in) return std::nullopt;
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  WindowPlacement p;
  try {
    p.rect = {j.at("x").get<int>(), j.at("y").get<int>(), j.at("w").get<int>(), j.at("h").get<int>()};
    p.maximized = j.value("maximized", false);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a hand-edited or cut file: the window starts where it would at first
  }
  if (p.rect.w <= 0 || p.rect.h <= 0) return std::nullopt;
  return p;
}

void SaveWindowPlacement(const std::string& dataDir, const WindowPlacement& p) {
  const auto file = FileIn(dataDir);
  const auto temp = std::filesystem::path(file).concat(".new");
  {
    std::ofstream out(temp, std::ios::trunc);
    out << nlohmann::json{{"x", p.rect.x}, {"y", p.rect.y}, {"w", p.rect.w}, {"h", p.rect.h}, {"maximized", p.maximized}}
               .dump()
        << '\n';
    if (!out) {
      spdlog::warn("window: cannot keep its place in {}", temp.string());
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);  // whole or not at all
  if (ec) spdlog::warn("window: cannot keep its place in {}: {}", file.string(), ec.message());
}

std::optional<WindowRect> FitToDisplays(const WindowRect& saved, const std::vector<WindowRect>& displays,
                                        const WindowRect& minimum) {
  if (displays.empty()) return std::nullopt;
  const WindowRect* home = nullptr;
  for (const WindowRect& d : displays) {
    const int wide = Overlap(saved.x, saved.x + saved.w, d.x, d.x + d.w);
    const int tall = Overlap(saved.y, saved.y + saved.h, d.y, d.y + d.h);
    // The top edge must be on the display too: a window whose title is above it cannot be moved.
    if (wide >= std::min(kVisible, saved.w) && tall >= std::min(kVisible, saved.h) && saved.y >= d.y &&
        saved.y < d.y + d.h) {
      home = &d;
      break;
    }
  }
  const WindowRect& d = home ? *home : displays.front();
  WindowRect r = saved;
  r.w = std::clamp(saved.w, std::min(minimum.w, d.w), std::max(d.w, minimum.w));
  r.h = std::clamp(saved.h, std::min(minimum.h, d.h), std::max(d.h, minimum.h));
  if (!home) {
    r.x = d.x + (d.w - r.w) / 2;
    r.y = d.y + (d.h - r.h) / 2;
  } else if (r.w != saved.w || r.h != saved.h) {
    // Shrunk to fit, it stays on the display it was on.
    r.x = std::clamp(r.x, d.x, std::max(d.x, d.x + d.w - r.w));
    r.y = std::clamp(r.y, d.y, std::max(d.y, d.y + d.h - r.h));
  }
  return r;
}

}  // namespace pelluvia
