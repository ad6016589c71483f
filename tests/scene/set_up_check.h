// What a player would see between two frames of an English game, judged from a headless `dump`:
// the menu closed, no development-only button, no Japanese but in the name.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace pelluvia::test {

// Empty when the snapshot shows a set-up scene, else what is wrong.
inline std::string NotSetUp(const nlohmann::json& dump) {
  const nlohmann::json& texts = dump["texts"];
  if (texts.contains("menu_title")) return "the menu is open";
  if (texts.contains("test_suite_label")) return "the development-only button shows";
  for (auto& [key, value] : texts.items()) {
    if (key == "name" || !value.is_string()) continue;
    for (unsigned char c : value.get<std::string>())
      if (c >= 0x80) return key + " is not in English: " + value.get<std::string>();
  }
  return "";
}

}  // namespace pelluvia::test
