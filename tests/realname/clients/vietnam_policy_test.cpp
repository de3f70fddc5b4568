#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "payments/real_name_state_manager.h"
#include "platform/async/owner_scope.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/server_time_poller.h"
#include "realname/policies/anti_addiction_policy_vietnam.h"
#include "realname_gateway_fixture.h"

namespace realname_test {
namespace {

using Quillmarsh::RealName::AntiAddictionPolicy::AntiAddictionPolicy_Vietnam;
using Quillmarsh::RealName::Client::AntiAddictionClient;
using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Utils::AntiAddictionPlaytimeRecord;
using Quillmarsh::RealName::Utils::ServerTimePoller;

qm::TimeSpan Vn() {
  return qm::TimeSpan::FromParts(0, 7, 0, 0);
}
std::int64_t At(int y, int m, int d, int h, int min, int s = 0) {
  return qm::DateTimeOffset(y, m, d, h, min, s, Vn()).ToUnixSeconds();
}

std::string Distro(bool antiAddiction) {
  return std::string(R"({"id": "5", "distro": {"id": "vn", "name": "vietnam-sample",)") +
         R"("antiAddictionConfig": {"isEnabled": )" + (antiAddiction ? "true" : "false") +
         R"(, "relationConfig": [{"loginSdkType": "AccountName", "antiAddictionPolicy": "QuillmarshVietnam"}]}}})";
}

class VietnamPolicyTest : public RealNameGatewayTest {
 protected:
  VietnamPolicyTest() {
    PutDistro(Distro(true));
    Identity("079203000001", At(1990, 5, 5, 0, 0));
    ServerTimePoller::Instance().SetServerTime(
        qm::DateTimeOffset::FromUnixSeconds(At(2026, 3, 10, 12, 0)));
    client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  }

  void Identity(std::optional<std::string> number, std::int64_t birth) {
    Model::RealNameInfo info;
    info.Uid = "42";
    info.IdCardNumber = std::move(number);
    info.BirthDateUnixTime = birth;
    realName->SetRunTimeRealNameInfo(info);
  }

  void Now(std::int64_t unix) {
    ServerTimePoller::Instance().SetServerTime(qm::DateTimeOffset::FromUnixSeconds(unix));
  }

  void Record(std::int64_t start, std::int64_t playtime, std::int64_t reported) {
    policy->UpdateGameTimeCache("42", start, start + playtime, false);
    auto entry = *policy->GetCacheAntiAddictionCacheDataByUid("42");
    for (auto& r : entry.PlaytimeRecords) {
      if (r.StartUnix == start) r.HasReportedTimes = reported;
    }
    policy->SetCacheAntiAddictionDataByUid("42", entry);
  }

  Model::CheckCanPlay::Base Check(bool login = false) {
    std::optional<Model::CheckCanPlay::Base> got;
    auto s = (login ? policy->CanPlayCallFromLogin(*realName, *client)
                    : policy->CanPlay(*realName, *client))
                 .Subscribe([&](const auto& o) { got = o; });
    return *got;
  }

  std::shared_ptr<RealNameClient> realName = RealNameClient::Create(http, gateway->BaseUrl());
  std::shared_ptr<AntiAddictionClient> client = AntiAddictionClient::Create(realName);
  std::shared_ptr<AntiAddictionPolicy_Vietnam> policy =
      std::make_shared<AntiAddictionPolicy_Vietnam>();

  // The policy that the status check installed.
  std::shared_ptr<Quillmarsh::RealName::AntiAddictionPolicy::AntiAddictionPolicy> policyOf() const {
    return client->CurrenAntiAddictionPolicy;
  }
};

TEST_F(VietnamPolicyTest, DayPlayTimeCountsTodayAndThePartOfYesterdaysRecordAfterMidnight) {
  const auto now = At(2026, 3, 10, 12, 0);
  Record(At(2026, 3, 10, 9, 0), 3600, 3000);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 7000), 7600);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 0), 3600);
  policy->RemoveTargetStartTimeGameTimeCache("42", At(2026, 3, 10, 9, 0));

  Now(At(2026, 3, 10, 1, 30));
  Record(At(2026, 3, 9, 23, 30), 5400, 1200);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 0), 3600);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 100), 100 + 3600);
  Record(At(2026, 3, 9, 23, 30), 5400, 3000);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 100), 100 + 2400);
  Record(At(2026, 3, 8, 10, 0), 600, 0);  // two days back
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 0), 3600);
  static_cast<void>(now);
}

