#include "sdk_foundation/agent/channel_agents.h"

#include <gtest/gtest.h>

#include "hub_fixture.h"
#include "sdk_foundation/util/json_util.h"
#include "sdk_foundation/util/throttle_utils.h"

namespace ZaraDuz::Agent::testing {
namespace {

// The order of the two ad agents matters, because tests read their `callSyncAdConfigs` calls as
// index 0 and 1. `reward__360` has two underscores: the sub-channel name is `_360`, and another
// underscore joins it to `reward`. The iOS entry has no `androidAgentInfo`.
constexpr const char* kChannelAgents = R"({
  "accountAgentConfigs": [
    {"nuvraAgent": "ShangYouAccountAgent",
     "androidAgentInfo": {"androidAgent": "ShangYouAccount"}}],
  "adAgentConfigs": [
    {"nuvraAgent": "ShangYouAdAgent", "androidAgentInfo": {"androidAgent": "ShangYouAd"},
     "ads": [{"adName": "reward_OPPO", "adId": "o-1"}, {"adName": "reward_VIVO", "adId": "v-1"},
             {"adName": "reward__360", "adId": "q-1"}]},
    {"nuvraAgent": "Game4399AdAgent", "androidAgentInfo": {"androidAgent": "Game4399Ad"},
     "ads": [{"adName": "reward", "adId": "g-1"}]}],
  "specialAgentConfigs": [
    {"nuvraAgent": "TapTapSpecialAgent", "androidAgentInfo": {"androidAgent": "TapTapSpecial"}},
    {"nuvraAgent": "GooglePlaySpecialAgent",
     "androidAgentInfo": {"androidAgent": "GooglePlaySpecial"}},
    {"nuvraAgent": "iOSSpecialAgent"}]
})";

class ChannelAgentsTest : public HubTest {
 protected:
  ChannelAgentsTest()
      : HubTest(
            {"ShangYouAccount", "ShangYouAd", "Game4399Ad", "TapTapSpecial", "GooglePlaySpecial"}) {
    // The configuration has to be on disk before the first `Hub()`, which creates the agents from
    // it.
    PutBuild(kChannelAgents);
    Hub();
    phone_.AnnounceAgents();
    // One frame delivers the announcement, which links the agents and starts the SDKs; the next
    // delivers their init answers.
    Frame();
    Frame();
  }
  // These accessors dereference the lookup result unchecked, so they work only while
  // `kChannelAgents` lists that agent.
  ShangYouAccountAgent& Account() { return *Hub().GetAgent<ShangYouAccountAgent>(); }
  ShangYouAdAgent& ShangYouAds() { return *Hub().GetAgent<ShangYouAdAgent>(); }
  Game4399AdAgent& Ads4399() { return *Hub().GetAgent<Game4399AdAgent>(); }
  TapTapSpecialAgent& TapTap() { return *Hub().GetAgent<TapTapSpecialAgent>(); }
  // `call` counts the `callSyncAdConfigs` calls from zero in the order they were made, and `at`
  // throws if there was no such call. The names come from the JSON array passed as the first
  // argument.
  std::vector<std::string> SyncedAdNames(std::size_t call) const {
    std::vector<std::string> names;
    const auto ads = Util::JsonUtil::ParseJson(ArgsOf("callSyncAdConfigs").at(call)[0]);
    for (const auto& ad : ads.AsArray())
      names.push_back(ad["adName"].AsString());
    return names;
  }
};

