// The pure rules of growth: size, drawn scale, day count and their texts.
#pragma once
#include <string>

namespace pelluvia::GrowthRules {

// Growth per 86,400 s and the size at birth, as the single-precision values they were tuned in.
inline constexpr double GROWTH_RATE = static_cast<double>(0.014f);
inline constexpr double DEFAULT_SIZE = static_cast<double>(0.2f);

double SizeFromAge(double ageSeconds);
double SizeFromSeconds(double seconds);                 // growth alone, without the birth size
float Scale(double size, int poolLv);                   // size / (level + 1), rounded to single precision
int DayCount(double ageSeconds);                        // truncated toward zero, day 1 first
std::string SizeText(double size);                      // "1,420.000044mm": always comma and point
std::string DayText(int day, bool isLangJa);            // "12日目" / "Day 12"

}  // namespace pelluvia::GrowthRules
