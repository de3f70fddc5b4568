#include "consent/privacy_view_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consent/agreement_consent.h"
#include "consent/grant_state_writer.h"
#include "consent/localize_manager.h"
#include "consent_fixture.h"
#include "platform/http/http_client.h"
#include "platform/java/java_exception.h"
#include "platform/text/culture.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/ui/loading_manager.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "service_core/clients/agreement_client.h"
#include "support/outside_work.h"

namespace Quillmarsh::Privacy::testing {
namespace {

constexpr const char* kDocument =
    R"({"agreements": [{"name": "A", "url": "https://a.test/", "isAuthorized": true}]})";

std::string TextAt(qm::engine::GameObject& root, const char* path) {
  auto* node = root.Find(path);
  return node ? node->GetComponent<qm::ui::Text>()->GetText() : "<none>";
}

// Switched on, the step succeeds whatever the activity answers; only a document that parses is
// handed to the game module.
TEST_F(ConsentTest, SwitchedOnTheStepSucceedsWhateverTheActivityAnswers) {
  struct Case {
    const char* name;
    std::optional<std::string> document;
    bool javaThrows;
    bool parsed;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"document", kDocument, false, true, "获取到安卓的隐私配置:\\n{"},
      {"empty", std::string(), false, false, "获取到安卓的隐私配置为空"},
      {"null", std::nullopt, false, false, "获取到安卓的隐私配置为空"},
      {"not JSON", std::string("<html>"), false, false, "[中台] 从安卓原生解析隐私数据错误！"},
      {"an array", std::string("[]"), false, false, "[中台] 从安卓原生解析隐私数据错误！"},
      {"Java fails", std::string(kDocument), true, false, "IllegalStateException"},
  };
  PutDistro(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_.ClearLines();
    consent_.SetDocument(c.document);
    {
      std::lock_guard lock(consent_.Get().mutex);
      consent_.Get().fetchThrows =
          c.javaThrows ? std::optional<std::string>("java.lang.IllegalStateException")
                       : std::nullopt;
    }
    const int fetches = consent_.Fetches();
    // A fresh manager each time, so no earlier document lingers.
    if (auto* manager = PrivacyViewManager::TryInstance()) manager->Owner().Destroy();
    runtime_.Frame();

    EXPECT_EQ(RunSetup(), (PrivacyResult{true, "安卓原生"}));
    EXPECT_EQ(consent_.Fetches(), fetches + 1);
    EXPECT_TRUE(Manager().HasReady());
    EXPECT_TRUE(runtime_.Logged(c.logged));
    EXPECT_EQ(PrivacyViewManager::fetchData().isOK, c.parsed);
    const auto json = Agreement::V1::GetPrivacyJson();
    EXPECT_EQ(json.has_value(), c.parsed);
    EXPECT_FALSE(runtime_.Logged("还未获取到隐私数据"));
    EXPECT_TRUE(runtime_.Logged("隐私V2功能 在当前渠道配置已开启！"));
  }
}

TEST_F(ConsentTest, ADocumentThatDoesNotParseKeepsThePreviousOneAnEmptyOneDoesNot) {
  Ready(kDocument);
  consent_.SetDocument("{broken");
  EXPECT_TRUE(RunSetup().isOK);
  const auto json = Agreement::V1::GetPrivacyJson();
  ASSERT_TRUE(json);
  EXPECT_TRUE(json->Contains("agreements"));
  EXPECT_EQ(PrivacyViewManager::fetchData().extra, "{broken");
  EXPECT_TRUE(PrivacyViewManager::fetchData().isOK);

  // An empty answer, though, leaves no document.
  consent_.SetDocument("");
  EXPECT_TRUE(RunSetup().isOK);
  EXPECT_FALSE(Agreement::V1::GetPrivacyJson());
  EXPECT_FALSE(PrivacyViewManager::fetchData().isOK);
}

TEST_F(ConsentTest, SwitchedOffTheStepSucceedsWithoutAskingTheActivity) {
  PutDistro(false);
  EXPECT_EQ(RunSetup(),
            (PrivacyResult{true, "隐私V2 无法在Eidtor下的Android 平台测试，请知悉！默认通过！"}));
  EXPECT_EQ(consent_.Fetches(), 0);
  EXPECT_EQ(bridge_.CountCalls("callGetProtocolsJson"), 0u);
  EXPECT_FALSE(Manager().HasReady());
  EXPECT_FALSE(Agreement::V1::GetPrivacyJson());
  EXPECT_TRUE(runtime_.Logged("中台 隐私模块 行为：ShowPopWindow Reason:还未获取到隐私数据!"));
  EXPECT_TRUE(runtime_.Logged("隐私V2 在当前渠道配置已关闭！"));
  // The paths are set from the engine's persistent path.
  EXPECT_EQ(PrivacyViewManager::GRANT_STATE_PATH(),
            qm::engine::PersistentDataPath() + "/Privacy/grant_state.txt");
}

// A configuration that cannot be read fails the step, shows the quit dialog in the device's
// language, and its button asks the app to quit.
TEST_F(ConsentTest, AConfigurationThatCannotBeReadFailsTheStepWithAQuitDialog) {
  struct Case {
    const char* name;
    std::optional<std::string> distro;
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt},
      {"no additional rules", R"({"id": "g1", "distro": {"id": "d1"}})"},
      {"no distribution", R"({"id": "g1", "distro": null})"},
  };
  qm::text::DeviceCulture::Current().Set("en-US");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file =
        qm::files::DeviceFiles::Current().StreamingAssetsFolder() / "distroConfig.bytes";
    std::filesystem::remove(file);
    if (c.distro) PutDistroText(*c.distro);
    for (auto* window : runtime_.Engine().FindObjectsOfType<Common::UI::QMPopWindowView>())
      window->Close();
    runtime_.Frame();
    runtime_.ClearLines();

