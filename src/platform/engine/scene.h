#pragma once

// A scene: a named set of root objects, loaded and unloaded together. The engine owns the
// scenes; objects kept across loads move to its kept scene. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace qm::engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }
  // Roots in order, skipping those whose destruction is pending.
  std::vector<GameObject*> Roots() const;

 private:
  friend class Engine;
  friend class GameObject;
  friend GameObject& Instantiate(const GameObject& source, GameObject* parent);

  std::string name_;
  std::vector<std::shared_ptr<GameObject>> roots_;
  bool loaded_ = true;
};

}  // namespace qm::engine
