/*
 * Follows the agent hub from creating its agents out of the distribution file to linking them with
 * Java, initialising the SDKs and being destroyed. The first `Hub()` creates the agents if the
 * file is already there; otherwise a later `CreateAgents` does it. An announcement from Java makes
 * each agent that has a Java side look up its Java object and link it, after which `callInitSdk`
 * is sent once for the whole round. The hub counts as inited when the agents it waits for have
 * answered with `recvSdkInitSuccess`. Java messages need a `Frame()` to arrive, whereas calls to
 * Java are recorded at once.
 */
#include <gtest/gtest.h>

#include "hub_fixture.h"
#include "platform/json/value.h"
#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/agent/empty_agents.h"
#include "sdk_foundation/util/json_util.h"
#include "sdk_foundation/util/throttle_utils.h"

namespace ZaraDuz::Agent::testing {
namespace {

using qm::java::JavaType;

// Two entries share one class and one Java agent, so the agents differ only by their index; the
// first carries `sdkParams` and the second has none. The third entry names a class that the type
// registry does not know.
constexpr const char* kTwoGooglePayAgents = R"({
  "payAgentConfigs": [
    {"universalType": "GooglePlay", "nuvraAgent": "AndroidPayAgent",
     "androidAgentInfo": {"androidAgent": "GooglePlayPay"}, "sdkParams": {"key": "v1"}},
    {"universalType": "GooglePlay", "nuvraAgent": "AndroidPayAgent",
     "androidAgentInfo": {"androidAgent": "GooglePlayPay"}},
    {"nuvraAgent": "SteamPayAgent", "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}
  ]})";

// Gives the phone a `GooglePlayPay` Java agent; a plain `HubTest` phone is set up with no agent
// types.
class GooglePlayHubTest : public HubTest {
 protected:
  GooglePlayHubTest() : HubTest({"GooglePlayPay"}) {}
};

TEST_F(HubTest, ADistributionWithoutAgentsGetsTheFourEmptyAgentsAndIsInitedAtOnce) {
  PutDistro("{}");
  auto& hub = Hub();
  EXPECT_EQ(hub.Owner().Name(), "AgentHub");
  // An empty configuration still yields one placeholder for each of the four kinds, in the order
  // account, pay, ad, special.
  EXPECT_EQ(Names(hub.GetAgents<SdkAgent>()),
            (std::vector<std::string>{"EmptyAccountAgent_0", "EmptyPayAgent_0", "EmptyAdAgent_0",
                                      "EmptySpecialAgent_0"}));
  // Placeholders have no SDK to wait for, so the hub is inited before Java has said anything.
  EXPECT_TRUE(hub.Inited());
  for (auto* agent : hub.GetAgents<SdkAgent>())
    EXPECT_FALSE(agent->Linked());
  EXPECT_NE(hub.Owner().GetComponent<Sdk::Agent::QuillmarshMainThreadDispatcher>(), nullptr);
  EXPECT_TRUE(runtime_.Logged("[中台] 添加 QuillmarshMainThreadDispatcher"));
  EXPECT_TRUE(runtime_.Logged("Create Agent ZaraDuz.Agent.EmptyPayAgent : EmptyPayAgent_0"));

  phone_.AnnounceAgents();
  Frame();
  EXPECT_EQ(bridge_.CountCalls("getUnlinkAgent"), 0u) << "empty agents have no Java side";
  // The SDK start is sent even when no agent had anything to link.
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
  EXPECT_EQ(&Hub(), &hub);
}

TEST_F(GooglePlayHubTest, LinksEachAgentAfterJavaAnnouncesItsOwnAndInitsOnceAllAnswered) {
  PutBuild(kTwoGooglePayAgents);
  auto& hub = Hub();
  // An unknown class costs only its own entry: the line is logged and the two entries before it
  // still become agents.
  EXPECT_TRUE(runtime_.Logged("Class Not Fount: ZaraDuz.Agent.SteamPayAgent"));
  EXPECT_EQ(
      Names(hub.GetAgents<SdkAgent>()),
      (std::vector<std::string>{"EmptyAccountAgent_0", "AndroidPayAgent_0", "AndroidPayAgent_1",
                                "EmptyAdAgent_0", "EmptySpecialAgent_0"}));
  EXPECT_EQ(hub.GetAgents<BasePayAgent>().size(), 2u) << "no empty agent for a missing class";
  EXPECT_EQ(bridge_.CountCalls("getUnlinkAgent"), 0u) << "Java has not announced its agents";
  EXPECT_FALSE(hub.Inited());

  phone_.Get().initSilent = {"GooglePlayPay"};
  phone_.AnnounceAgents();
  Frame();
  // The configured `GooglePlayPay` is expanded to the full Java class name, and each agent asks
  // for an object of its own.
  EXPECT_EQ(ArgsOf("getUnlinkAgent"), (std::vector<std::vector<std::string>>{
                                          {"com.quillmarsh.sdk.agent.GooglePlayPayAgent"},
                                          {"com.quillmarsh.sdk.agent.GooglePlayPayAgent"}}));
  const auto links = ArgsOf("callLinkAgent");
  ASSERT_EQ(links.size(), 2u);
  // The first link argument is the agent's path in the engine, the hub's object name followed by
  // its own. The second is `sdkParams` as indented JSON, or "{}" when the entry has none.
  EXPECT_EQ(links[0][0], "AgentHub/AndroidPayAgent_0");
  EXPECT_EQ(links[0][1], "{\n  \"key\": \"v1\"\n}");
  EXPECT_EQ(links[1][0], "AgentHub/AndroidPayAgent_1");
  EXPECT_EQ(links[1][1], "{}");
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
  EXPECT_FALSE(hub.Inited());

  // One agent answers: not yet; both: inited. Ad and special agents do not count.
  phone_.SendToAgent("GooglePlayPay", "recvSdkInitSuccess", "", 0);
  Frame();
  EXPECT_FALSE(hub.Inited());
  // The last argument picks the Java object: 0 belongs to `AndroidPayAgent_0` and 1 to
  // `AndroidPayAgent_1`.
  phone_.SendToAgent("GooglePlayPay", "recvSdkInitSuccess", "", 1);
  Frame();
  EXPECT_TRUE(hub.Inited());

  std::vector<std::tuple<std::string, std::string, std::string, PayState>> pays;
  auto subscription = hub.Callback().onPay.Subscribe(
      [&](const std::optional<ParamPay>& pay, PayState state, SdkAgent* agent) {
        // A failed assertion returns from this lambda only, which keeps the dereferences below
        // away from an empty optional.
        ASSERT_TRUE(pay);
        pays.emplace_back(*pay->orderId, *pay->productId, pay->extra.value_or("-"), state);
        EXPECT_EQ(agent->Owner().Name(), "AndroidPayAgent_0");
      });
  // The text is split at semicolons into order id, product id and extra. "A2;P8" has no third
  // part, so its extra stays unset and is recorded as "-".
  phone_.SendToAgent("GooglePlayPay", "recvPaySuccess", "A1;P9;x");
  phone_.SendToAgent("GooglePlayPay", "recvPayCancel", "A2;P8");
  Frame();
  EXPECT_EQ(pays, (std::vector<std::tuple<std::string, std::string, std::string, PayState>>{
                      {"A1", "P9", "x", PayState::Success}, {"A2", "P8", "-", PayState::Cancel}}));

  // Announcing again links again and starts the SDKs again.
  phone_.AnnounceAgents();
  Frame();
  // Two links from each of the two rounds make four, and one start for each round makes two.
  EXPECT_EQ(bridge_.CountCalls("callLinkAgent"), 4u);
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 2u);
}

