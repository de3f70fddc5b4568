// Both ad agents through the agent hub: the start on each build, the loads, and a reward that
// the SDK reports from its own thread.

#include <atomic>
#include <thread>

#include "ad_agents/trad_plus_wrapper.h"
#include "ad_agents/ump_wrapper.h"
#include "ad_fixture.h"

namespace ZaraDuz::testing {
namespace {

using Agent::TradPlusAndroidAdAgent;
using Agent::TradPlusGooglePlayAdAgent;
using GooglePlayWrapper = Wrapper::TradPlusGooglePlay::TradPlusWrapper;
using AndroidWrapper = Wrapper::TradPlusAndroid::TradPlusWrapper;

// Two reward names share the unit u1 under different scenes, s1 and s9, so a test can tell a
// lookup by name from one by unit. The other types have one entry each.
constexpr const char* kAds = R"([
  {"adType": "RewardVideo", "adName": "reward", "adId": "u1", "sceneId": "s1"},
  {"adType": "RewardVideo", "adName": "Other Reward", "adId": "u1", "sceneId": "s9"},
  {"adType": "Interstitial", "adName": "inter", "adId": "u2", "sceneId": "s2"},
  {"adType": "Banner", "adName": "banner", "adId": "u3", "sceneId": "s3"},
  {"adType": "Splash", "adName": "splash", "adId": "u4", "sceneId": "s4"}])";

// Puts a build together from JSON fragments. Only `agent` is wrapped in quotes here; `sdks`,
// `appParams` and `appId` go in as they stand and must be valid JSON themselves. With "A", "[]"
// and "{}" the result begins `{"appParams": {}, "nuvraSdks": [], "adAgentConfigs": [{"nuvraAgent":
// "A"`. The text is meant for `PutBuild`, and `appId` is the whole `sdkParams` object, so "{}"
// means that no app id is given.
std::string Build(const std::string& agent, const std::string& sdks, const std::string& appParams,
                  const std::string& appId = R"({"tradplus_appid": "app-1"})") {
  return R"({"appParams": )" + appParams + R"(, "nuvraSdks": )" + sdks +
         R"(, "adAgentConfigs": [{"nuvraAgent": ")" + agent + R"(", "sdkParams": )" + appId +
         R"(, "ads": )" + kAds + "}]}";
}

// Keeps the load calls in the order the SDK got them. `rfind` with position 0 can match only at
// the start, so "LoadBanner u3 " stays and "ShowRewardVideo u1 s1" goes.
std::vector<std::string> Loads(const qm::sandbox::AdSdkStandIn& sdk) {
  std::vector<std::string> loads;
  for (const auto& call : sdk.Calls()) {
    if (call.rfind("Load", 0) == 0) loads.push_back(call);
  }
  return loads;
}

class GooglePlayAdTest : public AdTest {};

