#pragma once

// 32-bit RGBA pixels (straight alpha, 8 bits a channel), rows from the top. Textures keep their
// pixels in one, and image commands of the draw list point at it, so a painter shows what a
// texture holds without a copy. Owned by one thread at a time; `version` changes with the pixels.

#include <cstdint>
#include <vector>

namespace qm::ui {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  std::uint64_t version = 0;
};

}  // namespace qm::ui
