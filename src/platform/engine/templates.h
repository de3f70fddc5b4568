#pragma once

// Templates and clones. A template is a stored subtree, kept out of every scene: never active, it
// runs no hooks. Instantiating one, or cloning a live subtree, copies every object (names, active
// flags, order) and every component: the transform's placement and the registered properties,
// with references into the subtree re-pointed at the copies. Run-time listeners are not
// properties, so they stay behind. The copy's hooks run once the whole copy exists.
//
// `Templates` is a runtime slot (`Templates::Current()`); the UI's template loader fills it, on
// demand through `SetLoader`. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"

namespace qm {
class Runtime;
}

namespace qm::engine {

// A copy of `source` and its subtree under `parent` (a root of the active scene when null),
// keeping the source's local placement. The copy's name gets "(Clone)" appended.
GameObject& Instantiate(const GameObject& source, GameObject* parent = nullptr);

class Templates {
 public:
  explicit Templates(Runtime& runtime);
  static Templates& Current();

  // An empty root to build a template under (children through `GameObject::Create(name, &root)`,
  // components through `AddComponent`); store it with `Add`.
  GameObject& CreateRoot(std::string name);
  void Add(std::string path, GameObject& root);
  void Remove(std::string_view path);

  // Builds the template stored at a path not yet known; returns its root (from `CreateRoot`) or
  // null when there is none. Exceptions pass through to the caller of `Find`.
  using Loader = std::function<GameObject*(std::string_view path)>;
  void SetLoader(Loader loader) { loader_ = std::move(loader); }

  // The stored root, loading it when needed; null when there is none.
  GameObject* Find(std::string_view path);
  // As `Find`, but throws `MissingObjectError` naming the path.
  GameObject& Get(std::string_view path);
  // An instance of the template at `path` under `parent`; throws `MissingObjectError` when there
  // is no such template.
  GameObject& Instantiate(std::string_view path, GameObject* parent = nullptr);

 private:
  std::map<std::string, std::shared_ptr<GameObject>, std::less<>> stored_;
  std::map<const GameObject*, std::shared_ptr<GameObject>> building_;
  Loader loader_;
};

}  // namespace qm::engine
