// The mail feature: the throttled attachment claim with its error table, and the notification
// poll with its admission, retries and claim event.

#include "mail/mail.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "accounts/sdk_events.h"
#include "mail_fixture.h"
#include "platform/async/observable_sources.h"
#include "platform/async/subject.h"
#include "support/async_pump.h"

namespace Quillmarsh::Services::Accounts::Features {
namespace {

using MailService::V1::GuidList;

// What an observable delivered, and on which thread.
template <class T>
struct Collected {
  // Guards the other members, since callbacks may run on a pool thread while the test asks Done()
  // from its own. Once Done() has returned true the source delivers nothing more, which is why
  // tests then read items and error without the lock.
  std::mutex mutex;
  std::vector<T> items;
  // Set together with done, so a source that fails also counts as finished; a test that cares
  // which ending it got checks this pointer.
  std::exception_ptr error;
  bool done = false;
  // Overwritten with each item, so it describes the latest delivery.
  bool onMainThread = false;

  bool Done() {
    std::lock_guard lock(mutex);
    return done;
  }
};

template <class T>
std::shared_ptr<Collected<T>> Collect(const qm::Observable<T>& source, qm::SubscriptionBag& bag) {
  // The callbacks share ownership of the record, so a delivery arriving after the test has let go
  // of its pointer still writes to live memory. The subscription itself belongs to the bag and
  // ends when that is cleared.
  auto out = std::make_shared<Collected<T>>();
  bag += source.Subscribe(
      [out](const T& item) {
        std::lock_guard lock(out->mutex);
        out->items.push_back(item);
        out->onMainThread = qm::Runtime::Current().IsMainThread();
      },
      [out](std::exception_ptr error) {
        std::lock_guard lock(out->mutex);
        out->error = error;
        out->done = true;
      },
      [out] {
        std::lock_guard lock(out->mutex);
        out->done = true;
      });
  return out;
}

// Builds a list whose length is what matters: Claimed(2) shows up later as the event line "claim
// 2" and as "result:2" in the log. Zero gives an empty list.
std::vector<ClaimedPlatformGameItems> Claimed(int sets) {
  std::vector<ClaimedPlatformGameItems> list;
  for (int i = 0; i < sets; ++i)
    list.push_back({std::to_string(i), std::nullopt});
  return list;
}

// Tests the claim against the loopback server and the notification poll against a function the
// test supplies. Throttling, spacing and retry delays follow the runtime's stepped clock, so they
// pass when a test advances it, and work queued for the main thread runs when a test pumps or
// drains it. The order list records claim events, so a test can see whether and how often a poll
// raised one.
class MailTest : public MailService::V1::testing::MailFixture {
 protected:
  void SetUp() override {
    mail = Mail::Create(Http());
    // The event registry outlives the fixture and the handler captures this, so the token is kept
    // for TearDown to take the handler off again; left in place, it would later run on a destroyed
    // fixture.
    claims = Sdk::SdkEvents::All().OnMailClaim.Add([this](const Sdk::ClaimedItems& list) {
      std::lock_guard lock(mutex);
      order.push_back("claim " + std::to_string(list.size()));
    });
  }
  void TearDown() override {
    Sdk::SdkEvents::All().OnMailClaim.Remove(claims);
    // The topic keeps every mail object, and so the HTTP client's kept connections, alive.
    Sdk::SdkEvents::All().OnMailClaimTopic.Clear();
    // Subscriptions end before the feature object is released, so polls a test left running are
    // cut off first.
    bag.Clear();
    mail.reset();
  }

  // Delivers one result per attempt from `results`, counting the attempts.
  void PollWith(std::vector<NotifyItem> results) {
    // Held by shared pointer so that copies of the poll function read one list. The position comes
    // from attempts, which belongs to the fixture and carries on from one poll to the next.
    auto shared = std::make_shared<std::vector<NotifyItem>>(std::move(results));
    mail->SetNotificationAttachmentPollingObserver([this, shared] {
      const auto index = attempts.fetch_add(1);
      // Past the end the last result repeats: with two results, attempts 0, 1 and 2 deliver
      // entries 0, 1 and 1. The list must not be empty, as size() - 1 would then wrap around.
      return qm::Observables::Return((*shared)[std::min<std::size_t>(index, shared->size() - 1)]);
    });
  }

