/*
 * Exercises the agent layer in both directions: calls on agents reach a scripted Java side, and
 * its answers come back to fire the hub's callbacks. AndroidAgentsTest links one Android agent of
 * each kind, while the plain HubTest cases start from an empty configuration and get the base
 * agents. The Java side is steered through phone_, and what reached it is read through bridge_.
 * Messages from Java and ad results take effect at the next Frame(), so a test has to run one
 * before it checks them; a direct InvokeSdkMethod needs none.
 */
#include <gtest/gtest.h>

#include <thread>

#include "hub_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/files/device_files.h"
#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/agent/base_native_agent.h"
#include "sdk_foundation/agent/channel_agents.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_util.h"
#include "sdk_foundation/util/throttle_utils.h"

namespace ZaraDuz::Agent::testing {
namespace {

// One agent of each kind, with the androidAgent names that the fixture passes to HubTest. The
// second ad has no sceneId on purpose: the link test checks that it reaches Java as an empty
// string.
constexpr const char* kAndroidAgents = R"({
  "accountAgentConfigs": [
    {"nuvraAgent": "AndroidAccountAgent", "androidAgentInfo": {"androidAgent": "GoogleAccount"}}],
  "payAgentConfigs": [
    {"nuvraAgent": "AndroidPayAgent", "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}],
  "adAgentConfigs": [
    {"nuvraAgent": "AndroidAdAgent", "androidAgentInfo": {"androidAgent": "SamSungAd"},
     "ads": [{"adType": "RewardVideo", "adName": "rewardvideo", "adId": "r-1", "sceneId": "s"},
             {"adType": "Interstitial", "adName": "inter", "adId": "i-1"}]}],
  "specialAgentConfigs": [
    {"nuvraAgent": "AndroidSpecialAgent",
     "androidAgentInfo": {"androidAgent": "GooglePlaySpecial"}}]
})";

class AndroidAgentsTest : public HubTest {
 protected:
  AndroidAgentsTest()
      : HubTest({"GoogleAccount", "GooglePlayPay", "SamSungAd", "GooglePlaySpecial"}) {
    // The configuration goes in before the first Hub() call. After the announcement, one frame
    // handles the agents' messages and the next handles the answers to the init calls those set
    // off.
    PutBuild(kAndroidAgents);
    Hub();
    phone_.AnnounceAgents();
    Frame();
    Frame();  // the SDKs' answers to "callInitSdk"
    // Saved before ClearCalls wipes the record. Clearing both the calls and the log lets tests
    // count from zero, without the traffic of linking.
    synced_ = ArgsOf("callSyncAdConfigs");
    bridge_.ClearCalls();
    runtime_.ClearLines();
  }
  // These casts are unchecked and hold only while kAndroidAgents names the matching nuvraAgent
  // type for each kind.
  AndroidAccountAgent& Account() { return static_cast<AndroidAccountAgent&>(*Hub().Account()); }
  AndroidPayAgent& Pay() { return static_cast<AndroidPayAgent&>(*Hub().Pay()); }
  AndroidAdAgent& Ad() { return static_cast<AndroidAdAgent&>(*Hub().Ad()); }
  AndroidSpecialAgent& Special() { return static_cast<AndroidSpecialAgent&>(*Hub().Special()); }

