/*
 * Checks the China mainland policy for play time, purchases and cached calendars through the real
 * clients, against a gateway whose replies each test chooses. A test first sets a birth date and a
 * server time, because the policy's answers depend on both, then asks the policy and compares
 * status codes, requests and overlays. Answers that come at once are read directly, while those
 * that need the network are awaited by pumping the main thread, and waits pass by advancing
 * frames. The server clock and the configuration manager are singletons, so the tests change time,
 * day lists and payment caps in place and the next check reads the new values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/sdk_events.h"
#include "platform/files/file_reader.h"
#include "platform/http/http_message.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/server_time_poller.h"
#include "realname/policies/anti_addiction_policy_china_main_land.h"
#include "realname/policies/net_holiday_configuration_wrapper.h"
#include "realname_gateway_fixture.h"
#include "sdk_foundation/util/file_util.h"

namespace realname_test {
namespace {

using namespace std::chrono_literals;
using Quillmarsh::RealName::AntiAddictionPolicy::AntiAddictionPolicy_ChinaMainLand;
using Quillmarsh::RealName::Client::AntiAddictionClient;
using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Config::RealNameConfigManager;
using Quillmarsh::RealName::Utils::AntiAddictionPoller;
using Quillmarsh::RealName::Utils::ServerTimePoller;
using CanPlayOutcome = Model::CheckCanPlay::Base;

// The arguments count days, hours, minutes and seconds, so this is a fixed UTC+8 without daylight
// saving.
qm::TimeSpan China() {
  return qm::TimeSpan::FromParts(0, 8, 0, 0);
}

// Builds a moment from China wall-clock parts: At(2026, 3, 7, 20, 30, 0) is 12:30 UTC on the same
// day.
qm::DateTimeOffset At(int y, int m, int d, int h, int min, int s) {
  return qm::DateTimeOffset(y, m, d, h, min, s, China());
}

// `extra` is pasted directly behind the isStrict value, so text passed there has to begin with a
// comma for the JSON to stay valid.
std::string Distro(bool strict, const std::string& extra = "") {
  return std::string(R"({"id": "2", "distro": {"id": "cn", "name": "china-sample",)") +
         R"("realNameConfig": {"isEnabled": true, "relationConfig": [{"loginSdkType": "AccountName",)"
         R"( "realNameSourcePolicy": "QuillmarshServer", "realNameVerifyPolicy": "QuillmarshServerChina"}]},)"
         R"("antiAddictionConfig": {"isEnabled": true, "isStrict": )" +
         (strict ? "true" : "false") + extra +
         R"(, "relationConfig": [{"loginSdkType": "AccountName", "antiAddictionPolicy": "QuillmarshChinaMainland"}]}}})";
}

class ChinaPolicyTest : public RealNameGatewayTest {
 protected:
  // Members with initializers are built before this body runs, so the clients and the policy
  // already exist when the strict distro is put in place. A test that wants the lenient mode
  // switches it afterwards.
  ChinaPolicyTest() { PutDistro(Distro(true)); }

  // A player of `years` whose birthday is `birthday` (China date) in the year `years` back from
  // `now`'s year.
  void Born(int year, int month, int day) {
    Model::RealNameInfo info;
    // The same uid keys the monthly total and the playtime records that tests place in the
    // policy's cache, so it has to match the "42" used there.
    info.Uid = "42";
    // The birthday is kept as the Unix time of midnight in China. 1 June 2008 is therefore 16:00
    // UTC on 31 May, and reading it as a UTC date would make the player a day older.
    info.BirthDateUnixTime = At(year, month, day, 0, 0, 0).ToUnixSeconds();
    realName->SetRunTimeRealNameInfo(info);
  }

  // Moves the server clock to `now` and asks once. Nothing is pumped here, so the answer has to
  // arrive during Subscribe itself.
  CanPlayOutcome Periodic(const qm::DateTimeOffset& now) {
    ServerTimePoller::Instance().SetServerTime(now);
    std::optional<CanPlayOutcome> got;
    auto s = policy->CanPlay(*realName, *client).Subscribe([&](const auto& o) { got = o; });
    EXPECT_TRUE(got);
    return *got;
  }

  // Waits for the first answer of an asynchronous source. The result stays empty when none
  // arrives, which is why callers assert it before they look inside.
  template <class T>
  std::optional<T> Await(const qm::Observable<T>& source) {
    // The slot is shared because the subscription lives on in `held` after this function returns;
    // a late answer then writes to storage that still exists.
    auto got = std::make_shared<std::optional<T>>();
    // Answers may come on a pool thread; the callers take them on the main thread.
    held += source.ObserveOnMainThread().Subscribe([got](const T& o) { *got = o; });
    Pump([&] { return got->has_value(); });
    return *got;
  }

  // Members are initialised in declaration order, and the next line builds its client from this
  // one, so this one has to come first.
  std::shared_ptr<RealNameClient> realName = RealNameClient::Create(http, gateway->BaseUrl());
  std::shared_ptr<AntiAddictionClient> client = AntiAddictionClient::Create(realName);
  std::shared_ptr<AntiAddictionPolicy_ChinaMainLand> policy =
      std::make_shared<AntiAddictionPolicy_ChinaMainLand>();
  // Declared last and so destroyed first: the subscriptions go before the policy and the clients
  // they came from.
  qm::SubscriptionBag held;
};

// The window is half open, so 20:00:00 is in and 21:00:00 is out. It is judged after conversion to
// China time: the last two rows are the same Saturday 20:30, written as 19:30 in UTC+7 and as
// 12:30 in UTC.
TEST_F(ChinaPolicyTest, AMinorPlaysFridaysWeekendsAndHolidaysFromEightToNineChinaTime) {
  Born(2011, 1, 1);  // 15 in 2026
  const struct {
    qm::DateTimeOffset now;
    bool allowed;
  } cases[] = {
      {At(2026, 3, 7, 20, 0, 0), true},     // Saturday
      {At(2026, 3, 7, 19, 59, 59), false},  // a second early
      {At(2026, 3, 7, 21, 0, 0), false},    // the end is excluded
      {At(2026, 3, 6, 20, 30, 0), true},    // Friday
      {At(2026, 3, 5, 20, 30, 0), false},   // Thursday
      {At(2026, 10, 1, 20, 30, 0), true},   // a Thursday holiday
      {At(2026, 3, 7, 20, 30, 0).ToOffset(qm::TimeSpan::FromParts(0, 7, 0, 0)), true},
      {At(2026, 3, 7, 20, 30, 0).ToOffset(qm::TimeSpan()), true},
  };
  for (const auto& c : cases) {
    const auto got = Periodic(c.now);
    EXPECT_EQ(got.IsOk(), c.allowed) << c.now.ToString();
    if (got.IsOk()) {
      // A minor who may play now still needs the poller, because the window closes at 21:00 and
      // somebody has to notice.
      EXPECT_TRUE(got.Data().NeedAntiAddictionPoller);
      EXPECT_FALSE(got.Data().NeedShowAntiAddictionPopUp);
    } else {
      // The distro is strict here, so a refusal asks for the popup and keeps polling. The login
      // test shows the same code 505 in lenient mode as a mere notice.
      EXPECT_EQ(got.Error().StatusCode, 505);
      EXPECT_TRUE(got.Error().NeedShowAntiAddictionPopUp);
      EXPECT_TRUE(got.Error().NeedAntiAddictionPoller);
      EXPECT_FALSE(got.Error().JustNotice);
    }
  }
  // The day lists are edited directly in the singleton, and the following checks see the change
  // without any reload.
  auto& config = RealNameConfigManager::Instance();
  config.WorkDays.push_back(At(2026, 3, 8, 0, 0, 0));     // a Sunday made a working day
  config.TiaoXiuDays.push_back(At(2026, 3, 9, 0, 0, 0));  // a Monday made a rest day
  config.WorkDays.push_back(At(2026, 10, 1, 0, 0, 0));
  // Sunday 8 March would normally be open and Monday 9 March closed; the two lists turn both
  // around.
  EXPECT_FALSE(Periodic(At(2026, 3, 8, 20, 30, 0)).IsOk());
  EXPECT_TRUE(Periodic(At(2026, 3, 9, 20, 30, 0)).IsOk());
  EXPECT_TRUE(Periodic(At(2026, 10, 1, 20, 30, 0)).IsOk());  // the holiday wins
  // With the switch off both lists are ignored, so 8 March is again a plain Sunday and 9 March a
  // plain Monday.
  config.GetGameConfig()->Distro->AntiAddictionChannelConfig->useTiaoxiu = false;
  EXPECT_TRUE(Periodic(At(2026, 3, 8, 20, 30, 0)).IsOk());
  EXPECT_FALSE(Periodic(At(2026, 3, 9, 20, 30, 0)).IsOk());
}

TEST_F(ChinaPolicyTest, AgeTurnsAtMidnightChinaTimeAndTheRatingGateComesFirst) {
  Born(2008, 6, 1);
  const auto eve = At(2026, 5, 31, 23, 59, 59);
  // GetAge receives just the birth time and takes today's date from the server clock, so the clock
  // must be set before the call.
  ServerTimePoller::Instance().SetServerTime(eve);
  EXPECT_EQ(policy->GetAge(realName->GetCurrentRealNameInfo()->BirthDateUnixTime), 17u);
  EXPECT_FALSE(Periodic(eve).IsOk());
  // One second later it is midnight on Monday 1 June and the player is 18. That hour lies outside
  // the minors' window, so nothing but the age can explain the permission.
  const auto birthday = Periodic(eve.AddSeconds(1));
  ASSERT_TRUE(birthday.IsOk());
  // An adult has no closing time to watch for, so no poller is requested.
  EXPECT_FALSE(birthday.Data().NeedAntiAddictionPoller);

  Born(2030, 1, 1);  // a birth date after today is no adult
  EXPECT_EQ(policy->GetAge(realName->GetCurrentRealNameInfo()->BirthDateUnixTime), 0u);
  // Thursday at 10:00 is closed to minors, so a birth date in the future must not slip through as
  // an adult's.
  EXPECT_FALSE(Periodic(At(2026, 3, 5, 10, 0, 0)).IsOk());

  auto& limits =
      *RealNameConfigManager::Instance().GetGameConfig()->Distro->AntiAddictionChannelConfig;
  // The rating gate is evaluated ahead of the time window: Saturday 20:30 is an open hour, yet age
  // 11 gets 1011 rather than permission. The limit itself passes, since 12 is not below 12.
  limits.isEnableCADPA = true;
  limits.cadpaAgeLimit = 12;
  Born(2015, 1, 1);  // 11, inside the window
  auto refused = Periodic(At(2026, 3, 7, 20, 30, 0));
  ASSERT_FALSE(refused.IsOk());
  EXPECT_EQ(refused.Error().StatusCode, 1011);
  EXPECT_NE(refused.Error().LocalizationMessage->find("实名认证为12周岁以下"), std::string::npos);
  Born(2014, 1, 1);  // 12
  EXPECT_TRUE(Periodic(At(2026, 3, 7, 20, 30, 0)).IsOk());
}

TEST_F(ChinaPolicyTest, TheLoginCheckSyncsTheCalendarAndItsRefusalFollowsStrictness) {
  // Lenient mode changes how a refusal is reported, not when it happens; the second half of this
  // test relies on that.
  RealNameConfigManager::Instance().SetStrictAntiAddictionEnabled(false);
  Born(2011, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2024, 10, 7, 20, 30, 0));  // a Monday of the week
  // The login check fetches the calendar before it judges the day. Without that download 7 October
  // 2024 would be an ordinary Monday and be refused.
  const auto got = Await(policy->CanPlayCallFromLogin(*realName, *client));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->IsOk()) << "2024-10-07 is an adjusted rest day of the sample calendar";
  auto& config = RealNameConfigManager::Instance();
  // The lookup compares China dates, so 09:00 matches an entry that is stored as midnight of that
  // day.
  EXPECT_TRUE(RealNameConfigManager::ContainsChinaDate(config.WorkDays, At(2024, 9, 29, 9, 0, 0)));
  // The vacation runs seven days from 1 October. The 5th and 6th fall on a weekend, which is open
  // anyway, so they are not listed either.
  EXPECT_EQ(config.TiaoXiuDays.size(), 2u);  // 4 and 7 October; 1 to 3 are statutory holidays
  const auto path =
      Quillmarsh::RealName::Wrapper::NetHolidayConfigurationWrapper::NetHolidayConfigCachePath();
  // The kept copy is compared byte for byte because its hash is used below. 1727712000 is midnight
  // of 1 October in China, and the two working days are Sunday 29 September and Saturday 12
  // October.
  EXPECT_EQ(
      ZaraDuz::Util::FileUtil::ReadFile(path),
      R"({"VacationDays":[{"Item1":1727712000,"Item2":7}],"WorkingDays":[1727539200,1728662400]})");

  ServerTimePoller::Instance().SetServerTime(At(2024, 10, 8, 20, 30, 0));  // Tuesday
  const auto refused = Await(policy->CanPlayCallFromLogin(*realName, *client));
  ASSERT_TRUE(refused && !refused->IsOk());
  EXPECT_EQ(refused->Error().StatusCode, 505);
  // Same code as in strict mode, but the player is just told: no poller, and JustNotice is set.
  EXPECT_FALSE(refused->Error().NeedAntiAddictionPoller);
  EXPECT_TRUE(refused->Error().JustNotice);
  const auto second = gateway->RequestsTo("/game/RealNameVacation/VacationAndWorkdayConfig.data");
  ASSERT_EQ(second.size(), 2u);
  // No copy existed at the first login, so there was nothing to compare with. The second login
  // sends the MD5 of the kept file as its tag.
  EXPECT_FALSE(second[0].HasHeader("If-None-Match"));
  EXPECT_EQ(second[1].Header("If-None-Match"), ZaraDuz::Util::FileUtil::GetMD5HashFromFile(path));
  // The second sync must neither be logged as a failure nor merge the two rest days a second time.
  EXPECT_FALSE(LogsHold("SyncNetHolidayConfig Fail"));
  EXPECT_EQ(config.TiaoXiuDays.size(), 2u);
}

TEST_F(ChinaPolicyTest, SpendingOfATwelveYearOldByBandCacheAndThrottle) {
  Born(2014, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  Reply("/Idcheck/GetPurchasedAmount", 200, R"({"amount":180})");
  // Prices are in fen, while caps and totals are in yuan. 5001 fen is 50.01 yuan, above the 50
  // allowed per purchase, and that is decided before any query for the month's total.
  auto once = Await(policy->CanPurchase(5001, *realName));
  ASSERT_TRUE(once && !once->IsOk());
  EXPECT_EQ(once->Error().StatusCode, 1004);
  EXPECT_NE(
      once->Error().LocalizationMessage.find("8周岁以上未满16周岁的用户，单次充值金额不得超过50元"
                                             "人民币，每月充值金额累计不得超过200元"),
      std::string::npos)
      << once->Error().LocalizationMessage;
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").empty());

  shown.clear();
  // 3000 fen passes the single cap, so the total is fetched: 180 + 30 = 210 is above 200, hence
  // 1005. The overlay covers the query and is hidden again even though the purchase is refused.
  auto month = Await(policy->CanPurchase(3000, *realName));
  ASSERT_TRUE(month && !month->IsOk());
  EXPECT_EQ(month->Error().StatusCode, 1005);
  EXPECT_EQ(shown, (std::vector<std::string>{"overlay 30", "hide"}));
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 1u);
  // The fetched total is kept although the purchase was refused, which is what lets the next check
  // answer without asking again.
  EXPECT_EQ(policy->GetCacheAntiAddictionCacheDataByUid("42")->MonthPurchaseAmount, 180);

  runtime.Frame(3s);
  month = Await(policy->CanPurchase(3000, *realName));
  EXPECT_EQ(month->Error().StatusCode, 1005);  // from the cache, without a query
  // 180 + 20 = 200 reaches the cap without passing it. Three seconds after the last query a new
  // one is held back, so the purchase is allowed on the kept total and marked with 1010.
  auto throttled = Await(policy->CanPurchase(2000, *realName));
  ASSERT_TRUE(throttled && throttled->IsOk());
  EXPECT_EQ(throttled->Data().StatusCode, 1010);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 1u);

  // Now eleven seconds have passed since the query, enough for the next purchase to ask the
  // service again and end with the plain code 0.
  runtime.Frame(8s);
  qm::testing::DrainMainThread();
  auto allowed = Await(policy->CanPurchase(2000, *realName));
  ASSERT_TRUE(allowed && allowed->IsOk());
  EXPECT_EQ(allowed->Data().StatusCode, 0);
  // The remainder is 200 - 180, before this purchase of 20 is taken off; counted after it, the
  // value would be 0.
  EXPECT_EQ(allowed->Data().RemainingAmount, 20);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 2u);

  Born(2019, 1, 1);  // 7
  // Below 8 a purchase is refused at any price, here one yuan, with a code of its own.
  EXPECT_EQ(Await(policy->CanPurchase(100, *realName))->Error().StatusCode, 1007);
  Born(1990, 1, 1);
  const auto adult = Await(policy->CanPurchase(999999, *realName));
  // An adult has no cap to count down from, and -100 stands in the place of a balance.
  EXPECT_EQ(adult->Data().RemainingAmount, -100);
}

TEST_F(ChinaPolicyTest, ACachedTotalCountsOnlyInItsChinaMonthAndAFailedQueryAllows) {
  Born(2009, 1, 1);  // 17: 100 per purchase, 400 a month
  // 350 + 60 = 410 is above 400, so the kept total alone is enough to refuse while it is still
  // March in China.
  policy->UpdateMonthPurchaseAmountCache("42", 350, At(2026, 3, 31, 23, 30, 0).ToUnixSeconds());
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 31, 23, 50, 0));
  EXPECT_EQ(Await(policy->CanPurchase(6000, *realName))->Error().StatusCode, 1005);
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").empty());

  // Forty minutes later it is April in China but still 31 March, 16:30, in UTC. Comparing months
  // in UTC would keep the old total and refuse without a query.
  ServerTimePoller::Instance().SetServerTime(At(2026, 4, 1, 0, 30, 0));
  Reply("/Idcheck/GetPurchasedAmount", 500, R"({"msg":"down"})");
  const auto failed = Await(policy->CanPurchase(6000, *realName));
  ASSERT_TRUE(failed && failed->IsOk());
  // The service error does not block the player: the purchase passes, and 1009 tells it apart from
  // a purchase that was really checked.
  EXPECT_EQ(failed->Data().StatusCode, 1009);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 1u);
}

TEST_F(ChinaPolicyTest, HeartbeatReportAndPruning) {
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  policy->HeartBeat(*realName, "42", "device-1");
  // HeartBeat gives the test nothing to await, so the test waits for the request to reach the
  // gateway before reading its body.
  ASSERT_TRUE(gateway->WaitForRequests(1));
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/SessionHeartBeat").at(0).body,
            R"({"sessionid":"42","deviceid":"device-1"})");

  const auto sent = Await(policy->UploadPurchasedAmountObservable(*realName, 600));
  ASSERT_TRUE(sent && sent->IsOk());
  EXPECT_EQ(sent->Data().Amount, 600);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/ChangePurchasedAmount").at(0).body, R"({"amount":600})");
  // The distro was loaded with id "2". Under another game id the identical upload is turned down
  // with 1015.
  RealNameConfigManager::Instance().GetGameConfig()->Id = "7";
  const auto refused = Await(policy->UploadPurchasedAmountObservable(*realName, 600));
  EXPECT_EQ(refused->Error().StatusCode, 1015);

  const auto now = At(2026, 3, 10, 12, 0, 0).ToUnixSeconds();
  Quillmarsh::RealName::Utils::AntiAddictionCacheDataItem item;
  item.Version = "4";
  item.Uid = "42";
  // Four starts around the limits: one second older than seven days, exactly seven days, one
  // second in the future, and a minute ago. The second and the last survive, in the order they
  // were added, so the seven-day edge is inclusive and future records are dropped.
  for (const auto start : {now - 7 * 86400 - 1, now - 7 * 86400, now + 1, now - 60}) {
    Quillmarsh::RealName::Utils::AntiAddictionPlaytimeRecord record;
    record.StartUnix = start;
    item.PlaytimeRecords.push_back(record);
  }
  policy->SetCacheAntiAddictionDataByUid("42", item);
  const auto kept = policy->GetCacheAntiAddictionCacheDataByUid("42")->PlaytimeRecords;
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].StartUnix, now - 7 * 86400);
  EXPECT_EQ(kept[1].StartUnix, now - 60);
}

TEST_F(ChinaPolicyTest, AMinorsFridayEveningEndsWithTheBlockingDialogAfterNine) {
  Born(2012, 5, 5);
  auto& clock = ServerTimePoller::Instance();
  // Starts two minutes before the window closes, so the first check allows play and a later one
  // has to refuse.
  clock.Initialize(true, At(2026, 3, 6, 20, 58, 0), 5, 60);
  std::optional<Model::CheckAntiAddictionStatus::Base> got;
  held += client->CheckStatus(clock.GetCurrentTime()).Subscribe([&](const auto& o) { got = o; });
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  // An allowed status shows no dialog but does start the poller, and the next frame brings the
  // first heartbeat.
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(AntiAddictionPoller::Instance().IsPolling());
  runtime.Frame();
  ASSERT_TRUE(gateway->WaitForRequests(gateway->Requests().size()));
  Pump([&] { return !gateway->RequestsTo("/Idcheck/SessionHeartBeat").empty(); });
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/SessionHeartBeat").size(), 1u);

  // Two minutes on, in frames of a second: the clock passes 21:00 and the next check blocks.
  for (int i = 0; i < 155 && dialogs.empty(); ++i) {
    // Small steps let each due check run close to its time. A single long frame would leave the
    // clock far past 21:00 and say nothing about when the block came.
    runtime.Frame(1s);
    qm::testing::DrainMainThread();
  }
  ASSERT_EQ(dialogs.size(), 1u);
  // A search that may match just at position 0 is a prefix test: the dialog has to be of the
  // blocking kind.
  EXPECT_EQ(dialogs[0].rfind("block ", 0), 0u);
  EXPECT_GE(clock.GetCurrentTime(), At(2026, 3, 6, 21, 0, 0));
  // The loop runs at most 155 frames of one second, and 20:58:00 plus 155 seconds is 21:00:35.
  EXPECT_LE(clock.GetCurrentTime(), At(2026, 3, 6, 21, 0, 35));

  Quillmarsh::Services::Accounts::Sdk::SdkEvents::All().LogoutAction.Invoke(true);
  // Counted after the logout, so a thousand further seconds of frames must add nothing to it.
  const auto heartbeats = gateway->RequestsTo("/Idcheck/SessionHeartBeat").size();
  runtime.Frames(10, 100s);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/SessionHeartBeat").size(), heartbeats);
  std::optional<CanPlayOutcome> later;
  held += client->CanPlayNoStrict(realName).Subscribe([&](const auto& o) { later = o; });
  ASSERT_TRUE(later && !later->IsOk());
  // After logout the check answers at once with 1016 and opens no second dialog.
  EXPECT_EQ(later->Error().StatusCode, 1016);
  EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(ChinaPolicyTest, ASilentServiceLetsThePurchaseThroughAfterTenSecondsAndClosesTheOverlay) {
  Born(2014, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  // The reply is held far longer than the policy waits, so whatever answers below cannot be the
  // service.
  gateway->Delay("/Idcheck/GetPurchasedAmount", std::chrono::seconds(60));
  auto got = std::make_shared<std::optional<CanPurchaseOutcome>>();
  held +=
      policy->CanPurchase(2000, *realName).ObserveOnMainThread().Subscribe([got](const auto& o) {
        *got = o;
      });
  // The request must be under way before time jumps; otherwise the wait might not have begun when
  // the frame passes.
  ASSERT_TRUE(gateway->WaitForRequests(1));
  EXPECT_EQ(shown, std::vector<std::string>{"overlay 30"});
  // One frame of 10.1 seconds carries the clock just over the ten-second wait, without spending
  // that time for real.
  runtime.Frame(std::chrono::milliseconds(10100));
  Pump([&] { return got->has_value(); });
  ASSERT_TRUE(*got && (*got)->IsOk());
  // Silence is treated like a failed query: allowed with 1009, and the overlay is taken down
  // rather than left over the game.
  EXPECT_EQ((*got)->Data().StatusCode, 1009);
  EXPECT_EQ(shown, (std::vector<std::string>{"overlay 30", "hide"}));
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(ChinaPolicyTest, ACalendarReplyThatHoldsNoCalendarMergesNothing) {
  using Quillmarsh::RealName::Wrapper::NetHolidayConfigurationWrapper;
  // An empty body and a bare null count as no calendar (502), while text that cannot be turned
  // into one gives 35. 70000 is above 65535, the most days a vacation pair can hold. The last body
  // is valid JSON padded with blanks until it exceeds the size limit.
  const struct {
    std::string body;
    int status;
  } cases[] = {
      {"", 502},
      {"null", 502},
      {"{\"VacationDays\":[{\"Item2\":70000}]}", 35},
      {"{not json", 35},
      // Parsed whole, so a calendar longer than a service reply may be is not read.
      {"{\"WorkingDays\":[" + std::string(qm::http::kJsonReplyLimit, ' ') + "]}", 35},
  };
  for (const auto& c : cases) {
    gateway->Override("GET", "/game/RealNameVacation/VacationAndWorkdayConfig.data",
                      [&c](const GatewayRequest&) { return GatewayReply::Json(c.body); });
    const auto got =
        Await(NetHolidayConfigurationWrapper::GetVacationAndWorkdayConfigAsync(*realName));
    ASSERT_TRUE(got && !got->IsOk()) << c.body.substr(0, 40);
    EXPECT_EQ(got->Error().StatusCode, c.status) << c.body.substr(0, 40);
  }
  // After all the bad replies no working day was merged and no copy was written, so a later login
  // does not pick up a broken calendar.
  EXPECT_TRUE(RealNameConfigManager::Instance().WorkDays.empty());
  EXPECT_FALSE(std::filesystem::exists(ZaraDuz::Util::FileUtil::HostPath(
      NetHolidayConfigurationWrapper::NetHolidayConfigCachePath())));
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(ChinaPolicyTest, ACalendarThatComesAfterTheLoginCheckStoppedWaitingServesLaterChecks) {
  Born(2011, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2024, 10, 7, 20, 30, 0));  // an adjusted rest day
  // The content host answers only when the test lets it.
  ReplyGate gate;
  gateway->Override("GET", "/game/RealNameVacation/VacationAndWorkdayConfig.data",
                    [opened = gate.opened](const GatewayRequest&) {
                      // The handler blocks the gateway's answer until the gate is released, which
                      // lets the test put the timeout and the end of the policy in between.
                      opened.wait();
                      return GatewayReply::Json(
                          R"({"VacationDays":[{"Item1":1727712000,"Item2":7}],"WorkingDays":[]})");
                    });
  auto got = std::make_shared<std::optional<CanPlayOutcome>>();
  held += policy->CanPlayCallFromLogin(*realName, *client)
              .ObserveOnMainThread()
              .Subscribe([got](const auto& o) { *got = o; });
  ASSERT_TRUE(gateway->WaitForRequests(1));
  // Takes the clock past the login check's wait, so it has to answer without the calendar. 7
  // October 2024 is then a normal Monday, hence 505.
  runtime.Frame(std::chrono::milliseconds(3100));
  Pump([&] { return got->has_value(); });
  ASSERT_TRUE(*got && !(*got)->IsOk()) << "the check answers with the lists it had";
  EXPECT_EQ((*got)->Error().StatusCode, 505);

  // The next status check replaces the policy; the download goes on without it.
  held.Clear();
  policy.reset();
  gate.Release();
  auto& config = RealNameConfigManager::Instance();
  // The late calendar still adds 4 and 7 October, and its working-day list is empty, so these two
  // rest days are the sign that the merge ran.
  EXPECT_TRUE(Pump([&] { return config.TiaoXiuDays.size() == 2; }));
  EXPECT_TRUE(
      RealNameConfigManager::ContainsChinaDate(config.TiaoXiuDays, At(2024, 10, 7, 9, 0, 0)));
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(ChinaPolicyTest, APurchaseThatExactlyReachesTheMonthsCapPassesToTheLastFen) {
  Born(2014, 1, 1);  // 12: 50 per purchase, 200 a month
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  // 150.1 travels as a 32-bit float, a little more than 150.1.
  Reply("/Idcheck/GetPurchasedAmount", 200, R"({"amount":150.1})");
  // 150.1 + 49.9 is exactly the cap of 200. Adding the widened float as it stands would land
  // slightly above 200 and refuse a purchase that is allowed.
  const auto exact = Await(policy->CanPurchase(4990, *realName));
  ASSERT_TRUE(exact);
  ASSERT_TRUE(exact->IsOk()) << exact->Error().StatusCode << " " << exact->Error().RawMessage;
  EXPECT_EQ(exact->Data().StatusCode, 0);
  EXPECT_DOUBLE_EQ(exact->Data().RemainingAmount, 49.9);
  // One fen more is refused from the kept total, without a query.
  const auto over = Await(policy->CanPurchase(4991, *realName));
  // 4991 fen makes 200.01, one fen too many.
  ASSERT_TRUE(over && !over->IsOk());
  EXPECT_EQ(over->Error().StatusCode, 1005);
  // The same price passes again because asking does not book anything: had the first call added
  // its 49.9 to the kept total, this one would be refused.
  const auto cached = Await(policy->CanPurchase(4990, *realName));
  ASSERT_TRUE(cached && cached->IsOk());
  EXPECT_EQ(cached->Data().StatusCode, 1010);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 1u);
}

// A price equal to the once cap passes and one fen more is refused, whether the cap is whole or
// is a 32-bit float a little below its decimal.
TEST_F(ChinaPolicyTest, APurchaseEqualToAOnceCapThatIsNotWholePasses) {
  Born(2014, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  Reply("/Idcheck/GetPurchasedAmount", 200, R"({"amount":0})");
  // `cap` is the limit in yuan as the configuration holds it, and `capFen` is the same amount in
  // fen, the unit of a price.
  struct Case {
    float cap;
    double capFen;
  };
  for (const Case c : {Case{99.99f, 9999}, Case{0.01f, 1}, Case{49.9f, 4990}, Case{0.07f, 7},
                       Case{33.33f, 3333}, Case{50, 5000}, Case{1.1f, 110}}) {
    for (auto& band : RealNameConfigManager::Instance().PaymentLimitChina2024) {
      // The band that starts at 8 is the one a twelve-year-old falls into. Its monthly cap is
      // raised far out of reach so that the single cap alone decides.
      if (band.AgeStart == 8) {
        band.OnceLimit = c.cap;
        band.MonthlyLimit = 100000;
      }
    }
    const auto equal = Await(policy->CanPurchase(c.capFen, *realName));
    ASSERT_TRUE(equal);
    // 99.99f is really about 99.989998, so comparing it directly with 9999 fen would refuse a
    // price equal to the cap. The test looks at permission alone, since after the first row the
    // code may be 1010 instead of 0.
    EXPECT_TRUE(equal->IsOk()) << c.cap << ": " << equal->Error().StatusCode;
    const auto over = Await(policy->CanPurchase(c.capFen + 1, *realName));
    ASSERT_TRUE(over && !over->IsOk()) << c.cap;
    EXPECT_EQ(over->Error().StatusCode, 1004) << c.cap;
  }
}

// A cap is the decimal that it is written as, also below the fen: 1000.005 lets 1000 yuan through
// and refuses 1000.01, per purchase and per month. A price that is not a number is within no cap.
TEST_F(ChinaPolicyTest, ACapBetweenTwoFenPassesTheLowerAndRefusesTheHigher) {
  Born(2014, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  Reply("/Idcheck/GetPurchasedAmount", 200, R"({"amount":0})");
  const auto now = At(2026, 3, 10, 12, 0, 0).ToUnixSeconds();
  // Sets both caps of the twelve-year-old's band. Each caller opens one with 1e9 and tests the
  // other, so a refusal can be traced to one of them.
  const auto setBand = [](float once, float monthly) {
    for (auto& band : RealNameConfigManager::Instance().PaymentLimitChina2024) {
      if (band.AgeStart == 8) {
        band.OnceLimit = once;
        band.MonthlyLimit = monthly;
      }
    }
  };
  // Folds an outcome into one number: -1 for no answer, 0 for any permission including 1009 and
  // 1010, otherwise the error code.
  const auto code = [&](double price) {
    const auto got = Await(policy->CanPurchase(price, *realName));
    return !got ? -1 : got->IsOk() ? 0 : got->Error().StatusCode;
  };
  struct Case {
    float cap;
    double lastFen;  // the highest price that passes
  };
  // A cap of 1000.005 lets 100000 fen through and stops 100001, which is 1000.01 yuan. With 0.005
  // even one fen is too much, so just a price of 0 passes.
  for (const Case c : {Case{1000.005f, 100000}, Case{0.025f, 2}, Case{0.005f, 0}, Case{0.1f, 10},
                       Case{199.99f, 19999}, Case{1000000.5f, 100000050}}) {
    SCOPED_TRACE(c.cap);
    setBand(c.cap, 1e9f);
    EXPECT_EQ(code(c.lastFen), 0);
    EXPECT_EQ(code(c.lastFen + 1), 1004);
    setBand(1e9f, c.cap);
    // A fresh total of 0 for this month gives the monthly check a known start, independent of the
    // rows before.
    policy->UpdateMonthPurchaseAmountCache("42", 0, now);
    EXPECT_EQ(code(c.lastFen), 0);
    EXPECT_EQ(code(c.lastFen + 1), 1005);
    // With 0.005 the last passing price is 0, and the step below would ask about a negative one.
    if (c.lastFen >= 1) {
      // One fen already spent moves the edge down by one fen: the price that was the last to pass
      // is now refused.
      policy->UpdateMonthPurchaseAmountCache("42", 0.01, now);
      EXPECT_EQ(code(c.lastFen - 1), 0);
      EXPECT_EQ(code(c.lastFen), 1005);
    }
  }
  // Back to ordinary caps, so that the odd prices are what is being judged. Every ordering
  // comparison with NaN is false, so a test of the form "price above cap" would let it through;
  // 1004 requires it to be refused.
  setBand(50, 200);
  EXPECT_EQ(code(std::nan("")), 1004);
  EXPECT_EQ(code(std::numeric_limits<double>::infinity()), 1004);
}

TEST_F(ChinaPolicyTest, ACapThatIsNotWholeReadsInItsShortestForm) {
  Born(2014, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
  for (auto& band : RealNameConfigManager::Instance().PaymentLimitChina2024) {
    if (band.AgeStart == 8) {
      band.OnceLimit = 49.9f;
      band.MonthlyLimit = 199.99f;
    }
  }
  // 5000 fen is 50 yuan, just above 49.9, and the refusal carries the text with both caps.
  const auto once = Await(policy->CanPurchase(5000, *realName));
  ASSERT_TRUE(once && !once->IsOk());
  EXPECT_EQ(once->Error().StatusCode, 1004);
  // Widened to double, 49.9f is 49.900001525878906. The player must read 49.9, the shortest
  // decimal that gives the same float.
  EXPECT_NE(once->Error().LocalizationMessage.find(
                "单次充值金额不得超过49.9元人民币，每月充值金额累计不得超过199.99元"),
            std::string::npos)
      << once->Error().LocalizationMessage;
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

// A kept calendar whose dates leave the years 1 to 9999 is logged and set aside, and the login
// check of a minor still answers from the download that replaces it.
TEST_F(ChinaPolicyTest, AKeptCalendarThatDoesNotConvertIsSetAsideAndTheDownloadReplacesIt) {
  using Quillmarsh::RealName::Wrapper::NetHolidayConfigurationWrapper;
  Born(2011, 1, 1);
  ServerTimePoller::Instance().SetServerTime(At(2024, 10, 7, 20, 30, 0));  // an adjusted rest day
  const auto path = NetHolidayConfigurationWrapper::NetHolidayConfigCachePath();
  const auto host = ZaraDuz::Util::FileUtil::HostPath(path);
  // The third value lies one second before the start of year 1 in UTC. The fourth is the largest
  // 64-bit integer, which leaves no room for adding an offset.
  const std::string damaged[] = {
      // 10000-01-01 UTC
      R"({"VacationDays":[{"Item1":253402300800,"Item2":1}],"WorkingDays":[]})",
      // the last day of 9999 in UTC+8, and three days on
      R"({"VacationDays":[{"Item1":253402185600,"Item2":3}],"WorkingDays":[]})",
      // before year 1
      R"({"VacationDays":[],"WorkingDays":[-62135596801]})",
      R"({"VacationDays":[],"WorkingDays":[9223372036854775807]})",
  };
  int n = 0;
  for (const auto& text : damaged) {
    std::filesystem::create_directories(host.parent_path());
    ZaraDuz::Util::FileUtil::WriteFile(path, text);
    // Old log lines are removed each round, so the message found below belongs to the current
    // text.
    runtime.ClearLines();
    const auto got = Await(policy->CanPlayCallFromLogin(*realName, *client));
    ASSERT_TRUE(got) << text;
    // From the second round on, 7 October is already in the lists from the first download. The
    // request count and the rewritten file below are what show that each round downloaded again.
    EXPECT_TRUE(got->IsOk()) << text;
    EXPECT_TRUE(LogsHold("NetHolidayConfigCache does not convert")) << text;
    const auto requests =
        gateway->RequestsTo("/game/RealNameVacation/VacationAndWorkdayConfig.data");
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(n + 1)) << text;
    // The damaged copy is no longer at the path when the request goes out, so no hash of it is
    // sent and the full calendar comes back.
    EXPECT_FALSE(requests.back().HasHeader("If-None-Match")) << text;
    auto aside = host;
    // Set-aside copies get distinct names: .damaged first, then .damaged-1, -2 and -3. An earlier
    // one is not overwritten, and each keeps its exact text.
    aside += n == 0 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
    ASSERT_TRUE(std::filesystem::exists(aside)) << text;
    EXPECT_EQ(qm::files::ReadFileText(aside), text);
    EXPECT_EQ(
        ZaraDuz::Util::FileUtil::ReadFile(path),
        R"({"VacationDays":[{"Item1":1727712000,"Item2":7}],"WorkingDays":[1727539200,1728662400]})");
    ++n;
  }
}

// A birth time in the last hours of year 9999 is a birth after today in China time: age 0, and
// every check answers.
TEST_F(ChinaPolicyTest, ABirthInTheLastHoursOfYear9999IsNoAdultAndEveryCheckAnswers) {
  // The first value is the last second of 9999 in UTC. The second is 16:00 UTC on that day,
  // already midnight of 1 January 10000 in China and the earliest moment that leaves the range.
  for (const std::int64_t birth : {std::int64_t{253402300799}, std::int64_t{253402272000}}) {
    // The record is filled by hand, because Born takes a China date at midnight and these times
    // are given as raw seconds.
    Model::RealNameInfo info;
    info.Uid = "42";
    info.BirthDateUnixTime = birth;
    realName->SetRunTimeRealNameInfo(info);
    ServerTimePoller::Instance().SetServerTime(At(2026, 3, 10, 12, 0, 0));
    EXPECT_EQ(policy->GetAge(birth), 0u);
    EXPECT_EQ(Periodic(At(2026, 3, 10, 12, 0, 0)).Error().StatusCode, 505);
    const auto login = Await(policy->CanPlayCallFromLogin(*realName, *client));
    ASSERT_TRUE(login && !login->IsOk());
    EXPECT_EQ(login->Error().StatusCode, 505);
    // Age 0 falls below 8, so the purchase check gives the same 1007 as for a seven-year-old.
    const auto purchase = Await(policy->CanPurchase(100, *realName));
    ASSERT_TRUE(purchase && !purchase->IsOk());
    EXPECT_EQ(purchase->Error().StatusCode, 1007);
  }
  // A month's total kept with such a time is not this month's.
  Born(2014, 1, 1);
  // Counted for this month, 190 + 30 = 220 would break the cap of 200. The purchase passes because
  // that total is put aside and the service reports 0.
  policy->UpdateMonthPurchaseAmountCache("42", 190, 253402300799);
  Reply("/Idcheck/GetPurchasedAmount", 200, R"({"amount":0})");
  const auto purchase = Await(policy->CanPurchase(3000, *realName));
  ASSERT_TRUE(purchase);
  EXPECT_TRUE(purchase->IsOk());
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

// Vacations of the longest length that a pair holds, overlapping, and working days repeated: each
// weekday that no statutory holiday holds is added once, each weekend working day once, the lists
// stay sorted, and merging the same calendar again (as every login does from the kept copy) adds
// nothing.
TEST_F(ChinaPolicyTest, TheLongestVacationsMergeEachDayOnceInOrder) {
  using Quillmarsh::RealName::Wrapper::NetHolidayConfigurationWrapper;
  using Quillmarsh::RealName::Wrapper::VacationAndWorkdayConfig;
  constexpr std::int64_t kDay = 86400;
  // Midnight in China on a Monday; day numbers below count from here.
  const std::int64_t first = At(2024, 1, 1, 0, 0, 0).ToUnixSeconds();
  VacationAndWorkdayConfig calendar;
  // The first pair covers days 0 to 65534, the second days 100 to 65634, and the third lies inside
  // the first. Together they span 65535 + 100 days, the range of the counting loop below.
  calendar.VacationDays = {{first, 65535}, {first + 100 * kDay, 65535}, {first, 7}};
  // 20000 entries over 5000 distinct days, so each day is named four times.
  for (int i = 0; i < 20000; ++i)
    calendar.WorkingDays.push_back(first + (i % 5000) * kDay);

  auto& config = RealNameConfigManager::Instance();
  std::size_t weekdays = 0;
  std::size_t weekends = 0;
  for (std::int64_t i = 0; i < 65535 + 100; ++i) {
    const auto day = At(2024, 1, 1, 0, 0, 0).AddDays(static_cast<double>(i));
    const auto weekday = day.DayOfWeek();
    const bool weekend = weekday == qm::DayOfWeek::Saturday || weekday == qm::DayOfWeek::Sunday;
    // Counts the expected rest days independently of the converter: weekdays that are no statutory
    // holiday.
    if (!weekend && !RealNameConfigManager::ContainsChinaDate(config.Holidays, day)) ++weekdays;
    // A working day matters just where it falls on a weekend, and the calendar names the first
    // 5000 days alone.
    if (weekend && i < 5000) ++weekends;
  }
  const auto tiaoXiu = NetHolidayConfigurationWrapper::ConvertToTiaoXiuDays(calendar);
  const auto work = NetHolidayConfigurationWrapper::ConvertToWorkDays(calendar);
  ASSERT_TRUE(tiaoXiu && work);
  EXPECT_EQ(tiaoXiu->size(), weekdays);
  EXPECT_EQ(work->size(), weekends);

  // Sizes are taken beforehand, so the checks measure what the merge adds and do not assume empty
  // lists.
  const auto workBefore = config.WorkDays.size();
  const auto tiaoXiuBefore = config.TiaoXiuDays.size();
  // The second round merges the same days again and must leave both sizes as the first round left
  // them.
  for (int round = 0; round < 2; ++round) {
    NetHolidayConfigurationWrapper::UpdateWorkDaysAndTiaoXiuDays(*work, *tiaoXiu);
    EXPECT_EQ(config.TiaoXiuDays.size(), tiaoXiuBefore + weekdays);
    EXPECT_EQ(config.WorkDays.size(), workBefore + weekends);
  }
  // Strictly less between neighbours proves both at once, ascending order and no repeated day.
  for (const auto* list : {&config.TiaoXiuDays, &config.WorkDays}) {
    for (std::size_t i = 1; i < list->size(); ++i)
      ASSERT_LT((*list)[i - 1], (*list)[i]);
  }
}

// Vacations that overlap, nest, touch, repeat, come out of order, span the year's end or start
// off midnight give the days that expanding each pair in turn gives, in the same order; a
// calendar that repeats the longest vacation thousands of times expands each day once.
TEST_F(ChinaPolicyTest, OverlappingVacationsExpandEachDayOnceInTheirOrder) {
  using Quillmarsh::RealName::Wrapper::NetHolidayConfigurationWrapper;
  using Quillmarsh::RealName::Wrapper::VacationAndWorkdayConfig;
  using Quillmarsh::RealName::Wrapper::VacationDay;
  constexpr std::int64_t kDay = 86400;
  const auto& holidays = RealNameConfigManager::Instance().Holidays;
  // Each pair in turn, a day kept when it is a weekday, no statutory holiday and not kept yet.
  const auto expected = [&](const std::vector<VacationDay>& pairs) {
    std::vector<std::int64_t> days;
    for (const auto& pair : pairs) {
      for (int i = 0; i < pair.Item2; ++i) {
        // The weekday has to be read in China time: midnight of Monday 16 December there is still
        // Sunday in UTC and would be skipped.
        const auto day = qm::DateTimeOffset::FromUnixSeconds(pair.Item1 + i * kDay)
                             .ToOffset(RealNameConfigManager::chinaOffset());
        const auto weekday = day.DayOfWeek();
        if (weekday == qm::DayOfWeek::Saturday || weekday == qm::DayOfWeek::Sunday) continue;
        if (std::find(holidays.begin(), holidays.end(), day) != holidays.end()) continue;
        // Equality is on the exact second. A vacation that starts at 01:00 therefore yields
        // entries of its own beside those of a midnight start on the same dates.
        if (std::find(days.begin(), days.end(), day.ToUnixSeconds()) != days.end()) continue;
        days.push_back(day.ToUnixSeconds());
      }
    }
    return days;
  };
  const std::int64_t d = At(2024, 12, 16, 0, 0, 0).ToUnixSeconds();  // a Monday
  // Order counts as well as content. In the row with {d + 10 * kDay, 5} first, the result opens
  // with 26, 27 and 30 December and then goes back to 16 December for the days not yet kept.
  const std::vector<std::vector<VacationDay>> cases = {
      {},
      {{d, 0}},
      {{d, 1}},
      {{d, 1}, {d, 1}, {d, 0}},
      {{d, 30}},                                       // across the year's end and 1 January
      {{d + 10 * kDay, 5}, {d, 20}},                   // the later one first, then a wider one
      {{d, 20}, {d + 5 * kDay, 3}},                    // nested
      {{d, 5}, {d + 5 * kDay, 5}, {d + 2 * kDay, 6}},  // touching, then across both
      {{d + 3 * kDay, 2}, {d, 10}, {d + 8 * kDay, 4}, {d + kDay, 1}},
      {{d, 10}, {d + 3600, 10}, {d + 5 * kDay + 3600, 10}},  // starts off midnight differ
      {{d - 40 * kDay, 60}, {d - 10 * kDay, 15}, {d + 100 * kDay, 2}, {d - 45 * kDay, 100}},
  };
  for (const auto& pairs : cases) {
    VacationAndWorkdayConfig calendar;
    calendar.VacationDays = pairs;
    const auto got = NetHolidayConfigurationWrapper::ConvertToTiaoXiuDays(calendar);
    ASSERT_TRUE(got);
    std::vector<std::int64_t> seconds;
    for (const auto& day : *got)
      seconds.push_back(day.ToUnixSeconds());
    // Comparing whole vectors checks number, values and order together.
    EXPECT_EQ(seconds, expected(pairs)) << pairs.size() << " pairs";
  }

  VacationAndWorkdayConfig once;
  once.VacationDays = {{d, 65535}};
  const auto single = NetHolidayConfigurationWrapper::ConvertToTiaoXiuDays(once);
  VacationAndWorkdayConfig repeated;
  // These pairs start on days 0 to 6 and last 65528 days, so the furthest ends on day 65533,
  // inside the single vacation of 65535 days. Walking each pair day by day would take about 1.3
  // billion steps.
  for (int i = 0; i < 20000; ++i)
    repeated.VacationDays.push_back({d + (i % 7) * kDay, 65535 - 7});
  // Adds the one day, number 65534, that the shorter pairs do not reach, so both calendars cover
  // the same days.
  repeated.VacationDays.push_back({d, 65535});
  const auto many = NetHolidayConfigurationWrapper::ConvertToTiaoXiuDays(repeated);
  ASSERT_TRUE(single && many);
  // Equal size with equal first and last day shows that the repeats neither add a day nor lose one
  // at the ends.
  ASSERT_EQ(many->size(), single->size());
  EXPECT_EQ(many->front(), single->front());
  EXPECT_EQ(many->back(), single->back());
}

}  // namespace
}  // namespace realname_test
