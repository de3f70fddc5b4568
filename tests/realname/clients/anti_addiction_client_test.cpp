/*
 * Drives the anti-addiction client through its checks, purchase gate and poller, mostly with a
 * scripted policy in place of a real one. A test installs that policy with SetAntiAddictionPolicy,
 * and the client's calls then arrive in it, where they are written to a list and answered from
 * preset values. The tests compare that list with the dialogs shown, the log and the play records
 * in memory. The two pollers, the purchase gate and the session link are reached through
 * process-wide instances, so they must be set up or stopped explicitly. Time moves only as the
 * tests advance frames or set the server time.
 */
#include "realname/clients/anti_addiction_client.h"

#include <gtest/gtest.h>

#include <map>

#include "payments/real_name_state_manager.h"
#include "platform/async/observable_sources.h"
#include "platform/async/owner_scope.h"
#include "platform/async/subject.h"
#include "platform/base/errors.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/server_time_poller.h"
#include "realname_gateway_fixture.h"

namespace realname_test {
namespace {

using namespace std::chrono_literals;
using Quillmarsh::RealName::Client::AntiAddictionClient;
using Quillmarsh::RealName::Client::AntiAddictionClientBase;
using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Client::RealNameClientBase;
using Quillmarsh::RealName::Utils::AntiAddictionCacheDataItem;
using Quillmarsh::RealName::Utils::AntiAddictionPoller;
using Quillmarsh::RealName::Utils::ServerTimePoller;
using CanPlayOutcome = Model::CheckCanPlay::Base;

// A policy that records its calls, answers as scripted and keeps its entries in memory.
class ScriptedPolicy : public Quillmarsh::RealName::AntiAddictionPolicy::AntiAddictionPolicy {
 public:
  std::string PolicyName() const override { return "ScriptedPolicy"; }
  std::string Tag() const override { return "Scripted"; }
  std::string AntiAddictionCachePath() const override { return ""; }
  void SwitchGatewayUrl(RealNameClientBase&, const std::optional<std::string>&) override {}
  qm::Observable<CanPurchaseOutcome> CanPurchase(double price, RealNameClientBase&) override {
    // The price is cut to a whole number for the list, so 5001.0 is recorded as "purchase 5001".
    calls.push_back("purchase " + std::to_string(static_cast<int>(price)));
    return qm::Observables::Return(purchase);
  }
  qm::Observable<CanPlayOutcome> CanPlay(RealNameClientBase&, AntiAddictionClientBase&) override {
    calls.push_back("canplay");
    // A set subject wins over canPlay. The check then stays open until the test calls OnNext,
    // which lets a session end between question and answer.
    return later ? later->AsObservable() : qm::Observables::Return(canPlay);
  }
  qm::Observable<CanPlayOutcome> CanPlayCallFromLogin(RealNameClientBase&,
                                                      AntiAddictionClientBase&) override {
    // Unlike the other two checks, this one ignores later and answers from canPlay.
    calls.push_back("login");
    return qm::Observables::Return(canPlay);
  }
  qm::Observable<CanPlayOutcome> CanPlayNoStrict(RealNameClientBase&,
                                                 AntiAddictionClientBase&) override {
    calls.push_back("nostrict");
    return later ? later->AsObservable() : qm::Observables::Return(canPlay);
  }
  std::optional<AntiAddictionCacheDataItem> GetCacheAntiAddictionCacheDataByUid(
      const std::string& uid) override {
    const auto found = entries.find(uid);
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }
  void SetCacheAntiAddictionDataByUid(const std::string& uid,
                                      const AntiAddictionCacheDataItem& item) override {
    entries[uid] = item;
  }
  void RemoveTargetStartTimeGameTimeCache(const std::string& uid, std::int64_t start) override {
    // Throws before the entry is touched, so a failed removal leaves the old record where it was.
    if (diskFull) throw std::runtime_error("disk full");
    auto& records = entries[uid].PlaytimeRecords;
    std::erase_if(records, [start](const auto& r) { return r.StartUnix == start; });
  }
  std::uint32_t GetAge(std::int64_t) override { return 30; }
  bool IsAdult(std::uint32_t age) override { return age >= 18; }
  void UpdateGameTimeCache(const std::string& uid, std::int64_t start, std::int64_t now,
                           bool) override {
    // Recorded before the possible throw, so a failed write still counts as a call.
    calls.push_back("cache");
    if (diskFull) throw std::runtime_error("disk full");
    // The start time identifies a record. The same start again extends it: start 1000 and now 1030
    // give a Playtime of 30, and HasReportedTimes is left as it is. A different start appends a
    // new record, so moving a start also needs the old one removed.
    auto& records = entries[uid].PlaytimeRecords;
    for (auto& r : records) {
      if (r.StartUnix == start) {
        r.EndUnix = now;
        r.Playtime = now - start;
        return;
      }
    }
    Quillmarsh::RealName::Utils::AntiAddictionPlaytimeRecord record;
    record.StartUnix = start;
    record.EndUnix = now;
    record.Playtime = now - start;
    records.push_back(record);
  }
  void UpdateMonthPurchaseAmountCache(const std::string&, double, std::int64_t) override {}
  void HeartBeat(RealNameClientBase&, const std::string& uid, const std::string&) override {
    calls.push_back("heartbeat " + uid);
  }
  void UploadGameTime(RealNameClientBase&) override { calls.push_back("report"); }
  qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(RealNameClientBase&) override {
    return gameTime;
  }
  std::int64_t GetCaculatedDayGameTime(const std::string&, std::int64_t server) override {
    // Hands the server's figure back unchanged; the records in entries play no part in it.
    return server;
  }
  void UploadLoginInfo(RealNameClientBase&) override { calls.push_back("loginreport"); }
  qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      RealNameClientBase&, std::int64_t) override {
    return qm::Observables::Return(
        Model::UploadPurchasedAmount::Base::Ok(Model::UploadPurchasedAmountResult{}));
  }

