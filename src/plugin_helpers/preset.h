#pragma once

// A run-time component preset: a snapshot of one component's values on a hidden holder object
// ("tmp_<instance id>"), which can be copied onto components of the same run-time type later.
// After `Free` there is no snapshot, and every operation answers false, none or "".
// Main thread.

#include <span>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/type_registry.h"
#include "plugin_helpers/component_extensions.h"

namespace ComponentPresets {

class IPreset {
 public:
  virtual ~IPreset() = default;

  // The snapshot's run-time type; null without a snapshot.
  virtual const qm::engine::TypeInfo* ComponentType() const = 0;
  virtual qm::engine::Component* TargetComponent() const = 0;
  virtual void SetTargetComponent(qm::engine::Component* component) = 0;
  virtual bool ApplyTo(qm::engine::Object* target) = 0;
  // Stops at the first target refused; true when every one was applied.
  virtual bool ApplyTo(std::span<qm::engine::Object* const> targets) = 0;
  virtual bool UpdateFrom(qm::engine::Component* component) = 0;
  virtual bool Free() = 0;
  virtual bool CanBeAppliedTo(const qm::engine::Object* target) const = 0;
  virtual std::string GetTargetFullTypeName() const = 0;
  virtual std::string GetTargetTypeName() const = 0;
};

class Preset : public qm::engine::Component, public IPreset {
 public:
  // Snapshots `component` on a new, deactivated holder object.
  static Preset& From(const qm::engine::Component& component);
  template <class T>
  static Preset& From(const T& component) {
    return From(static_cast<const qm::engine::Component&>(component));
  }

  const qm::engine::TypeInfo* ComponentType() const override;
  qm::engine::Component* TargetComponent() const override;
  void SetTargetComponent(qm::engine::Component* component) override;
  bool ApplyTo(qm::engine::Object* target) override;
  bool ApplyTo(std::span<qm::engine::Object* const> targets) override;
  bool UpdateFrom(qm::engine::Component* component) override;
  bool Free() override;
  bool CanBeAppliedTo(const qm::engine::Object* target) const override;
  std::string GetTargetFullTypeName() const override;
  std::string GetTargetTypeName() const override;

 private:
  qm::engine::Handle<qm::engine::Component> _component;
};

// Registers `FloatingMgr`, `Preset` and `TestCompression` with the engine's type registry; the
// composition root calls it.
void RegisterPluginHelperTypes(qm::engine::TypeRegistry& registry);

}  // namespace ComponentPresets