TEST_F(GooglePlayAdTest, StartsAfterTheConsentStepLoadsEveryUnitAndRunsARewardOnTheMainThread) {
  PutBuild(Build("TradPlusGooglePlayAdAgent",
                 R"([{"sdkType": "UMP"}, {"sdkType": "TradPlusGooglePlay"}])", "{}"));
  // Asking the hub for the agent is what creates it and sets off its start, so the build has to be
  // on disk by now.
  auto* agent = dynamic_cast<TradPlusGooglePlayAdAgent*>(Hub().Ad());
  ASSERT_NE(agent, nullptr);
  // No consent yet: the SDK starts only once the form step has ended, on the SDK's threads.
  EXPECT_EQ(consent_.Calls(),
            (std::vector<std::string>{"Update", "LoadAndShowConsentFormIfRequired"}));
  EXPECT_TRUE(GooglePlayWrapper::Ready());
  EXPECT_EQ(sdk_.CallsStartingWith("Start"), std::vector<std::string>{"Start app-1"});
  // Once from the consent step, and again whenever the hub asks the agent to pass it on.
  for (const auto& call : sdk_.CallsStartingWith("SetGDPRDataCollection"))
    EXPECT_EQ(call, "SetGDPRDataCollection true");
  EXPECT_TRUE(runtime_.Logged("当前GDPR收集状态：1"));
  // The wrapper is ready already, but the agent learns of it through work on the main thread, so
  // its own flag stays false until frames have run.
  EXPECT_FALSE(agent->SdkInited());
  Frames(2);
  EXPECT_TRUE(agent->SdkInited());
  // The five configured entries lead to six loads: u1, u2 and u3 once each, then u1 twice, as two
  // reward entries name it, and u2 again. The splash unit u4 is not loaded.
  EXPECT_EQ(Loads(sdk_), (std::vector<std::string>{
                             "LoadRewardVideo u1 simple=true params=", "LoadInterstitial u2",
                             "LoadBanner u3 ", "LoadRewardVideo u1 simple=true params=",
                             "LoadRewardVideo u1 simple=true params=", "LoadInterstitial u2"}));

  // Readiness and scenario entry by placement type.
  EXPECT_TRUE(agent->callIsAdReady("banner"));
  EXPECT_FALSE(agent->callIsAdReady("reward"));
  sdk_.SetReady("u1", true);
  // "Other Reward" is found as "otherreward", in lower case and without the space. It shares u1
  // with "reward", so marking that unit ready is enough.
  EXPECT_TRUE(agent->callIsAdReady("otherreward"));
  agent->callEntryAdScenario("inter");
  agent->callEntryAdScenario("reward");
  // An interstitial enters its scenario with an empty scene, which leaves the space after u2,
  // although s2 is configured. The reward video passes its scene s1.
  EXPECT_EQ(sdk_.CallsStartingWith("InterstitialEntryScenario"),
            std::vector<std::string>{"InterstitialEntryScenario u2 "});
  EXPECT_EQ(sdk_.CallsStartingWith("RewardVideoEntryScenario"),
            std::vector<std::string>{"RewardVideoEntryScenario u1 s1"});
  // The text "0" reaches the SDK as true and "1" as false.
  agent->callSetAdPersonalized("0");
  agent->callSetAdPersonalized("1");
  EXPECT_EQ(
      sdk_.CallsStartingWith("SetOpenPersonalizedAd"),
      (std::vector<std::string>{"SetOpenPersonalizedAd true", "SetOpenPersonalizedAd false"}));

  // Atomic because the event is raised off the main thread; if the callback ran there by mistake,
  // the checks below would still read the values without a data race.
  std::atomic<int> completed{0};
  std::atomic<bool> onMain{false};
  // The first action is the one the reward event runs. Nothing is expected of the other two here.
  agent->callShowAd(
      "reward",
      [&] {
        ++completed;
        onMain = qm::Runtime::Current().IsMainThread();
      },
      [] {}, [] {});
  EXPECT_EQ(sdk_.CallsStartingWith("ShowRewardVideo"),
            std::vector<std::string>{"ShowRewardVideo u1 s1"});
  ASSERT_TRUE(sdk_.RaiseRewardVideo("OnRewardedVideoAdReward", "u1"));
  EXPECT_EQ(completed, 0) << "not on the SDK's thread";
  // The event only queued the callback, and these frames run it on the main thread.
  Frames(2);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(onMain);
  // The unit's event is still connected, so the raise succeeds, but the callback stored by
  // `callShowAd` went with the first result and the count stays at 1.
  ASSERT_TRUE(sdk_.RaiseRewardVideo("OnRewardedVideoAdReward", "u1"));
  Frames(2);
  EXPECT_EQ(completed, 1) << "a result uses its callback up";
  // Interstitial events are not connected to the show callbacks.
  EXPECT_FALSE(sdk_.RaiseInterstitial("OnInterstitialAdClosed", "u2"));
}

