// The system's share sheet: a text, a link and a picture file handed on for the player to share.
#pragma once
#include <string>

namespace pelluvia {

class IShareSheet {
 public:
  virtual ~IShareSheet() = default;
  // `picturePath` is a complete file the game wrote; `link` may be empty.
  virtual void Share(const std::string& text, const std::string& link, const std::string& picturePath) = 0;
};

}  // namespace pelluvia
