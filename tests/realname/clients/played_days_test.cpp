// Whole stretches of play against the sandbox gateway on the stepped clock, signed in as a player
// is: the identity check with its form, then the minors' check, the poller's reports and checks
// frame by frame, and signing out and in again. Each runs with the device in three time zones,
// which must change nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/sdk_events.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/server_time_poller.h"
#include "realname/policies/anti_addiction_policy_vietnam.h"
#include "realname_gateway_fixture.h"

namespace realname_test {
namespace {

using namespace std::chrono_literals;
using Quillmarsh::RealName::Client::AntiAddictionClient;
using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Utils::AntiAddictionPoller;
using Quillmarsh::RealName::Utils::ServerTimePoller;
using IdentityOutcome = Model::CheckRealNameStatus::Base;
using LimitsOutcome = Model::CheckAntiAddictionStatus::Base;

// The sandbox's made-up minor (born 2015-06-01) and a made-up Vietnamese adult (born 2001).
constexpr const char* kMinorName = "示例少年";
constexpr const char* kMinorNumber = "000000201506010022";
constexpr const char* kAdultNumberVn = "079201000001";

struct SignedIn {
  std::optional<IdentityOutcome> identity;
  std::optional<LimitsOutcome> limits;
};

class PlayedDaysTest : public RealNameGatewayTest, public ::testing::WithParamInterface<int> {
 protected:
  PlayedDaysTest() { runtime.Clock().SetLocalOffset(std::chrono::hours(GetParam())); }

  // Server and device clocks move to `when` together, as after a night away from the game.
  void JumpTo(const qm::DateTimeOffset& when) {
    runtime.Clock().SetUtc(qm::Clock::UtcTime(std::chrono::seconds(when.ToUnixSeconds())));
    auto& clock = ServerTimePoller::Instance();
    clock.Initialize(true, when, 5, 60);
    clock.SetServerTime(when);
  }

  qm::DateTimeOffset Now() { return ServerTimePoller::Instance().GetCurrentTime(); }

  // The game's checks after a sign-in; `fill` answers a form when one opens.
  SignedIn SignIn(const std::function<void()>& fill) {
    // The subscriptions outlive this call, so what they fill does too.
    auto got = std::make_shared<SignedIn>();
    const int opened = formsOpened;
    held += realName->CheckStatus(Now()).Subscribe([got](const auto& o) { got->identity = o; });
    Pump([&] { return got->identity.has_value() || formsOpened > opened; });
    if (!got->identity && fill) fill();
    Pump([&] { return got->identity.has_value(); });
    if (!got->identity || !got->identity->IsOk()) return *got;
    held += client->CheckStatus(Now()).Subscribe([got](const auto& o) { got->limits = o; });
    Pump([&] { return got->limits.has_value(); });
    return *got;
  }

  void SignOut() {
    Quillmarsh::Services::Accounts::Sdk::SdkEvents::All().LogoutAction.Invoke(true);
  }

  // Frames of `step` until the play-limit dialog blocks or `limit` has passed; the seconds played.
  int PlayUntilBlocked(std::chrono::seconds limit, std::chrono::seconds step,
                       const std::function<void()>& eachStep = {}) {
    const auto blocks = [&] {
      int n = 0;
      for (const auto& d : dialogs)
        n += d.rfind("block ", 0) == 0 ? 1 : 0;
      return n;
    };
    const int before = blocks();
    int played = 0;
    while (played < limit.count() && blocks() == before) {
      runtime.Frame(step);
      played += static_cast<int>(step.count());
      if (eachStep) eachStep();
      qm::testing::DrainMainThread();
    }
    return played;
  }

  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : runtime.Lines())
      n += line.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  }

  bool LogsHoldNone(std::initializer_list<std::string> secrets) const {
    for (const auto& secret : secrets) {
      if (LogsHold(secret)) return false;
    }
    return true;
  }

  std::shared_ptr<RealNameClient> realName = RealNameClient::Create(http, gateway->BaseUrl());
  std::shared_ptr<AntiAddictionClient> client = AntiAddictionClient::Create(realName);
  qm::SubscriptionBag held;
};

qm::DateTimeOffset China(int y, int m, int d, int h, int min, int s = 0) {
  return qm::DateTimeOffset(y, m, d, h, min, s, qm::TimeSpan::FromParts(0, 8, 0, 0));
}
qm::DateTimeOffset Vietnam(int y, int m, int d, int h, int min, int s = 0) {
  return qm::DateTimeOffset(y, m, d, h, min, s, qm::TimeSpan::FromParts(0, 7, 0, 0));
}

using ChinaEveningTest = PlayedDaysTest;

