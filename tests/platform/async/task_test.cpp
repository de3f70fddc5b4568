/*
 * Checks when tasks start, on which thread their awaiters go on, and what becomes of values,
 * failures and frames. The tests complete a task by hand through a TaskCompletionSource, the test
 * clock or the pool, and then look at coroutines that were waiting for it. A plain co_await made
 * on the main thread goes on when its queue is run; awaits made elsewhere, or through
 * ResumeAnywhere and TakeAnywhere, do not need that queue. Some tests end the runtime in an inner
 * block while the tasks live outside it, to see what is left of them.
 */
#include "platform/async/task.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/delay.h"
#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// The trace is written on both sides of the await, which shows how far the body has come. It is a
// plain pointer and must outlive the coroutine.
Task<int> Doubled(Task<int> input, std::vector<std::string>* trace) {
  trace->push_back("start");
  const int value = co_await input;
  trace->push_back("resumed");
  co_return value * 2;
}

TEST(Task, StartsAtTheCallAndResumesOnTheMainThreadThroughItsQueue) {
  testing::TestRuntime runtime;
  TaskCompletionSource<int> source;
  std::vector<std::string> trace;
  auto doubled = Doubled(source.Task(), &trace);
  EXPECT_EQ(trace, std::vector<std::string>{"start"});

  source.SetResult(21);
  // Completing on the main thread still goes through the queue, never inline.
  EXPECT_EQ(trace.size(), 1u);
  EXPECT_FALSE(doubled.IsDone());
  // RunPending returns how many entries it ran: the resumed coroutine is the single one.
  EXPECT_EQ(MainThreadQueue::Current().RunPending(), 1u);
  ASSERT_TRUE(doubled.IsDone());
  EXPECT_EQ(doubled.Get(), 42);
  // Shared state: awaiting or reading again gives the same value.
  EXPECT_EQ(doubled.Get(), 42);
  // A task can be completed once. SetResult reports a second attempt by throwing, TrySetResult by
  // returning false, and the value 42 read above stays.
  EXPECT_THROW(source.SetResult(1), InvalidOperationError);
  EXPECT_FALSE(source.TrySetResult(1));
}

Task<void> NoteWhereItResumes(Task<int> input, std::thread::id* where) {
  co_await input;
  *where = std::this_thread::get_id();
}

TEST(Task, AwaitedOffTheMainThreadResumesOnTheCompletingThread) {
  testing::TestRuntime runtime;
  TaskCompletionSource<int> source;
  std::thread::id resumedOn;
  std::thread awaiter(
      [&] { NoteWhereItResumes(source.Task(), &resumedOn).Detach("noting the thread"); });
  // Joined before the completion starts, so the await is registered by then and its thread has
  // ended. The coroutine can therefore go on only somewhere else.
  awaiter.join();
  std::thread completer([&] { source.SetResult(1); });
  // Read before the join, because a joined std::thread no longer has the id of its thread.
  const auto completerId = completer.get_id();
  completer.join();
  EXPECT_EQ(resumedOn, completerId);
}

// Counts the copies made of it; moves are free.
struct Counted {
  explicit Counted(int* copies) : copies(copies) {}
  Counted(const Counted& other) : copies(other.copies) { ++*copies; }
  // Takes over the pointer without touching the counter, so moves do not show in it.
  Counted(Counted&&) noexcept = default;
  Counted& operator=(const Counted& other) {
    copies = other.copies;
    ++*copies;
    return *this;
  }
  Counted& operator=(Counted&&) noexcept = default;
  int* copies;
};

Task<Counted> Passes(Task<Counted> input, bool take) {
  // TakeAnywhere needs an rvalue task, since it empties the shared state; the other path leaves
  // the value in place for further readers and so has to copy it.
  if (take) co_return co_await std::move(input).TakeAnywhere();
  co_return co_await input.ResumeAnywhere();
}

