/*
 * Converts seconds into size, drawn scale and day number, and formats sizes and days as text. Each
 * result depends on the arguments and the two growth constants alone, so no call order matters.
 */
#include "care/GrowthRules.h"

#include <cmath>
#include <cstdio>

namespace pelluvia::GrowthRules {

double SizeFromSeconds(double seconds) { return seconds / 86400.0 * GROWTH_RATE; }
double SizeFromAge(double ageSeconds) { return SizeFromSeconds(ageSeconds) + DEFAULT_SIZE; }
float Scale(double size, int poolLv) { return static_cast<float>(size / (poolLv + 1.0)); }
// Seconds 0 to 86399 are day 1 and 86400 starts day 2.
int DayCount(double ageSeconds) { return static_cast<int>(std::trunc(ageSeconds / 86400.0)) + 1; }

std::string SizeText(double size) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", std::fabs(size * 100.0));
  std::string digits(buf);
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: "1420" gets one at i = 1,
    // giving "1,420".
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  // A tiny negative size that prints as 0.000000 has no nonzero digit and so gets no minus sign.
  bool negative = size < 0 && digits.find_first_not_of("0.") != std::string::npos;
  return (negative ? "-" : "") + grouped + digits.substr(point) + "mm";
}

std::string DayText(int day, bool isLangJa) {
  return isLangJa ? std::to_string(day) + "日目" : "Day " + std::to_string(day);
}

}  // namespace pelluvia::GrowthRules
