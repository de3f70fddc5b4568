/*
 * Runs the observable operators, subjects and owner scopes by hand and compares what a subscriber
 * saw with an expected list of text lines. A typical test builds a chain, passes it to
 * Recorder::Watch, pushes items through a Subject or moves the test clock, then reads the
 * recorder. Work that operators send to the main thread waits in a queue until it is drained, so
 * the timed tests use Step, which moves the clock first and drains second. Where the pool delivers
 * items in real time, the test pumps until a flag is set or a task is done before it looks at the
 * result.
 */
#include "platform/async/observable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/async/owner_scope.h"
#include "platform/async/thread_pool.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// What a subscription saw, as text: items, then "done" or "error: <what>".
template <class T>
struct Recorder {
  // Held through a shared pointer because the handlers keep their own reference: the list stays
  // alive as long as a subscription can still write to it, and copies of a recorder write to the
  // same list.
  std::shared_ptr<std::vector<std::string>> seen = std::make_shared<std::vector<std::string>>();

  // The handlers capture the pointer and not the recorder itself, so the subscription does not
  // depend on where the recorder lives or how long.
  Subscription Watch(const Observable<T>& source) const {
    return source.Subscribe(
        [seen = seen](const T& value) {
          // The test must be a compile-time one: std::to_string has no overload for a string, and
          // only a discarded branch of a template escapes being compiled for T.
          if constexpr (std::is_same_v<T, std::string>) {
            seen->push_back(value);
          } else {
            seen->push_back(std::to_string(value));
          }
        },
        [seen = seen](std::exception_ptr error) {
          seen->push_back("error: " + DescribeException(error));
        },
        [seen = seen] { seen->push_back("done"); });
  }
  const std::vector<std::string>& operator*() const { return *seen; }
  const std::vector<std::string>* operator->() const { return seen.get(); }
};

using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so every test here starts with its own runtime,
// clock and log, and nothing queued in one test reaches the next.
class Reactive : public ::testing::Test {
 protected:
  // Steps the clock, then runs what the main thread was sent.
  void Step(Clock::Duration step) {
    // The order matters. Moving the clock makes timers due, and what they deliver lands in the
    // main thread's queue; draining first would leave those deliveries waiting until the next
    // step.
    runtime_.Clock().Advance(step);
    testing::DrainMainThread();
  }

  // Lives longer than the locals of a test body, so a stream still waiting on the clock when the
  // body ends could outlast what its lambdas refer to.
  testing::TestRuntime runtime_;
};

TEST_F(Reactive, ColdChainsRunPerSubscriber) {
  int built = 0;
  // The factory runs again for each subscription, so the value of `built` tells the two runs
  // apart.
  auto source = Observables::Defer([&] {
    ++built;
    return Observables::Return(built);
  });
  // First subscriber: 1 * 10 = 10, which is not above 10, so nothing is left and the default -1
  // comes out. Second subscriber: 2 * 10 = 20 passes, and the default is not used.
  auto chain = source.Select([](const int& v) { return v * 10; })
                   .Where([](const int& v) { return v > 10; })
                   .DefaultIfEmpty(-1);
  Recorder<int> first, second;
  auto a = first.Watch(chain);
  auto b = second.Watch(chain);
  EXPECT_EQ(*first, (Lines{"-1", "done"}));
  EXPECT_EQ(*second, (Lines{"20", "done"}));
  EXPECT_EQ(built, 2);
}

TEST_F(Reactive, ASelectorThatThrowsEndsTheStreamAndFinallyRunsOnce) {
  int finals = 0;
  Subject<int> subject;
  Recorder<int> seen;
  auto sub = seen.Watch(subject.AsObservable()
                            .Select([](const int& v) {
                              // The exception leaves the selector in the middle of OnNext(2). It
                              // reaches the subscriber as an error and does not come back out of
                              // the OnNext call.
                              if (v == 2) throw ArgumentError("two");
                              return v;
                            })
                            .Finally([&] { ++finals; }));
  subject.OnNext(1);
  subject.OnNext(2);
  // Comes after the error has ended the stream, so it must leave no line in the recorder.
  subject.OnNext(3);
  EXPECT_EQ(*seen, (Lines{"1", "error: two"}));
  EXPECT_EQ(finals, 1);
  // The failure also lets go of the source, without waiting for the subscriber to unsubscribe.
  EXPECT_FALSE(subject.HasObservers());
  // Unsubscribing from a stream that has already ended must not run the Finally action a second
  // time.
  sub.Reset();
  EXPECT_EQ(finals, 1);
}