  std::vector<std::vector<std::string>> synced_;
};

ProductRequestInfo Product(std::string id, ConsumeType type) {
  ProductRequestInfo info;
  info.id = std::move(id);
  info.consumeType = type;
  return info;
}

TEST_F(AndroidAgentsTest, AllKindsAreLinkedAndAdsAreSyncedAtLink) {
  EXPECT_TRUE(Hub().Inited());
  for (auto* agent : Hub().GetAgents<SdkAgent>())
    EXPECT_TRUE(agent->Linked()) << agent->Owner().Name();
  // The ad list sent at link, as the Java side reads it.
  ASSERT_EQ(synced_.size(), 1u);
  // The text is compared exactly, so indentation, key order and the empty sceneId of the second ad
  // are all pinned.
  EXPECT_EQ(synced_[0][0],
            "[\n  {\n    \"adType\": \"RewardVideo\",\n    \"adName\": \"rewardvideo\",\n"
            "    \"adId\": \"r-1\",\n    \"sceneId\": \"s\"\n  },\n  {\n"
            "    \"adType\": \"Interstitial\",\n    \"adName\": \"inter\",\n"
            "    \"adId\": \"i-1\",\n    \"sceneId\": \"\"\n  }\n]");
  // Looked up by name once linking is done; the load test further down depends on this entry to
  // hold back a second load.
  const auto throttle = Util::ThrottleUtils::Find("LoadAd");
  ASSERT_TRUE(throttle);
  EXPECT_EQ(throttle->DetectTimes, 1000);
  EXPECT_EQ(throttle->LimitCounts, 1);
  EXPECT_EQ(throttle->BaseLockTime, 100);
}

TEST_F(AndroidAgentsTest, CallsReachJavaWithTheirNamesAndArgumentTypes) {
  using qm::java::JavaType;
  Pay().callPay("o1", "p1", "Gem", 600, "e");
  Pay().callConfirmPaySuccess("t1");
  Account().callLogin("x");
  Account().callShowAccountSetting("dropped");
  Account().callSwitchUser("s");
  Account().callVisitorBindAccount("v");
  Account().callRealNameAuth();
  Account().callRequestRealName();
  Ad().callSetAdPersonalized("0");
  Ad().callSetAdPersonalized("1");
  // The name differs from the configured "rewardvideo" in case and by a space, yet it still
  // resolves to ad r-1, as the arguments checked below show.
  EXPECT_TRUE(Ad().callIsAdReady("Reward Video"));
  Ad().callEntryAdScenario("inter");
  Special().callPrivacyAgree();
  Special().callCheckUpdate();
  Special().callReview();
  Special().callCustomerService("help");
  EXPECT_EQ(Special().callGetChannelId(), "11");

  const auto pay = bridge_.CallsTo("callPay");
  ASSERT_EQ(pay.size(), 1u);
  // The price is passed in as the number 600 but reaches Java as a String, so the Java method must
  // be looked up with five String parameters.
  EXPECT_EQ(pay[0].Describe(),
            "callPay(String \"o1\", String \"p1\", String \"Gem\", String \"600\", String \"e\")");
  // This operation accepts a text but does not hand it on, so Java sees a call without arguments.
  EXPECT_TRUE(bridge_.CallsTo("callShowAccountSetting")[0].args.empty());
  const auto personalised = bridge_.CallsTo("callSetAdPersonalized");
  ASSERT_EQ(personalised.size(), 2u);
  // The flag is inverted on its way to Java: "0" arrives as true and "1" as false.
  EXPECT_EQ(personalised[0].Describe(), "callSetAdPersonalized(boolean true)");
  EXPECT_EQ(personalised[1].Describe(), "callSetAdPersonalized(boolean false)");
  EXPECT_EQ(ArgsOf("callIsAdReady")[0], (std::vector<std::string>{"r-1", "RewardVideo"}));
  EXPECT_EQ(ArgsOf("callEntryAdScenario")[0], (std::vector<std::string>{"i-1", "Interstitial"}));
  for (const char* name :
       {"callConfirmPaySuccess", "callLogin", "callSwitchUser", "callVisitorBindAccount",
        "callRealNameAuth", "callRequestRealName", "callPrivacyAgree", "callCheckUpdate",
        "callReview", "callCustomerService"}) {
    EXPECT_EQ(bridge_.CountCalls(name), 1u) << name;
  }

  // Product requests: consumables, then non-consumables, each even when empty.
  Pay().callRequestProductInfo(std::vector<ProductRequestInfo>{
      Product("c1", ConsumeType::Consumable), Product("s1", ConsumeType::Subscription),
      Product("c2", ConsumeType::Consumable)});
  // Type "0" carries the consumables joined by a comma, and type "1" is still sent with an empty
  // list. The subscription s1 appears in neither.
  EXPECT_EQ(ArgsOf("callRequestProductInfo"),
            (std::vector<std::vector<std::string>>{{"0", "c1,c2"}, {"1", ""}}));
  EXPECT_TRUE(runtime_.Logged("recvInitProductInfos with SdkInited : True"));
  EXPECT_TRUE(runtime_.Logged("callRequestProductInfo:2"));

  // The ad name that matches nothing still reaches Java, with an empty id.
  Ad().callEntryAdScenario("nothing");
  EXPECT_TRUE(runtime_.Logged("Can't  find ad by Name : nothing"));
  // Index 1, because the earlier call for "inter" is entry 0. With no match the id is empty and
  // the type falls back to RewardVideo.
  EXPECT_EQ(ArgsOf("callEntryAdScenario")[1], (std::vector<std::string>{"", "RewardVideo"}));
}

TEST_F(AndroidAgentsTest, LoginLogoutAndConfirmGoThroughJava) {
  std::vector<std::string> seen;
  auto login = Hub().Callback().onLogin.Subscribe(
      [&](const std::string& arg, SdkAgent*) { seen.push_back("login " + arg); });
  auto fail = Hub().Callback().onLoginFail.Subscribe([&](const SdkError& error, SdkAgent*) {
    seen.push_back("fail " + error.errorCode + " " + error.message);
  });
  // Reads the user when the callback runs, so "null" in the result shows that the user info is
  // reset before onLogout fires.
  auto logout = Hub().Callback().onLogout.Subscribe(
      [&](SdkAgent*) { seen.push_back("logout, user " + Hub().userInfo.UserId.value_or("null")); });
  phone_.Get().loginAnswer = "ok";
  Account().callLogin("");
  Frame();
  // Only the outcome changes. loginAnswer is still "ok", which is why the failure carries "ok" as
  // its message beside the code DefaultError.
  phone_.Get().loginFails = true;
  Account().callLogin("");
  Frame();
  Hub().userInfo.UserId = "u1";
  Account().callLogout("");
  EXPECT_EQ(seen.size(), 2u) << "the Android logout completes when Java answers";
  Frame();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"login ok", "fail DefaultError ok", "logout, user null"}));

  Hub().userInfo.UserName = "n";
  Account().callLoginConfirmSuccess("extra");
  const auto confirm = ArgsOf("callLoginConfirmSuccess");
  ASSERT_EQ(confirm.size(), 1u);
  // The first argument is the hub's user info as JSON, parsed here so that the check does not
  // depend on its layout; the caller's text follows as the second.
  EXPECT_EQ(Util::JsonUtil::ParseJson(confirm[0][0])["UserName"].AsString(), "n");
  EXPECT_EQ(confirm[0][1], "extra");
}