  std::shared_ptr<Collected<AcceptItem>> Claim() {
    return Collect(mail->AcceptAttachmentsObserverable(GuidList{}), bag);
  }

  // Pumps until the claim has ended and reduces it to its code and message. A success or a missing
  // item becomes {0, "<ok>"}, so an unexpected outcome shows up in the caller's comparison instead
  // of reading an error that is not there.
  std::pair<int, std::optional<std::string>> ClaimError(
      const std::shared_ptr<Collected<AcceptItem>>& claim) {
    EXPECT_TRUE(qm::testing::PumpUntil([&] { return claim->Done(); }));
    std::lock_guard lock(claim->mutex);
    EXPECT_EQ(claim->items.size(), 1u);
    if (claim->items.empty() || claim->items[0]->IsOk()) return {0, "<ok>"};
    return {claim->items[0]->Error().StatusCode, claim->items[0]->Error().RawMessage};
  }

  std::shared_ptr<Mail> mail;
  qm::SubscriptionBag bag;
  std::atomic<int> attempts{0};
  std::mutex mutex;
  std::vector<std::string> order;
  Utils::SlotToken claims = 0;
};

TEST_F(MailTest, TheClaimIsColdRunsOnTheMainThreadAndDeliversOnThePool) {
  Reply("/Mail/AcceptAttachments", 200, R"({"errCode":1})");
  auto claim = mail->AcceptAttachmentsObserverable(GuidList{});
  // Without the drain, a count of zero could just mean that queued work had not run yet. Draining
  // shows that building the claim queued no request.
  qm::testing::DrainMainThread();
  EXPECT_EQ(server.RequestCount(), 0u);

  auto collected = Collect(claim, bag);
  EXPECT_EQ(server.RequestCount(), 0u);  // not before the main thread runs it
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return collected->Done(); }));
  ASSERT_EQ(collected->items.size(), 1u);
  ASSERT_TRUE(collected->items[0]->IsOk());
  // errCode 1 in a 200 reply is still an ok result: a partly successful claim is data for the
  // caller, not an error.
  EXPECT_EQ(collected->items[0]->Data().ErrCode, MailService::V1::MailErrCode::PartialOk);
  EXPECT_FALSE(collected->onMainThread);
  EXPECT_TRUE(runtime.Logged("[MT] AcceptAttachmentsObserverable Start！"));
  EXPECT_TRUE(runtime.Logged("[MT] AcceptAttachmentsObserverable Finish！ ErrCode:PartialOk"));
}

TEST_F(MailTest, EveryClaimFailureBecomesAnErrorResultWithItsCode) {
  struct Case {
    int status;
    std::string body;
    int code;
    std::optional<std::string> message;
  };
  // The code is normally the HTTP status, even when the body has its own "error", as in the first
  // row. A msg is used as text, so the number 3 becomes "3", and an object without one gives no
  // message. Text that is not JSON gets a generic message naming the status. JSON that is not an
  // object, such as [1], counts as an internal failure with code 100 in place of 500.
  const Case cases[] = {
      {400, R"({"error":7,"msg":"m"})", 400, "m"},
      {500, R"({"msg":"x"})", 500, "x"},
      {500, R"({})", 500, std::nullopt},
      {500, R"({"msg":3})", 500, "3"},
      {503, "plain", 503, "Internal server error, status code: 503"},
      {500, "[1]", 100, "the server's error text is no object"},
  };
  for (const auto& c : cases) {
    Reply("/Mail/AcceptAttachments", c.status, c.body);
    EXPECT_EQ(ClaimError(Claim()), (std::pair<int, std::optional<std::string>>{c.code, c.message}))
        << c.body;
    runtime.Clock().Advance(std::chrono::seconds(1));  // the bucket's tokens come back
  }
  Reply("/Mail/AcceptAttachments", 200, "[1]");
  // Here the status is fine and the body has the wrong shape, so the failure arises while parsing
  // the reply and surfaces with code 100, not 200.
  const auto unreadable = ClaimError(Claim());
  EXPECT_EQ(unreadable.first, 100);
  EXPECT_EQ(unreadable.second->rfind("Could not deserialize", 0), 0u);
  EXPECT_TRUE(runtime.Logged("Warning: [MT] AcceptAttachmentsObserverable Fail x"));
  EXPECT_TRUE(runtime.Logged("Warning: [MT] AcceptAttachmentsObserverable Fail InternalError！"));
}