TEST_F(Reactive, FinallyRunsOnUnsubscribeAndUnsubscribingLeavesTheTaskRunning) {
  TaskCompletionSource<int> request;
  int finals = 0;
  Recorder<int> seen;
  auto sub = seen.Watch(Observables::FromTask(request.Task()).Finally([&] { ++finals; }));
  // The request is still open here, so it is the unsubscribing itself that runs Finally, not an
  // ending.
  sub.Reset();
  EXPECT_EQ(finals, 1);
  EXPECT_FALSE(request.Task().IsDone());
  // The task belongs to its source and not to the subscription, so it can still be completed; the
  // result just has no listener any more.
  request.SetResult(5);
  EXPECT_TRUE(seen->empty());
}

TEST_F(Reactive, FromTaskIsHotAndReplaysToLateSubscribers) {
  TaskCompletionSource<std::string> request;
  auto stream = Observables::FromTask(request.Task());
  Recorder<std::string> early;
  auto a = early.Watch(stream);
  // No drain follows, so the early subscriber has to get its item within this call, unlike a
  // coroutine that awaits the task on the main thread.
  request.SetResult("ok");
  Recorder<std::string> late;
  // Subscribes after the result is there and still gets both the item and the ending, since the
  // task keeps its value.
  auto b = late.Watch(stream);
  EXPECT_EQ(*early, (Lines{"ok", "done"}));
  EXPECT_EQ(*late, (Lines{"ok", "done"}));

  Recorder<int> failed;
  // A task that has failed beforehand reports its error while the subscription is being made.
  auto c = failed.Watch(
      Observables::FromTask(Task<int>::FromException(std::make_exception_ptr(TimeoutError()))));
  EXPECT_EQ(*failed, (Lines{"error: the operation has timed out"}));
}

TEST_F(Reactive, CatchTakesOnlyItsOwnType) {
  // The parameter type matches the type given to Catch. A TimeoutError is replaced by a stream of
  // one 0, while an OperationCanceledError goes through unchanged and the selector is not called.
  auto recover = [](const TimeoutError&) { return Observables::Return(0); };
  Recorder<int> caught, passed;
  auto a = caught.Watch(Observables::Throw<int>(TimeoutError()).Catch<TimeoutError>(recover));
  auto b =
      passed.Watch(Observables::Throw<int>(OperationCanceledError()).Catch<TimeoutError>(recover));
  EXPECT_EQ(*caught, (Lines{"0", "done"}));
  EXPECT_EQ(*passed, (Lines{"error: the operation was canceled"}));
}

TEST_F(Reactive, SelectManyMergesInnerStreamsAsTheyComeAndWaitsForAll) {
  Subject<int> outer;
  // Sized before use, since the items sent by `outer` are indexes into it: 0 and 1 are the valid
  // ones.
  std::vector<Subject<std::string>> inners(2);
  Recorder<std::string> seen;
  auto sub = seen.Watch(outer.AsObservable().SelectMany(
      [&](const int& i) { return inners[static_cast<std::size_t>(i)].AsObservable(); }));
  outer.OnNext(0);
  outer.OnNext(1);
  // The second inner stream speaks first, and its item must come out first: merging follows
  // arrival, not the order in which the inner streams were opened.
  inners[1].OnNext("b");
  inners[0].OnNext("a");
  outer.OnCompleted();
  // The outer stream and one inner stream are now complete, but the other inner stream is still
  // open, so "done" has to wait for it.
  inners[0].OnCompleted();
  EXPECT_EQ(*seen, (Lines{"b", "a"}));
  inners[1].OnCompleted();
  EXPECT_EQ(*seen, (Lines{"b", "a", "done"}));
}

TEST_F(Reactive, SelectManyOverTasks) {
  Recorder<int> seen;
  // Here the selector returns a task and not a stream; its single result, 4 + 1 = 5, becomes the
  // item.
  auto sub = seen.Watch(
      Observables::Return(4).SelectMany([](const int& v) { return Task<int>::FromResult(v + 1); }));
  EXPECT_EQ(*seen, (Lines{"5", "done"}));
}