    EXPECT_EQ(RunSetup(), (PrivacyResult{false, "游戏配置解析错误"}));
    EXPECT_TRUE(runtime_.Logged("隐私V2 游戏配置解析错误"));
    EXPECT_FALSE(Manager().HasReady());
    EXPECT_EQ(consent_.Fetches(), 0);
    auto windows = runtime_.Engine().FindObjectsOfType<Common::UI::QMPopWindowView>();
    ASSERT_EQ(windows.size(), 1u);
    auto& root = windows[0]->Owner();
    EXPECT_EQ(TextAt(root, "title"), "Error");
    EXPECT_EQ(TextAt(root, "content/Text"), "The game configuration resolution failed");
    EXPECT_EQ(TextAt(root, "content/confirmButton/Text"), "Exit");
    EXPECT_FALSE(runtime_.Engine().QuitRequested());
  }
  auto windows = runtime_.Engine().FindObjectsOfType<Common::UI::QMPopWindowView>();
  ASSERT_EQ(windows.size(), 1u);
  Click(windows[0]->ConfirmButton());
  EXPECT_TRUE(runtime_.Engine().QuitRequested());
}

// Switched on, the HTTP-DNS flag is read before the activity is asked: a distribution without its
// build configuration (null) fails the step with the error's text, and no quit dialog.
TEST_F(ConsentTest, AnErrorInsideTheStepFailsItWithTheErrorsText) {
  PutDistroText(R"({"id": "g1", "distro": {"id": "d1", "additionalRules": )"
                R"({"showPrivacyPolicy": true}, "buildConfig": null}})");
  const auto result = RunSetup();
  EXPECT_FALSE(result.isOK);
  EXPECT_FALSE(result.extra.empty());
  EXPECT_NE(result.extra, "not done");
  EXPECT_TRUE(runtime_.Logged(result.extra));
  EXPECT_EQ(consent_.Fetches(), 0);
  EXPECT_FALSE(runtime_.Logged("隐私V2 游戏配置解析错误"));
  EXPECT_TRUE(runtime_.Engine().FindObjectsOfType<Common::UI::QMPopWindowView>().empty());
}

TEST_F(ConsentTest, TheActivitysConsentWindowOpensOnlyOnceTheDocumentIsThere) {
  Agreement::V1::ShowPopWindow(3, [] {});
  EXPECT_EQ(consent_.Shows(), 0);
  EXPECT_TRUE(runtime_.Logged("中台 隐私模块 行为：ShowPopWindow Reason:还未获取到隐私数据!"));

  Ready(kDocument);
  Agreement::V1::ShowPopWindow(3, nullptr);
  Agreement::V1::ShowPopWindow(-7, [] {});
  EXPECT_EQ(consent_.Shows(), 2);
  {
    std::lock_guard lock(consent_.Get().mutex);
    consent_.Get().showThrows = "java.lang.IllegalStateException";
  }
  EXPECT_THROW(Agreement::V1::ShowPopWindow(0, nullptr), qm::java::JavaException);
}

