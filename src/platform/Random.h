// Seedable uniform random numbers. Float ranges include both ends; int ranges exclude the maximum.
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
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(gen_);
  }
  float value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace pelluvia