TEST_F(Reactive, TakeFirstAndTakeUntil) {
  Subject<int> source;
  Subject<Unit> destroyed;
  Recorder<int> one, first, until;
  auto a = one.Watch(source.AsObservable().Take(1));
  auto b = until.Watch(source.AsObservable().TakeUntil(destroyed.AsObservable()));
  source.OnNext(7);
  // One item from the other stream is enough to complete TakeUntil; that stream does not have to
  // end. The 8 sent next finds both subscriptions finished: Take(1) ended at the 7, and TakeUntil
  // ended here.
  destroyed.OnNext(Unit{});
  source.OnNext(8);
  EXPECT_EQ(*one, (Lines{"7", "done"}));
  EXPECT_EQ(*until, (Lines{"7", "done"}));
  // First needs an item, so an empty source is an error for it and not a plain ending.
  auto c = first.Watch(Observables::Empty<int>().First());
  EXPECT_EQ(*first, (Lines{"error: the sequence has no items"}));
}

TEST_F(Reactive, SubjectsBehaviorAndReactiveProperty) {
  BehaviorSubject<int> state(1);
  Recorder<int> seen;
  // A BehaviorSubject hands its current value to a new subscriber at once, which is why "1" comes
  // before anything is sent.
  auto a = seen.Watch(state.AsObservable());
  state.OnNext(2);
  EXPECT_EQ(*seen, (Lines{"1", "2"}));
  EXPECT_EQ(state.Value(), 2);

  ReactiveProperty<std::string> name("a");
  Recorder<std::string> names;
  auto b = names.Watch(name.AsObservable());
  // Setting an equal value tells nobody, so this call adds no line. The "a" in the expected list
  // is the value handed over at subscription.
  name.SetValue("a");
  name.SetValue("b");
  // The forced form skips the comparison with the current value, which gives the second "b".
  name.SetValueAndForceNotify("b");
  EXPECT_EQ(*names, (Lines{"a", "b", "b"}));

  Subject<int> plain;
  plain.OnCompleted();
  Recorder<int> late;
  // Subscribing to a subject that has already completed delivers the ending right away; otherwise
  // a late subscriber would wait for ever.
  auto c = late.Watch(plain.AsObservable());
  EXPECT_EQ(*late, (Lines{"done"}));
}

TEST_F(Reactive, MergeZipAndWhenAllIncludingTheEmptySet) {
  Recorder<int> merged;
  // Both sources emit and finish while they are being subscribed to, so the merged order here is
  // simply the order of the list.
  auto a = merged.Watch(Observables::Merge<int>({Observables::Return(1), Observables::Return(2)}));
  EXPECT_EQ(*merged, (Lines{"1", "2", "done"}));

  // The recorder prints through std::to_string, so a list has to be reduced to a number first.
  auto count = [](const std::vector<int>& list) { return static_cast<int>(list.size()); };
  Recorder<int> emptyAll, emptyZip, all;
  // With no sources there is nothing to wait for: one empty list comes out, whose size is 0, and
  // then the ending. Code that waits for a set of requests thus goes on when the set is empty.
  auto b = emptyAll.Watch(Observables::WhenAll<int>({}).Select(count));
  auto c = emptyZip.Watch(Observables::Zip<int>({}).Select(count));
  EXPECT_EQ(*emptyAll, (Lines{"0", "done"}));
  EXPECT_EQ(*emptyZip, (Lines{"0", "done"}));

  Subject<int> left, right;
  // The list follows the order of the sources, not the order of arrival: `right` finishes first
  // with 2, yet the result is 1 * 10 + 2 = 12 and not 21.
  auto d = all.Watch(Observables::WhenAll<int>({left.AsObservable(), right.AsObservable()})
                         .Select([](const std::vector<int>& v) { return v[0] * 10 + v[1]; }));
  right.OnNext(2);
  right.OnCompleted();
  left.OnNext(1);
  // A source that has an item but has not completed could still send another, so nothing comes out
  // until `left` completes as well.
  EXPECT_TRUE(all->empty());
  left.OnCompleted();
  EXPECT_EQ(*all, (Lines{"12", "done"}));

  Subject<int> x, y;
  Recorder<int> zipped;
  auto e = zipped.Watch(Observables::Zip<int>({x.AsObservable(), y.AsObservable()})
                            .Select([](const std::vector<int>& v) { return v[0] + v[1]; }));
  x.OnNext(1);
  // This 2 has no partner yet and is held back. The pairs are 1 + 10 = 11 and then 2 + 20 = 22.
  x.OnNext(2);
  y.OnNext(10);
  // The held 2 keeps the zip open although `x` is complete. Once the 20 uses it up, no further
  // pair is possible and the zip ends, although `y` has not completed.
  x.OnCompleted();
  y.OnNext(20);
  EXPECT_EQ(*zipped, (Lines{"11", "22", "done"}));
}

