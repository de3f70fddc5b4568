/*
 * Sets up the loading screen's root from the distribution's channel type and publishes its object
 * through a runtime slot. The configuration must be loaded before the root is created, since the
 * channel check throws without it.
 */
#include "launcher/loading/gp_controller.h"

#include "launcher/framework/debugger.h"
#include "platform/base/runtime.h"
#include "platform/engine/type_registry.h"
#include "sdk_foundation/config/game_config.h"
#include "sdk_foundation/config/sdk_config_manager.h"

namespace Builtin::Runtime {

qm::engine::GameObject* GPController::instance() {
  return qm::Slot<State>().instance.TryGet();
}

bool GPController::ShowMainlandCompliance() {
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  if (!config) throw qm::MissingObjectError("the distribution configuration is not loaded");
  return config->Distro->BuildConfig->channelType == ZaraDuz::Config::ChannelType::PingXX;
}

// Looks in the cached handle first and by name otherwise. Only a child that was found is cached,
// so a missing one, or one destroyed since, is searched for again on the next call.
qm::engine::GameObject* GPController::Child(qm::engine::Handle<qm::engine::GameObject>& cache,
                                            const char* name) {
  if (auto* found = cache.TryGet()) return found;
  auto* child = Owner().FindChild(name);
  if (child) cache = *child;
  return child;
}

void GPController::OnCreated() {
  // Published before the channel check, so `instance` already answers if that check throws.
  qm::Slot<State>().instance = Owner();
  const bool show = ShowMainlandCompliance();
  Log::Debugger::Info(show ? "ShowMainland" : "HideMainland", kTag);
  if (auto* footer = Child(_bottomInfo, "horizontal")) footer->SetActive(show);
  if (auto* rating = Child(_cadpa, "cadpa")) rating->SetActive(show);
  if (auto* progress = Child(_progress, "Progress")) progress->SetActive(true);
}

void RegisterGPController(qm::engine::TypeRegistry& registry) {
  registry.Register<GPController>(GPController::kTypeName);
}

}  // namespace Builtin::Runtime