TEST_F(MailTest, NoNetworkARefusedCertificateAndTheThrottle) {
  // This object's HTTP client is built without the test CA file, so the TLS handshake fails and no
  // HTTP request gets through.
  auto untrusting = Mail::Create(Http(/*trusting=*/false));
  auto refused = Collect(untrusting->AcceptAttachmentsObserverable(GuidList{}), bag);
  EXPECT_EQ(ClaimError(refused), (std::pair<int, std::optional<std::string>>{
                                     501, "Certificate AuthenticationException"}));
  EXPECT_TRUE(runtime.Logged(
      "Warning: [MT] AcceptAttachmentsObserverable Fail Certificate AuthenticationException！"));

  SetOffline();
  // The clock stands still across these three claims. The first two are admitted and fail for lack
  // of network with 30, while the third finds no token and gets 33, so the throttle decides before
  // the network is looked at.
  const auto offline = Claim();
  auto second = Claim();
  auto third = Claim();
  EXPECT_EQ(ClaimError(offline),
            (std::pair<int, std::optional<std::string>>{30, "NETWORK_UNREACHABLE"}));
  EXPECT_EQ(ClaimError(second).first, 30);
  EXPECT_EQ(ClaimError(third), (std::pair<int, std::optional<std::string>>{
                                   33, "Request too often, Please try again later."}));
  EXPECT_TRUE(runtime.Logged("[MT] AcceptAttachmentsObserverable Fail RATE_LIMITED！"));
  // Covers the refused certificate as well as the offline claims.
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(MailTest, ASuccessfulPollRaisesTheClaimEventBeforeItsResult) {
  PollWith({OkItem<std::vector<ClaimedPlatformGameItems>, GetNotifyAttachmentsError>(Claimed(2))});
  auto poll = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return poll->Done(); }));
  ASSERT_EQ(poll->items.size(), 1u);
  EXPECT_TRUE(poll->items[0]->IsOk());
  EXPECT_EQ(order, std::vector<std::string>{"claim 2"});
  EXPECT_TRUE(runtime.Logged("[MT] GetNotifyAttachmentsObservable Finish！ result:2"));

  // Spacing after the success: refused within 1 s, admitted at exactly 1 s.
  runtime.Clock().Advance(std::chrono::milliseconds(999));
  auto early = Collect(mail->GetNotifyAttachmentsObservable(1), bag);
  // Checked without pumping: a refused poll delivers its error during the subscription itself,
  // with no detour through the main thread.
  ASSERT_TRUE(early->Done());
  // The text is the same as for the rate limit, so the log line checked next is what tells the two
  // refusals apart.
  EXPECT_EQ(early->items[0]->Error().RawMessage, "Request too often, Please try again later.");
  EXPECT_TRUE(
      runtime.Logged("[MT] GetNotifyAttachmentsObservable Fail Too soon after last success！"));
  runtime.Clock().Advance(std::chrono::milliseconds(1));
  auto onTime = Collect(mail->GetNotifyAttachmentsObservable(1), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return onTime->Done(); }));
  EXPECT_TRUE(onTime->items[0]->IsOk());

  // A device clock set back before the last success starts the spacing afresh.
  runtime.Clock().Advance(std::chrono::seconds(1));  // the bucket's tokens
  // Measured naively, the time since the last success would now be about minus one year, which is
  // less than 1 s, and polls would be refused until the clock had caught up.
  runtime.Clock().SetUtc(runtime.Clock().UtcNow() - std::chrono::hours(24 * 365));
  auto afterSetBack = Collect(mail->GetNotifyAttachmentsObservable(1), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return afterSetBack->Done(); }));
  EXPECT_TRUE(afterSetBack->items[0]->IsOk());
}

