// Where the window was and how big, kept in the data folder (window.json) between launches, and
// fitted to the displays there are at the next start.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pelluvia {

struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

struct WindowPlacement {
  WindowRect rect;         // the normal (not maximised) position and size, in window points
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

std::optional<WindowPlacement> LoadWindowPlacement(const std::string& dataDir);
void SaveWindowPlacement(const std::string& dataDir, const WindowPlacement& placement);

// The saved place on today's displays (their usable areas): kept where enough of the window shows
// on one of them, else centred on the first display; the size at least `minimum` and at most that
// display's. Null without displays.
std::optional<WindowRect> FitToDisplays(const WindowRect& saved, const std::vector<WindowRect>& displays,
                                        const WindowRect& minimum);

}  // namespace pelluvia