TEST_F(GooglePlayAdTest, AGameTriggeredStartWaitsForCallInitAndSkipsTheConsentStep) {
  PutBuild(Build("TradPlusGooglePlayAdAgent", R"([{"sdkType": "TradPlusGooglePlay"}])",
                 R"({"customAdInit": "true"})"));
  auto* agent = Hub().Ad();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(
      runtime_.Logged("TradPlusGooglePlayAdAgent Auto Init Canceled custom_ad_init is true"));
  // With a game-triggered start the agent calls itself inited although the SDK has had no call
  // yet, so this flag does not prove that the SDK is running.
  EXPECT_TRUE(agent->SdkInited());
  EXPECT_TRUE(sdk_.Calls().empty());
  EXPECT_FALSE(agent->callIsAdReady("banner")) << "no ad types before the start";

  agent->callInit();
  Frames(2);
  EXPECT_TRUE(runtime_.Logged("TradPlusGooglePlayAdAgent Custom Init Start"));
  EXPECT_TRUE(consent_.Calls().empty());
  EXPECT_EQ(sdk_.CallsStartingWith("Start"), std::vector<std::string>{"Start app-1"});
  // The same six loads as on the automatic road.
  EXPECT_EQ(Loads(sdk_).size(), 6u);
  agent->callInit();
  EXPECT_TRUE(runtime_.Logged("TradPlusGooglePlayAdAgent  Has Inited,So It will be ignore"));
}

TEST_F(GooglePlayAdTest, CapitalTrueIsNoCustomStartAndAMissingAppIdStartsNothing) {
  // The value is compared exactly, so "True" leaves the agent on the automatic road, and that road
  // stops because `sdkParams` is "{}" and has no app id. `callInit` cannot step in either, as it
  // needs the custom start to be on.
  PutBuild(Build("TradPlusGooglePlayAdAgent", R"([{"sdkType": "TradPlusGooglePlay"}])",
                 R"({"customAdInit": "True"})", "{}"));
  auto* agent = Hub().Ad();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(runtime_.Logged("Error: Sdk Param tradplus_appid Not Found"));
  agent->callInit();
  EXPECT_TRUE(runtime_.Logged(
      "TradPlusGooglePlayAdAgent  custom_ad_init is not open,if you need customInit,please add "
      "key:customAdInit,value:true in the appPrams"));
  EXPECT_TRUE(sdk_.CallsStartingWith("Start").empty());
  EXPECT_FALSE(GooglePlayWrapper::Ready());
}

TEST_F(GooglePlayAdTest, AnEmptyAppIdIsLoggedAndLeavesTheWrapperUnready) {
  // The key is there with an empty value, which is logged differently from the missing key in the
  // test before.
  PutBuild(Build("TradPlusGooglePlayAdAgent", R"([{"sdkType": "TradPlusGooglePlay"}])", "{}",
                 R"({"tradplus_appid": ""})"));
  ASSERT_NE(Hub().Ad(), nullptr);
  EXPECT_TRUE(runtime_.Logged("Error: 未发现Tradplus appid,请检查"));
  EXPECT_FALSE(GooglePlayWrapper::Ready());
  EXPECT_TRUE(sdk_.CallsStartingWith("Start").empty());
  // Called on the wrapper directly, past the agent, to show that the wrapper itself holds back
  // shows while it is not ready.
  GooglePlayWrapper::ShowRewardedVideo("u1", "s1");
  EXPECT_TRUE(sdk_.CallsStartingWith("Show").empty());
}

TEST_F(GooglePlayAdTest, ConsentStartedEarlierStillStartsTheSdkOnceItsFormStepEnds) {
  PutBuild(Build("TradPlusGooglePlayAdAgent",
                 R"([{"sdkType": "UMP"}, {"sdkType": "TradPlusGooglePlay"}])",
                 R"({"customAdInit": "true"})"));
  std::atomic<int> answers{0};
  Wrapper::UMPWrapper::Init([&](const std::string&) { ++answers; });
  // At least one, not exactly one: consent that is known early can be answered during `Init` and
  // again after the form step.
  EXPECT_GE(answers, 1);
  auto* agent = Hub().Ad();
  ASSERT_NE(agent, nullptr);
  agent->callInit();  // the game-triggered road has no consent step of its own
  EXPECT_EQ(sdk_.CallsStartingWith("Start").size(), 1u);
  // And the automatic road with consent already run: the wrapper waits for nothing.
  EXPECT_TRUE(GooglePlayWrapper::Ready());
}