  // Holds the calls in the order they came, so tests can check sequence as well as number. Cache
  // reads, removals and the game-time query are not listed.
  std::vector<std::string> calls;
  CanPurchaseOutcome purchase = CanPurchaseOutcome::Ok({});
  CanPlayOutcome canPlay = CanPlayOutcome::Ok({});
  // When set, the can-play checks answer when the test says.
  std::optional<qm::Subject<CanPlayOutcome>> later;
  qm::Observable<Model::GetGameTime::Base> gameTime =
      qm::Observables::Return(Model::GetGameTime::Base::Ok({}));
  std::map<std::string, AntiAddictionCacheDataItem> entries;
  // Every write of a play record fails, as on a full disk.
  bool diskFull = false;
};

class AntiAddictionClientTest : public RealNameGatewayTest {
 protected:
  // The clients below are members and exist before this body runs, so the distro and the identity
  // are supplied to clients already created. The uid "42" is the key under which play records
  // appear in the policy and the suffix of its heartbeat entries.
  AntiAddictionClientTest() {
    PutDistro(ChinaDistro(true, true, "ThirdPartyChannel"));
    Model::RealNameInfo info;
    info.Uid = "42";
    realName->SetRunTimeRealNameInfo(info);
  }

  // Compares whole entries, so a heartbeat has to be asked for together with its uid.
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(policy->calls.begin(), policy->calls.end(), call));
  }

  std::shared_ptr<RealNameClient> realName = RealNameClient::Create(http, gateway->BaseUrl());
  // Must stay declared after realName, since members are initialised in declaration order and this
  // one takes realName.
  std::shared_ptr<AntiAddictionClient> client = AntiAddictionClient::Create(realName);
  std::shared_ptr<ScriptedPolicy> policy = std::make_shared<ScriptedPolicy>();
};

TEST_F(AntiAddictionClientTest, LimitsOffPassPausesThePollerAndEveryPurchaseIsAllowed) {
  // Replaces the fixture's distro. With the second switch off, CheckStatus chooses the "NoLimit"
  // policy by itself; the scripted policy is not installed in this test.
  PutDistro(ChinaDistro(true, false));
  std::optional<Model::CheckAntiAddictionStatus::Base> got;
  auto s = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
               .Subscribe([&](const auto& o) { got = o; });
  // Read straight after Subscribe without pumping, so the check has to answer synchronously here.
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_EQ(got->Data().LocalizationMessage, "防沉迷检查通过");
  EXPECT_EQ(client->CurrenAntiAddictionPolicy->Tag(), "NoLimit");
  EXPECT_TRUE(LogsHold("[AntiAddictionPoller] Pause Polling"));
  std::optional<CanPurchaseOutcome> purchase;
  // Goes through the state manager rather than the client, because that is the gate a payment
  // asks.
  auto p = RealNameStateManager::Instance().CanPurchase(999999).Subscribe(
      [&](const auto& o) { purchase = o; });
  ASSERT_TRUE(purchase && purchase->IsOk());
  EXPECT_EQ(purchase->Data().StatusCode, 0);
  // A remaining amount of 0 comes with an Ok here, so it must not be read as an exhausted
  // allowance.
  EXPECT_EQ(purchase->Data().RemainingAmount, 0);
}