TEST_F(VietnamPolicyTest, NoticeOncePerLoginCheckAtOneHundredFiftyMinutesAndRefusalAtOneEighty) {
  client->GetGameTimeFromServer = 8999;
  auto got = Check(true);
  ASSERT_TRUE(got.IsOk());
  EXPECT_FALSE(got.Data().NeedShowAntiAddictionPopUp);
  EXPECT_TRUE(got.Data().NeedAntiAddictionPoller);
  client->GetGameTimeFromServer = 9000;
  got = Check();
  ASSERT_TRUE(got.IsOk());
  EXPECT_TRUE(got.Data().NeedShowAntiAddictionPopUp);
  EXPECT_TRUE(got.Data().JustNotice);
  EXPECT_EQ(got.Data().RawMessage, "Can not play, Vietnam PlayTime limit 150 minutes");
  client->GetGameTimeFromServer = 9500;
  EXPECT_FALSE(Check().Data().NeedShowAntiAddictionPopUp);
  EXPECT_TRUE(Check(true).Data().NeedShowAntiAddictionPopUp);
  client->GetGameTimeFromServer = 10800;
  got = Check();
  ASSERT_FALSE(got.IsOk());
  EXPECT_EQ(got.Error().StatusCode, 1014);
  EXPECT_TRUE(got.Error().NeedAntiAddictionPoller);
  EXPECT_FALSE(got.Error().JustNotice);
}

TEST_F(VietnamPolicyTest, AgeByNumberAndBirthDateAndNeverAFutureAdult) {
  EXPECT_EQ(policy->GetAgeByCCCD("079204000001"), 22u);   // 2004
  EXPECT_EQ(policy->GetAgeByCCCD("079104000001"), 122u);  // 1904
  Identity("079209000001", At(1990, 1, 1, 0, 0));         // born 2009: 17 by the number
  auto got = Check();
  ASSERT_FALSE(got.IsOk());
  EXPECT_EQ(got.Error().StatusCode, 1012);
  EXPECT_FALSE(got.Error().NeedAntiAddictionPoller);
  Identity("079200000001", At(2010, 1, 1, 0, 0));  // 26 by the number, 16 by the birth date
  EXPECT_EQ(Check().Error().StatusCode, 1012);
  Identity("123456789", At(1990, 1, 1, 0, 0));  // nine digits: the birth date alone
  EXPECT_TRUE(Check().IsOk());
  Identity(std::nullopt, At(2030, 1, 1, 0, 0));
  EXPECT_EQ(policy->GetAge(At(2030, 1, 1, 0, 0)), 0u);
  EXPECT_EQ(Check().Error().StatusCode, 1012);
  // The last hours of year 9999 in UTC are year 10000 in UTC+7: a birth after today.
  for (const std::int64_t birth : {std::int64_t{253402300799}, std::int64_t{253402275600}}) {
    Identity(std::nullopt, birth);
    EXPECT_EQ(policy->GetAge(birth), 0u);
    EXPECT_EQ(Check().Error().StatusCode, 1012);
  }
  // The 18th birthday begins at midnight in UTC+7.
  Identity(std::nullopt, At(2008, 3, 10, 0, 0));
  Now(At(2026, 3, 9, 23, 59, 59));
  EXPECT_FALSE(Check().IsOk());
  Now(At(2026, 3, 10, 0, 0, 0));
  EXPECT_TRUE(Check().IsOk());
}

