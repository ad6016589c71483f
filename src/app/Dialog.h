// Static helpers over the native dialog service for the common cases, with the normal labels.
#pragma once
#include <functional>
#include <string>

namespace pelluvia {

class World;

struct Dialog {
  static void ShowTitleDialog(World& world, const std::string& title);
  static void ShowNormalDialog(World& world, const std::string& title, const std::string& message);
  static void ShowSelectDialog(World& world, const std::string& title, std::function<void(bool)> callback);
  static void ShowSelectDialog(World& world, const std::string& title, const std::string& message,
                               std::function<void(bool)> callback);
  // Sets the three labels from the normal set (every dialog but the review prompt).
  static void SetNormalLabels(World& world);
  static void SetReviewLabels(World& world);
};

}  // namespace pelluvia
