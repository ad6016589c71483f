// Screenshots read back for judging: mean colours and differences over regions given as
// fractions of the picture (so they hold at any window size).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Region {
  double x0, y0, x1, y1;  // fractions of width and height
};

struct Rgb {
  double r = 0, g = 0, b = 0;
  double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

class Picture {
 public:
  // Loads a PNG; ok() is false when it cannot be read.
  explicit Picture(const std::string& path);
  bool ok() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  Rgb Mean(Region r) const;
  // Share of the region's pixels whose every channel is at least `floor` (off-white card or panel).
  double ShareBrighterThan(Region r, int floor) const;
  // Share of the region's pixels that differ from `other` by more than `threshold` (sum of channels).
  double ShareDifferent(const Picture& other, Region r, int threshold) const;

 private:
  template <class F>
  void ForEach(Region r, F f) const;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};