TEST_F(AntiAddictionClientTest, TheChannelPolicyFailsTheCheckWithNotImplemented) {
  PutDistro(ChinaDistro(true, true, "ThirdPartyChannel"));
  // The exception leaves CheckStatus itself; nothing subscribes, so it is not delivered as an
  // error of the returned observable.
  EXPECT_THROW(client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime()),
               qm::NotImplementedError);
  EXPECT_TRUE(LogsHold("[AntiAddictionPolicy_Channel] UploadLoginInfo"));
}

TEST_F(AntiAddictionClientTest, ARefusedPurchaseShowsTheNoticeAndPassesTheRefusalOn) {
  client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  policy->purchase = CanPurchaseOutcome::Err({1004, "Price exceed once limit", "单次不能超过50元"});
  std::optional<CanPurchaseOutcome> got;
  auto s =
      RealNameStateManager::Instance().CanPurchase(5001).Subscribe([&](const auto& o) { got = o; });
  // The refusal reaches the subscriber at once, while the notice needs the main thread to be
  // pumped. Code waiting for the answer does not wait for the dialog.
  ASSERT_TRUE(got && !got->IsOk());
  EXPECT_EQ(got->Error().StatusCode, 1004);
  Pump([&] { return !dialogs.empty(); });
  EXPECT_EQ(dialogs, std::vector<std::string>{"notice 单次不能超过50元"});
  EXPECT_EQ(policy->calls, std::vector<std::string>{"purchase 5001"});
}

TEST_F(AntiAddictionClientTest, NoStrictWithoutIdentityIs1016WithoutDialogAndAskingStartsPolling) {
  client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  // Without an identity the client answers on its own: the call list stays empty, so the policy is
  // not consulted.
  realName->ClearRunTimeRealNameInfo();
  std::optional<CanPlayOutcome> got;
  auto s = client->CanPlayNoStrict(realName).Subscribe([&](const auto& o) { got = o; });
  ASSERT_TRUE(got && !got->IsOk());
  EXPECT_EQ(got->Error().StatusCode, 1016);
  EXPECT_TRUE(got->Error().NeedAntiAddictionPoller);
  EXPECT_FALSE(got->Error().JustNotice);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(policy->calls.empty());

  Model::RealNameInfo info;
  info.Uid = "42";
  realName->SetRunTimeRealNameInfo(info);
  // Only the code and the text are set and the flags keep their defaults, yet the dialog appears
  // and polling starts.
  Model::CanPlayError refusal;
  refusal.StatusCode = 505;
  refusal.LocalizationMessage = "不在可玩时间";
  policy->canPlay = CanPlayOutcome::Err(refusal);
  got.reset();
  s = client->CanPlayNoStrict(realName).Subscribe([&](const auto& o) { got = o; });
  Pump([&] { return got.has_value(); });
  EXPECT_EQ(dialogs, std::vector<std::string>{"block 不在可玩时间"});
  EXPECT_TRUE(AntiAddictionPoller::Instance().IsPolling());
}

