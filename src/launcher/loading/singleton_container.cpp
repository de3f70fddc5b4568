/*
 * Keeps one persistent copy of the service template and, when the distribution asks for it, opens
 * the developer console. Creation first settles which container is the live one, then makes the
 * copy, and only then looks inside it for the inspector. The live instance is held in a runtime
 * slot.
 */
#include "launcher/loading/singleton_container.h"

#include "launcher/framework/builtin_commands.h"
#include "launcher/loading/remote_inspector.h"
#include "platform/base/runtime.h"
#include "platform/engine/templates.h"
#include "platform/engine/type_registry.h"
#include "platform/ports/developer_console.h"
#include "platform/text/strings.h"
#include "sdk_foundation/config/game_config.h"
#include "sdk_foundation/config/sdk_config_manager.h"

namespace Builtin::Common::UI {
namespace {

SingletonContainer::State& StateOf() {
  return qm::Runtime::Current().Get<SingletonContainer::State>();
}

}  // namespace

SingletonContainer* SingletonContainer::instance() {
  return StateOf().instance.TryGet();
}

bool SingletonContainer::RemoteDebugEnabled() {
  // The SDK bootstrap's `TryGetParams`, read from the same build configuration: the start-up
  // folder that holds the bootstrap comes after this one.
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  // Without a loaded configuration remote debugging counts as off, so the container can still be
  // created; `GPController` throws in the same case.
  if (!config) return false;
  const auto& params = config->Distro->BuildConfig->appParams;
  const auto* value = params.Find("remoteDebug");
  // A missing parameter gives false. "TRUE" and "True" match, while "1" or "true " with a trailing
  // space do not.
  return value && qm::text::ToLower(*value) == "true";
}

void SingletonContainer::OnCreated() {
  auto& state = StateOf();
  // A later copy must leave before it instantiates the template, or the services would exist
  // twice.
  if (state.instance.TryGet() && state.instance.TryGet() != this) {
    Destroy();
    return;
  }
  state.instance = *this;
  Owner().KeepAcrossLoads();
  auto& copy = qm::engine::Instantiate(containerTemplate.Get(), &Owner());
  copy.SetActive(true);
  if (!RemoteDebugEnabled()) return;
  // Inactive objects are included because the inspector sits inactive in the template and would
  // not be found otherwise.
  if (auto* inspector = copy.GetComponentInChildren<RemoteInspector>(/*includeInactive=*/true)) {
    // Both switches are needed: the inspector turns the console on only when its object is active
    // and the component itself is enabled.
    inspector->Owner().SetActive(true);
    inspector->SetEnabled(true);
  }
  // Registered even when the copy holds no inspector; the commands do not depend on finding one.
  BuiltinCommands::Register(qm::ports::DeveloperConsole::Current());
}

void RegisterSingletonContainer(qm::engine::TypeRegistry& registry) {
  // The container's template can name the inspector, so its type is registered along with the
  // container's.
  RegisterRemoteInspector(registry);
  registry.Register<SingletonContainer>(SingletonContainer::kTypeName)
      .Field("template", &SingletonContainer::containerTemplate);
}

}  // namespace Builtin::Common::UI
