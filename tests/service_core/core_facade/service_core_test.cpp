/*
 * Covers how the service core starts: from a game configuration it builds the context, the shared
 * HTTP client, the certificate policy and the web view, then waits for the agent hub and reads the
 * distribution's settings. Tests build cores with MakeCore from JSON text and observe them through
 * the gateway's requests, the log lines and a clock moved by hand. Start-up is forgiving: a hub
 * that does not get ready or a settings call that fails does not stop it. Scripted adaptors take
 * the hub's place where its timing or channel matters, and have to be set before
 * EnsureInitialized.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/thread_pool.h"
#include "platform/files/resources.h"
#include "platform/http/http_client.h"
#include "service_core/core_facade/config_manager.h"
#include "service_core/core_facade/core_fixture.h"
#include "web_view/web_view_client.h"

namespace Quillmarsh::Services::Core::testing {
namespace {

using RPC::CertificateValidationPolicy;

// The text goes in unquoted, so it has to be a complete JSON object.
std::string WithAppParams(const std::string& params) {
  return R"({"id": "g1", "distro": {"id": "d1", "buildConfig": {"appParams": )" + params + "}}}";
}

TEST_F(CoreTest, TheCoreBuildsTheContextAndTheSharedClientFromTheConfiguration) {
  // Set before MakeCore, because the core reads the app's version while it builds the context; the
  // configuration below has none.
  static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current())
      .SetAppVersion("9.9");
  auto core = MakeCore(R"({"id": "g1", "distro": {"id": "d1", "deliveryPlatform": "tap"}})");
  EXPECT_EQ(core->Endpoint(), gateway->BaseUrl() + "/api");
  EXPECT_EQ(core->Context()->GameVersion(), "9.9") << "the app's version without one of its own";
  // The game id is part of the cache key, so entries of different games do not collide.
  EXPECT_EQ(core->Cache()->Key("t"), "t#g1");
  // The policy that applies when the configuration names none.
  EXPECT_EQ(core->Policy(), CertificateValidationPolicy::ValidateQuillmarshHosts);

  // The gateway URL's path and port are not used: requests go to the host's root, port 443.
  gateway->Override("GET", "/probe",
                    [](const GatewayRequest&) { return GatewayReply::Json("{}"); });
  core->Client()->Client->AsHttpClient()->GetAsync("probe").Get();
  const auto requests = gateway->RequestsTo("/probe");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("x-distro-id"), "d1");
  EXPECT_EQ(requests[0].Header("x-game-id"), "g1");
  EXPECT_EQ(requests[0].Header("x-delivery-platform"), "tap");
  EXPECT_EQ(requests[0].Header("x-game-lang"), "Chinese");
}

// A value that matches neither a name nor a number leaves the default policy in place, so a
// misspelling cannot loosen the checks.
TEST_F(CoreTest, TheCertificatePolicyComesFromTheAppParameterByExactNameOrNumber) {
  struct Case {
    std::string value;
    CertificateValidationPolicy policy;
    std::string logged;  // "" for no line
  };
  // "loose" fails on case and 7 is outside the known numbers. Both keep the default and log
  // nothing, which is the only sign that the value was ignored.
  const std::vector<Case> cases = {
      {"Loose", CertificateValidationPolicy::Loose, "caPolicy:Loose"},
      {"1", CertificateValidationPolicy::Loose, "caPolicy:Loose"},
      {"TrustAll", CertificateValidationPolicy::TrustAll, "caPolicy:TrustAll"},
      {"loose", CertificateValidationPolicy::ValidateQuillmarshHosts, ""},
      {"7", CertificateValidationPolicy::ValidateQuillmarshHosts, ""},
  };
  for (const auto& c : cases) {
    // Lines from the previous case would otherwise satisfy, or spoil, the check for this one.
    runtime.ClearLines();
    auto core = MakeCore(WithAppParams(R"({"CAPolicy": ")" + c.value + R"("})"));
    EXPECT_EQ(core->Policy(), c.policy) << c.value;
    EXPECT_EQ(runtime.Logged("caPolicy:"), !c.logged.empty()) << c.value;
    if (!c.logged.empty()) EXPECT_TRUE(runtime.Logged(c.logged)) << c.value;
  }
}

TEST_F(CoreTest, TheWebViewGetsTheSdkSettingsAndTheUserAgentSuffix) {
  struct Case {
    std::string json;
    std::string suffix;
  };
  // The parts keep a fixed order: version, password flag, distribution, game. A missing id drops
  // its part altogether and leaves no empty value behind.
  const std::vector<Case> cases = {
      {R"({"id": "g1", "distro": {"id": "d1"}})", " Qmwv/1.0.2 QMDistroId/d1 QMGameId/g1"},
      {R"({"id": "g1", "distro": {"id": "d1", "additionalRules": {"useComplexPasswordCheck": true}}})",
       " Qmwv/1.0.2 ComplexPassword QMDistroId/d1 QMGameId/g1"},
      {R"({"distro": {}})", " Qmwv/1.0.2"},
      {R"({"distro": {"additionalRules": {"useComplexPasswordCheck": true}}})",
       " Qmwv/1.0.2 ComplexPassword"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuillmarshServiceCore::UserAgentSuffix(*Config(c.json)), c.suffix) << c.json;

  auto& device = static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current());
  // The screen is given upright while the device is held sideways, so width and height have to
  // change places: 480 by 800 becomes 800 by 480.
  device.SetScreen({480, 800});
  device.SetOrientation(qm::engine::ScreenOrientation::LandscapeLeft);
  auto core = MakeCore(R"({"id": "g1", "distro": {"id": "d1", "buildConfig": {"usePDns": true}}})");
  const auto& setting = core->WebViewClient()->Setting();
  EXPECT_EQ(setting.UserAgent, " Qmwv/1.0.2 QMDistroId/d1 QMGameId/g1");
  EXPECT_TRUE(setting.OpenPdns);
  EXPECT_TRUE(setting.IsFullScreen && setting.IsShowToolBar && setting.IsShowSpinnerWhileLoading);
  EXPECT_EQ(Webview::WebViewClient::GAME_ORIENTATION(), Webview::GameOrientation::LandscapeAuto);
  EXPECT_EQ(Webview::WebViewClient::GAMEWIDTH(), 800);
  EXPECT_EQ(Webview::WebViewClient::GAMEHEIGHT(), 480);
}

TEST_F(CoreTest, APageClosesItsViewWithTheExactPathClose) {
  auto core = MakeCore();
  auto client = core->WebViewClient();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
  auto* shown = webViews->Live();
  ASSERT_NE(shown, nullptr);
  // The message is taken in both spellings, hence the true result, but the capital C does not
  // match and the view stays open.
  ASSERT_TRUE(shown->OpenMessageUrl("qmwv://Close/"));
  EXPECT_FALSE(shown->Destroyed());
  EXPECT_TRUE(client->IsShowing());
  ASSERT_TRUE(shown->OpenMessageUrl("qmwv://close/"));
  EXPECT_TRUE(shown->Destroyed());
  EXPECT_FALSE(client->IsShowing());
  EXPECT_TRUE(runtime.Logged("received close webview message"));
}

TEST_F(CoreTest, EnsureInitializedRetriesEvery500MsAndEndsWhenTheHubIsReady) {
  auto core = MakeCore();
  // Gets ready on the third attempt. The first runs at once and the others follow after 500 ms
  // each, which gives 1000 ms in total.
  auto adaptor = std::make_shared<ScriptedAdaptor>(3);
  core->SetAgentAdaptor(adaptor);
  const auto start = runtime.Clock().SinceStart();
  auto task = core->EnsureInitialized();
  // The clock moves in steps of 100 ms, which divide 500 evenly, so the elapsed time comes out
  // exact.
  Await(task, std::chrono::milliseconds(100));
  task.Get();
  EXPECT_EQ(adaptor->attempts, 3);
  EXPECT_EQ(runtime.Clock().SinceStart() - start, std::chrono::milliseconds(1000));
  // This prefix also matches the line that ends in True, so it counts all three attempts.
  EXPECT_EQ(CountLogged("Called and retrying... "), 3);
  EXPECT_EQ(CountLogged("Called and retrying... True"), 1);
  EXPECT_EQ(CountLogged("agentHub not ready... False"), 2);
  EXPECT_EQ(CountLogged("retrying... EnsureAgentHubInitializedRetryException"), 2);
}

// Giving up is not an error for the caller: the task ends normally after the last attempt.
TEST_F(CoreTest, AHubThatNeverGetsReadyCosts30AttemptsAndStartUpGoesOn) {
  auto core = MakeCore();
  auto adaptor = std::make_shared<ScriptedAdaptor>(0);
  core->SetAgentAdaptor(adaptor);
  const auto start = runtime.Clock().SinceStart();
  auto task = core->EnsureInitialized();
  Await(task, std::chrono::milliseconds(500));
  EXPECT_NO_THROW(task.Get());
  EXPECT_EQ(adaptor->attempts, 30);
  // 30 attempts have 29 waits between them: 29 times 500 ms is 14500 ms.
  EXPECT_EQ(runtime.Clock().SinceStart() - start, std::chrono::milliseconds(14500));
  // One for each attempt, the last one included, although no retry follows it.
  EXPECT_EQ(CountLogged("retrying... EnsureAgentHubInitializedRetryException"), 30);
}

TEST_F(CoreTest, TheRealHubOverAnEmptyDistributionIsReadyAtOnce) {
  auto core = MakeCore();
  auto task = core->EnsureInitialized();
  Await(task);
  task.Get();
  EXPECT_EQ(CountLogged("Called and retrying... True"), 1);
}

// The channel reported by the adaptor picks an entry of subDistroIds, and the switch has to reach
// both the configuration and the header of the shared client.
TEST_F(CoreTest, ABlendedDistributionSwitchesToTheChannelsSubDistribution) {
  const std::string blended =
      R"({"id": "g1", "distro": {"id": "d1", "subDistroIds": {"ch2": {"id": "sub2"}}}})";
  auto core = MakeCore(blended);
  // Ready on the first attempt, so no retry delays the switch.
  core->SetAgentAdaptor(std::make_shared<ScriptedAdaptor>(1, "ch2"));
  auto task = core->EnsureInitialized();
  Await(task);
  task.Get();
  EXPECT_EQ(core->GameConfig()->Distro->Id, "sub2");
  EXPECT_EQ(core->Client()->Client->AsHttpClient()->DefaultHeaders().GetAll("x-distro-id"),
            std::vector<std::string>{"sub2"});

  // A channel without an entry keeps the main distribution, and start-up still completes.
  auto unknown = MakeCore(blended);
  unknown->SetAgentAdaptor(std::make_shared<ScriptedAdaptor>(1, "ch9"));
  auto second = unknown->EnsureInitialized();
  Await(second);
  EXPECT_EQ(unknown->GameConfig()->Distro->Id, "d1");
  EXPECT_EQ(unknown->Context()->DistroId(), "d1");
}

// A player is kept out only by a readable reply that says so; a server fault must not lock
// everyone out.
TEST_F(CoreTest, SyncDistroSettingAllowsLoginOnEveryFailure) {
  auto core = MakeCore();
  struct Case {
    int status;
    std::string body;
    bool present;
    bool allowLogin;
  };
  // The 404 body says false but is ignored because of its status. A null field keeps the default,
  // and broken JSON gives the default setting. The bare text null is the one case without any
  // setting.
  const std::vector<Case> cases = {
      {200, R"({"allowLogin": false, "loginDenyMessage": "closed"})", true, false},
      {404, R"({"allowLogin": false})", true, true},
      {200, R"({"allowLogin": null})", true, true},
      {200, "{", true, true},
      {200, "null", false, false},
      // Parsed whole, so held to the bound of a JSON reply: a larger one is not read.
      {200,
       R"({"allowLogin": false, "loginDenyMessage": ")" +
           std::string(qm::http::kJsonReplyLimit, 'x') + "\"}",
       true, true},
  };
  for (const auto& c : cases) {
    Reply("/Distro/Setting", c.status, c.body);
    auto task = core->SyncDistroSetting();
    Await(task);
    const auto setting = task.Get();
    ASSERT_EQ(setting.has_value(), c.present) << c.body;
    if (!setting) continue;
    EXPECT_EQ(setting->AllowLogin, c.allowLogin) << c.body;
    EXPECT_TRUE(setting->AllowNewPlayer);
  }
  // Each kind of outcome leaves its own line; the last check shows that the oversized reply was
  // turned down for its size and not for its content.
  EXPECT_TRUE(runtime.Logged("SyncDistroSetting failed: NotFound"));
  EXPECT_TRUE(runtime.Logged("SyncDistroSetting completed: OK"));
  EXPECT_TRUE(runtime.Logged("larger than 4194304 bytes"));
  const auto posts = gateway->RequestsTo("/Distro/Setting");
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts[0].method, "POST");
  // The post has no body but still names a text content type.
  EXPECT_EQ(posts[0].body, "");
  EXPECT_EQ(posts[0].Header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(posts[0].Header("x-game-id"), "g1");
}

TEST_F(CoreTest, SyncDistroSettingCompletesOnThePool) {
  auto core = MakeCore();
  // Holds the gateway's reply back until the callback is registered. Without it the task could
  // already be done, and the callback might then run on the thread that registers it.
  std::promise<void> release;
  auto released = release.get_future().share();
  gateway->Override("POST", "/Distro/Setting", [released](const GatewayRequest&) {
    released.wait();
    return GatewayReply::Json(R"({"allowNewPlayer": false})");
  });
  auto task = core->SyncDistroSetting();
  // Shared with the callback, so the promise lives as long as either side needs it.
  auto onPool = std::make_shared<std::promise<bool>>();
  task.OnCompleted([onPool] { onPool->set_value(qm::ThreadPool::Current().IsWorkerThread()); });
  release.set_value();
  Await(task);
  ASSERT_TRUE(task.Get().has_value());
  EXPECT_FALSE(task.Get()->AllowNewPlayer);
  EXPECT_TRUE(onPool->get_future().get());
}

TEST_F(CoreTest, AConfigurationFromAResourceIsLoggedWithoutItsSecrets) {
  const auto folder = runtime.DeviceFolder() / "resources";
  // The root has to be set before the lookup: "cfg/game" is found as cfg/game.json below it.
  qm::files::Resources::Current().SetRoot(folder);
  std::filesystem::create_directories(folder / "cfg");
  std::ofstream(folder / "cfg" / "game.json")
      << R"({"id": "g7", "distro": {"id": "d7", "buildConfig": {"appParams": {"accessKeySecret": "s3cr3t"}}}})";
  auto config = ConfigManager::From("cfg/game");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->Id, "g7");
  EXPECT_TRUE(runtime.Logged(
      "{ label = [game-config][dynamic-object], src = cfg/game, json = <redacted>, serialized = "
      "<redacted> }"));
  // Looks at every line, since the value could also slip out through a message other than the one
  // checked above.
  for (const auto& line : runtime.Lines())
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

  // A missing resource gives null and a log line, so callers have to check the pointer.
  EXPECT_EQ(ConfigManager::From("cfg/missing"), nullptr);
  EXPECT_TRUE(runtime.Logged("game config parse failed"));
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::testing