// The activity reports a refusal in its own window to the agent hub, on the main thread.
TEST_F(ConsentTest, ARefusalInTheActivitysWindowReachesTheAgentHub) {
  std::vector<std::string> refusals;
  auto token = ZaraDuz::Agent::AgentHub::Instance().Callback().onDisAgreePrivacy.Subscribe(
      [&](const std::string& extra) { refusals.push_back(extra); });
  Ready(kDocument);
  {
    std::lock_guard lock(consent_.Get().mutex);
    consent_.Get().refuseOnShow = true;
  }
  Agreement::V1::ShowPopWindow(0, nullptr);
  EXPECT_TRUE(refusals.empty());
  runtime_.Frame();
  EXPECT_EQ(refusals, std::vector<std::string>{""});
}

TEST_F(ConsentTest, TheGrantStateFileReadsAsABooleanAndAnythingElseAsNotGranted) {
  PutDistro(false);
  RunSetup();
  auto& manager = Manager();
  EXPECT_FALSE(manager.GetLocalGrantState());
  EXPECT_TRUE(runtime_.Logged("未获取到隐私的缓存，可能是第一次安装或者清除了数据！"));
  const std::vector<std::pair<std::string, bool>> cases = {
      {"True", true}, {"true", true}, {" TRUE\n", true}, {"False", false},
      {"yes", false}, {"", false},    {"1", false},
  };
  for (const auto& [text, granted] : cases) {
    PutGrantFile(text);
    EXPECT_EQ(manager.GetLocalGrantState(), granted) << text;
  }
}

// Agreeing after the step has completed writes the file but leaves the step's outcome alone;
// refusing writes "False" and asks the app to quit.
TEST_F(ConsentTest, AgreeAndRefuseWriteTheGrantStateButNotTheStepsOutcome) {
  PutDistro(true);
  auto& manager = Manager();
  auto task = Agreement::V1::Setup();
  manager.OnAgreeBtnClick();
  ASSERT_TRUE(qm::testing::PumpUntilDone(task));
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  EXPECT_EQ(GrantFileText(), "True");
  EXPECT_TRUE(manager.GetLocalGrantState());

  const auto later = Agreement::V1::Setup();
  ASSERT_TRUE(qm::testing::PumpUntilDone(later));
  manager.OnRefuseBtnClick();
  EXPECT_EQ(later.Get(), (PrivacyResult{true, "安卓原生"}));
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  EXPECT_EQ(GrantFileText(), "False");
  EXPECT_TRUE(runtime_.Engine().QuitRequested());
}

// The clicks' writes go to a worker: with the workers held, nothing is written, yet the state
// reads as the last click left it; once they run, the last click's state is the file's. A state
// still waiting when the runtime ends is written then.
TEST_F(ConsentTest, GrantStatesAreWrittenOffTheMainThreadAndTheLastClickWins) {
  PutDistro(true);
  RunSetup();
  auto& manager = Manager();
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  {
    qm::testing::OutsideWorkHold hold(runtime_.Get());
    manager.OnAgreeBtnClick();
    manager.OnRefuseBtnClick();
    EXPECT_FALSE(std::filesystem::exists(GrantFile()));
    EXPECT_FALSE(manager.GetLocalGrantState());
    manager.OnAgreeBtnClick();
    EXPECT_TRUE(manager.GetLocalGrantState());
  }
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  EXPECT_EQ(GrantFileText(), "True");

  {
    qm::testing::OutsideWorkHold hold(runtime_.Get());
    manager.OnRefuseBtnClick();
    runtime_.Get().Get<GrantStateWriter>().Stop();
    EXPECT_EQ(GrantFileText(), "False");
  }
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  EXPECT_EQ(GrantFileText(), "False");
}

TEST_F(ConsentTest, TheLoadingOverlayShowsOnlyWhenAsked) {
  // Whether the overlay is up while the activity is asked for the document.
  std::vector<bool> shownAtFetch;
  bridge_.DefineClass("com.quillmarsh.sample.MainActivity")
      .Method("callGetProtocolsJson", [&shownAtFetch](qm::sandbox::FakeJavaCall&) {
        const auto* loading = ZaraDuz::LoadingManager::TryInstance();
        shownAtFetch.push_back(loading && loading->Owner().ActiveSelf());
        return qm::java::JavaValue(std::string(kDocument));
      });
  PutDistro(true);
  Agreement::V1::IsNeedLoading(false);
  RunSetup();
  EXPECT_EQ(ZaraDuz::LoadingManager::TryInstance(), nullptr);
  Agreement::V1::IsNeedLoading(true);
  RunSetup();
  EXPECT_EQ(shownAtFetch, (std::vector<bool>{false, true}));
  // Hidden once the step completes.
  auto* loading = ZaraDuz::LoadingManager::TryInstance();
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->Owner().ActiveSelf());
}