TEST_F(ChannelAgentsTest, ShangYouLoginFillsThePlayerRecordAfterOnLoginAndMasksTheDetail) {
  EXPECT_TRUE(Hub().Inited());
  std::vector<std::string> seen;
  // The handler reads `userInfo` while it runs, so "user null" shows that the event is raised
  // before the record is filled.
  auto login = Hub().Callback().onLogin.Subscribe([&](const std::string&, SdkAgent*) {
    seen.push_back("login, user " + Hub().userInfo.UserId.value_or("null"));
  });
  auto empty = Hub().Callback().onSdkAccountIsNull.Subscribe(
      [&](const std::string& arg) { seen.push_back("no account " + arg); });
  int forms = 0;
  Hub().Callback().showUmpPrivacyForm = [&] { ++forms; };

  // The ids change places on the way in: `ChannelUid` c7 becomes the record's `UserId`, and
  // `UserId` u1 becomes its `ThirdPartyUserId`.
  phone_.SendToAgent("ShangYouAccount", "recvLogin",
                     R"({"UserId":"u1","ChannelUid":"c7","ChannelId":23,"SdkLoginDetail":"d"})");
  Frame();
  EXPECT_EQ(seen, std::vector<std::string>{"login, user null"});
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(Account().channelId, "23") << "a JSON number is read as its text";
  EXPECT_EQ(Account().loginExtra, "d");
  EXPECT_EQ(Hub().userInfo.Extra, "d");
  // The log line joins the value straight onto `setExtra`, so an unmasked detail "d" would read
  // `setExtrad`.
  EXPECT_FALSE(runtime_.Logged("setExtrad"));
  EXPECT_TRUE(runtime_.Logged("setExtra***"));
  EXPECT_TRUE(runtime_.Logged("UserInfo = "));
  EXPECT_FALSE(runtime_.Logged("\"Extra\": \"d\"")) << "the detail never reaches the log";

  Hub().callEnterGame("", "Hero", "");
  const auto reports = phone_.Get().userInfoReports;
  ASSERT_EQ(reports.size(), 1u);
  // Skips the 14 characters of "callEnterGame " to reach the JSON. The empty strings passed for
  // the role id and level leave those members null.
  EXPECT_EQ(reports[0].substr(14),
            "{\n  \"UserId\": \"c7\",\n  \"ThirdPartyUserId\": \"u1\",\n  \"UserName\": null,\n"
            "  \"ServerId\": null,\n  \"ServerName\": null,\n  \"RoleId\": null,\n"
            "  \"RoleName\": \"Hero\",\n  \"RoleLevel\": null,\n  \"Extra\": \"d\"\n}");

  // Another sub-channel leaves Extra; a login without a user id also says so.
  seen.clear();
  // A marker value, so that an `Extra` left alone can be told from one that was cleared or
  // overwritten.
  Hub().userInfo.Extra = "kept";
  phone_.SendToAgent("ShangYouAccount", "recvLogin", R"({"ChannelUid":"c8","ChannelId":"11"})");
  Frame();
  // The login event still sees c7 from the login before, and the missing-account event follows it
  // with the whole message.
  EXPECT_EQ(seen, (std::vector<std::string>{"login, user c7",
                                            R"(no account {"ChannelUid":"c8","ChannelId":"11"})"}));
  EXPECT_EQ(Hub().userInfo.Extra, "kept");
  EXPECT_EQ(Hub().userInfo.UserId, "c8");
  EXPECT_FALSE(Hub().userInfo.ThirdPartyUserId);

  // Not an object: onLogin still ran, the record is kept, the error is logged.
  seen.clear();
  // Valid JSON of the wrong kind, so it is the object check that fails and not the parser.
  phone_.SendToAgent("ShangYouAccount", "recvLogin", "[1]");
  Frame();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(Hub().userInfo.UserId, "c8");
  EXPECT_TRUE(runtime_.Logged("no JSON object"));

  phone_.SendToAgent("ShangYouAccount", "recvLogout", "");
  Frame();
  // Reading the record back through its JSON lets the loop cover each key it writes without naming
  // them.
  const auto cleared = Util::JsonUtil::ParseJson(Hub().userInfo.ToString());
  for (const auto& member : cleared.AsObject())
    EXPECT_TRUE(member.value.IsNull()) << member.key;
}

TEST_F(ChannelAgentsTest, ShangYouAdsCarryTheSubChannelSuffix) {
  // Of the three configured ads only the one whose name ends in the current sub-channel is sent to
  // Java.
  EXPECT_EQ(SyncedAdNames(0), std::vector<std::string>{"reward_OPPO"});
  EXPECT_EQ(ShangYouAds().ChannelName, "OPPO");

  int completed = 0;
  phone_.Get().adResults = {"recvAdComplete"};
  ShangYouAds().callShowAd("reward", [&] { ++completed; }, nullptr, nullptr);
  // Callers pass the bare name; the agent appends an underscore and the channel name, so `reward`
  // becomes `reward_OPPO` with the id o-1.
  EXPECT_EQ(ShangYouAds().curAdName(), "reward_OPPO");
  EXPECT_EQ(ArgsOf("callShowAd").back(), (std::vector<std::string>{"o-1", "RewardVideo"}));
  Frame();
  Frame();
  EXPECT_EQ(completed, 1);

  ShangYouAds().callLoadAd("reward");
  ShangYouAds().callLoadAd("reward");
  EXPECT_EQ(bridge_.CountCalls("callLoadAd"), 2u) << "no load throttle";
  // The text is converted before the call: "1" reaches Java as the int 1, while "yes" is no number
  // and sends nothing.
  ShangYouAds().callSetAdPersonalized("1");
  ShangYouAds().callSetAdPersonalized("yes");
  const auto personalised = bridge_.CallsTo("callSetAdPersonalized");
  ASSERT_EQ(personalised.size(), 1u);
  EXPECT_EQ(personalised[0].Describe(), "callSetAdPersonalized(int 1)");
  ShangYouAds().callLoadAllAd();
  const auto all = Util::JsonUtil::ParseJson(ArgsOf("callLoadAllAd")[0][0]);
  EXPECT_EQ(all.AsArray().size(), 1u);
}