TEST_F(GooglePlayHubTest, AJavaAgentThatIsMissingLeavesItsAgentUnlinkedAndInitIsStillSent) {
  PutBuild(kTwoGooglePayAgents);
  auto& hub = Hub();
  // The phone still announces itself, but the lookup gives no Java object for this type.
  phone_.Get().unlinkable = {"GooglePlayPay"};
  phone_.AnnounceAgents();
  Frame();
  EXPECT_EQ(CountLogged("AndroidPayAgent_0 Link Failed : AndroidAgent is Null!"), 1);
  EXPECT_EQ(CountLogged("AndroidPayAgent_1 Link Failed : AndroidAgent is Null!"), 1);
  // The start is sent once although neither agent linked, so a missing Java agent cannot hold up
  // the others.
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);

  // An unlinked agent drops its calls with an error and answers defaults.
  auto* pay = static_cast<AndroidPayAgent*>(hub.Pay());
  // Drops the link errors logged above, so the next check can only match a line written by
  // `callPay`.
  runtime_.ClearLines();
  pay->callPay("o1", "p1", "Gem", 600, "e");
  EXPECT_EQ(bridge_.CountCalls("callPay"), 0u);
  EXPECT_TRUE(
      runtime_.Logged("AndroidPayAgent's AndroidAgent not linked, but still try to access it. "));
  // The method name does not matter, because the call stops at the missing link. The result is the
  // empty value of the requested type: false for a bool, "" for a string.
  EXPECT_FALSE(pay->Call<bool>("anything"));
  EXPECT_EQ(pay->Call<std::string>("anything"), "");
  // Cleared again so that the count of two below means one line for each raw accessor.
  runtime_.ClearLines();
  EXPECT_EQ(pay->GetRawObject(), nullptr);
  EXPECT_EQ(pay->GetRawClass(), nullptr);
  EXPECT_EQ(CountLogged("AndroidPayAgent's AndroidAgent not linked, but still try to access it. "),
            2)
      << "the raw forms are call forms too";
}

