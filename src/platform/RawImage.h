// A picture made at run time (downloaded, decoded from memory) rather than loaded by name. The
// drawing back end uploads `texture` when `revision` changes and only ever displays it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelluvia {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

class RawImage : public Component {
 public:
  std::shared_ptr<const Picture> texture;  // null: a plain rectangle of `color`
  Color color{1, 1, 1, 1};
  unsigned long long revision = 0;
  void SetTexture(std::shared_ptr<const Picture> picture) {
    texture = std::move(picture);
    ++revision;
  }
};

}  // namespace pelluvia
