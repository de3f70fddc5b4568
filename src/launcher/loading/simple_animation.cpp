/*
 * Steps an image through a list of sprites, driven by the time added up over frames. Templates
 * give the list as one string, which is resolved against the current theme when the property is
 * set, so the theme must be in place by then. Creation fetches the image that the updates write
 * to.
 */
#include "launcher/loading/simple_animation.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/template_loader.h"

namespace Builtin::Common::UI {

std::string SimpleAnimation::SpritesText() const {
  std::string text;
  for (const auto& sprite : sprites) {
    if (!text.empty()) text += '|';
    text += sprite ? sprite->name : std::string();
  }
  return text;
}

void SimpleAnimation::SetSpritesText(const std::string& text) {
  std::vector<qm::ui::SpritePtr> list;
  const auto& theme = qm::ui::TemplateLoader::Current().GetTheme();
  std::size_t start = 0;
  // An empty text gives no sprites at all. Otherwise each piece gets an entry, even an empty one:
  // "a||b" makes three, and "a|" makes two, because `start` may equal the size once.
  while (start <= text.size() && !text.empty()) {
    auto end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    list.push_back(theme.FindSprite(std::string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  // Swapped in only when every name has been looked up, so an exception on the way leaves the old
  // list in place.
  sprites = std::move(list);
}

void SimpleAnimation::OnCreated() {
  _image = Owner().GetOrAddComponent<qm::ui::Image>();
}

void SimpleAnimation::OnUpdate() {
  if (sprites.empty()) return;
  time += static_cast<float>(qm::engine::Engine::Current().DeltaTime());
  if (time < interval) return;
  // Starts again from zero and drops the excess, so a frame makes at most one change. With an
  // interval of 0.1 and frames of 0.06 s, the sprite changes every second frame, at 0.12 s.
  time = 0;
  // An index set out of range (a template may hold any number) starts over, as the last does.
  const auto count = static_cast<std::int32_t>(sprites.size());
  // With three sprites the index runs 0, 1, 2, 0; a single sprite stays at 0.
  index = index < 0 || index >= count - 1 ? 0 : index + 1;
  // A removed image is a missing object: reading through the handle throws.
  _image.Get().SetSprite(sprites[static_cast<std::size_t>(index)]);
}

void RegisterSimpleAnimation(qm::engine::TypeRegistry& registry) {
  registry.Register<SimpleAnimation>(SimpleAnimation::kTypeName)
      .Property("sprites", &SimpleAnimation::SpritesText, &SimpleAnimation::SetSpritesText)
      .Field("interval", &SimpleAnimation::interval)
      .Field("index", &SimpleAnimation::index)
      .Field("time", &SimpleAnimation::time);
}

}  // namespace Builtin::Common::UI