TEST(Task, TakeAnywhereMovesTheValueOutWhereResumeAnywhereCopiesIt) {
  testing::TestRuntime runtime;
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take ? "TakeAnywhere" : "ResumeAnywhere");
    int copies = 0;
    TaskCompletionSource<Counted> source;
    auto passed = Passes(source.Task(), take);
    source.SetResult(Counted(&copies));
    // Done without running any queue: both forms go on inside the completing call, even on the
    // main thread.
    ASSERT_TRUE(passed.IsDone());
    EXPECT_EQ(copies, take ? 0 : 1);
    // Done before the await, and failed.
    auto failed =
        Passes(Task<Counted>::FromException(std::make_exception_ptr(ArgumentError("x"))), take);
    EXPECT_THROW(failed.Get(), ArgumentError);
  }
  auto task = Task<int>::FromResult(1);
  // Takes the task by reference so that the move empties the caller's own variable, which is what
  // the Valid check looks at.
  auto taken = [](Task<int>& task) -> Task<int> {
    co_return co_await std::move(task).TakeAnywhere();
  }(task);
  EXPECT_EQ(taken.Get(), 1);
  EXPECT_FALSE(task.Valid());
}

Task<int> Throws() {
  // The co_await is what makes this a coroutine, so the exception is stored in the task. Without
  // it the function would throw at the call. The awaited task is already complete, so the body
  // runs through without a queue.
  co_await Task<void>::Completed();
  throw ArgumentError("bad body");
}

Task<int> CancelsItself() {
  co_await Task<void>::Completed();
  // This exception type marks the task as canceled and not as faulted, but Get throws it all the
  // same.
  throw OperationCanceledError();
}

TEST(Task, FaultsAndCancellationsAreKeptAndRethrown) {
  testing::TestRuntime runtime;
  auto faulted = Throws();
  EXPECT_TRUE(faulted.IsFaulted());
  EXPECT_THROW(faulted.Get(), ArgumentError);
  EXPECT_NE(faulted.Exception(), nullptr);

  auto canceled = CancelsItself();
  EXPECT_TRUE(canceled.IsCanceled());
  EXPECT_THROW(canceled.Get(), OperationCanceledError);

  EXPECT_EQ(Task<int>::FromResult(3).Get(), 3);
  EXPECT_THROW(Task<int>::FromException(std::make_exception_ptr(TimeoutError())).Get(),
               TimeoutError);
  EXPECT_TRUE(Task<void>::Canceled().IsCanceled());
  // A default-made task has no state behind it, so reading it is an error of its own kind.
  EXPECT_THROW(Task<int>().Get(), MissingObjectError);
}

TEST(Task, DroppingTheLastSourceCancelsTheTask) {
  testing::TestRuntime runtime;
  Task<std::string> task;
  {
    TaskCompletionSource<std::string> source;
    // Copies of a source stand for the same task. It is canceled when the last copy goes at the
    // end of the block with no result set, so no awaiter waits for ever.
    auto copy = source;
    task = copy.Task();
  }
  ASSERT_TRUE(task.IsCanceled());
  EXPECT_THROW(task.Get(), TaskCanceledError);
}

TEST(Task, DetachedFailuresAreLoggedAndUnobservedOnesToo) {
  testing::TestRuntime runtime;
  Throws().Detach("sending the report");
  EXPECT_TRUE(runtime.Logged("Exception: sending the report: bad body"));
  runtime.ClearLines();
  {
    // The task is dropped without anyone having read its failure, which is what gets it logged.
    auto ignored = Throws();
  }
  EXPECT_TRUE(runtime.Logged("nobody observed it: bad body"));
  runtime.ClearLines();
  {
    auto observed = Throws();
    // Reading the failure counts as observing it, so dropping the task afterwards must log
    // nothing.
    EXPECT_THROW(observed.Get(), ArgumentError);
  }
  EXPECT_TRUE(runtime.Lines().empty());
}

TEST(Task, EndingTheRuntimeDestroysFramesThatWaitForTheMainThread) {
  // Serves as a probe: the coroutine holds a copy, so the use count tells whether its frame still
  // exists.
  auto counter = std::make_shared<int>(0);
  // Declared outside the block so that the task can be asked about its state after the runtime has
  // ended.
  Task<int> outer;
  {
    testing::TestRuntime runtime;
    TaskCompletionSource<int> source;
    outer = [](Task<int> input, std::shared_ptr<int> held) -> Task<int> {
      co_return co_await input + *held;
    }(source.Task(), counter);
    source.SetResult(1);  // its continuation now waits in the main-thread queue
    EXPECT_EQ(counter.use_count(), 2);
  }
  // Back to one owner: the queue entry was never run, and ending the runtime destroyed the frame
  // together with its copy. The task does not stay pending; it counts as canceled.
  EXPECT_EQ(counter.use_count(), 1);
  EXPECT_TRUE(outer.IsCanceled());
}

