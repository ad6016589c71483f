// Seedable uniform random numbers. Float ranges include both ends; int ranges exclude the maximum.
// The generator (mt19937_64) is fixed by the standard, and every draw is computed here rather than
// by a standard distribution, whose algorithm each library chooses: a seed gives the same numbers
// with libstdc++ (desktop) and libc++ (WebAssembly).
#pragma once
#include <cstdint>
#include <random>

namespace pelluvia {

class Random {
 public:
  explicit Random(uint64_t seed = std::random_device{}()) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }
  float Range(float min, float max) {
    double u = static_cast<double>(gen_() - std::mt19937_64::min()) /
               static_cast<double>(std::mt19937_64::max() - std::mt19937_64::min());
    return static_cast<float>(min + (max - min) * u);
  }
  int Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Below(span)));
  }
  int64_t Range(int64_t min, int64_t max) {
    if (max <= min) return min;
    return static_cast<int64_t>(static_cast<uint64_t>(min) + Below(static_cast<uint64_t>(max) - static_cast<uint64_t>(min)));
  }
  float value() { return Range(0.0f, 1.0f); }

 private:
  // Uniform in [0, span): draws below 2^64 mod span are thrown away, so every remainder is
  // equally likely (for an int range a redraw is rarer than one in 2^32).
  uint64_t Below(uint64_t span) {
    const uint64_t reject = (0 - span) % span;
    uint64_t x;
    do x = gen_();
    while (x < reject);
    return x % span;
  }
  std::mt19937_64 gen_;
};

}  // namespace pelluvia
