#pragma once

// The base of everything the engine owns: objects in the tree and their components. The engine
// destroys them at the end of the frame in which `Destroy` was asked; until then they stay alive
// but lookups skip them. Hold them through `Handle<T>` (handle.h), which tests as destroyed.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace qm::engine {

class Engine;

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Negative for objects made at run time; unique within the engine.
  std::int32_t InstanceId() const { return instanceId_; }
  virtual const std::string& Name() const = 0;

  // Destroyed at the end of the current frame (or of the next one, outside a frame).
  virtual void Destroy() = 0;
  // True once destruction is asked: lookups skip the object, handles still reach it.
  bool IsDoomed() const { return doomed_; }
  // True once the engine has destroyed it: handles test as destroyed.
  bool IsDestroyed() const { return destroyed_; }

  // The type's dotted name for logs, such as "Quillmarsh.UI.Button"; the C++ name by default.
  virtual std::string TypeName() const;

 protected:
  Object();

 private:
  friend class Engine;
  friend class GameObject;
  friend class Component;

  std::int32_t instanceId_;
  bool doomed_ = false;
  bool destroyed_ = false;
};

// The readable C++ name of `type`, for messages.
std::string DemangledName(const std::type_info& type);

}  // namespace qm::engine