TEST_F(AndroidAgentsTest, AdCallbacksRunOnceOnTheMainThreadAtTheNextFrame) {
  // With no scripted ad results, the test delivers each one itself and controls the order and the
  // thread.
  phone_.Get().adResults = {};
  int completed = 0, failed = 0, closed = 0;
  Ad().callShowAd("rewardvideo", [&] { ++completed; }, [&] { ++failed; }, nullptr);
  EXPECT_EQ(Ad().curAdName(), "rewardvideo");
  EXPECT_EQ(ArgsOf("callShowAd")[0], (std::vector<std::string>{"r-1", "RewardVideo"}));

  // From an ad SDK's thread: the callback still runs on the main thread.
  std::thread sdk([this] { Ad().recvAdComplete("any id"); });
  // After the join recvAdComplete has returned, so a count still at 0 shows that the callback was
  // queued and not run on the SDK's thread.
  sdk.join();
  EXPECT_EQ(completed, 0);
  Frame();
  EXPECT_EQ(completed, 1);
  Ad().recvAdComplete("again");
  Frame();
  EXPECT_EQ(completed, 1) << "a result uses its callback up";

  // Failure, then close: the close callback survives the failure.
  Ad().callShowAd("rewardvideo", nullptr, [&] { ++failed; }, [&] { ++closed; });
  // Both results arrive before a single frame, so that frame must run the two callbacks. failed
  // was still 0, since the first show never failed.
  Ad().recvAdFail("x");
  Ad().recvAdClose("x");
  Frame();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(closed, 1);

  // A show message clears a failure callback stored for the same name.
  Ad().callShowAd("rewardvideo", nullptr, [&] { ++failed; }, nullptr);
  Ad().recvAdShow("x");
  Ad().recvAdFail("x");
  Frame();
  // Still 1 from the previous round: the show message dropped the callback before the failure
  // arrived.
  EXPECT_EQ(failed, 1);
}

TEST_F(AndroidAgentsTest, ShowOrLoadUsesTheFirstAdAgentAndLoadsAreThrottled) {
  int notReady = 0;
  EXPECT_TRUE(Ad().callShowAdOrLoad("rewardvideo", [] {}, [&] { ++notReady; }, nullptr));
  EXPECT_EQ(bridge_.CountCalls("callShowAd"), 1u);
  phone_.Get().adReady = false;
  // With no ad ready the call returns false, runs the not-ready callback at once without a frame,
  // and asks Java to load the ad.
  EXPECT_FALSE(Ad().callShowAdOrLoad("rewardvideo", [] {}, [&] { ++notReady; }, nullptr));
  EXPECT_EQ(notReady, 1);
  EXPECT_EQ(bridge_.CountCalls("callLoadAd"), 1u);
  // The window is shared between ad names: the load just made for "rewardvideo" also holds back
  // "inter".
  Ad().callLoadAd("inter");
  EXPECT_EQ(bridge_.CountCalls("callLoadAd"), 1u) << "within the throttle's window";
  // The hub ends throttle windows on the engine's fixed steps.
  runtime_.Frames(90);
  Ad().callLoadAd("inter");
  EXPECT_EQ(bridge_.CountCalls("callLoadAd"), 2u);
  // Loading all ads is not held back, although a single load was made just before it.
  Ad().callLoadAllAd();
  EXPECT_EQ(bridge_.CountCalls("callLoadAllAd"), 1u);
}