TEST_F(VietnamPolicyTest, ReportsKeepBothValuesAndTheDayKeepsGrowingAfterAReport) {
  // The service counted 7000 s at login; this session has played 600 s so far.
  gateway->Override("*", "/Idcheck/GetGameTime", [](const GatewayRequest&) {
    return GatewayReply::Json(R"({"seconds":7000})");
  });
  std::optional<Model::GetGameTime::Base> fetched;
  auto s = policy->GetGameTimeObservable(*realName).ObserveOnMainThread().Subscribe(
      [&](const auto& o) { fetched = o; });
  Pump([&] { return fetched.has_value(); });
  ASSERT_TRUE(fetched && fetched->IsOk());
  EXPECT_EQ(fetched->Data().Time, 7000);
  const auto start = At(2026, 3, 10, 11, 50);
  Record(start, 600, 0);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 7000), 7600);

  policy->UploadGameTime(*realName);
  // The poller extends the record while the report is on its way.
  policy->UpdateGameTimeCache("42", start, start + 700, false);
  Pump([&] { return LogsHold("UploadGameTime Success"); });
  const auto body = gateway->RequestsTo("/Idcheck/GameTimeReport").at(0).body;
  EXPECT_EQ(body, R"({"seconds":600,"country":"VN"})");
  const auto record = policy->GetCacheAntiAddictionCacheDataByUid("42")->PlaytimeRecords.at(0);
  EXPECT_EQ(record.Playtime, 700);
  EXPECT_EQ(record.HasReportedTimes, 600);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 7000), 7700);

  // After midnight in UTC+7 yesterday's total no longer counts.
  Now(At(2026, 3, 11, 0, 10));
  policy->UpdateGameTimeCache("42", At(2026, 3, 11, 0, 0), At(2026, 3, 11, 0, 10), false);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", 7000), 600);
}

TEST_F(VietnamPolicyTest, AReportThatSucceedsAfterItsPolicyWasReplacedIsStillMarked) {
  const auto start = At(2026, 3, 10, 11, 0);
  Record(start, 900, 0);
  // The service answers only when the test lets it.
  ReplyGate gate;
  gateway->Override("*", "/Idcheck/GameTimeReport", [opened = gate.opened](const GatewayRequest&) {
    opened.wait();
    return GatewayReply::Json("{}");
  });
  policy->UploadGameTime(*realName);
  ASSERT_TRUE(gateway->WaitForRequests(1));
  // The next status check installs a new policy while the report is on its way.
  client->SetAntiAddictionPolicy(std::make_shared<AntiAddictionPolicy_Vietnam>(), false,
                                 std::nullopt);
  policy.reset();
  gate.Release();
  ASSERT_TRUE(Pump([&] { return LogsHold("UploadGameTime Success"); }));
  const auto entry = AntiAddictionPolicy_Vietnam().GetCacheAntiAddictionCacheDataByUid("42");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->PlaytimeRecords.at(0).HasReportedTimes, 900);
}

TEST_F(VietnamPolicyTest, AFailedReportIsSentAgainAndAnEmptyOneSendsZero) {
  Record(At(2026, 3, 10, 11, 0), 900, 0);
  gateway->Override("*", "/Idcheck/GameTimeReport",
                    [](const GatewayRequest&) { return GatewayReply::Error(500, 100, "down"); });
  policy->UploadGameTime(*realName);
  Pump([&] { return LogsHold("UploadGameTime Fail"); });
  EXPECT_EQ(
      policy->GetCacheAntiAddictionCacheDataByUid("42")->PlaytimeRecords.at(0).HasReportedTimes, 0);
  gateway->ClearOverrides();
  policy->UploadGameTime(*realName);
  Pump([&] { return LogsHold("UploadGameTime Success"); });
  runtime.ClearLines();
  policy->UploadGameTime(*realName);
  Pump([&] { return LogsHold("UploadGameTime Success"); });
  const auto reports = gateway->RequestsTo("/Idcheck/GameTimeReport");
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].body, R"({"seconds":900,"country":"VN"})");
  EXPECT_EQ(reports[2].body, R"({"seconds":0,"country":"VN"})");
}

// A status check whose play-time reply comes after the player who asked has logged out, or after
// another has signed in, shows no dialog, starts no poller and ends with `OwnerEndedError`.
TEST_F(VietnamPolicyTest, AStatusCheckAnsweredAfterItsSessionShowsNothingAndStartsNoPoller) {
  qm::OwnerScope sessions("session");
  auto& link = Quillmarsh::RealName::Utils::SignedInAccount::Link();
  link.Session = [&] { return sessions.Current(); };
  auto& poller = Quillmarsh::RealName::Utils::AntiAddictionPoller::Instance();
  for (const bool logout : {true, false}) {
    SCOPED_TRACE(logout ? "logout" : "other login");
    sessions.Begin();
    Identity("079203000001", At(1990, 5, 5, 0, 0));
    poller.PausePolling();
    dialogs.clear();
    client->GetGameTimeFromServer = 0;
    ReplyGate gate;
    gateway->Override("*", "/Idcheck/GetGameTime", [opened = gate.opened](const GatewayRequest&) {
      opened.wait();
      return GatewayReply::Json(R"({"seconds":99999})");  // over the day's limit: a block
    });
    const auto asked = gateway->RequestsTo("/Idcheck/GetGameTime").size();
    std::exception_ptr ended;
    bool answered = false;
    auto s = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
                 .Subscribe([&](const auto&) { answered = true; },
                            [&](std::exception_ptr e) { ended = e; });
    ASSERT_TRUE(Pump([&] { return gateway->RequestsTo("/Idcheck/GetGameTime").size() > asked; }));
    logout ? sessions.End() : static_cast<void>(sessions.Begin());
    gate.Release();
    ASSERT_TRUE(Pump([&] { return ended != nullptr; }));
    EXPECT_THROW(std::rethrow_exception(ended), qm::OwnerEndedError);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(poller.IsPolling());
    EXPECT_EQ(client->GetGameTimeFromServer, 0);
    gateway->ClearOverrides();
  }
  link.Session = nullptr;
}