// A can-play answer that comes after its session has ended shows no dialog and starts no poller;
// the poller of a session stops when that session ends, also when no logout event says so.
TEST_F(AntiAddictionClientTest, MinorsChecksActOnlyForTheirSession) {
  using Quillmarsh::RealName::Utils::SignedInAccount;
  qm::OwnerScope sessions("session");
  sessions.Begin();
  // The checks look up the session through this link, so changing sessions takes effect without
  // telling the client.
  SignedInAccount::Link().Session = [&] { return sessions.Current(); };
  client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  Model::CanPlayError refusal;
  refusal.StatusCode = 505;
  refusal.LocalizationMessage = "不在可玩时间";
  // Both flags ask for a visible reaction, so the missing dialog and the idle poller below can
  // only come from the ended session.
  refusal.NeedShowAntiAddictionPopUp = true;
  refusal.NeedAntiAddictionPoller = true;
  auto& poller = AntiAddictionPoller::Instance();
  // Runs four cases: the check with and without UI, each with a plain logout and with a new
  // session taking over.
  for (const bool withUi : {false, true}) {
    for (const bool logout : {true, false}) {
      SCOPED_TRACE(std::string(withUi ? "with UI" : "no strict") + (logout ? ", logout" : ""));
      sessions.Begin();
      Model::RealNameInfo info;
      info.Uid = "42";
      realName->SetRunTimeRealNameInfo(info);
      poller.PausePolling();
      dialogs.clear();
      // A fresh subject for each round, so an answer given here cannot reach a check from an
      // earlier round.
      policy->later.emplace();
      std::exception_ptr ended;
      auto check =
          withUi ? client->CanPlayWithUI(realName, client) : client->CanPlayNoStrict(realName);
      auto s = check.Subscribe([](const auto&) { ADD_FAILURE() << "answered"; },
                               [&](std::exception_ptr e) { ended = e; });
      // On logout no session follows; otherwise Begin replaces the old one without any End call.
      // The cast gives both arms of the conditional the type void.
      logout ? sessions.End() : static_cast<void>(sessions.Begin());
      // The answer arrives only now, after the session that asked is gone. The subscriber must
      // receive OwnerEndedError rather than the refusal.
      policy->later->OnNext(CanPlayOutcome::Err(refusal));
      Pump([&] { return ended != nullptr; });
      ASSERT_TRUE(ended);
      EXPECT_THROW(std::rethrow_exception(ended), qm::OwnerEndedError);
      EXPECT_TRUE(dialogs.empty());
      EXPECT_FALSE(poller.IsPolling());
    }
  }
  // Checks answer directly again, which the polling part below needs, as nobody would call OnNext
  // for it.
  policy->later.reset();

  // A purchase refusal whose dialog would come after the session has ended passes the refusal on
  // and shows nothing.
  policy->purchase = CanPurchaseOutcome::Err({1004, "Price exceed once limit", "单次不能超过50元"});
  dialogs.clear();
  std::optional<CanPurchaseOutcome> refused;
  auto purchase = RealNameStateManager::Instance().CanPurchase(5001).Subscribe(
      [&](const auto& o) { refused = o; });
  ASSERT_TRUE(refused && !refused->IsOk());
  // The refusal has been delivered but its dialog is still waiting for the main thread. Changing
  // the session before the drain is what must suppress it.
  sessions.Begin();
  qm::testing::DrainMainThread();
  EXPECT_TRUE(dialogs.empty());

  sessions.Begin();
  poller.StartPolling(realName, client, 30);
  // One frame of 31 s passes the 30 s interval, so at least one check has run in the live session.
  runtime.Frame(31s);
  const auto checks = Count("canplay");
  EXPECT_GE(checks, 1);
  sessions.End();
  // These two frames cover 62 s, enough for two more checks if the poller had outlived its
  // session. The count must stay as it was.
  runtime.Frame(31s);
  runtime.Frame(31s);
  EXPECT_FALSE(poller.IsPolling());
  EXPECT_EQ(Count("canplay"), checks);
  // The lambda refers to the local sessions, so the link is cleared before that object goes out of
  // scope.
  SignedInAccount::Link().Session = nullptr;
}

TEST_F(AntiAddictionClientTest, PollerTimersRunOnRealTimeAndDueOnesRunOnceAfterAPause) {
  client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  // Moves the engine clock away from zero first, so the expected times below must hold relative to
  // StartPolling and not to engine start.
  runtime.Frame(100s);
  auto& poller = AntiAddictionPoller::Instance();
  poller.StartPolling(realName, client, 30);
  runtime.Frame();
  // The first frame after the start runs these three at once and in this order; the can-play check
  // instead waits a full interval.
  EXPECT_EQ(policy->calls, (std::vector<std::string>{"report", "cache", "heartbeat 42"}));
  runtime.Frames(29, 1s);
  EXPECT_EQ(Count("canplay"), 0);
  runtime.Frame(1s);
  qm::testing::DrainMainThread();
  EXPECT_EQ(Count("canplay"), 1);
  runtime.Frames(150, 1s);  // to about 280 s
  // About 30 + 150 = 180 s after the start the cache has been written a second time, while the
  // report has not yet repeated.
  EXPECT_EQ(Count("cache"), 2);
  EXPECT_EQ(Count("report"), 1);
  runtime.Frames(120, 1s);  // to about 400 s
  // Another 120 s brings it to about 300 s after the start, and by then report and heartbeat have
  // both run twice.
  EXPECT_EQ(Count("report"), 2);
  EXPECT_EQ(Count("heartbeat 42"), 2);

  poller.PausePolling();
  policy->calls.clear();
  // Lets 1000 s pass while paused, several times the periods seen above.
  runtime.Frames(10, 100s);
  EXPECT_TRUE(policy->calls.empty());
  poller.StartPolling(realName, client, 30);
  runtime.Frame();
  // Overdue timers run once after the pause, not once per missed period. The can-play interval
  // begins anew, so 20 s later there is still no check.
  EXPECT_EQ(policy->calls, (std::vector<std::string>{"report", "cache", "heartbeat 42"}));
  runtime.Frames(20, 1s);
  EXPECT_EQ(Count("canplay"), 0);
}

