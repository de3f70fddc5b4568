#pragma once

// A picture from the resources: an SVG or PNG file below `resources/`, its size in pixels and
// the borders that stay unstretched when it is drawn nine-sliced. Shared and immutable: any thread.

#include <memory>
#include <string>

#include "platform/engine/vectors.h"
#include "platform/ui/geometry.h"

namespace qm::ui {

struct Sprite {
  std::string name;
  std::string path;  // below the resource folder, such as "ui/sprites/check.svg"
  engine::Vector2 size{24, 24};
  Insets border;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace qm::ui