TEST_F(AndroidAgentsTest, MessagesReachAgentMethodsByNameAndUnknownOnesAreLogged) {
  std::string result;
  auto subscription = Hub().Callback().onRealNameResult.Subscribe(
      [&](const std::string& extra, const std::string& uid, SdkAgent*) {
        result = extra + "/" + uid;
      });
  Account().uid = "u9";
  // Runs the method on the spot, so the result is there without a frame. The second value comes
  // from the agent's uid field, set just above.
  Account().InvokeSdkMethod("recvRealNameResult", "verified");
  EXPECT_EQ(result, "verified/u9");
  // Operations that take one text are reached by name as well.
  Account().InvokeSdkMethod("callLogin", "by-name");
  EXPECT_EQ(bridge_.CountCalls("callLogin"), 1u);
  // An unknown name is logged with the agent's full type name and does not throw.
  Account().InvokeSdkMethod("recvNothing", "x");
  EXPECT_TRUE(
      runtime_.Logged("Method not found : recvNothing in ZaraDuz.Agent.AndroidAccountAgent"));

  std::vector<std::string> restored;
  auto restore = Hub().Callback().onRestoreSuccess.Subscribe(
      [&](const std::optional<ParamPay>& pay, SdkAgent*) { restored.push_back(*pay->orderId); });
  // The whole route: the message is addressed by the SDK's name, waits for the frame, finds the
  // method by name, and its text becomes the orderId of the pay record.
  phone_.SendToAgent("GooglePlayPay", "recvRestoreOrder", "R1");
  Frame();
  EXPECT_EQ(restored, std::vector<std::string>{"R1"});
}

TEST_F(AndroidAgentsTest, StaticAndFieldFormsReachTheLinkedJavaObjectAndItsClass) {
  using qm::java::JavaValue;
  // Adds members to the class that the pay agent is already linked to; the agent sees them without
  // linking again.
  bridge_.DefineClass(qm::sandbox::AgentStandIn::ClassName("GooglePlayPay"))
      .StaticField("version", JavaValue(std::string("1.2")))
      .Static("build", [](qm::sandbox::FakeJavaCall& call) -> JavaValue {
        // Ten times the argument count shows that every argument got through: two give 20 and
        // three give 30.
        return JavaValue(static_cast<std::int32_t>(call.args.size()) * 10);
      });
  auto& pay = Pay();
  EXPECT_EQ(pay.CallStatic<std::int32_t>("build", std::string("a"), 2), 20);
  const JavaValue args[] = {JavaValue(1), JavaValue(2), JavaValue(3)};
  // Takes values that are already JavaValues, where the form above converts plain C++ arguments
  // itself.
  EXPECT_EQ(pay.CallStaticWith<std::int32_t>("build", args), 30);
  EXPECT_EQ(pay.GetStatic<std::string>("version"), "1.2");
  pay.SetStatic("version", JavaValue(std::string("1.3")));
  EXPECT_EQ(pay.GetStatic<std::string>("version"), "1.3");
  // Linking stored the agent's object path in this Java field; it has the same form as the paths
  // Java addresses messages to.
  EXPECT_EQ(pay.Get<std::string>("linkedPath"), "AgentHub/AndroidPayAgent_0");
  pay.Set("linkedPath", JavaValue(std::string("elsewhere")));
  EXPECT_EQ(pay.Get<std::string>("linkedPath"), "elsewhere");
  pay.Call("callSetExtra", std::vector<std::string>{"a", "b"});
  // A vector of strings becomes one String array argument, not one argument for each element.
  EXPECT_EQ(bridge_.CallsTo("callSetExtra")[0].Describe(), "callSetExtra(String[2])");
  EXPECT_NE(pay.GetRawObject(), nullptr);
  EXPECT_NE(pay.GetRawClass(), nullptr);
}