TEST_F(Reactive, TimeoutFailsWithoutCancellingAndItemsRestartIt) {
  Subject<int> slow;
  Recorder<int> seen;
  // The item at 2 s moves the limit from 3 s to 5 s. At 4 s the stream is therefore still running,
  // and the last step reaches 5 s and fails it.
  auto sub = seen.Watch(slow.AsObservable().Timeout(3s));
  Step(2s);
  slow.OnNext(1);
  Step(2s);
  EXPECT_EQ(*seen, (Lines{"1"}));
  Step(1s);
  EXPECT_EQ(*seen, (Lines{"1", "error: the operation has timed out after 3000 ms"}));
  // The time-out lets go of the source but does not end it: the subject itself receives neither an
  // error nor a completion.
  EXPECT_FALSE(slow.HasObservers());
}

TEST_F(Reactive, TimeBasedOperatorsDeliverOnTheMainThreadAfterTheClockMoves) {
  Recorder<int> timer, delayed, late;
  // The timer's item is a 64-bit 0, cast to int to suit the recorder.
  auto a = timer.Watch(
      Observables::Timer(2s).Select([](const std::int64_t& v) { return static_cast<int>(v); }));
  auto b = delayed.Watch(Observables::Return(5).Delay(1s));
  int subscribed = 0;
  // The counter sits inside Defer, so it tells when the source is really subscribed to and not
  // just when its item arrives.
  auto c = late.Watch(Observables::Defer([&] {
                        ++subscribed;
                        return Observables::Return(9);
                      }).DelaySubscription(10s));
  // Moves the clock directly and not through Step, so that the moment between "due" and
  // "delivered" can be looked at.
  runtime_.Clock().Advance(2s);
  EXPECT_TRUE(timer->empty());  // due, but waiting for the main thread's queue
  testing::DrainMainThread();
  EXPECT_EQ(*timer, (Lines{"0", "done"}));
  EXPECT_EQ(*delayed, (Lines{"5", "done"}));
  EXPECT_EQ(subscribed, 0);
  // 2 s + 8 s = 10 s, exactly the delay of the subscription.
  Step(8s);
  EXPECT_EQ(*late, (Lines{"9", "done"}));
}

TEST_F(Reactive, ThrottleFirstPassesOnePerWindow) {
  Subject<int> steps;
  Recorder<int> seen;
  // The 1 at 0 ms passes and opens the window, the 2 at 200 ms falls inside it and is dropped, and
  // the 3 at 500 ms passes: an item right at the end of the window counts as outside.
  auto sub = seen.Watch(steps.AsObservable().ThrottleFirst(500ms));
  steps.OnNext(1);
  Step(200ms);
  steps.OnNext(2);
  Step(300ms);
  steps.OnNext(3);
  EXPECT_EQ(*seen, (Lines{"1", "3"}));
}

TEST_F(Reactive, RetryWaitsOnTheMainThreadBetweenAttempts) {
  int attempts = 0;
  auto flaky = Observables::Defer([&] {
    ++attempts;
    // Fails for attempts 1 and 2 and returns the number itself from 3 on, so the item shows which
    // attempt succeeded.
    return attempts < 3 ? Observables::Throw<int>(TimeoutError()) : Observables::Return(attempts);
  });
  Recorder<int> seen;
  // The first attempt runs at once, the others 500 ms after the failure before them. Stepping 499
  // ms and then 1 ms pins the wait down to the millisecond.
  auto sub = seen.Watch(flaky.Retry(-1, 500ms));
  EXPECT_EQ(attempts, 1);
  Step(499ms);
  EXPECT_EQ(attempts, 1);
  Step(1ms);
  EXPECT_EQ(attempts, 2);
  Step(500ms);
  EXPECT_EQ(*seen, (Lines{"3", "done"}));

  Recorder<int> limited;
  // Starts far below 3 so that every attempt of this run fails. Going from -10 to -8 shows that
  // the 2 counts attempts in all, not repeats after the first; without a delay both run inside the
  // subscribing call.
  attempts = -10;
  auto l = limited.Watch(flaky.Retry(2));
  EXPECT_EQ(attempts, -8);
  EXPECT_EQ(*limited, (Lines{"error: the operation has timed out"}));
}

