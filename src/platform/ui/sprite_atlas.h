#pragma once

// A named set of sprites loaded together and dropped together: a folder below the resources
// (each SVG or PNG in it is a sprite named after its file) or an XML list
// (`<atlas><sprite name="..." path="..." size="w,h" border="l,t,r,b"/></atlas>`). Main thread.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/sprite.h"

namespace qm::ui {

class SpriteAtlas {
 public:
  // `path` is below the resource folder: "ui/sprites" (a folder) or "ui/icons" (ui/icons.xml).
  // Throws `MissingObjectError` when there is neither, `ArgumentError` for a bad list.
  static std::shared_ptr<SpriteAtlas> Load(std::string_view path);

  const std::string& Path() const { return path_; }
  // The sprite of that name; null when there is none or the atlas was unloaded.
  SpritePtr GetSprite(std::string_view name) const;
  std::vector<std::string> SpriteNames() const;
  std::size_t Count() const { return sprites_.size(); }
  // Drops the sprites; images that show one keep it.
  void Unload() { sprites_.clear(); }
  bool IsLoaded() const { return !sprites_.empty(); }

 private:
  std::string path_;
  std::map<std::string, SpritePtr, std::less<>> sprites_;
};

}  // namespace qm::ui