TEST_F(AndroidAgentsTest, ThePayArgumentSplitsIntoOrderProductAndExtra) {
  auto& agent = Pay();
  // Split at the semicolons by position: A1 is the order, P9 the product, x the extra, and a
  // fourth part is ignored.
  const auto full = agent.ConvertArgToPurchaseInfo("A1;P9;x;dropped");
  EXPECT_EQ(full->orderId, "A1");
  EXPECT_EQ(full->productId, "P9");
  EXPECT_EQ(full->extra, "x");
  const auto alone = agent.ConvertArgToPurchaseInfo("A1");
  EXPECT_EQ(alone->orderId, "A1");
  // Parts that are not there stay unset, so callers can tell a missing product from an empty one.
  EXPECT_FALSE(alone->productId);
  const auto two = agent.ConvertArgToPurchaseInfo("A1;P9");
  EXPECT_EQ(two->productId, "P9");
  EXPECT_FALSE(two->extra);
}

TEST_F(HubTest, EmptyAgentsAnswerDefaultsAndAnEmptyPayRaisesWithoutARecord) {
  // An empty configuration names no agents, yet the hub still provides one of each kind, so the
  // calls below need no null checks.
  PutDistro("{}");
  auto& hub = Hub();
  std::vector<bool> hadRecord;
  auto subscription =
      hub.Callback().onPay.Subscribe([&](const std::optional<ParamPay>& pay, PayState, SdkAgent*) {
        hadRecord.push_back(pay.has_value());
      });
  // The argument holds an order and a product, but the empty pay agent raises onPay without a
  // record: the event arrives once, with pay unset.
  hub.Pay()->recvPaySuccess("A1;P9");
  EXPECT_EQ(hadRecord, std::vector<bool>{false});
  EXPECT_FALSE(hub.Ad()->callIsAdReady("x"));
  EXPECT_FALSE(hub.Special()->callCanShowExitDialog());
  EXPECT_EQ(hub.Special()->callGetChannelId(), "");
  // The results are available at once through Get(), with no frame in between.
  const auto prePay = hub.Pay()->callPrePayInfo({}).Get();
  EXPECT_FALSE(prePay.Extra);
  EXPECT_EQ(prePay.PayWayOptionType, PayWayOptionType::Select);
  EXPECT_TRUE(hub.Pay()->callGetHistoryOrders("").Get().empty());
  EXPECT_TRUE(hub.Pay()->callGetMetaProductsInfo().Get().isOk);

  // The base account agent's logout completes locally.
  int logouts = 0;
  auto logout = hub.Callback().onLogout.Subscribe([&](SdkAgent*) { ++logouts; });
  hub.userInfo.RoleName = "Hero";
  // Unlike the Android logout, this one raises onLogout before it returns and clears the user info
  // as well, which the role name shows.
  hub.Account()->callLogout("");
  EXPECT_EQ(logouts, 1);
  EXPECT_FALSE(hub.userInfo.RoleName);
}

TEST_F(HubTest, TheNativeAgentServesTheJavaSideWhenPlacedOnAnObject) {
  PutDistro("{}");
  Hub();
  auto& object = qm::engine::GameObject::Create("NativeAgent");
  auto& native = object.AddComponent<BaseNativeAgent>();
  // Adding the component renames its object. Java's messages must use this new name, as the
  // SendMessage calls below do.
  EXPECT_EQ(object.Name(), "BaseNativeAgent_0");
  std::string shot;
  auto subscription =
      Hub().Callback().onDetectScreenShot.Subscribe([&](const std::string& path) { shot = path; });
  bridge_.SendMessage("BaseNativeAgent_0", "recvDetectScreenShot", "/shots/1.png");
  Frame();
  EXPECT_EQ(shot, "/shots/1.png");

  phone_.Get().androidId = "id-42";
  EXPECT_EQ(native.getAndroidID(), "id-42");
  native.showExitDialog("bye");
  EXPECT_EQ(phone_.Get().exitDialogs, std::vector<std::string>{"bye"});
  // The class has to be defined first, because looking up an unknown class throws. Silent is
  // enough here, as only the recorded argument matters.
  bridge_.DefineClass(BaseNativeAgent::kScreenShotUtilClass).SilentStatic("Init");
  native.InitScreenShotUtil(true);
  EXPECT_EQ(bridge_.CallsTo("Init")[0].Describe(), "Init(boolean true)");

  native.onStartGame("");
  const auto path = qm::files::DeviceFiles::Current().PersistentDataPath() + "/order_restore_times";
  // Starting the game writes the counter file under the persistent data path with "0" in it.
  EXPECT_EQ(Util::FileUtil::ReadFile(path), "0");
  // The player's confirmation comes back as a message, so the request to quit is seen only after
  // the next frame.
  bridge_.SendMessage("BaseNativeAgent_0", "recvConfirmExit", "");
  Frame();
  EXPECT_TRUE(runtime_.Engine().QuitRequested());
}

}  // namespace
}  // namespace ZaraDuz::Agent::testing
