#include "platform/engine/component.h"

#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/type_registry.h"

namespace qm::engine {

GameObject& Component::Owner() const {
  if (!owner_) ThrowDestroyed(typeid(*this).name());
  return *owner_;
}

Transform& Component::GetTransform() const {
  return Owner().GetTransform();
}

const std::string& Component::Name() const {
  return Owner().Name();
}

std::string Component::TypeName() const {
  if (auto* runtime = Runtime::TryCurrent()) {
    if (auto* registry = runtime->TryGet<TypeRegistry>()) {
      if (const TypeInfo* type = registry->Find(typeid(*this))) return type->FullName();
    }
  }
  return Object::TypeName();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) Engine::Current().Sync(*this);
}

void Component::Destroy() {
  if (IsDoomed() || IsDestroyed()) return;
  if (owner_ && static_cast<Component*>(&owner_->GetTransform()) == this) {
    throw InvalidOperationError("A transform can't be destroyed; destroy its object instead.");
  }
  Engine::Current().ScheduleDestroy(*this);
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  return Engine::Current().GetScheduler().Start(std::move(routine), this, std::move(name));
}

void Component::StopRoutine(const RoutineHandle& routine) {
  RoutineHandle(routine).Stop();
}

void Component::StopRoutine(std::string_view name) {
  Engine::Current().GetScheduler().StopRoutines(*this, name);
}

void Component::StopAllRoutines() {
  Engine::Current().GetScheduler().StopRoutinesOf(*this);
}

DelayedCall Component::Invoke(std::string name, double seconds, std::function<void()> call) {
  return Engine::Current().GetScheduler().Invoke(std::move(call), seconds, this, std::move(name));
}

bool Component::IsInvoking(std::string_view name) const {
  return Engine::Current().GetScheduler().IsInvoking(*this, name);
}

bool Component::IsInvoking() const {
  return Engine::Current().GetScheduler().IsInvoking(*this);
}

void Component::CancelInvoke(std::string_view name) {
  Engine::Current().GetScheduler().CancelInvoke(*this, name);
}

void Component::CancelInvokes() {
  Engine::Current().GetScheduler().CancelInvokes(*this);
}

void Component::CopyFrom(const Component& source, const CloneMap& map) {
  enabled_ = source.enabled_;
  if (auto* registry = Runtime::Current().TryGet<TypeRegistry>()) {
    registry->CopyProperties(source, *this, &map);
  }
}

}  // namespace qm::engine
