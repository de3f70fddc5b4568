#include "app/app.h"

#include <gtest/gtest.h>

#include "account_ui/views/cloud_save_info_view.h"
#include "accounts/account_ui.h"
#include "accounts/sdk_events.h"
#include "launcher/loading/progress_listener.h"
#include "launcher/loading/singleton_canvas.h"
#include "launcher/states/builtin_entry.h"
#include "payments/clients/payment_accounts_link.h"
#include "platform/engine/type_registry.h"
#include "platform/http/http_environment.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "platform/ui/text.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/consent_stand_in.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/distributions/sample_distributions.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "support/engine_fixture.h"

namespace qm::app {
namespace {

// The app on a phone whose gateway is unreachable: what the composition root sets up, up to the
// start-up road's first states.
class AppTest : public ::testing::Test {
 protected:
  AppTest()
      : bridge_(static_cast<sandbox::FakeJavaBridge&>(
            runtime_.Get().Set<java::JavaBridge>(std::make_unique<sandbox::FakeJavaBridge>()))),
        activity_(bridge_, {.agentTypes = {"GoogleAccount", "GooglePlayPay", "GooglePlaySpecial"}}),
        packages_(bridge_),
        consent_(bridge_) {
    runtime_.Get().Set<ports::WebViewPort>(std::make_unique<sandbox::WebViewStandIn>());
    Settings settings;
    settings.configKey = "qmtest";
    settings.cipherIv = "12345678";
    settings.releaseUrl = "https://gw.corp.test";
    // Requests for the gateway's name and port go to a port on this machine instead, so the tests
    // need no network.
    settings.addressMap = {{"gw.corp.test:443", "127.0.0.1:9"}};
    settings.cloudSaveWebUrl = "https://saves.corp.test/about";
    Install(runtime_.Get(),
            {.settings = settings, .resources = testing::SourceFolder() / "resources"});
    sandbox::InstallDistribution("global");
  }

  testing::EngineRuntime runtime_;
  sandbox::FakeJavaBridge& bridge_;
  sandbox::AgentStandIn activity_;
  sandbox::PackageManagerStandIn packages_;
  sandbox::ConsentStandIn consent_;
};

TEST_F(AppTest, InstallsTheSettingsEnvironmentAndEveryTypeThatTemplatesName) {
  EXPECT_EQ(Settings::Current().releaseUrl, "https://gw.corp.test");
  // The setting's key "gw.corp.test:443" is found again as a host and a port number, which shows
  // that `Install` carried the map over into the HTTP environment.
  EXPECT_TRUE(
      runtime_.Get().Get<http::HttpEnvironment>().GetAddressMap().Find("gw.corp.test", 443));
  auto& registry = engine::TypeRegistry::Current();
  // The types are looked up by name, as text, so the compiler does not notice when a rename or a
  // dropped registration breaks one; it shows here as a null.
  for (const char* type : {"Builtin.Runtime.BuiltinEntry", "Builtin.Runtime.ProgressListener",
                           "Builtin.Common.UI.SingletonCanvas", "ZaraDuz.Agent.AndroidPayAgent"}) {
    EXPECT_NE(registry.Find(type), nullptr) << type;
  }
}

TEST_F(AppTest, TheAccountsGetTheirWindowTheirPageAddressAndPaymentsTheirView) {
  namespace Accounts = Quillmarsh::Services::Accounts;
  EXPECT_NE(Accounts::GetAccountUi(), nullptr);
  auto& registry = engine::TypeRegistry::Current();
  for (const char* type : {"Quillmarsh.Services.Accounts.FusionAuthBridge",
                           "Quillmarsh.Services.Accounts.Sdk.AccountSdkUIFacade"}) {
    EXPECT_NE(registry.Find(type), nullptr) << type;
  }
  EXPECT_EQ(Accounts::Sdk::UI::CloudSaveInfoView::CloudSaveWebUrl(),
            "https://saves.corp.test/about");

  // Before any accounts bootstrap: nobody signed in, no parent for the purchase overlay.
  auto& link = Accounts::Features::PaymentAccountsLink::Current();
  // The link's members are called below, so one left unset has to end the test here.
  ASSERT_TRUE(link.SignedInUserId && link.Session && link.Cache && link.HasCloudSaveParent &&
              link.ShowMsg);
  EXPECT_EQ(link.SignedInUserId(), std::nullopt);
  EXPECT_FALSE(link.Session().has_value());  // no accounts, no session to tie replies to
  EXPECT_EQ(link.Cache(), nullptr);
  EXPECT_FALSE(link.HasCloudSaveParent());
  std::vector<bool> results;
  auto watch = link.LoginResult.Subscribe([&](bool ok) { results.push_back(ok); });
  auto& events = Accounts::Sdk::SdkEvents::All();
  // Payments hear only whether the login worked: an ok item arrives as true and an error item as
  // false. Both are built from an empty payload, so only the kind of item decides.
  events.LoginResultAction.Invoke(
      Accounts::OkItem<Accounts::Sdk::AccountSuccessResult,
                       Quillmarsh::Services::Core::Failure<Accounts::Sdk::AccountFailResult>>({}));
  events.LoginResultAction.Invoke(
      Accounts::ErrItem<Accounts::Sdk::AccountSuccessResult,
                        Quillmarsh::Services::Core::Failure<Accounts::Sdk::AccountFailResult>>({}));
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST_F(AppTest, TheFirstSceneListensBeforeTheLauncherStartsAndTheRoadBegins) {
  Start(runtime_.Get());
  auto& engine = runtime_.Engine();
  // The roots, in order; the launcher's entry last.
  const char* roots[] = {"SingletonCanvas(Clone)", "SingletonContainer(Clone)", "Loading(Clone)",
                         "BuiltinEntry(Clone)"};
  // This checks that each root exists; the order in which they were created is not compared.
  for (const char* root : roots)
    EXPECT_NE(engine.Find(root), nullptr) << root;
  // Checked before the test runs any frame, so `Start` itself has to have made the listener ready.
  EXPECT_TRUE(Builtin::Runtime::ProgressListener::isPrepared());
  EXPECT_NE(Builtin::Common::UI::SingletonCanvas::Get(Builtin::Common::UI::CanvasType::Popup),
            nullptr);
  EXPECT_TRUE(runtime_.Logged("Constants Init"));

  // The phone reports its agents only now, and the move from the prepare state to the init state
  // is looked for after that and three frames.
  activity_.AnnounceAgents();
  runtime_.Frames(3);
  EXPECT_TRUE(runtime_.Logged(
      "[I] Builtin.Runtime.FsmNode.FsmPrepare --> Builtin.Runtime.FsmNode.FsmInit"));
  // The start-up's progress reaches the screen in the device's language.
  const auto* tips = engine.Find("Loading(Clone)/Progress/Tips")->GetComponent<ui::Text>();
  // The text is the English one, so a change to that wording or to the sandbox's language has to
  // be made here too.
  EXPECT_EQ(tips->GetText(), "Starting the game");
}

}  // namespace
}  // namespace qm::app
