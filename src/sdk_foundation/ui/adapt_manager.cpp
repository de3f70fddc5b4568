#include "sdk_foundation/ui/adapt_manager.h"

#include <algorithm>

#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Quillmarsh::ScreenAdapt {

namespace {

struct AdaptState {
  qm::engine::Handle<AdaptManager> instance;
};

}  // namespace

AdaptManager* AdaptManager::TryInstance() {
  auto* current = qm::Runtime::Current().Get<AdaptState>().instance.TryGet();
  if (!current || current->IsDoomed() || current->Owner().IsDoomed()) return nullptr;
  return current;
}

AdaptManager& AdaptManager::Instance() {
  if (auto* current = TryInstance()) return *current;
  auto& object = qm::engine::GameObject::Create(kObjectName);
  // Kept across scene loads, so that adapters of every later scene follow the orientation too.
  object.KeepAcrossLoads();
  return object.AddComponent<AdaptManager>();
}

void AdaptManager::SetUp() {
  Instance();
}

void AdaptManager::InstallSetUp(qm::engine::Engine& engine) {
  engine.OnAfterFirstScene([] { SetUp(); });
}

bool AdaptManager::IsLandscape() {
  const auto screen = qm::engine::DevicePort::Current().Screen();
  return screen.height < screen.width;
}

void AdaptManager::OnCreated() {
  qm::Runtime::Current().Get<AdaptState>().instance = *this;
  currentIsLandscape_ = IsLandscape();
}

void AdaptManager::OnUpdate() {
  const bool landscape = IsLandscape();
  if (landscape == currentIsLandscape_) return;
  currentIsLandscape_ = landscape;
  CallFunction(nullptr);
}

void AdaptManager::Register(AdaptBehaviour& adapter) {
  const qm::engine::Handle<AdaptBehaviour> handle(adapter);
  if (std::find(adaptBases_.begin(), adaptBases_.end(), handle) != adaptBases_.end()) return;
  adaptBases_.push_back(handle);
  CallFunction(&adapter);
}

void AdaptManager::Remove(AdaptBehaviour& adapter) {
  const qm::engine::Handle<AdaptBehaviour> handle(adapter);
  std::erase(adaptBases_, handle);
}

void AdaptManager::CallFunction(AdaptBehaviour* only) {
  // Over a copy: applying a configuration may create or destroy adapters.
  std::vector<qm::engine::Handle<AdaptBehaviour>> targets;
  if (only) {
    targets.emplace_back(*only);
  } else {
    targets = adaptBases_;
  }
  for (const auto& target : targets) {
    if (auto* adapter = dynamic_cast<IAdaptBase*>(target.TryGet())) adapter->OnChange();
  }
  for (const auto& target : targets) {
    auto* adapter = dynamic_cast<IAdaptBase*>(target.TryGet());
    if (!adapter) continue;
    if (currentIsLandscape_) {
      adapter->OnLandscape();
    } else {
      adapter->OnPortrait();
    }
  }
}

}  // namespace Quillmarsh::ScreenAdapt
