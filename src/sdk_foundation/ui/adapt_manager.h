#pragma once

// Follows the screen's orientation for the adapters: components that give their object one set of
// values in landscape and another in portrait. The manager is made on the first registration (or
// by `SetUp` after the first scene) and survives scene loads. When the orientation turns, every
// adapter applies its configuration, in registration order, and only then does each get its
// `OnLandscape` or `OnPortrait`. A square screen is portrait. Main thread only.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace qm::engine {
class Engine;
}

namespace Quillmarsh::ScreenAdapt {

class IAdaptBase {
 public:
  virtual ~IAdaptBase() = default;
  virtual void OnChange() = 0;
  virtual void OnLandscape() = 0;
  virtual void OnPortrait() = 0;
};

// The component base of every adapter; the two apply operations are the template editor's
// "Apply Config" commands.
class AdaptBehaviour : public qm::engine::Component {
 public:
  virtual void ApplyLandscapeConfig() {}
  virtual void ApplyPortraitConfig() {}
};

class AdaptManager : public qm::engine::Component {
 public:
  static constexpr const char* kObjectName = "ScreenAdaptManager";

  // The manager, made (and kept across scene loads) when there is none.
  static AdaptManager& Instance();
  static AdaptManager* TryInstance();
  // Makes the manager; the engine runs it after the first scene when `InstallSetUp` was called.
  static void SetUp();
  static void InstallSetUp(qm::engine::Engine& engine);
  // The screen is wider than high.
  static bool IsLandscape();

  // Lists the adapter and brings it up to date at once; nothing when it is listed already.
  void Register(AdaptBehaviour& adapter);
  void Remove(AdaptBehaviour& adapter);
  bool CurrentIsLandscape() const { return currentIsLandscape_; }
  std::size_t Count() const { return adaptBases_.size(); }

  void OnCreated() override;
  void OnUpdate() override;

 private:
  // One adapter, or every listed one when `only` is null.
  void CallFunction(AdaptBehaviour* only);

  std::vector<qm::engine::Handle<AdaptBehaviour>> adaptBases_;
  bool currentIsLandscape_ = false;
};

}  // namespace Quillmarsh::ScreenAdapt
