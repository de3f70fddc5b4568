/*
 * Stores object trees by path and clones them. A clone is made in two passes: Cloner first builds
 * every object and component and records each source with its copy, then copies the state, so a
 * reference to an object later in the tree already has its counterpart in the map. Only then is
 * the copy attached to a parent or scene, told of the change and its active state refreshed.
 * Templates are built in one map and move to another when they get their path.
 */
#include "platform/engine/templates.h"

#include "platform/base/runtime.h"
#include "platform/engine/clone_map.h"
#include "platform/engine/engine.h"

namespace qm::engine {
namespace {

struct ClonePair {
  const Component* source;
  Component* copy;
};

std::shared_ptr<Component> MakeLike(const Component& source) {
  const ComponentType& type = source.Type();
  // Thrown while the copy is still detached, so a failed clone leaves the scene and the parent as
  // they were.
  if (!type.make) {
    throw InvalidOperationError("can't clone a " + DemangledName(*type.type) +
                                ": it has no default constructor");
  }
  return type.make();
}

}  // namespace

// Builds the copy detached from any tree, so that no hook runs before the whole copy exists.
class Cloner {
 public:
  std::shared_ptr<GameObject> Copy(const GameObject& source) {
    auto copy = std::make_shared<GameObject>(source.Name(), false);
    copy->activeSelf_ = source.activeSelf_;
    map_.Add(source, *copy);
    for (std::size_t i = 0; i < source.components_.size(); ++i) {
      const Component& from = *source.components_[i];
      if (from.IsDoomed()) continue;
      std::shared_ptr<Component> made;
      // A new object already has a first component. It is kept when the source's is exactly a
      // Transform and replaced by a matching type otherwise, so the first place is never filled
      // twice.
      if (i == 0) {
        made = *from.Type().type == typeid(Transform) ? copy->components_.front() : MakeLike(from);
        copy->components_.front() = made;
      } else {
        made = MakeLike(from);
        copy->components_.push_back(made);
      }
      made->owner_ = copy.get();
      made->type_ = &from.Type();
      map_.Add(from, *made);
      pairs_.push_back({&from, made.get()});
    }
    for (const auto& child : source.children_) {
      if (child->IsDoomed()) continue;
      auto childCopy = Copy(*child);
      childCopy->parent_ = copy.get();
      copy->children_.push_back(std::move(childCopy));
    }
    return copy;
  }

  void CopyState() {
    for (const auto& pair : pairs_)
      pair.copy->CopyFrom(*pair.source, map_);
  }

 private:
  CloneMap map_;
  std::vector<ClonePair> pairs_;
};

GameObject& Instantiate(const GameObject& source, GameObject* parent) {
  auto& engine = Engine::Current();
  if (source.IsDestroyed()) throw MissingObjectError("can't clone a destroyed object");
  Cloner cloner;
  auto root = cloner.Copy(source);
  cloner.CopyState();
  root->SetName(source.Name() + "(Clone)");
  // Taken now because root is moved into its parent's or scene's list below.
  GameObject& copy = *root;
  if (parent) {
    copy.parent_ = parent;
    parent->children_.push_back(std::move(root));
  } else {
    copy.scene_ = engine.SceneForNewRoot();
    copy.scene_->roots_.push_back(std::move(root));
  }
  if (parent) parent->NotifyChildrenChanged();
  copy.NotifyParentChanged();
  copy.RefreshActive();
  return copy;
}

Templates::Templates(Runtime& runtime) {
  runtime.Get<Engine>();  // objects take their ids from it
}

Templates& Templates::Current() {
  return Slot<Templates>();
}

GameObject& Templates::CreateRoot(std::string name) {
  auto root = std::make_shared<GameObject>(std::move(name), true);
  GameObject& made = *root;
  building_[&made] = std::move(root);
  return made;
}

// Takes the root out of building_, so the same root can't be added twice. A template already
// stored at the path is replaced.
void Templates::Add(std::string path, GameObject& root) {
  auto found = building_.find(&root);
  if (found == building_.end()) {
    throw ArgumentError("template '" + path + "' must be built from Templates::CreateRoot");
  }
  stored_[std::move(path)] = std::move(found->second);
  building_.erase(found);
}

void Templates::Remove(std::string_view path) {
  if (auto found = stored_.find(path); found != stored_.end()) stored_.erase(found);
}

GameObject* Templates::Find(std::string_view path) {
  if (auto found = stored_.find(path); found != stored_.end()) return found->second.get();
  if (!loader_) return nullptr;
  GameObject* loaded = loader_(path);
  if (!loaded) return nullptr;
  // The loader may have stored the template itself; adding it again would throw, as its root has
  // left building_.
  if (auto found = stored_.find(path); found == stored_.end()) Add(std::string(path), *loaded);
  return stored_.find(path)->second.get();
}

GameObject& Templates::Get(std::string_view path) {
  if (GameObject* found = Find(path)) return *found;
  throw MissingObjectError("no template at '" + std::string(path) + "'");
}

GameObject& Templates::Instantiate(std::string_view path, GameObject* parent) {
  return engine::Instantiate(Get(path), parent);
}

}  // namespace qm::engine
