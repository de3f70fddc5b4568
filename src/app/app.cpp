/*
 * Installs the app's parts into a runtime, then starts its engine. `Install` stores the settings
 * first and configures the helpers from that stored copy. It then registers types and hands the
 * engine its start-up hooks and a scene builder under `kFirstScene`. `Start` names that same
 * scene, so `Install` has to come first on the same runtime. Many helpers work on `Current()`
 * objects instead of taking the runtime as an argument.
 */
#include "app/app.h"

#include <utility>

#include "account_ui/account_ui.h"
#include "account_ui/account_ui_types.h"
#include "account_ui/views/cloud_save_info_view.h"
#include "accounts/account_ui.h"
#include "accounts/fusion_auth_bridge.h"
#include "ad_agents/trad_plus_ad_agent.h"
#include "app/payment_accounts_wiring.h"
#include "consent/consent_types.h"
#include "launcher/framework/constants.h"
#include "launcher/loading/loading_types.h"
#include "launcher/states/register_launcher_types.h"
#include "payments/agents/pay_agent_registry.h"
#include "payments/history/order_history_panel.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/localization.h"
#include "platform/engine/templates.h"
#include "platform/engine/type_registry.h"
#include "platform/files/resources.h"
#include "platform/http/http_environment.h"
#include "platform/java/java_bridge.h"
#include "platform/ui/template_loader.h"
#include "plugin_helpers/preset.h"
#include "realname/ui/real_name_ui_setup.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/ui/adapt_manager.h"
#include "sdk_foundation/ui/sdk_ui_types.h"

namespace qm::app {
namespace {

// Configures the environment of `Runtime::Current()`, so the runtime being installed has to be the
// current one.
void InstallHttp(const Settings& settings) {
  auto& environment = Runtime::Current().Get<http::HttpEnvironment>();
  environment.SetAddressMap(settings.addressMap);
  // An empty setting becomes no CA file at all, not an empty path; "ca.pem" becomes the path
  // "ca.pem".
  environment.SetCaFile(settings.caFile.empty()
                            ? std::nullopt
                            : std::optional<std::filesystem::path>(settings.caFile));
}

// The launcher's texts come in these two; the device's language picks one.
void InstallLanguages() {
  // A language that is already present keeps its entry, so running this again adds nothing.
  auto& localization = engine::Localization::Current();
  if (!localization.HasLanguage("Chinese")) localization.AddLanguage("Chinese", "zh");
  if (!localization.HasLanguage("English")) localization.AddLanguage("English", "en");
}

void RegisterTypes(engine::TypeRegistry& registry) {
  ZaraDuz::Agent::RegisterAgentTypes(registry);
  ZaraDuz::Agent::RegisterPayAgents(registry);
  ZaraDuz::Agent::RegisterAdAgents(registry);
  ZaraDuz::RegisterSdkUiTypes(registry);
  Quillmarsh::Services::Accounts::RegisterAccountTypes(registry);
  Quillmarsh::Services::Accounts::RegisterAccountUiTypes(registry);
  Quillmarsh::Privacy::RegisterConsentTypes(registry);
  Builtin::Runtime::RegisterLoadingTypes(registry);
  Builtin::Runtime::RegisterLauncherTypes(registry);
  ZaraDuz::Module::RegisterOrderHistoryTypes(registry);
  Quillmarsh::RealName::UI::RegisterRealNameUiTypes(registry);
  ComponentPresets::RegisterPluginHelperTypes(registry);
}

// The real-name forms and the play-limit dialog, which the game module's checks open, and their
// texts that have no built-in default.
void InstallRealName() {
  Quillmarsh::RealName::UI::InstallRealNameViews();
  Quillmarsh::RealName::UI::LoadRealNameTerms();
}

// The login window and the account pages that the game module's accounts facade shows, and what
// payments read of the accounts.
void InstallAccounts(const Settings& settings) {
  namespace Accounts = Quillmarsh::Services::Accounts;
  Accounts::SetAccountUi(std::make_shared<Accounts::Sdk::AccountUi>());
  // The accessor returns a reference, so this assignment sets the address held behind it.
  Accounts::Sdk::UI::CloudSaveInfoView::CloudSaveWebUrl() = settings.cloudSaveWebUrl;
  InstallPaymentAccountsLink();
}

// The scene argument goes unused: the templates are instantiated through `Templates::Current()`,
// and the parameter only fits the builder's signature.
void BuildFirstScene(engine::Scene&) {
  auto& templates = engine::Templates::Current();
  for (const char* path : kFirstSceneTemplates)
    templates.Instantiate(path);
}

}  // namespace

void Install(Runtime& runtime, AppSetup setup) {
  // This moves the settings out of `setup`, so the steps below read them through the returned
  // reference. `setup.resources` is not moved and stays usable.
  const auto& settings = Settings::Install(runtime, std::move(setup.settings));
  InstallHttp(settings);
  runtime.Get<files::Resources>().SetRoot(setup.resources);
  ui::InstallUi(setup.resources);
  InstallLanguages();
  // Comes after `ui::InstallUi` because some of these types name a UI type as their base, such as
  // `qm::ui::Text` for the link texts, and before `Start`, whose templates carry these components.
  RegisterTypes(engine::TypeRegistry::Current());
  InstallAccounts(settings);
  InstallRealName();
  Builtin::Runtime::InstallLoadingProgress();
  // The bridge is optional, and without one no routing is set up. It is looked up only here, so an
  // embedder that has one supplies it before calling `Install`.
  if (auto* bridge = runtime.TryGet<java::JavaBridge>())
    ZaraDuz::Agent::AgentHub::RouteJavaMessages(*bridge);

  auto& engine = runtime.Get<engine::Engine>();
  // Both hooks are only stored here. When the second one creates the hub, the agent types
  // registered above are already known.
  engine.OnBeforeSplash([] { Builtin::Common::Constants::BeforeSplashScreenInitialization(); });
  engine.OnBeforeFirstScene([] { ZaraDuz::Agent::AgentHub::CreateHubOnStart(); });
  Quillmarsh::ScreenAdapt::AdaptManager::InstallSetUp(engine);
  engine.RegisterScene(kFirstScene, &BuildFirstScene);
}

void Start(Runtime& runtime) {
  runtime.Get<engine::Engine>().Start(kFirstScene);
}

}  // namespace qm::app
