#include "launcher/framework/singleton_creator.h"

#include <algorithm>

#include "platform/base/runtime.h"
#include "platform/base/type_identity.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/text/format.h"

namespace Builtin::Common::Framework {

struct SingletonCreator::Slot {
  Slot() {
    wrappers.reserve(100);
    walking.reserve(100);
  }
  qm::engine::Handle<qm::engine::GameObject> _driver;
  qm::engine::Handle<SingletonDriver> _behaviour;
  std::vector<Wrapper> wrappers;
  // The pass walks a copy, reused from frame to frame, so registering or destroying during the
  // pass never changes the list it walks.
  std::vector<Wrapper> walking;
  bool _isDirty = false;
};

SingletonCreator::Slot& SingletonCreator::State() {
  return qm::Slot<Slot>();
}

bool SingletonCreator::IsPlaying() {
  return qm::engine::Engine::Current().IsPlaying();
}

void SingletonDriver::OnUpdate() {
  SingletonCreator::Update();
}

void SingletonDriver::AddRoutineMethod(std::string name, RoutineMethod method) {
  methods_.insert_or_assign(std::move(name), std::move(method));
}

qm::engine::RoutineHandle SingletonDriver::StartRoutineMethod(const std::string& name) {
  const auto found = methods_.find(name);
  if (found == methods_.end()) {
    throw qm::MissingObjectError("SingletonDriver has no routine method " + name);
  }
  return StartRoutine(found->second(), name);
}

void SingletonCreator::Initialized() {
  auto& state = State();
  if (state._driver.IsAlive()) return;
  auto& object = qm::engine::GameObject::Create("SingletonDriver");
  auto& component = object.AddComponent<SingletonDriver>();
  object.KeepAcrossLoads();
  state._driver = qm::engine::Handle<qm::engine::GameObject>(object);
  state._behaviour = qm::engine::Handle<SingletonDriver>(component);
}

qm::engine::GameObject& SingletonCreator::driver() {
  auto& state = State();
  if (!state._driver.IsAlive()) Initialized();
  return state._driver.Get();
}

SingletonDriver& SingletonCreator::behaviour() {
  auto& state = State();
  if (auto* alive = state._behaviour.TryGet()) return *alive;
  auto& object = driver();
  auto& component = object.GetOrAddComponent<SingletonDriver>();
  state._behaviour = qm::engine::Handle<SingletonDriver>(component);
  return component;
}

void SingletonCreator::ThrowExisting(const std::string& name) {
  throw qm::InvalidOperationError(qm::text::Format("Module is already existed : {0}", name));
}

std::shared_ptr<ISingleton> SingletonCreator::Find(const std::type_info& type) {
  for (const auto& wrapper : State().wrappers) {
    const ISingleton& held = *wrapper.singleton;
    if (qm::SameType(typeid(held), type)) return wrapper.singleton;
  }
  return nullptr;
}

bool SingletonCreator::Destroy(const std::type_info& type) {
  auto& wrappers = State().wrappers;
  for (auto it = wrappers.begin(); it != wrappers.end(); ++it) {
    const ISingleton& held = *it->singleton;
    if (!qm::SameType(typeid(held), type)) continue;
    auto singleton = it->singleton;
    wrappers.erase(it);
    singleton->OnDestroy();
    return true;
  }
  return false;
}

void SingletonCreator::Register(Wrapper wrapper) {
  auto& state = State();
  state.wrappers.push_back(std::move(wrapper));
  state._isDirty = true;
}

void SingletonCreator::DestroyAll() {
  auto& state = State();
  // Taken first, so an `OnDestroy` that creates or destroys a singleton sees a consistent list.
  std::vector<Wrapper> doomed = std::move(state.wrappers);
  state.wrappers.clear();
  for (const auto& wrapper : doomed)
    wrapper.singleton->OnDestroy();
}

int SingletonCreator::SortComparison(const Wrapper& left, const Wrapper& right) {
  if (left.priority > right.priority) return -1;
  if (left.priority == right.priority) return 0;
  return 1;
}

std::int32_t SingletonCreator::GetMinPriority() {
  std::int32_t lowest = 0;
  for (const auto& wrapper : State().wrappers)
    lowest = std::min(lowest, wrapper.priority);
  return lowest;
}

std::vector<SingletonCreator::Wrapper> SingletonCreator::Wrappers() {
  return State().wrappers;
}

void SingletonCreator::Update() {
  auto& state = State();
  if (state._isDirty) {
    state._isDirty = false;
    std::sort(state.wrappers.begin(), state.wrappers.end(),
              [](const Wrapper& a, const Wrapper& b) { return SortComparison(a, b) < 0; });
  }
  // A nested pass (an `OnUpdate` that calls `Update`) walks a list of its own.
  std::vector<Wrapper> walking;
  walking.swap(state.walking);
  walking.assign(state.wrappers.begin(), state.wrappers.end());
  struct Return {
    Slot& state;
    std::vector<Wrapper>& walking;
    ~Return() {
      walking.clear();
      if (state.walking.capacity() < walking.capacity()) state.walking.swap(walking);
    }
  } giveBack{state, walking};
  for (const auto& wrapper : walking) {
    const bool registered =
        std::any_of(state.wrappers.begin(), state.wrappers.end(),
                    [&](const Wrapper& held) { return held.singleton == wrapper.singleton; });
    if (registered) wrapper.singleton->OnUpdate();
  }
}

qm::engine::RoutineHandle SingletonCreator::StartRoutine(qm::engine::Routine routine) {
  return behaviour().StartRoutine(std::move(routine));
}

qm::engine::RoutineHandle SingletonCreator::StartRoutine(const std::string& methodName) {
  return behaviour().StartRoutineMethod(methodName);
}

void SingletonCreator::StopRoutine(const qm::engine::RoutineHandle& routine) {
  behaviour().StopRoutine(routine);
}

void SingletonCreator::StopRoutine(std::string_view methodName) {
  behaviour().StopRoutine(methodName);
}

void SingletonCreator::StopAllRoutines() {
  behaviour().StopAllRoutines();
}

}  // namespace Builtin::Common::Framework