TEST_F(Reactive, LongLivedStreamsDoNotPileUpWhatTheyHold) {
  int attempts = 0;
  auto failing = Observables::Defer([&] {
    ++attempts;
    return Observables::Throw<int>(TimeoutError());
  });
  Subject<int> clicks;
  // Observers are made directly here, without a Subscription, because the test has to read their
  // ResourceCount.
  auto retried = MakeObserver<int>({});
  failing.Retry(-1, 1s).SubscribeObserver(retried);
  auto requests = MakeObserver<int>({});
  clicks.AsObservable()
      .Delay(1s)
      .SelectMany([](const int& v) { return Observables::Return(v); })
      .SubscribeObserver(requests);
  auto delayed = MakeObserver<int>({});
  clicks.AsObservable().Delay(1s).SubscribeObserver(delayed);
  // Taken after subscribing, so the count includes what a running chain holds anyway, and the loop
  // measures growth alone.
  const auto retriedAtFirst = retried->ResourceCount();
  const auto requestsAtFirst = requests->ResourceCount();
  const auto delayedAtFirst = delayed->ResourceCount();
  for (int i = 0; i < 20; ++i) {
    // One click and one second per round: the click of a round comes out of both delays in that
    // same round, and one retry falls due.
    clicks.OnNext(i);
    Step(1s);
  }
  // One attempt at subscription plus one for each of the 20 steps.
  EXPECT_EQ(attempts, 21);
  // The margin of one allows for a resource in use at that moment. A chain that kept one finished
  // timer or inner stream per round would be about 20 above its first count.
  EXPECT_LE(retried->ResourceCount(), retriedAtFirst + 1);
  EXPECT_LE(requests->ResourceCount(), requestsAtFirst + 1);
  EXPECT_LE(delayed->ResourceCount(), delayedAtFirst + 1);
  // Retry(-1) has not ended by itself, and its source refers to `attempts`, a local of this test,
  // so it must be stopped before the body returns.
  retried->Dispose();
  requests->Dispose();
  delayed->Dispose();
}

TEST_F(Reactive, ExponentialRetryDoublesTheWaitAndCountsPerSubscription) {
  int subscriptions = 0;
  int reported = 0;
  auto failing =
      Observables::Defer([&] {
        ++subscriptions;
        return Observables::Throw<int>(TimeoutError());
      }).OnErrorExponentialRetry<TimeoutError>([&](const TimeoutError&) { ++reported; }, 3, 1s);
  Recorder<int> seen;
  auto sub = seen.Watch(failing);
  EXPECT_EQ(subscriptions, 1);
  Step(999ms);
  EXPECT_EQ(subscriptions, 1);
  Step(1ms);
  EXPECT_EQ(subscriptions, 2);
  Step(1999ms);
  EXPECT_EQ(subscriptions, 2);
  Step(1ms);
  EXPECT_EQ(subscriptions, 3);
  EXPECT_EQ(reported, 3);
  EXPECT_EQ(*seen, (Lines{"error: the operation has timed out"}));

  // Other errors pass at once; a second subscription starts its count again.
  Recorder<int> other;
  auto o = other.Watch(
      Observables::Throw<int>(ArgumentError("bad"))
          .OnErrorExponentialRetry<TimeoutError>([&](const auto&) { ++reported; }, 3, 1s));
  EXPECT_EQ(*other, (Lines{"error: bad"}));
  EXPECT_EQ(reported, 3);
  // `failing` is watched a second time. The new run makes one subscription at once and one after 1
  // s, so its wait is back at the first length and its attempts are not used up by the earlier
  // run.
  subscriptions = 0;
  Recorder<int> again;
  auto g = again.Watch(failing);
  Step(1s);
  EXPECT_EQ(subscriptions, 2);
}

