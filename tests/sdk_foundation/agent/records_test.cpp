/*
 * Checks the agents' records, the callback object and the main-thread queue on their own, without
 * a hub or a Java side. The records are tested for what they print, send and read back, with
 * credentials kept out of the printed forms. `SdkCallback` is tested for the order and reach of
 * its events. The dispatcher takes actions from any thread through `ExecuteUpdate` and runs them
 * on the thread that calls `RunPass`; its queue lives with the runtime, so the tests that expect
 * actions to run create one first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/json/value.h"
#include "sdk_foundation/agent/main_thread_dispatcher.h"
#include "sdk_foundation/agent/param_pay.h"
#include "sdk_foundation/agent/pay_records.h"
#include "sdk_foundation/agent/sdk_callback.h"
#include "sdk_foundation/agent/user_info.h"
#include "sdk_foundation/util/json_util.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Agent {
namespace {

using Sdk::Agent::QuillmarshMainThreadDispatcher;
using Sdk::Agent::Param::UserInfo;
using Sdk::Agent::Param::UserInfoProperties;

TEST(ParamRecordsTest, TextFormsShowOnlyWhatIsSetAndNeverACredential) {
  ParamPay pay;
  pay.orderId = "42";
  pay.productId = "gem_1";
  EXPECT_EQ(pay.ToString(), "orderId:42 productId:gem_1");
  pay.channelOrderId = "c-9";
  EXPECT_EQ(pay.ToString(), "orderId:42 productId:gem_1 thirdOrderId:c-9");
  pay.purchaseToken = "tok-secret";
  // The parts keep a fixed order whatever order they were set in: the token is set last but
  // printed before `thirdOrderId`.
  EXPECT_EQ(pay.ToString(), "orderId:42 productId:gem_1 purchaseToken:*** thirdOrderId:c-9");
  EXPECT_EQ(*pay.purchaseToken, "tok-secret") << "the field itself is unchanged";
  // The order and product labels are printed even when unset, while the other parts appear only
  // once they have a value.
  EXPECT_EQ(ParamPay{}.ToString(), "orderId: productId:");

  ParamLogin login;
  login.uid = "7";
  login.token = "t0ken";
  // A login leaves its token out altogether, where a payment prints a masked one.
  EXPECT_EQ(login.ToString(), "ParamLogin uid:7");
  login.name = "n";
  login.extra = "x";
  EXPECT_EQ(login.ToString(), "ParamLogin name:n uid:7 extra:x");

  const SdkError error("DefaultError", "bad");
  EXPECT_EQ(error.errorCode, "DefaultError");
  EXPECT_EQ(error.message, "bad");
  EXPECT_FALSE(error.exception);
}

TEST(ParamRecordsTest, UserInfoIsSentAsNineOrderedKeysWithNulls) {
  qm::testing::TestRuntime runtime;
  UserInfo info;
  // Unset fields are written as null and not left out, so the receiver finds the same nine keys
  // each time.
  EXPECT_EQ(info.ToString(),
            "{\n  \"UserId\": null,\n  \"ThirdPartyUserId\": null,\n  \"UserName\": null,\n"
            "  \"ServerId\": null,\n  \"ServerName\": null,\n  \"RoleId\": null,\n"
            "  \"RoleName\": null,\n  \"RoleLevel\": null,\n  \"Extra\": null\n}");

  UserInfoProperties role;
  role.RoleId = "r1";
  role.RoleName = "Hero";
  role.ServerName = "S";
  role.RoleLevel = "3";
  // Merges and does not replace: a field that is unset or empty in the argument keeps the stored
  // value. The second merge therefore changes only `ServerId`, and `ServerName` stays "S".
  info.SetUserInfoProperties(role);
  UserInfoProperties server;
  server.ServerId = "s9";
  server.RoleName = "";  // empty leaves the stored value
  info.SetUserInfoProperties(server);
  EXPECT_EQ(info.ServerId, "s9");
  EXPECT_EQ(info.RoleId, "r1");
  EXPECT_EQ(info.RoleName, "Hero");
  EXPECT_EQ(info.ServerName, "S");
  EXPECT_EQ(info.RoleLevel, "3");

  info.SetExtra("login-detail");
  // There are two text forms: the log form masks `Extra`, while `ToString` keeps it because that
  // is the text sent to Java.
  const auto logged = Util::JsonUtil::ParseJson(info.ToLogString());
  EXPECT_EQ(logged["Extra"].AsString(), "***");
  EXPECT_EQ(logged["RoleName"].AsString(), "Hero");
  EXPECT_EQ(Util::JsonUtil::ParseJson(info.ToString())["Extra"].AsString(), "login-detail");
}

TEST(ParamRecordsTest, PayRecordsReadAndWriteTheirJsonForms) {
  qm::testing::TestRuntime runtime;
  ParamPay pay;
  pay.orderId = "o1";
  pay.purchaseToken = "t";
  const auto text = Util::JsonUtil::ToJson(pay);
  // This form is for storing and reading back, so the purchase token is written in full, unlike in
  // `ToString`.
  EXPECT_EQ(text,
            "{\n  \"orderId\": \"o1\",\n  \"productId\": null,\n  \"purchaseToken\": \"t\",\n"
            "  \"channelOrderId\": null,\n  \"extra\": null,\n  \"dateTimeOffset\": null\n}");
  const auto back = Util::JsonUtil::ParseJson<ParamPay>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->purchaseToken, "t");
  EXPECT_FALSE(back->productId);

  const auto order = Util::JsonUtil::ParseJson<CacheOrderInfo>(
      R"({"ProductId":"p","OrderId":"9","Created_at":"2024-01-31T10:00:00+08:00"})");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->OrderId, "9");
  // A key missing from the JSON leaves the field unset instead of failing the read.
  EXPECT_FALSE(order->PurchaseToken);
  const auto extra = Util::JsonUtil::ParseJson<PingppExtra>(R"({"Channel":"alipay"})");
  EXPECT_EQ(extra->Channel, "alipay");
  const auto fail =
      Util::JsonUtil::ParseJson<PurchaseFailDetail>(R"({"Reason":"r","ErrorCode":7})");
  EXPECT_EQ(fail->ErrorCode, 7);
  // The numbers are read as enum values, 6 as `GooglePlay` and 1 as `PingXX`, and the list keeps
  // its order.
  const auto payTypes = Util::JsonUtil::ParseJson<PayAgentExtra>(R"({"supportedPayTypes":[6,1]})");
  EXPECT_EQ(payTypes->supportedPayTypes,
            (std::vector<SkuPayType>{SkuPayType::GooglePlay, SkuPayType::PingXX}));
}

TEST(SdkCallbackTest, SubscriptionsAreTokensAndRaisesFollowSubscriptionOrder) {
  SdkCallback callback;
  std::vector<std::string> seen;
  auto first = callback.onLogin.Subscribe(
      [&](const std::string& arg, SdkAgent*) { seen.push_back("a:" + arg); });
  // Has the same body as the first handler on purpose: resetting this token must remove this
  // subscription and leave its twin in place.
  auto second = callback.onLogin.Subscribe(
      [&](const std::string& arg, SdkAgent*) { seen.push_back("a:" + arg); });
  auto other = callback.onLogin.Subscribe(
      [&](const std::string& arg, SdkAgent*) { seen.push_back("b:" + arg); });
  callback.OnLogin("1", nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "a:1", "b:1"}));
  second.Reset();
  seen.clear();
  callback.OnLogin("2", nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:2", "b:2"}));

  std::vector<PayState> states;
  auto pay =
      callback.onPay.Subscribe([&](const std::optional<ParamPay>& p, PayState state, SdkAgent*) {
        EXPECT_EQ(p->orderId, "o");
        states.push_back(state);
      });
  ParamPay paid;
  paid.orderId = "o";
  // The four methods raise the same `onPay` event, and each adds its own state to the unchanged
  // payment.
  callback.OnPayCancel(paid, nullptr);
  callback.OnPayUnknown(paid, nullptr);
  callback.OnPaySuccess(paid, nullptr);
  callback.OnPayFail(paid, nullptr);
  EXPECT_EQ(states, (std::vector<PayState>{PayState::Cancel, PayState::Unknown, PayState::Success,
                                           PayState::Fail}));

  // Nothing subscribed: nothing happens.
  callback.OnDLCQueryResult("x");
  callback.OnDLCPurchaseResult("x");

  // A throwing handler stops the raise; the exception reaches the raiser.
  auto throwing = callback.onCancelUpdate.Subscribe(
      [](const std::string&) { throw std::runtime_error("handler"); });
  bool later = false;
  auto after = callback.onCancelUpdate.Subscribe([&](const std::string&) { later = true; });
  EXPECT_THROW(callback.OnCancelUpdate("u"), std::runtime_error);
  EXPECT_FALSE(later);
}

TEST(SdkCallbackTest, QueriesAndConsentHooksAnswerNothingWhenNoneIsInstalled) {
  SdkCallback callback;
  // An empty result means that nobody could be asked, which differs from a handler answering
  // false.
  EXPECT_FALSE(callback.QueryOrder(5).has_value());
  EXPECT_FALSE(callback.IsUmpFormRequired());
  callback.ShowUmpPrivacyForm();

  std::vector<std::int64_t> asked;
  // The two handlers record the id with opposite signs, so `asked` shows which of them ran and in
  // what order.
  auto no = callback.onQueryOrder.Subscribe([&](std::int64_t id) {
    asked.push_back(id);
    return qm::Task<bool>::FromResult(false);
  });
  auto yes = callback.onQueryOrder.Subscribe([&](std::int64_t id) {
    asked.push_back(-id);
    return qm::Task<bool>::FromResult(true);
  });
  const auto answer = callback.QueryOrder(5);
  ASSERT_TRUE(answer.has_value());
  // Both handlers run, but only the task of the last one is returned, so the true of `yes` hides
  // the false of `no`.
  EXPECT_TRUE(answer->Get()) << "the last handler's task";
  EXPECT_EQ(asked, (std::vector<std::int64_t>{5, -5}));
  yes.Reset();
  // With `yes` gone, the remaining handler is the last one and its false becomes the answer.
  EXPECT_FALSE(callback.QueryOrder(6)->Get());

  // The consent hooks are single functions that are assigned, not events with subscribers.
  callback.isUmpFormRequired = [] { return true; };
  EXPECT_TRUE(callback.IsUmpFormRequired());
  int shown = 0;
  callback.showUmpPrivacyForm = [&] { ++shown; };
  callback.ShowUmpPrivacyForm();
  EXPECT_EQ(shown, 1);
}

TEST(MainThreadDispatcherTest, RunsEachActionOnceInOrderAndLaterOnesNextPass) {
  qm::testing::TestRuntime runtime;
  std::vector<int> ran;
  EXPECT_TRUE(QuillmarshMainThreadDispatcher::NoUpdate());
  QuillmarshMainThreadDispatcher::ExecuteUpdate([&] { ran.push_back(1); });
  // Throws in the middle of the batch; the error is logged and the actions behind it still run.
  QuillmarshMainThreadDispatcher::ExecuteUpdate([] { throw std::runtime_error("bad action"); });
  // An empty function is accepted and must not disturb the batch either.
  QuillmarshMainThreadDispatcher::ExecuteUpdate(nullptr);
  QuillmarshMainThreadDispatcher::ExecuteUpdate([&] {
    ran.push_back(2);
    // Queued while the batch is running, so it belongs to the next pass: the first pass gives 1
    // and 2, the second gives 3.
    QuillmarshMainThreadDispatcher::ExecuteUpdate([&] { ran.push_back(3); });
  });
  EXPECT_FALSE(QuillmarshMainThreadDispatcher::NoUpdate());
  QuillmarshMainThreadDispatcher::RunPass();
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "the throwing action did not end the batch";
  EXPECT_TRUE(runtime.Logged("bad action"));
  QuillmarshMainThreadDispatcher::RunPass();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3})) << "nothing ran twice";
  QuillmarshMainThreadDispatcher::RunPass();
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_TRUE(QuillmarshMainThreadDispatcher::NoUpdate());
}

// A pass asked for from inside an action leaves the running batch alone; whatever the action
// queues afterwards runs at the next pass.
TEST(MainThreadDispatcherTest, APassFromInsideAnActionLeavesTheRunningBatchAlone) {
  qm::testing::TestRuntime runtime;
  std::vector<int> ran;
  QuillmarshMainThreadDispatcher::ExecuteUpdate([&] {
    ran.push_back(1);
    QuillmarshMainThreadDispatcher::ExecuteUpdate([&] { ran.push_back(3); });
    // Runs neither 2, which is part of the batch in progress, nor the 3 queued just above.
    QuillmarshMainThreadDispatcher::RunPass();
    // Queues 36 more actions, enough to make a growing buffer move its storage, so a running batch
    // that shared storage with the queue would be upset here.
    for (int i = 4; i < 40; ++i)
      QuillmarshMainThreadDispatcher::ExecuteUpdate([&, i] { ran.push_back(i); });
  });
  QuillmarshMainThreadDispatcher::ExecuteUpdate([&] { ran.push_back(2); });
  QuillmarshMainThreadDispatcher::RunPass();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  QuillmarshMainThreadDispatcher::RunPass();
  // Two actions ran in the first pass; the second adds 3 and the 36 from the loop, 39 in all.
  ASSERT_EQ(ran.size(), 39u);
  for (int i = 0; i < 39; ++i)
    EXPECT_EQ(ran[i], i + 1);
  EXPECT_TRUE(QuillmarshMainThreadDispatcher::NoUpdate());
}

// Ad and date reports that come on a foreign thread after the runtime has ended are dropped.
TEST(MainThreadDispatcherTest, AnActionQueuedWithoutARuntimeIsDroppedQuietly) {
  bool ran = false;
  // No runtime exists in this test, so there is no queue to take the action; the call must return
  // without throwing.
  std::thread late(
      [&] { EXPECT_NO_THROW(QuillmarshMainThreadDispatcher::ExecuteUpdate([&] { ran = true; })); });
  late.join();
  EXPECT_FALSE(ran);
}

// Queued from threads of their own while runtimes begin and end, one after another: an action
// goes into a live runtime's queue or is dropped, never into one that is going.
TEST(MainThreadDispatcherTest, ActionsQueuedAcrossManyEndsTouchNoQueueThatHasGone) {
  std::atomic<bool> done{false};
  std::vector<std::thread> sdks;
  // These threads keep queueing through the moments when a runtime begins, ends or does not exist
  // at all.
  for (int i = 0; i < 3; ++i) {
    sdks.emplace_back([&] {
      while (!done)
        QuillmarshMainThreadDispatcher::ExecuteUpdate([] {});
    });
  }
  // Each round creates a runtime, runs one pass and destroys it, giving 200 ends for the threads
  // to collide with.
  for (int round = 0; round < 200; ++round) {
    qm::testing::TestRuntime runtime;
    QuillmarshMainThreadDispatcher::RunPass();
  }
  // The threads hold `done` by reference and loop until it is set, so they have to be stopped and
  // joined before the test returns.
  done = true;
  for (auto& sdk : sdks)
    sdk.join();
}

TEST(MainThreadDispatcherTest, ActionsFromOtherThreadsRunOnTheMainThreadInEnqueueOrder) {
  qm::testing::TestRuntime runtime;
  const auto main = std::this_thread::get_id();
  // Needs no lock, because the actions that write it run inside `RunPass` on the thread that also
  // reads it.
  std::vector<int> ran;
  // Atomic because a misplaced action would write it from another thread.
  std::atomic<bool> offMain{false};
  constexpr int kCount = 200;
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      QuillmarshMainThreadDispatcher::ExecuteUpdate([&, i] {
        if (std::this_thread::get_id() != main) offMain = true;
        ran.push_back(i);
      });
    }
  });
  // Passes while the producer runs, then one after it ended.
  while (ran.size() < kCount / 2)
    QuillmarshMainThreadDispatcher::RunPass();
  // At least 100 of the 200 actions have run by now, some perhaps while others were still being
  // queued. After the join nothing more can arrive, so a single pass empties the queue.
  producer.join();
  QuillmarshMainThreadDispatcher::RunPass();
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kCount));
  // Each value equals its index, so no action was lost, repeated or moved ahead of another.
  for (int i = 0; i < kCount; ++i)
    EXPECT_EQ(ran[i], i);
  EXPECT_FALSE(offMain);
}

}  // namespace
}  // namespace ZaraDuz::Agent