TEST_F(ConsentTest, TheErrorTextsFollowTheDeviceLanguageWithEnglishForOthers) {
  auto& texts = Common::Utils::LocalizeManager::Instance();
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"zh-CN", "错误"}, {"vi-VN", "Lỗi"}, {"en-GB", "Error"}, {"fr-FR", "Error"}};
  for (const auto& [culture, text] : cases) {
    qm::text::DeviceCulture::Current().Set(culture);
    EXPECT_EQ(texts.GetLocalTextById(5), text) << culture;
  }
  EXPECT_TRUE(runtime_.Logged("字体 ID:5language:fr版本不存在！已使用默认语言en"));
  EXPECT_EQ(texts.GetLocalTextById(9), "");
  EXPECT_TRUE(runtime_.Logged("字体ID9不存在！"));
  qm::text::DeviceCulture::Current().Set("en-US");
  EXPECT_EQ(texts.GetLocalTextById(1), "Network Error！");
}

// The host lookup is started and not waited for; one that finds nothing changes nothing.
TEST_F(ConsentTest, WithHttpDnsTheGatewayLookupRunsBesideTheStep) {
  PutDistro(true, true);
  consent_.SetDocument(kDocument);
  qm::http::HttpClientOptions options;
  options.baseAddress = "https://gw.corp.test/";
  Manager().SetCommonHttpClient(std::make_shared<Agreement::V1::AgreementClient>(
      "https://gw.corp.test", qm::http::HttpClient::Create(options)));
  EXPECT_EQ(RunSetup(), (PrivacyResult{true, "安卓原生"}));
  const auto& lookup = Manager().PdnsIP();
  ASSERT_TRUE(lookup);
  ASSERT_TRUE(qm::testing::PumpUntilDone(*lookup));
  EXPECT_EQ(lookup->Get(), std::nullopt);
  EXPECT_FALSE(runtime_.Logged("GetIpByPdns"));  // looked up, not failed before asking
  EXPECT_TRUE(Agreement::V1::GetPrivacyJson());
}

// Without internet access the check probes every 500 ms, for 10 s of focused waiting or 30 s in
// all, and then gives up.
TEST_F(ConsentTest, TheNetworkCheckGivesUpAfterTenFocusedOrThirtySeconds) {
  runtime_.Device().SetReachability(qm::engine::NetworkReachability::NotReachable);
  for (const auto& [focused, probes] : {std::pair{true, 20}, std::pair{false, 60}}) {
    runtime_.Engine().SetFocus(focused);
    runtime_.ClearLines();
    auto check = Manager().NetworkCheck();
    for (int step = 0; step < 100 && !check.IsDone(); ++step) {
      const int before = CountLogged("Internet Reachable: False");
      runtime_.Clock().Advance(std::chrono::milliseconds(500));
      ASSERT_TRUE(qm::testing::PumpUntil(
          [&] { return check.IsDone() || CountLogged("Internet Reachable: False") > before; }));
    }
    ASSERT_TRUE(check.IsDone());
    EXPECT_FALSE(check.Get());
    EXPECT_EQ(CountLogged("Internet Reachable: False"), probes) << focused;
    EXPECT_TRUE(runtime_.Logged("Network error: "));
  }
  // Reachable: the first probe's round ends the wait.
  runtime_.Device().SetReachability(qm::engine::NetworkReachability::LocalNetwork);
  runtime_.ClearLines();
  auto check = Manager().NetworkCheck();
  runtime_.Clock().Advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(qm::testing::PumpUntilDone(check));
  EXPECT_TRUE(check.Get());
  EXPECT_EQ(CountLogged("Internet Reachable: "), 1);
}

// The older entry has no guard: a configuration that cannot be read throws to the caller.
TEST_F(ConsentTest, TheOlderEntryThrowsOnAMissingConfigurationAndNamesTheSwitchWhenOff) {
  EXPECT_THROW(Manager().Init(), qm::ArgumentError);
  PutDistro(false);
  auto task = Manager().Init();
  ASSERT_TRUE(qm::testing::PumpUntilDone(task));
  EXPECT_EQ(task.Get(),
            (PrivacyResult{true,
                           "隐私V2 在当前渠道配置已关闭！如需开启请前往中台配置面板勾选 "
                           "ShowPrivacyPolicy 开关！"}));
  EXPECT_FALSE(Manager().HasReady());
  EXPECT_EQ(consent_.Fetches(), 0);
}

TEST_F(ConsentTest, RetryTimesAreStoredOnly) {
  int called = 0;
  Agreement::V1::SetRetryTimes(5, [&] { ++called; });
  EXPECT_EQ(PrivacyViewManager::retryTimes(), 5);
  EXPECT_EQ(called, 0);
}

}  // namespace
}  // namespace Quillmarsh::Privacy::testing