TEST_F(GooglePlayHubTest, AJavaExceptionOfTheAgentLookupSkipsThatAgentOnly) {
  PutBuild(kTwoGooglePayAgents);
  auto& hub = Hub();
  int lookups = 0;
  // Replaces the activity's lookup: the first request throws, and later ones return an object of
  // the class asked for.
  bridge_.DefineClass("com.quillmarsh.sample.MainActivity")
      .Method("getUnlinkAgent", [&](qm::sandbox::FakeJavaCall& call) -> qm::java::JavaValue {
        if (lookups++ == 0)
          throw qm::java::JavaException("java.lang.IllegalStateException", "busy");
        return qm::java::JavaValue(call.bridge.MakeObject(call.args[0].As<std::string>()));
      });
  phone_.AnnounceAgents();
  Frame();
  const auto agents = hub.GetAgents<BasePayAgent>();
  // A lookup that throws ends like one that finds nothing, with the same log line and an unlinked
  // agent, and the loop goes on to the next agent.
  EXPECT_FALSE(agents[0]->Linked());
  EXPECT_TRUE(runtime_.Logged("AndroidPayAgent_0 Link Failed : AndroidAgent is Null!"));
  EXPECT_TRUE(agents[1]->Linked());
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
}

TEST_F(GooglePlayHubTest, AJavaAgentWhoseLinkThrowsEndsNoOtherLinkAndInitIsStillSent) {
  PutBuild(kTwoGooglePayAgents);
  auto& hub = Hub();
  std::vector<std::string> linked;
  bridge_.DefineClass("com.quillmarsh.sdk.agent.GooglePlayPayAgent")
      .Method("callLinkAgent", [&](qm::sandbox::FakeJavaCall& call) -> qm::java::JavaValue {
        // The path is noted before the throw, so `linked` lists attempts and not successes; two
        // entries prove that the second agent was still tried.
        linked.push_back(call.args[0].As<std::string>());
        if (linked.size() == 1)
          throw qm::java::JavaException("java.lang.IllegalStateException", "link refused");
        return {};
      });
  phone_.AnnounceAgents();
  Frame();
  EXPECT_EQ(linked,
            (std::vector<std::string>{"AgentHub/AndroidPayAgent_0", "AgentHub/AndroidPayAgent_1"}));
  // The Java message reaches the log, which is where a refused link can be seen.
  EXPECT_TRUE(runtime_.Logged("link refused"));
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
  EXPECT_TRUE(hub.GetAgents<BasePayAgent>()[1]->Linked());
}