// The SDK reports ad events on its own threads: a handler that throws is logged there and the
// handlers after it still hear the event; nothing is thrown into the SDK's thread.
TEST_F(GooglePlayAdTest, AThrowingAdEventHandlerIsLoggedAndTheOthersStillRun) {
  int heard = 0;
  // The failing handler subscribes first, so `heard` can reach 1 only if the event goes on after
  // the throw.
  auto failing = GooglePlayWrapper::OnRewardedVideoAdClosed().Subscribe(
      [](const std::string&, const Wrapper::AdInfo&) { throw std::runtime_error("game failed"); });
  auto counting = GooglePlayWrapper::OnRewardedVideoAdClosed().Subscribe(
      [&](const std::string&, const Wrapper::AdInfo&) { ++heard; });
  PutBuild(Build("TradPlusGooglePlayAdAgent", R"([{"sdkType": "TradPlusGooglePlay"}])", "{}"));
  ASSERT_NE(Hub().Ad(), nullptr);
  Frames(2);
  ASSERT_TRUE(sdk_.RaiseRewardVideo("OnRewardedVideoAdClosed", "u1"));
  // No frame runs between the raise and this check, so the wrapper's event calls its handlers
  // directly and does not queue them for the main thread.
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(runtime_.Logged("game failed"));
}

class CaliforniaAdTest : public AdTest {
 protected:
  CaliforniaAdTest() : AdTest({.startSucceeds = false, .california = true}) {}
};

TEST_F(CaliforniaAdTest, AFailedGooglePlayStartStillChecksTheAreaAndLoads) {
  PutBuild(Build("TradPlusGooglePlayAdAgent", R"([{"sdkType": "TradPlusGooglePlay"}])", "{}"));
  ASSERT_NE(Hub().Ad(), nullptr);
  Frames(2);
  // The start was reported as failed, yet the area check follows, and in California it leads to
  // the do-not-sell call with false. The loads run too, unlike in the China build, where a failed
  // start loads nothing.
  EXPECT_EQ(sdk_.CallsStartingWith("CheckCurrentArea").size(), 1u);
  EXPECT_EQ(sdk_.CallsStartingWith("SetCCPADoNotSell"),
            std::vector<std::string>{"SetCCPADoNotSell false"});
  EXPECT_EQ(Loads(sdk_).size(), 6u);
}

// The China Android build with its OAID agent, whose ad SDK the game starts itself.
class ChinaBuildTest : public AdTest {
 protected:
  using AdTest::AdTest;
  // The custom start is on, so asking the hub creates the agent but starts nothing until
  // `callInit`. The result is null if the hub made another kind of agent, which the tests check
  // before they use it.
  TradPlusAndroidAdAgent* PutChinaBuild() {
    PutBuild(Build("TradPlusAndroidAdAgent",
                   R"([{"sdkType": "TradPlusAndroid"}, {"sdkType": "AndroidOAID"}])",
                   R"({"customAdInit": "true"})"));
    return dynamic_cast<TradPlusAndroidAdAgent*>(Hub().Ad());
  }
};

class ChinaAdTest : public ChinaBuildTest {
 protected:
  ChinaAdTest() : ChinaBuildTest({.startSucceeds = false}) {}
};