TEST_F(MailTest, FailedAttemptsAreRetriedAfterOneThenTwoSecondsAndTheLastErrorIsDelivered) {
  // Two results serve three attempts, as PollWith repeats the last one; the third attempt
  // therefore fails with "last" again.
  PollWith({ErrItem<std::vector<ClaimedPlatformGameItems>>(GetNotifyAttachmentsError{"first", 7}),
            ErrItem<std::vector<ClaimedPlatformGameItems>>(GetNotifyAttachmentsError{"last", 9})});
  // The argument is the total number of attempts, not of extra ones: 3 means a first attempt, a
  // retry 1 s after it and another 2 s after that.
  auto poll = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return attempts == 1; }));
  runtime.Clock().Advance(std::chrono::milliseconds(999));
  // The drain gives a retry scheduled too early its chance to run; without it the check on the
  // next line could pass merely because nothing had been executed.
  qm::testing::DrainMainThread();
  EXPECT_EQ(attempts, 1);
  runtime.Clock().Advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return attempts == 2; }));
  runtime.Clock().Advance(std::chrono::milliseconds(1999));
  qm::testing::DrainMainThread();
  EXPECT_EQ(attempts, 2);
  runtime.Clock().Advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return poll->Done(); }));
  EXPECT_EQ(attempts, 3);
  // Earlier failures are logged as retries, and the subscriber sees one item holding the final
  // error.
  ASSERT_EQ(poll->items.size(), 1u);
  EXPECT_EQ(poll->items[0]->Error().StatusCode, 9);
  EXPECT_EQ(poll->items[0]->Error().RawMessage, "last");
  EXPECT_TRUE(runtime.Logged("[MT] GetNotifyAttachmentsObservable Retry！ err:first statusCode:7"));
  EXPECT_TRUE(runtime.Logged("[MT] GetNotifyAttachmentsObservable Retry！ err:last statusCode:9"));
  EXPECT_TRUE(runtime.Logged("[MT] GetNotifyAttachmentsObservable RetryCountExhausted！ err:last"));
  EXPECT_TRUE(order.empty());

  // One attempt only, for 0 and 1; a missing poll function is an unexpected failure.
  for (const std::uint16_t count : {0, 1}) {
    // Brings the throttle's token back before each pass, so the poll is not refused at admission.
    runtime.Clock().Advance(std::chrono::seconds(1));
    mail->SetNotificationAttachmentPollingObserver(nullptr);
    auto once = Collect(mail->GetNotifyAttachmentsObservable(count), bag);
    // The clock is not moved while waiting, so a retry delay would keep this from finishing.
    ASSERT_TRUE(qm::testing::PumpUntil([&] { return once->Done(); })) << count;
    EXPECT_EQ(once->items[0]->Error().StatusCode, 100);
    EXPECT_EQ(once->items[0]->Error().RawMessage, "no notification attachment poll is set");
  }
}