TEST(Delay, CompletesWhenTheClockIsSteppedAndCancelsWithItsToken) {
  testing::TestRuntime runtime;
  auto delay = Delay(500ms);
  // One millisecond short of the delay, to show that it does not complete early.
  runtime.Clock().Advance(499ms);
  EXPECT_FALSE(delay.IsDone());
  runtime.Clock().Advance(1ms);
  EXPECT_TRUE(delay.IsSucceeded());

  CancellationSource cancel;
  auto canceled = Delay(10s, cancel.Token());
  cancel.Cancel();
  EXPECT_TRUE(canceled.IsCanceled());
  // Cancelling must also remove the 10 s timer, not just complete the task.
  EXPECT_EQ(runtime.Clock().PendingTimers(), 0u);
}

TEST(Delay, EndingTheRuntimeCancelsPendingDelaysAndTheirAwaiters) {
  Task<void> delay;
  Task<void> awaiting;
  {
    testing::TestRuntime runtime;
    delay = Delay(1h);
    // Awaits a delay that has an hour to go, so the end of the runtime finds both the delay and
    // its awaiter unfinished.
    awaiting = [](Task<void> inner) -> Task<void> { co_await inner; }(delay);
  }
  EXPECT_TRUE(delay.IsCanceled());
  EXPECT_TRUE(awaiting.IsCanceled());
}

TEST(ThreadPool, RunsOnAWorkerAndKeepsItsFailures) {
  testing::TestRuntime runtime;
  auto& pool = ThreadPool::Current();
  auto onWorker = pool.Run([&] { return pool.IsWorkerThread(); });
  ASSERT_TRUE(testing::PumpUntilDone(onWorker));
  EXPECT_TRUE(onWorker.Get());
  // The return type is spelled out because a body that only throws would be deduced as void.
  auto failing = pool.Run([]() -> int { throw ArgumentError("no"); });
  // Wait returns when the task is over, however it ended; the failure comes out of Get.
  failing.Wait();
  EXPECT_THROW(failing.Get(), ArgumentError);
}

Task<bool> ResumesOnAWorker(Task<int> input) {
  co_await input.ResumeAnywhere();
  co_return ThreadPool::Current().IsWorkerThread();
}

TEST(ThreadPool, ContinueOnPoolKeepsContinuationsOffTheCompletingThread) {
  testing::TestRuntime runtime;
  auto& pool = ThreadPool::Current();
  TaskCompletionSource<int> source;
  // The wrapped task moves its continuations to the pool when the source is completed on some
  // other thread. Three kinds hang on it: a main-thread await, a plain callback and an await that
  // may go on anywhere.
  auto task = ContinueOnPool(source.Task());
  std::vector<std::string> trace;
  auto onMain = Doubled(task, &trace);
  std::promise<bool> callbackOnWorker;
  task.OnCompleted([&] { callbackOnWorker.set_value(pool.IsWorkerThread()); });
  Task<bool> anywhere;
  std::thread awaiter([&] { anywhere = ResumesOnAWorker(task); });
  // The join makes sure the await is registered before the source is completed, and that
  // `anywhere` is written before this thread reads it.
  awaiter.join();

  std::thread completer([&] { source.SetResult(21); });
  completer.join();
  // The main thread's awaiter was posted to its queue by the completing thread itself.
  EXPECT_EQ(MainThreadQueue::Current().PendingCount(), 1u);
  // Blocks until the callback has run on its worker, so the promise is still alive when it is set.
  EXPECT_TRUE(callbackOnWorker.get_future().get());
  ASSERT_TRUE(testing::PumpUntilDone(anywhere));
  EXPECT_TRUE(anywhere.Get());
  ASSERT_TRUE(testing::PumpUntilDone(onMain));
  EXPECT_EQ(onMain.Get(), 42);

  // Completed on a worker, the continuations run there at once.
  TaskCompletionSource<int> second;
  auto onWorker = ContinueOnPool(second.Task());
  std::thread::id continuedOn;
  // Writes a plain variable without a lock. That works because the callback runs inside SetResult,
  // before the pool job returns, and the test reads it after that job is done.
  onWorker.OnCompleted([&] { continuedOn = std::this_thread::get_id(); });
  auto completedOn = pool.Run([&] {
    second.SetResult(1);
    return std::this_thread::get_id();
  });
  ASSERT_TRUE(testing::PumpUntilDone(completedOn));
  EXPECT_EQ(continuedOn, completedOn.Get());
}

}  // namespace
}  // namespace qm
