#pragma once

// A frame-by-frame sprite animation: every `interval` seconds the image on the same object shows
// the next of `sprites`, wrapping round. The first change shows the second sprite, since the
// index advances before each change. The loading screen's quill uses it.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/sprite.h"

namespace qm::engine {
class TypeRegistry;
}
namespace qm::ui {
class Image;
}

namespace Builtin::Common::UI {

class SimpleAnimation : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Common.UI.SimpleAnimation";

  std::vector<qm::ui::SpritePtr> sprites;
  float time = 0;
  std::int32_t index = 0;
  float interval = 0.1f;

  // The sprites as text: theme sprite names or resource paths, separated by "|".
  std::string SpritesText() const;
  void SetSpritesText(const std::string& text);

  // Adds the image it needs when its object has none.
  void OnCreated() override;
  void OnUpdate() override;

 private:
  qm::engine::Handle<qm::ui::Image> _image;
};

void RegisterSimpleAnimation(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Common::UI