TEST_F(HubTest, AnnouncementBeforeTheAgentsExistLinksOnceTheyAreCreated) {
  // No configuration yet: the hub is made without agents.
  auto& hub = Hub();
  // With no file there are not even placeholders, unlike with a distribution of "{}".
  EXPECT_TRUE(hub.GetAgents<SdkAgent>().empty());
  phone_.AnnounceAgents();
  Frame();
  // The flag remembers the announcement, since Java does not repeat it when the agents appear
  // later.
  EXPECT_TRUE(hub.androidAgentsCreated);
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 0u) << "nothing to link yet";

  PutDistro("{}");
  // Finds the flag set and links at once, so no further frame is needed before `callInitSdk` is
  // counted.
  hub.CreateAgents();
  EXPECT_EQ(hub.GetAgents<SdkAgent>().size(), 4u);
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u) << "linked right after creation";
  hub.CreateAgents();
  EXPECT_EQ(hub.GetAgents<SdkAgent>().size(), 4u) << "agents are created once";
}

TEST_F(HubTest, ActivityCallsUseTheJavaNamesAndRoleReportsSendTheMergedRecord) {
  PutDistro("{}");
  auto& hub = Hub();
  phone_.Get().channelId = "23";
  phone_.Get().privacyJson["terms"] = "{\"t\":1}";
  EXPECT_EQ(hub.callGetChannelId(), "23");
  EXPECT_EQ(hub.callGetChannelTag(), "sandbox");
  EXPECT_EQ(hub.callGetProduct(), "com.quillmarsh.sample");
  EXPECT_EQ(hub.callGetPrivacyJsonInfo("terms"), "{\"t\":1}");
  EXPECT_EQ(hub.callGetProtocolsJson(), "[]");
  EXPECT_EQ(hub.callGetOldHistoryOrderList(), "[]");
  EXPECT_TRUE(hub.callCanShowExitDialog());
  hub.callSetGameVersion("1.0.0");
  EXPECT_EQ(hub.callGetGameVersion(), "1.0.0");
  hub.toast("hi");
  EXPECT_EQ(phone_.Get().toasts, std::vector<std::string>{"hi"});
  hub.callShowPrivacy();
  hub.callInitAudioFocusAgent();
  hub.callAbandonAudioFocus();
  // These calls return nothing, so the recorded Java method name is the only trace to check.
  for (const char* name : {"callShowPrivacy", "callInitAudioFocusAgent", "callAbandonAudioFocus"}) {
    EXPECT_EQ(bridge_.CountCalls(name), 1u) << name;
  }

  std::string focus;
  auto subscription =
      hub.Callback().onAudioFocus.Subscribe([&](const std::string& extra) { focus = extra; });
  // The granted answer is returned directly, while the focus event comes as a Java message and is
  // seen only after the frame.
  EXPECT_TRUE(hub.callRequestAudioFocus());
  Frame();
  EXPECT_EQ(focus, "AUDIOFOCUS_GAIN");

  // Each report stores its values in `userInfo` and then sends the whole record, so the second one
  // still carries the server set by the first.
  hub.callEnterServer("s1", "Server One");
  hub.callEnterGame("", "Hero", "");
  const auto& reports = phone_.Get().userInfoReports;
  ASSERT_EQ(reports.size(), 2u);
  ASSERT_TRUE(reports[1].starts_with("callEnterGame "));
  const auto sent = Util::JsonUtil::ParseJson(reports[1].substr(14));
  EXPECT_EQ(sent["ServerId"].AsString(), "s1");
  EXPECT_EQ(sent["ServerName"].AsString(), "Server One");
  EXPECT_EQ(sent["RoleName"].AsString(), "Hero");
  EXPECT_TRUE(sent["RoleId"].IsNull());
  EXPECT_TRUE(sent["RoleLevel"].IsNull());
  // An empty name does not overwrite the stored one, so `RoleName` stays "Hero" while `RoleId`
  // changes.
  hub.callCreateRole("r7", "");
  hub.callRoleLevelUp("12");
  EXPECT_EQ(hub.userInfo.RoleId, "r7");
  EXPECT_EQ(hub.userInfo.RoleName, "Hero");
  EXPECT_EQ(hub.userInfo.RoleLevel, "12");
}

