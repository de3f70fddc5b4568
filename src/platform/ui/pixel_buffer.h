#pragma once

// 32-bit RGBA pixels (straight alpha, 8 bits a channel), rows from the top. Textures keep their
// pixels in one, and image commands of the draw list point at it, so a painter shows what a
// texture holds without a copy. Owned by one thread at a time; `version` changes with the pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::ui {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  std::uint64_t version = 0;

  // Where the pixel at column `x` of row `y` starts in `rgba`. Counted in std::size_t: the
  // product of a large buffer's sides overflows an int.
  std::size_t Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)) *
           4;
  }
};

}  // namespace qm::ui