TEST_F(Reactive, PublishRefCountSharesOneSubscription) {
  int subscribed = 0;
  Subject<int> feed;
  auto shared = Observables::Defer([&] {
                  ++subscribed;
                  return feed.AsObservable();
                }).Share();
  Recorder<int> a, b;
  // The first subscriber opens the one subscription to `feed`; the second joins it, so the factory
  // does not run again.
  auto sa = a.Watch(shared);
  auto sb = b.Watch(shared);
  feed.OnNext(1);
  EXPECT_EQ(subscribed, 1);
  EXPECT_EQ(*a, (Lines{"1"}));
  EXPECT_EQ(*b, (Lines{"1"}));
  // Leaving goes by count: the source is kept while `b` still listens and let go with the last
  // subscriber.
  sa.Reset();
  EXPECT_TRUE(feed.HasObservers());
  sb.Reset();
  EXPECT_FALSE(feed.HasObservers());

  // A late subscriber to a finished shared request gets the ending, not a second request.
  int requests = 0;
  auto request = Observables::Defer([&] {
                   ++requests;
                   return Observables::Return(requests);
                 }).Share();
  Recorder<int> first, late;
  auto f = first.Watch(request);
  // The request finished while `first` was subscribing. The item was sent then and is not
  // replayed, so this subscriber gets the ending alone.
  auto l = late.Watch(request);
  EXPECT_EQ(*first, (Lines{"1", "done"}));
  EXPECT_EQ(*late, (Lines{"done"}));
  EXPECT_EQ(requests, 1);
}

TEST_F(Reactive, ObserveAndSubscribeOnTheMainThread) {
  auto& pool = ThreadPool::Current();
  Subject<int> feed;
  auto onMain = std::make_shared<std::vector<bool>>();
  auto sub = feed.AsObservable().ObserveOnMainThread().Subscribe(
      [onMain](const int&) { onMain->push_back(Runtime::Current().IsMainThread()); });
  // The subject is captured by value, and items sent through the copy still reach the
  // subscription: copies share one state.
  pool.Run([feed] {
        feed.OnNext(1);
        feed.OnNext(2);
      })
      .Wait();
  // Waiting for the pool blocks the main thread without running its queue, so both items are still
  // queued there.
  EXPECT_TRUE(onMain->empty());
  testing::DrainMainThread();
  EXPECT_EQ(*onMain, (std::vector<bool>{true, true}));

  int subscribed = 0;
  auto later = Observables::Defer([&] {
                 ++subscribed;
                 return Observables::Return(1);
               }).SubscribeOnMainThread();
  // The call comes from the main thread already, yet subscribing still goes through the queue and
  // is not done inline.
  auto s = later.Subscribe();
  EXPECT_EQ(subscribed, 0);
  testing::DrainMainThread();
  EXPECT_EQ(subscribed, 1);
}

TEST_F(Reactive, ObserveOnThePoolKeepsTheOrder) {
  auto seen = std::make_shared<std::vector<int>>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto mutex = std::make_shared<std::mutex>();
  // All 200 items are sent in one go while subscribing, so they pile up for the pool, which is
  // where an order could get lost.
  auto range = Observables::Create<int>([](const ObserverPtr<int>& observer) {
    for (int i = 0; i < 200; ++i)
      observer->OnNext(i);
    observer->OnCompleted();
  });
  auto sub = range.ObserveOn(Schedulers::ThreadPool())
                 .Subscribe(
                     [seen, mutex](const int& v) {
                       std::lock_guard lock(*mutex);
                       seen->push_back(v);
                     },
                     {}, [done] { done->store(true); });
  // The flag is set by the completion handler, after the last item. If it does not come, the
  // checks below have nothing complete to look at, so the test stops here.
  ASSERT_TRUE(testing::PumpUntil([&] { return done->load(); }));
  std::lock_guard lock(*mutex);
  ASSERT_EQ(seen->size(), 200u);
  EXPECT_TRUE(std::is_sorted(seen->begin(), seen->end()));
}