// Friday 6 March 2026: a ten-year-old signs up a minute before eight, is let in at eight, plays
// until nine with a heartbeat every five minutes and is stopped within the next check after
// nine; on Monday evening the same player is turned away.
TEST_P(ChinaEveningTest, AMinorPlaysFromEightToNineOnFridayAndNotOnMonday) {
  PutDistro(ChinaDistro(true, true, "QuillmarshChinaMainland"));
  JumpTo(China(2026, 3, 6, 19, 59, 0));

  auto early = SignIn([&] { Confirm(kMinorName, kMinorNumber); });
  ASSERT_TRUE(early.identity && early.identity->IsOk());
  EXPECT_EQ(formsOpened, 1);
  ASSERT_TRUE(early.limits);
  ASSERT_FALSE(early.limits->IsOk());
  EXPECT_EQ(early.limits->Error().StatusCode,
            Model::Code(Model::RealNameErrorCode::CanPlayNotInAllowedTime));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].rfind("block ", 0), 0u) << dialogs[0];
  SignOut();

  // Eight o'clock China time: the cached identity and a pass, without a form.
  JumpTo(China(2026, 3, 6, 20, 0, 0));
  auto inTime = SignIn({});
  ASSERT_TRUE(inTime.limits && inTime.limits->IsOk());
  EXPECT_EQ(formsOpened, 1);
  EXPECT_TRUE(AntiAddictionPoller::Instance().IsPolling());
  const auto dialogsAtEight = dialogs.size();

  const auto heartbeats = [&] { return gateway->RequestsTo("/Idcheck/SessionHeartBeat"); };
  // A heartbeat lands before play goes on: the client's time-out runs on the stepped clock.
  const int played = PlayUntilBlocked(3700s, 10s, [&] {
    ASSERT_TRUE(Pump([&] {
      return Count("Performing HeartBeat") == Count("HeartBeat Success") + Count("HeartBeat Fail");
    }));
  });
  EXPECT_EQ(Count("HeartBeat Fail"), 0);
  ASSERT_EQ(dialogs.size(), dialogsAtEight + 1);
  EXPECT_EQ(dialogs.back().rfind("block ", 0), 0u) << dialogs.back();
  EXPECT_GE(Now(), China(2026, 3, 6, 21, 0, 0));
  EXPECT_LE(Now(), China(2026, 3, 6, 21, 0, 40));
  EXPECT_GE(played, 3600);
  // One on the first frame, then one every 300 s of the hour.
  EXPECT_GE(heartbeats().size(), 12u);
  EXPECT_LE(heartbeats().size(), 13u);
  for (const auto& beat : heartbeats())
    EXPECT_EQ(nlohmann::json::parse(beat.body)["sessionid"], "42");

  // Signed out, the heartbeats stop.
  SignOut();
  const auto sent = heartbeats().size();
  runtime.Frames(10, 100s);
  EXPECT_EQ(heartbeats().size(), sent);

  // Monday at half past eight: not a day on which minors play.
  JumpTo(China(2026, 3, 9, 20, 30, 0));
  auto monday = SignIn({});
  ASSERT_TRUE(monday.limits);
  ASSERT_FALSE(monday.limits->IsOk());
  EXPECT_EQ(monday.limits->Error().StatusCode,
            Model::Code(Model::RealNameErrorCode::CanPlayNotInAllowedTime));
  EXPECT_EQ(dialogs.back().rfind("block ", 0), 0u);

  EXPECT_TRUE(LogsHoldNone({kMinorName, kMinorNumber, "20150601"}));
}

INSTANTIATE_TEST_SUITE_P(DeviceZones, ChinaEveningTest, ::testing::Values(0, -10, 14));

using VietnamDayTest = PlayedDaysTest;