TEST_F(AntiAddictionClientTest, AClockJumpReplacesTheRecordKeepingItsReportedSecondsAndRealStart) {
  client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  auto& clock = ServerTimePoller::Instance();
  const std::int64_t start = 1'772'000'000;
  client->StartNewPlayTimeRecord(start);
  const float realStart = client->StartRealtimeSinceStartup;
  // Marks 20 seconds as already reported, so that the replacement record can be seen to take them
  // over instead of starting from 0.
  policy->entries["42"].PlaytimeRecords.at(0).HasReportedTimes = 20;
  AntiAddictionPoller::Instance().StartPolling(realName, client, 30);
  runtime.Frame(30s);

  clock.SetServerTime(qm::DateTimeOffset::FromUnixSeconds(start + 150));
  EXPECT_EQ(client->StartUnixTime, start);  // 150 s against about 30 s: exactly 120 apart or less

  // The server now says 400 s have passed and the real-time clock about 30, a gap of 370 s and
  // beyond the tolerance. The start moves to server time minus real elapsed time: start + 400 - 30
  // = start + 370.
  clock.SetServerTime(qm::DateTimeOffset::FromUnixSeconds(start + 400));
  const auto newStart = client->StartUnixTime;
  EXPECT_NEAR(static_cast<double>(newStart), static_cast<double>(start + 400 - 30), 1.0);
  // The real-time start stays put because elapsed time is measured from it; resetting it would
  // lose the 30 s already played.
  EXPECT_EQ(client->StartRealtimeSinceStartup, realStart);
  const auto& records = policy->entries["42"].PlaytimeRecords;
  // One record means the old one was removed and not left beside the new one, which would count
  // the same play twice.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].StartUnix, newStart);
  EXPECT_EQ(records[0].HasReportedTimes, 20);
  EXPECT_TRUE(LogsHold("Try Repair StartTimeGameTimeCache,The prediction start time is: "));

  // The next server time agrees with the repaired record: no second repair.
  runtime.Frame(200s);
  // Real time since the start is now about 230 s, and start + 600 less the repaired start + 370 is
  // also 230, so the clocks agree.
  clock.SetServerTime(qm::DateTimeOffset::FromUnixSeconds(start + 600));
  EXPECT_EQ(client->StartUnixTime, newStart);

  AntiAddictionPoller::Instance().PausePolling();
  // This lies about 1370 s before the repaired start, yet nothing moves, because repairs happen
  // only while polling.
  clock.SetServerTime(qm::DateTimeOffset::FromUnixSeconds(start - 1000));
  EXPECT_EQ(client->StartUnixTime, newStart);
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(AntiAddictionClientTest, AClockJumpOnAFullDiskIsLoggedAndTheRecordStillMoves) {
  client->SetAntiAddictionPolicy(policy, false, std::nullopt);
  const std::int64_t start = 1'772'000'000;
  client->StartNewPlayTimeRecord(start);
  AntiAddictionPoller::Instance().StartPolling(realName, client, 30);
  runtime.Frame(30s);
  // Set only after the record exists and polling has begun, so the failing writes are those of the
  // repair.
  policy->diskFull = true;
  // The repair runs inside SetServerTime, so an escaping write error would hit whoever delivers
  // the server time. It must end in the log, while the start in memory still moves to start + 370.
  EXPECT_NO_THROW(
      ServerTimePoller::Instance().SetServerTime(qm::DateTimeOffset::FromUnixSeconds(start + 400)));
  EXPECT_NEAR(static_cast<double>(client->StartUnixTime), static_cast<double>(start + 370), 1.0);
  EXPECT_TRUE(LogsHold("Save play record failed"));
}

}  // namespace
}  // namespace realname_test