TEST_F(ChannelAgentsTest, TheChannelNameIsAskedAgainUntilItMatches) {
  auto& ads = ShangYouAds();
  // An empty name means that none has been found yet, so clearing it makes the next question go to
  // Java again.
  ads.ChannelName.clear();
  phone_.Get().agentChannelId = "99";
  EXPECT_EQ(ads.GetChannelName(), "");
  phone_.Get().agentChannelId = "x";
  EXPECT_EQ(ads.GetChannelName(), "");
  // With an empty channel name the lookup key is `reward_`, which matches no configured ad.
  ads.callEntryAdScenario("reward");
  EXPECT_TRUE(runtime_.Logged("Can't  find ad by Name : reward_"));
  phone_.Get().agentChannelId = "17";
  EXPECT_EQ(ads.GetChannelName(), "_360");
  phone_.Get().agentChannelId = "11";
  EXPECT_EQ(ads.GetChannelName(), "_360") << "kept once found";
  // `reward`, the joining underscore and `_360` give `reward__360`, whose id is q-1.
  EXPECT_TRUE(ads.callIsAdReady("reward"));
  EXPECT_EQ(ArgsOf("callIsAdReady").back()[0], "q-1");
}

TEST_F(ChannelAgentsTest, Game4399TapTapAndGooglePlayAgents) {
  EXPECT_EQ(SyncedAdNames(1), std::vector<std::string>{"reward"});
  EXPECT_FALSE(Util::ThrottleUtils::Find("LoadAd")) << "no throttle for 4399";
  // The sync calls made during set-up have been read above; the counts below start from zero.
  bridge_.ClearCalls();
  Ads4399().callLoadAd("reward");
  Ads4399().callLoadAd("reward");
  EXPECT_EQ(bridge_.CountCalls("callLoadAd"), 2u);
  // Unlike the ShangYou ad agent, this one passes no personalisation choice to Java, even for a
  // number.
  Ads4399().callSetAdPersonalized("0");
  EXPECT_EQ(bridge_.CountCalls("callSetAdPersonalized"), 0u);

  TapTap().callQueryDLC({"a", "b"});
  TapTap().callPurchaseDLC("sku");
  // The list travels as one string joined by a comma and a space, not as a Java array.
  EXPECT_EQ(ArgsOf("callQueryDLC")[0], std::vector<std::string>{"a, b"});
  EXPECT_EQ(ArgsOf("callPurchaseDLC")[0], std::vector<std::string>{"sku"});
  std::vector<std::string> seen;
  // This message is delivered before anyone subscribes. It is not kept for later, so "nobody
  // listens" is absent from `seen`.
  phone_.SendToAgent("TapTapSpecial", "recvDLCQueryResult", "nobody listens");
  Frame();
  auto query = Hub().Callback().onDLCQueryResult.Subscribe(
      [&](const std::string& e) { seen.push_back("query " + e); });
  auto bought = Hub().Callback().onDLCPurchaseResult.Subscribe(
      [&](const std::string& e) { seen.push_back("bought " + e); });
  auto update = Hub().Callback().onCancelUpdate.Subscribe(
      [&](const std::string& e) { seen.push_back("update " + e); });
  phone_.SendToAgent("TapTapSpecial", "recvDLCQueryResult", "q");
  phone_.SendToAgent("TapTapSpecial", "recvDLCPurchaseResult", "p");
  phone_.SendToAgent("TapTapSpecial", "recvCancelUpdate", "u");
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"query q", "bought p", "update u"}));

  auto* google = Hub().GetAgent<GooglePlaySpecialAgent>();
  ASSERT_NE(google, nullptr);
  google->callReview();
  EXPECT_EQ(bridge_.CountCalls("callReview"), 1u);
  EXPECT_FALSE(google->callCanShowExitDialog());
  EXPECT_EQ(google->callGetChannelId(), "");
  // The agent is created even though it has no Java side, so callers get an object and can ask
  // whether it is linked.
  auto* ios = Hub().GetAgent<iOSSpecialAgent>();
  ASSERT_NE(ios, nullptr);
  EXPECT_FALSE(ios->Linked());
}

}  // namespace
}  // namespace ZaraDuz::Agent::testing