TEST_F(VietnamPolicyTest, LoginReportWithTheShortenedSystemAlsoWhenLimitsAreOff) {
  EXPECT_EQ(AntiAddictionPolicy_Vietnam::GetCleanOSInfo("Android OS 13 / API-33 (TQ3A.230805)"),
            "Android OS 13 / API-33");
  EXPECT_EQ(AntiAddictionPolicy_Vietnam::GetCleanOSInfo(std::string(40, 'x')),
            std::string(30, 'x'));

  Quillmarsh::RealName::Config::RealNameConfigManager::Instance().SetAntiAddictionEnabled(false);
  std::optional<Model::CheckAntiAddictionStatus::Base> got;
  auto s = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
               .Subscribe([&](const auto& o) { got = o; });
  ASSERT_TRUE(got && got->IsOk());
  Pump([&] { return !gateway->RequestsTo("/Idcheck/LoginHistoryVN").empty(); });
  const auto sent = gateway->RequestsTo("/Idcheck/LoginHistoryVN");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("\"os\""), std::string::npos);
  // The policy that sent it is not kept; its outcome still reaches the log.
  EXPECT_TRUE(Pump([&] { return LogsHold("UploadLoginInfo Success"); }));
  std::optional<CanPurchaseOutcome> purchase;
  auto p = RealNameStateManager::Instance().CanPurchase(10000000).Subscribe(
      [&](const auto& o) { purchase = o; });
  ASSERT_TRUE(purchase && purchase->IsOk());
  EXPECT_EQ(purchase->Data().RemainingAmount, 0);
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(VietnamPolicyTest, AWholeDayAgainstTheGatewayEndsWithOneNoticeAndTheDayLimit) {
  using namespace std::chrono_literals;
  gateway->Override("*", "/Idcheck/GetGameTime", [](const GatewayRequest&) {
    return GatewayReply::Json(R"({"seconds":7000})");
  });
  auto& clock = ServerTimePoller::Instance();
  clock.Initialize(true, qm::DateTimeOffset::FromUnixSeconds(At(2026, 3, 10, 9, 0)), 5, 60);
  std::optional<Model::CheckAntiAddictionStatus::Base> got;
  auto s = client->CheckStatus(clock.GetCurrentTime()).Subscribe([&](const auto& o) { got = o; });
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_EQ(client->GetGameTimeFromServer, 7000);
  EXPECT_EQ(client->CurrenAntiAddictionPolicy->Tag(), "Vietnam");
  ASSERT_TRUE(Quillmarsh::RealName::Utils::AntiAddictionPoller::Instance().IsPolling());

  const auto reports = [&] { return gateway->RequestsTo("/Idcheck/GameTimeReport"); };
  std::size_t settled = 0;
  double noticeAt = 0;
  double blockAt = 0;
  const auto vietnam = std::dynamic_pointer_cast<
      Quillmarsh::RealName::AntiAddictionPolicy::AntiAddictionPolicy_Vietnam>(policyOf());
  ASSERT_TRUE(vietnam);
  for (int second = 0; second <= 4500 && blockAt == 0; second += 10) {
    runtime.Frame(10s);
    // A report lands before the day goes on, as it would in the seconds between two reports.
    ASSERT_TRUE(Pump([&] { return !vietnam->IsReportingGameTime(); }));
    const auto sent = reports().size();
    if (sent > settled) {
      Pump([&] {
        int done = 0;
        for (const auto& line : runtime.Lines()) {
          done += line.find("UploadGameTime Success") != std::string::npos ? 1 : 0;
        }
        return static_cast<std::size_t>(done) >= sent;
      });
      settled = sent;
    }
    qm::testing::DrainMainThread();
    for (const auto& dialog : dialogs) {
      if (noticeAt == 0 && dialog.rfind("notice ", 0) == 0) noticeAt = second;
      if (blockAt == 0 && dialog.rfind("block ", 0) == 0) blockAt = second;
    }
  }
  // The last report may still be on its way: its seconds count once it has landed.
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().front().body, R"({"seconds":0,"country":"VN"})");
  EXPECT_GE(noticeAt, 2000);
  EXPECT_LE(noticeAt, 2250);
  EXPECT_GE(blockAt, 3800);
  EXPECT_LE(blockAt, 4050);
  int notices = 0;
  for (const auto& dialog : dialogs)
    notices += dialog.rfind("notice ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(notices, 1);

  // The seconds reported add up to what the file says was reported.
  std::int64_t reported = 0;
  for (const auto& r : reports())
    reported += nlohmann::json::parse(r.body)["seconds"].get<std::int64_t>();
  std::int64_t recorded = 0;
  const auto entry = policyOf()->GetCacheAntiAddictionCacheDataByUid("42");
  ASSERT_TRUE(entry);
  for (const auto& record : entry->PlaytimeRecords)
    recorded += record.HasReportedTimes;
  EXPECT_EQ(reported, recorded);
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

// The service's stand-in for the tests below: it counts a report's seconds as it takes it, holds
// its answer until the test opens the gate, and answers the day's total with what it counted on
// top of `base` seconds played on another device.
class HeldReportsTest : public VietnamPolicyTest {
 protected:
  HeldReportsTest() {
    gateway->Override("*", "/Idcheck/GameTimeReport",
                      [told = told, opened = gate.opened](const GatewayRequest& request) {
                        *told += nlohmann::json::parse(request.body)["seconds"].get<std::int64_t>();
                        opened.wait();
                        return GatewayReply::Json("{}");
                      });
    gateway->Override("*", "/Idcheck/GetGameTime", [told = told](const GatewayRequest&) {
      return GatewayReply::Json(R"({"seconds":)" + std::to_string(kBase + *told) + "}");
    });
  }

  // Sends a report of `policy` and waits until the service has counted it.
  void HeldReport(AntiAddictionPolicy_Vietnam& sender, std::size_t reports) {
    sender.UploadGameTime(*realName);
    ASSERT_TRUE(gateway->WaitForRequests(reports));
  }

  // The day's total as the status check fetches it.
  std::optional<Model::GetGameTime::Base> Fetch(AntiAddictionPolicy_Vietnam& asker) {
    auto got = std::make_shared<std::optional<Model::GetGameTime::Base>>();
    held += asker.GetGameTimeObservable(*realName).ObserveOnMainThread().Subscribe(
        [got](const auto& o) { *got = o; });
    Pump([&] { return got->has_value(); });
    return *got;
  }

  std::vector<std::int64_t> Told() const {
    std::vector<std::int64_t> seconds;
    for (const auto& r : gateway->RequestsTo("/Idcheck/GameTimeReport"))
      seconds.push_back(nlohmann::json::parse(r.body)["seconds"].get<std::int64_t>());
    return seconds;
  }

  static constexpr std::int64_t kBase = 1000;
  std::shared_ptr<std::atomic<std::int64_t>> told = std::make_shared<std::atomic<std::int64_t>>(0);
  ReplyGate gate;
  qm::SubscriptionBag held;
};

// 900 s played and one report on its way when the next status check installs its own policy: the
// new policy sends nothing while it is on its way, and nothing of it afterwards.
TEST_F(HeldReportsTest, TheNextChecksPolicySendsNothingThatAReportOnItsWayCarries) {
  Record(At(2026, 3, 10, 11, 0), 900, 0);
  HeldReport(*policy, 1);
  auto next = std::make_shared<AntiAddictionPolicy_Vietnam>();
  client->SetAntiAddictionPolicy(next, false, std::nullopt);
  next->UploadGameTime(*realName);
  EXPECT_TRUE(LogsHold("UploadGameTime: a report or the day's total is still on its way"));
  gate.Release();
  ASSERT_TRUE(Pump([&] { return LogsHold("UploadGameTime Success"); }));
  runtime.ClearLines();
  next->UploadGameTime(*realName);
  ASSERT_TRUE(Pump([&] { return LogsHold("UploadGameTime Success"); }));
  EXPECT_EQ(Told(), (std::vector<std::int64_t>{900, 0}));
}

// A day total asked while a report is on its way is asked once the report has landed, so the
// report's seconds count once whether the service took them before or after.
TEST_F(HeldReportsTest, ADayTotalAskedWhileAReportIsOnItsWayCountsItsSecondsOnce) {
  Record(At(2026, 3, 10, 11, 0), 900, 0);
  HeldReport(*policy, 1);
  ASSERT_TRUE(Pump([&] { return *told == 900; }));
  auto got = std::make_shared<std::optional<Model::GetGameTime::Base>>();
  auto next = std::make_shared<AntiAddictionPolicy_Vietnam>();
  held += next->GetGameTimeObservable(*realName).ObserveOnMainThread().Subscribe(
      [got](const auto& o) { *got = o; });
  qm::testing::DrainMainThread();
  EXPECT_FALSE(got->has_value());
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/GetGameTime").empty());
  gate.Release();
  ASSERT_TRUE(Pump([&] { return got->has_value(); }));
  ASSERT_TRUE((*got)->IsOk());
  EXPECT_EQ((*got)->Data().Time, kBase + 900);
  for (auto* asker : {policy.get(), next.get()})
    EXPECT_EQ(asker->GetCaculatedDayGameTime("42", kBase + 900), kBase + 900);
  // A report is not sent while a total is asked: here the total comes first, then the report.
  policy->UpdateGameTimeCache("42", At(2026, 3, 10, 11, 0), At(2026, 3, 10, 11, 20), false);
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", kBase + 900), kBase + 1200);
  runtime.ClearLines();
  policy->UploadGameTime(*realName);
  ASSERT_TRUE(Pump([&] { return LogsHold("UploadGameTime Success"); }));
  EXPECT_EQ(Told(), (std::vector<std::int64_t>{900, 300}));
  EXPECT_EQ(policy->GetCaculatedDayGameTime("42", kBase + 900), kBase + 1200);
}

// A clock repair while a report of the current play is on its way: the report marks the record
// that replaced it, so its seconds are neither told again nor counted twice in the day.
TEST_F(HeldReportsTest, AClockRepairWhileAReportIsOnItsWayTellsAndCountsEachSecondOnce) {
  const auto start = At(2026, 3, 10, 12, 0);
  const auto fetched = Fetch(*policy);
  ASSERT_TRUE(fetched && fetched->IsOk());
  client->GetGameTimeFromServer = fetched->Data().Time;
  ASSERT_EQ(client->GetGameTimeFromServer, kBase);
  client->StartNewPlayTimeRecord(start);
  Now(start + 600);
  client->UpdateGameTimeCache();
  client->UploadGameTime(realName);
  ASSERT_TRUE(gateway->WaitForRequests(2));
  // The server's clock turns out to be 4400 s ahead of the one the record started on.
  Now(start + 5000);
  client->RepairPlayTimeRecord(start + 4400);
  EXPECT_EQ(client->GetCaculatedDayGameTime(), kBase + 600);
  gate.Release();
  ASSERT_TRUE(Pump([&] { return LogsHold("UploadGameTime Success"); }));
  EXPECT_EQ(client->GetCaculatedDayGameTime(), kBase + 600);

  Now(start + 5300);
  client->UpdateGameTimeCache();
  EXPECT_EQ(client->GetCaculatedDayGameTime(), kBase + 900);
  runtime.ClearLines();
  client->UploadGameTime(realName);
  ASSERT_TRUE(Pump([&] { return LogsHold("UploadGameTime Success"); }));
  EXPECT_EQ(Told(), (std::vector<std::int64_t>{600, 300}));
  EXPECT_EQ(client->GetCaculatedDayGameTime(), kBase + 900);
  const auto entry = policy->GetCacheAntiAddictionCacheDataByUid("42");
  ASSERT_TRUE(entry);
  ASSERT_EQ(entry->PlaytimeRecords.size(), 1u);
  EXPECT_EQ(entry->PlaytimeRecords[0].HasReportedTimes, 900);
}

}  // namespace
}  // namespace realname_test