TEST_F(HubTest, HubMessagesRaiseTheirEvents) {
  PutDistro("{}");
  auto& hub = Hub();
  std::vector<std::string> seen;
  auto a = hub.Callback().onDisAgreePrivacy.Subscribe(
      [&](const std::string& e) { seen.push_back("privacy " + e); });
  auto b = hub.Callback().onCancelUpdate.Subscribe(
      [&](const std::string& e) { seen.push_back("update " + e); });
  auto c = hub.Callback().onConfigurationChanged.Subscribe(
      [&](const std::string& e) { seen.push_back("config " + e); });
  // These messages are addressed to the hub's own object and not to an agent's path, and one frame
  // delivers all three in the order sent.
  bridge_.SendMessage("AgentHub", "recvDisAgreePrivacy", "1");
  bridge_.SendMessage("AgentHub", "recvCancelUpdate", "2");
  bridge_.SendMessage("AgentHub", "recvConfigurationChanged", "3");
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"privacy 1", "update 2", "config 3"}));
}

// Built without `HubTest`, because that fixture installs a phone from the start and this test
// needs a bridge that has no activity yet.
TEST(AgentHubActivityTest, AMissingActivityReachesTheCallerAndIsAskedForAgain) {
  qm::testing::EngineRuntime runtime;
  auto& bridge = static_cast<qm::sandbox::FakeJavaBridge&>(
      runtime.Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>()));
  RegisterAgentTypes(qm::engine::TypeRegistry::Current());
  runtime.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
  runtime.Engine().Start("first");
  auto& hub = AgentHub::Instance();
  // A missing activity throws to the caller, while an unlinked agent logs an error and answers
  // defaults.
  EXPECT_THROW(hub.callGetChannelId(), qm::MissingObjectError);
  qm::sandbox::AgentStandIn phone(bridge, {});
  phone.Get().channelId = "7";
  // The failed lookup was not remembered: the same hub finds the activity once the phone exists.
  EXPECT_EQ(hub.callGetChannelId(), "7");
}

TEST_F(HubTest, ThreadAttachmentIsSkippedOnTheMainThreadAndUndoneElsewhere) {
  // Has to run on the main thread before the next check, which expects that thread to be
  // recognised and left unattached.
  AgentHub::InitMainThread();
  EXPECT_TRUE(runtime_.Logged("[MT]Get MainThread Finish Current ThreadID:"));
  EXPECT_FALSE(AgentHub::TryAttachCurrentThreadToJvm());
  bool ran = false;
  std::thread worker([&] {
    // Caught inside the worker, because an exception that leaves a thread's function ends the
    // process. `ran` is set only in the handler, so it also proves that the wrapper passes the
    // exception on.
    try {
      AgentHub::CallJNIWithSafeThread([] { throw std::runtime_error("inside"); });
    } catch (const std::runtime_error&) {
      ran = true;
    }
  });
  worker.join();
  EXPECT_TRUE(ran);
  std::size_t attaches = 0, detaches = 0;
  for (const auto& call : bridge_.Calls()) {
    attaches += call.kind == qm::sandbox::JavaCallRecord::Kind::Attach ? 1 : 0;
    detaches += call.kind == qm::sandbox::JavaCallRecord::Kind::Detach ? 1 : 0;
  }
  // Exactly one attach also confirms that the earlier attempt on the main thread made none.
  EXPECT_EQ(attaches, 1u);
  EXPECT_EQ(detaches, 1u) << "detached although the action threw";

  bridge_.SetAttachStatus(-1);
  // Starts as true so that the false checked below can only come from the failed attach.
  bool attached = true;
  std::thread failing([&] { attached = AgentHub::TryAttachCurrentThreadToJvm(); });
  failing.join();
  EXPECT_FALSE(attached);
}

TEST_F(HubTest, DestroyingTheHubRunsTheDestroyHookAndTheNextUseMakesANewOne) {
  PutDistro("{}");
  // The handle outlives the component and can be asked whether it is alive, which a plain
  // reference could not answer after the destruction.
  qm::engine::Handle<AgentHub> old(Hub());
  int destroyed = 0;
  // The hook is static, so it is subscribed without going through a hub instance.
  auto subscription = AgentHub::doDestroy().Subscribe([&] { ++destroyed; });
  old->Owner().Destroy();
  Frame();
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(old.IsAlive());
  auto& next = Hub();
  // The new hub reads the distribution again and creates its own set of placeholders.
  EXPECT_EQ(next.GetAgents<SdkAgent>().size(), 4u);
}

}  // namespace
}  // namespace ZaraDuz::Agent::testing