TEST_F(MailTest, AdmissionHappensAtTheCallInTheOrderTokenFlagSpacing) {
  // A subject that emits nothing keeps an admitted poll running for as long as the test needs.
  qm::Subject<NotifyItem> pending;
  mail->SetNotificationAttachmentPollingObserver([&] { return pending.AsObservable(); });
  // Not subscribed, and yet it already uses a token and marks a poll as running, since admission
  // happens in the call and not in the subscription.
  auto first = mail->GetNotifyAttachmentsObservable(3);
  auto second = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  auto third = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  // The second call takes the remaining token and then meets the running poll. The third finds no
  // token and reports the rate limit although the poll is still running, which shows that the
  // token is checked before the flag.
  ASSERT_TRUE(second->Done() && third->Done());
  EXPECT_EQ(second->items[0]->Error().RawMessage, "AlreadyPolling");
  EXPECT_EQ(third->items[0]->Error().RawMessage, "Request too often, Please try again later.");
  EXPECT_TRUE(runtime.Logged("[MT] GetNotifyAttachmentsObservable  AlreadyPolling！"));
  EXPECT_TRUE(runtime.Logged("Warning: [MT] GetNotifyAttachmentsObservable Fail RATE_LIMITED！"));

  // Dropped without a subscription: the poll no longer counts as running.
  first = {};
  runtime.Clock().Advance(std::chrono::seconds(1));
  auto next = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  // Waits until the poll has really subscribed to the subject, so that clearing the bag below cuts
  // off a poll in progress and not one still queued.
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return pending.HasObservers(); }));
  EXPECT_FALSE(next->Done());
  // An unsubscribed poll ends too.
  bag.Clear();
  runtime.Clock().Advance(std::chrono::seconds(1));
  PollWith({OkItem<std::vector<ClaimedPlatformGameItems>, GetNotifyAttachmentsError>(Claimed(0))});
  auto last = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return last->Done(); }));
  EXPECT_TRUE(last->items[0]->IsOk());
  // An empty list still raises the claim event, here as "claim 0". The polls that were dropped or
  // unsubscribed raised none.
  EXPECT_EQ(order, std::vector<std::string>{"claim 0"});
}

TEST_F(MailTest, AThrowingClaimHandlerEndsThePollWithItsFailure) {
  // Registered next to the fixture's own handler, and taken off again before the second poll,
  // which needs the event to go through.
  const auto throwing = Sdk::SdkEvents::All().OnMailClaim.Add(
      [](const Sdk::ClaimedItems&) { throw std::runtime_error("handler broke"); });
  PollWith({OkItem<std::vector<ClaimedPlatformGameItems>, GetNotifyAttachmentsError>(Claimed(1))});
  auto poll = Collect(mail->GetNotifyAttachmentsObservable(3), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return poll->Done(); }));
  Sdk::SdkEvents::All().OnMailClaim.Remove(throwing);
  // The handler's exception arrives on the observable's error path, unlike a failed attempt, which
  // is delivered as an error item.
  EXPECT_TRUE(poll->items.empty());
  ASSERT_TRUE(poll->error);
  EXPECT_EQ(attempts, 1);  // not retried
  // The second poll being admitted shows that the failure released the running flag. One second
  // also covers the spacing and the token.
  runtime.Clock().Advance(std::chrono::seconds(1));
  auto after = Collect(mail->GetNotifyAttachmentsObservable(1), bag);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return after->Done(); }));
  EXPECT_TRUE(after->items[0]->IsOk());
}

TEST_F(MailTest, TheClaimTopicRunsAPollOnEveryMailObject) {
  PollWith({OkItem<std::vector<ClaimedPlatformGameItems>, GetNotifyAttachmentsError>(Claimed(1))});
  // This poll function leaves attempts alone, so the count of 1 checked below belongs to the
  // fixture's object.
  auto other = Mail::Create(Http());
  other->SetNotificationAttachmentPollingObserver([] {
    return qm::Observables::Return(
        ErrItem<std::vector<ClaimedPlatformGameItems>>(GetNotifyAttachmentsError{"nope", 5}));
  });
  // Raising the topic once makes both objects start a poll of their own, and their outcomes are
  // independent: one succeeds while the other goes through its retries.
  Sdk::SdkEvents::MailClaimTopic();
  ASSERT_TRUE(qm::testing::PumpUntil([&] {
    return runtime.Logged("[MT]GetNotifyAttachmentsObservable By MailClaimTopic Success 1");
  }));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return attempts == 1; }));
  // The other one retries after 1 s and 2 s, then gives up.
  for (int i = 0; i < 3; ++i) {
    // Steps of 2 s cover either delay. The drain between steps lets a due retry run and schedule
    // the next one, which a single large jump would not do.
    runtime.Clock().Advance(std::chrono::seconds(2));
    qm::testing::DrainMainThread();
  }
  EXPECT_TRUE(
      runtime.Logged("Warning: [MT]GetNotifyAttachmentsObservable By MailClaimTopic Fail nope"));
  // The failing object raised no event, so the list holds the successful one alone.
  EXPECT_EQ(order, std::vector<std::string>{"claim 1"});
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Features