// Tuesday 10 March 2026 from eight in the evening: an adult plays until the notice at two and a
// half hours and the block at three, is still blocked a minute before midnight and may play
// again just after midnight UTC+7. The service's count is the sum of the reports.
TEST_P(VietnamDayTest, AnAdultPlaysThreeHoursAndMayPlayAgainAfterMidnight) {
  PutDistro(R"({"id": "5", "distro": {"id": "vn", "name": "vietnam-sample",
    "realNameConfig": {"isEnabled": true, "relationConfig": [{"loginSdkType": "AccountName",
      "realNameSourcePolicy": "QuillmarshServerVietnam",
      "realNameVerifyPolicy": "QuillmarshServerVietnam"}]},
    "antiAddictionConfig": {"isEnabled": true, "isStrict": false, "relationConfig": [
      {"loginSdkType": "AccountName", "antiAddictionPolicy": "QuillmarshVietnam"}]}}})");
  Quillmarsh::RealName::Utils::SignedInAccount::Link().Email = [] {
    return std::optional<std::string>("player42@example.test");
  };
  JumpTo(Vietnam(2026, 3, 10, 20, 0, 0));

  auto evening = SignIn([&] {
    Model::LaunchSetRealNameViewResult f;
    f.Name = "Nguyen Van Mau";
    f.IdCardNumber = kAdultNumberVn;
    f.PhoneNumber = "0912345678";
    f.Email = "mau@example.test";
    f.Address = "1 Duong Mau, Ha Noi";
    f.Type = "1";
    f.BirthDay = "5";
    f.BirthMonth = "3";
    f.BirthYear = "2001";
    f.ApprovalDateDay = "1";
    f.ApprovalDateMonth = "6";
    f.ApprovalDateYear = "2020";
    f.ApprovalAuthPlace = "Ha Noi";
    vietnamForm.OnNext(Model::LaunchSetRealNameView::Base::Ok(f));
  });
  ASSERT_TRUE(evening.identity && evening.identity->IsOk());
  ASSERT_TRUE(evening.limits && evening.limits->IsOk());
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/LoginHistoryVN").size(), 1u);
  ASSERT_TRUE(AntiAddictionPoller::Instance().IsPolling());

  const auto vietnam = std::dynamic_pointer_cast<
      Quillmarsh::RealName::AntiAddictionPolicy::AntiAddictionPolicy_Vietnam>(
      client->CurrenAntiAddictionPolicy);
  ASSERT_TRUE(vietnam);
  const auto reports = [&] { return gateway->RequestsTo("/Idcheck/GameTimeReport"); };
  int noticeAt = 0;
  const int played = PlayUntilBlocked(11500s, 10s, [&] {
    // A report lands before play goes on, as it would in the minutes between two reports.
    ASSERT_TRUE(Pump([&] { return !vietnam->IsReportingGameTime(); }));
    for (const auto& d : dialogs) {
      if (noticeAt == 0 && d.rfind("notice ", 0) == 0)
        noticeAt =
            static_cast<int>(Now().ToUnixSeconds() - Vietnam(2026, 3, 10, 20, 0).ToUnixSeconds());
    }
  });
  EXPECT_GE(noticeAt, 9000);
  EXPECT_LE(noticeAt, 9250);
  EXPECT_GE(played, 10800);
  EXPECT_LE(played, 11050);
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().rfind("block ", 0), 0u) << dialogs.back();
  int notices = 0;
  for (const auto& d : dialogs)
    notices += d.rfind("notice ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(notices, 1);
  ASSERT_TRUE(Pump([&] { return !vietnam->IsReportingGameTime(); }));
  SignOut();

  // What was reported is what the file holds as reported, and the service's count for the day.
  std::int64_t reported = 0;
  for (const auto& r : reports())
    reported += nlohmann::json::parse(r.body)["seconds"].get<std::int64_t>();
  std::int64_t recorded = 0;
  const auto entry = vietnam->GetCacheAntiAddictionCacheDataByUid("42");
  ASSERT_TRUE(entry);
  for (const auto& record : entry->PlaytimeRecords)
    recorded += record.HasReportedTimes;
  EXPECT_EQ(reported, recorded);
  EXPECT_GE(reported, 10500);

  // A minute before midnight the day's count, from the service, still blocks.
  JumpTo(Vietnam(2026, 3, 10, 23, 59, 0));
  auto late = SignIn({});
  ASSERT_TRUE(late.limits);
  ASSERT_FALSE(late.limits->IsOk());
  EXPECT_EQ(late.limits->Error().StatusCode,
            Model::Code(Model::RealNameErrorCode::VietnamPlayTimeLimit180));
  EXPECT_EQ(dialogs.back().rfind("block ", 0), 0u);
  SignOut();

  // Just after midnight UTC+7 a new day begins.
  JumpTo(Vietnam(2026, 3, 11, 0, 0, 30));
  auto nextDay = SignIn({});
  ASSERT_TRUE(nextDay.limits);
  EXPECT_TRUE(nextDay.limits->IsOk()) << nextDay.limits->Error().ToString();
  EXPECT_EQ(client->GetGameTimeFromServer, 0);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/LoginHistoryVN").size(), 3u);

  EXPECT_TRUE(LogsHoldNone({kAdultNumberVn, "Nguyen Van Mau", "0912345678"}));
}

INSTANTIATE_TEST_SUITE_P(DeviceZones, VietnamDayTest, ::testing::Values(0, -10, 14));

}  // namespace
}  // namespace realname_test
