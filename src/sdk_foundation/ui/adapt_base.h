#pragma once

// The generic adapter: a landscape and a portrait configuration of one kind, and the component
// they are applied to. `ApplyConfig` writes a configuration into the component, `CopyProperty`
// reads the component into one (the template editor's "Copy Property"). The current
// configuration follows the orientation from the adapter's creation on. Main thread only.

#include <optional>
#include <unordered_map>

#include "platform/base/type_identity.h"
#include "platform/engine/game_object.h"
#include "sdk_foundation/ui/adapt_manager.h"

namespace Quillmarsh::ScreenAdapt {

template <class TConfig, class TComponent>
class AdaptBase : public AdaptBehaviour, public IAdaptBase {
 public:
  std::optional<TConfig> LandscapeConfig;
  std::optional<TConfig> PortraitConfig;

  // Evaluated at each access.
  const std::optional<TConfig>& CurrentConfig() const {
    return AdaptManager::IsLandscape() ? LandscapeConfig : PortraitConfig;
  }
  // The adapted component on this object, or null.
  TComponent* mComponent() {
    if (!_mComponent) _mComponent = GetBehaviour<TComponent>();
    return _mComponent.TryGet();
  }

  void OnChange() override {
    if (const auto& config = CurrentConfig()) ApplyConfig(*config);
  }
  void OnLandscape() override {}
  void OnPortrait() override {}
  virtual void Reset() {
    Copy2LandscapeConfig();
    Copy2PortraitConfig();
  }
  virtual void ApplyConfig(const TConfig& config) {}
  virtual void CopyProperty(TConfig& config) {}

  void ApplyLandscapeConfig() override {
    if (LandscapeConfig) ApplyConfig(*LandscapeConfig);
  }
  void ApplyPortraitConfig() override {
    if (PortraitConfig) ApplyConfig(*PortraitConfig);
  }
  void Copy2LandscapeConfig() {
    if (!LandscapeConfig) LandscapeConfig.emplace();
    CopyProperty(*LandscapeConfig);
  }
  void Copy2PortraitConfig() {
    if (!PortraitConfig) PortraitConfig.emplace();
    CopyProperty(*PortraitConfig);
  }

  // The component of type `T` on this object, looked up once per type (again only while none
  // is found).
  template <class T>
  T* GetBehaviour() {
    const qm::TypeKey key{&typeid(T)};
    auto found = ComponentDict.find(key);
    if (found == ComponentDict.end() || !found->second) {
      ComponentDict[key] =
          qm::engine::Handle<qm::engine::Component>(Owner().template GetComponent<T>());
      found = ComponentDict.find(key);
    }
    return dynamic_cast<T*>(found->second.TryGet());
  }

  void OnCreated() override { AdaptManager::Instance().Register(*this); }
  void OnDestroyed() override {
    if (auto* manager = AdaptManager::TryInstance()) manager->Remove(*this);
  }
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override {
    AdaptBehaviour::CopyFrom(source, map);
    const auto& other = static_cast<const AdaptBase&>(source);
    LandscapeConfig = other.LandscapeConfig;
    PortraitConfig = other.PortraitConfig;
  }

 protected:
  qm::engine::Handle<TComponent> _mComponent;
  // By type identity (platform/base/type_identity.h).
  std::unordered_map<qm::TypeKey, qm::engine::Handle<qm::engine::Component>, qm::TypeKeyHash>
      ComponentDict;
};

}  // namespace Quillmarsh::ScreenAdapt