TEST_F(Reactive, AwaitingAnObservableGivesItsLastItem) {
  Subject<int> feed;
  // The stream is passed as a parameter because a coroutine copies its parameters into its frame.
  // A capture would belong to the lambda object, which is gone once this statement ends.
  auto last = [](Observable<int> source) -> Task<int> {
    co_return co_await source;
  }(feed.AsObservable());
  feed.OnNext(1);
  feed.OnNext(2);
  feed.OnCompleted();
  // The awaiting coroutine goes on through the main thread's queue, so the queue has to be pumped
  // before the result is there.
  ASSERT_TRUE(testing::PumpUntilDone(last));
  EXPECT_EQ(last.Get(), 2);
  // An empty stream has no last item to give, so its task fails and does not yield a default
  // value.
  auto none = Observables::Empty<int>().ToTask();
  EXPECT_THROW(none.Get(), InvalidOperationError);
}

TEST_F(Reactive, UnhandledErrorsAndThrowingHandlersAreLogged) {
  // No error handler is passed, so the log is the one place where this failure shows.
  auto a = Observables::Throw<int>(ArgumentError("nobody listens")).Subscribe();
  EXPECT_TRUE(runtime_.Logged("nobody handled it: nobody listens"));
  Subject<int> feed;
  int calls = 0;
  auto b = feed.AsObservable().Subscribe([&](const int&) {
    ++calls;
    // A throwing item handler does not end its subscription: the exception stays out of OnNext,
    // and the second item is delivered too.
    throw ArgumentError("handler");
  });
  feed.OnNext(1);
  feed.OnNext(2);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(runtime_.Logged("item handler failed: handler"));
}

// A reply acts only for the run that asked: a login, a logout or a second login in between drops
// it, item and error alike, and ends the caller's stream; the signed-out time is a run of its own.
TEST_F(Reactive, OwnedByPassesOnlyWhileTheRunThatAskedLasts) {
  struct Case {
    const char* name;
    // Applied after the question is asked and before the reply comes.
    std::function<void(OwnerScope&)> between;
    bool error;
    Lines expected;
  };
  const Lines ended = {"error: the reply came for a session that has ended"};
  const std::vector<Case> cases = {
      {"nothing happens", [](OwnerScope&) {}, false, {"7", "done"}},
      {"a logout", [](OwnerScope& scope) { scope.End(); }, false, ended},
      {"a logout and another login",
       [](OwnerScope& scope) {
         scope.End();
         scope.Begin();
       },
       false, ended},
      {"a failure after a logout", [](OwnerScope& scope) { scope.End(); }, true, ended},
      {"a failure while the run lasts", [](OwnerScope&) {}, true, {"error: refused"}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    // Logged searches the collected lines, so those of the previous case must go, or they would
    // answer for this one.
    runtime_.ClearLines();
    OwnerScope sessions("session");
    sessions.Begin();
    Subject<int> reply;
    Recorder<int> seen;
    // The ticket is taken when the question is asked. It stands for that run alone, so a later
    // Begin does not make it current again.
    auto subscription = seen.Watch(OwnedBy(sessions.Current(), "the reply", reply.AsObservable()));
    item.between(sessions);
    if (item.error) {
      reply.OnError(std::make_exception_ptr(std::runtime_error("refused")));
    } else {
      reply.OnNext(7);
      reply.OnCompleted();
    }
    EXPECT_EQ(*seen, item.expected);
    // Compares two booleans: the line about a dropped reply must be logged in the cases that end
    // with `ended`, and must be missing in the others.
    EXPECT_EQ(runtime_.Logged("the reply came for a session that has ended and is dropped"),
              item.expected == ended);
  }

  // Asked while nobody is signed in: the signed-out time is the owner, and a login ends it.
  OwnerScope sessions("session");
  const auto signedOut = sessions.Current();
  EXPECT_TRUE(signedOut.IsCurrent());
  EXPECT_FALSE(sessions.Active());
  sessions.Begin();
  EXPECT_FALSE(signedOut.IsCurrent());
  EXPECT_TRUE(sessions.Active());
  // A default ticket belongs to no scope, not even to a signed-out time.
  EXPECT_FALSE(OwnerTicket().IsCurrent());

  // A scope that is gone (its runtime ended) owns nothing any more.
  auto gone = std::make_unique<OwnerScope>("opening");
  const auto ticket = gone->Begin();
  // The ticket outlives its scope on purpose: asking it must give "not current", and Check must
  // throw, without touching the scope that has gone.
  gone.reset();
  EXPECT_FALSE(ticket.IsCurrent());
  EXPECT_THROW(ticket.Check("a late report"), OwnerEndedError);
}

}  // namespace
}  // namespace qm