TEST_F(ChinaAdTest, ACustomStartHandsOverTheOaidAndARetryReplacesTheFirst) {
  auto* agent = PutChinaBuild();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->SdkInited());
  EXPECT_TRUE(sdk_.Calls().empty());
  EXPECT_EQ(bridge_.CountCalls("DoInit"), 0u);

  agent->callInit();
  Frames(2);
  const std::vector<std::string> javaOrder{"DoInit", "getOAID", "setDevOAID",
                                           "HandleChinaMainLandPrivacyBeforeInitlize"};
  // Each of the four Java members is counted by itself; their order is not compared here.
  for (const auto& member : javaOrder)
    EXPECT_EQ(bridge_.CountCalls(member), 1u) << member;
  const auto setOaid = bridge_.CallsTo("setDevOAID").at(0);
  EXPECT_EQ(setOaid.args.at(1).As<std::string>(), "oaid-123");
  EXPECT_TRUE(runtime_.Logged("oaidoaid-123"));
  EXPECT_EQ(sdk_.CallsStartingWith("SetAuthUID"), std::vector<std::string>{"SetAuthUID true"});
  EXPECT_TRUE(runtime_.Logged("TradPlus Init Finish"));
  // The log says that the init finished, but the SDK reported a failure, so the wrapper stays
  // unready and no unit is loaded.
  EXPECT_FALSE(AndroidWrapper::Ready());
  EXPECT_TRUE(Loads(sdk_).empty());

  sdk_.SetStartSucceeds(true);
  agent->callInit();
  Frames(2);
  EXPECT_EQ(bridge_.CountCalls("DoInit"), 1u) << "the OAID class starts once";
  EXPECT_TRUE(AndroidWrapper::Ready());
  // This agent loads reward videos with simple=false and two extra parameters, where the Google
  // Play agent uses simple=true and none.
  const std::string rewardLoad =
      "LoadRewardVideo u1 simple=false params=baidu_pk_change_rc=false,baidu_mi_market_rc=false";
  EXPECT_EQ(Loads(sdk_),
            (std::vector<std::string>{rewardLoad, "LoadInterstitial u2", "LoadBanner u3 ",
                                      rewardLoad, rewardLoad, "LoadInterstitial u2"}));

  // Each reward-video handler runs once although the start was tried twice.
  int closes = 0;
  agent->callShowAd("reward", [] {}, [] {}, [&] { ++closes; });
  ASSERT_TRUE(sdk_.RaiseRewardVideo("OnRewardedVideoAdClosed", "u1"));
  Frames(3);
  EXPECT_EQ(closes, 1);
}

class HeldChinaAdTest : public ChinaBuildTest {
 protected:
  // Starts stay unreported until the test finishes them, which leaves room for a second `callInit`
  // in between.
  HeldChinaAdTest() : ChinaBuildTest({.holdStart = true}) {}
};

// A start retried before the first one reports: the SDK's success for the first start makes the
// wrapper ready and runs that start's action.
TEST_F(HeldChinaAdTest, ASuccessForTheFirstOfTwoStartsMakesTheWrapperReady) {
  auto* agent = PutChinaBuild();
  ASSERT_NE(agent, nullptr);
  agent->callInit();
  agent->callInit();
  // A `callInit` made before the first start has reported is not ignored: both starts reach the
  // SDK.
  ASSERT_EQ(sdk_.HeldStarts(), 2u);
  sdk_.FinishFirstStart(true);
  Frames(3);
  EXPECT_TRUE(AndroidWrapper::Ready());
  // The second start is still held, so the six loads belong to the first start's action alone;
  // twelve would mean that both had run.
  EXPECT_EQ(Loads(sdk_).size(), 6u);
}

TEST_F(ChinaAdTest, WithoutTheKindListedNothingStartsAndEveryCallAnswersFalse) {
  // No custom start is set here, so the agent is free to start by itself, and the empty list is
  // what stops it.
  PutBuild(Build("TradPlusAndroidAdAgent", "[]", "{}"));
  auto* agent = Hub().Ad();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(sdk_.Calls().empty());
  EXPECT_FALSE(agent->callIsAdReady("reward"));
  agent->callShowAd("reward", [] {}, [] {}, [] {});
  EXPECT_TRUE(sdk_.Calls().empty());
}

}  // namespace
}  // namespace ZaraDuz::testing
