/*
 * Checks that a Runtime makes one object per type on demand, hands the same one back and, at its
 * end, stops them all before it destroys any. It then covers what hangs on a runtime: slots for
 * types that share a name across two files, events with their subscription tokens, the console's
 * log lines, and the stepped and system clocks. Since just one Runtime may live at a time, each
 * test that needs one builds it in its own scope. The slot-name tests work together with functions
 * defined in local_slot_other_file.cpp.
 */
#include "platform/base/runtime.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/base/console.h"
#include "platform/base/event.h"
#include "platform/base/log_line.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

// The destructor writes through `log`, so the pointer must be set, and the vector alive, when the
// runtime goes.
struct Order {
  std::vector<std::string>* log;
  std::string name;
  ~Order() { log->push_back("destroy " + name); }
};

// Starts with a null `log`, because a slot's constructor receives just the Runtime; the test must
// fill it in before Second is made or the runtime ends.
struct First : Order {
  explicit First(Runtime&) : Order{nullptr, "first"} {}
  void Stop() { log->push_back("stop first"); }
};
// Asking for First in the constructor fixes the order: First exists before Second and is therefore
// stopped and destroyed after it.
struct Second : Order {
  explicit Second(Runtime& runtime) : Order{runtime.Get<First>().log, "second"} {}
  void Stop() { log->push_back("stop second"); }
};

TEST(Runtime, StopsEverySlotBeforeDestroyingAnyNewestFirst) {
  // Declared outside the inner block so that it outlives the runtime, whose teardown writes the
  // entries checked below.
  std::vector<std::string> log;
  {
    testing::TempFolder folder;
    Runtime runtime({.deviceFolder = folder.Path()});
    // Must come before Get<Second>(), which copies this pointer when it constructs its object.
    runtime.Get<First>().log = &log;
    runtime.Get<Second>();
    // A repeated Get finds the existing object, and TryGet gives its address.
    EXPECT_EQ(&runtime.Get<First>(), runtime.TryGet<First>());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"stop second", "stop first", "destroy second",
                                           "destroy first"}));
}

TEST(Runtime, OneAtATimeAndCurrentThrowsWithoutOne) {
  EXPECT_THROW(Runtime::Current(), MissingObjectError);
  testing::TempFolder folder;
  {
    Runtime runtime({.deviceFolder = folder.Path()});
    EXPECT_EQ(&Runtime::Current(), &runtime);
    // The refused second Runtime must leave the first in place; the block then ends, and
    // TryCurrent has to be null again.
    EXPECT_THROW(Runtime({.deviceFolder = folder.Path()}), InvalidOperationError);
  }
  EXPECT_EQ(Runtime::TryCurrent(), nullptr);
}

// Abstract, so the runtime cannot construct one by itself; Get depends on an earlier Set.
struct Port {
  virtual ~Port() = default;
  virtual int Answer() = 0;
};

TEST(Runtime, APortWithNoDefaultMustBeSupplied) {
  testing::TestRuntime test;
  EXPECT_THROW(test.Get().Get<Port>(), MissingObjectError);
  struct Fake : Port {
    int Answer() override { return 42; }
  };
  test.Get().Set<Port>(std::make_unique<Fake>());
  EXPECT_EQ(test.Get().Get<Port>().Answer(), 42);
  // A slot that is already filled refuses a replacement, so references handed out earlier keep
  // pointing at a live object.
  EXPECT_THROW(test.Get().Set<Port>(std::make_unique<Fake>()), InvalidOperationError);
}

// Starts at 1 where the other file's type starts at 100, so a shared slot would show up as a wrong
// number.
struct LocalCounter {
  int value = 1;
};

}  // namespace

// These stand outside the unnamed namespace because they need external linkage to reach the
// definitions in the other file.
int& OtherFilesLocalCounter(Runtime& runtime);
std::string& OtherFilesStaticFunctionCounter(Runtime& runtime);
std::string& OtherFilesUnnamedCounter(Runtime& runtime);

// As in local_slot_other_file.cpp: the same names, this file's own types.
static std::string& CounterOfAStaticFunction(Runtime& runtime) {
  struct Counter {
    std::string value = "this file's";
  };
  return runtime.Get<Counter>().value;
}

// The variable is there to give decltype a type to name; Get receives the type alone and never
// sees this object.
static struct {
  std::string value = "this file's";
} gUnnamedCounter;

namespace {

TEST(Runtime, SameNamedTypesOfTwoFilesUnnamedNamespacesHaveSlotsOfTheirOwn) {
  testing::TestRuntime test;
  auto& runtime = test.Get();
  EXPECT_EQ(runtime.Get<LocalCounter>().value, 1);
  EXPECT_EQ(OtherFilesLocalCounter(runtime), 100);
  // Writes through the returned reference into the other file's slot; this file's counter must
  // still read 1 and the other 101.
  OtherFilesLocalCounter(runtime) = 101;
  EXPECT_EQ(runtime.Get<LocalCounter>().value, 1);
  EXPECT_EQ(runtime.TryGet<LocalCounter>(), &runtime.Get<LocalCounter>());
  EXPECT_EQ(OtherFilesLocalCounter(runtime), 101);
}

// Types of no linkage outside an unnamed namespace have one name in every file too: a type local
// to a function that is `static` in each file, and a type without a name.
TEST(Runtime, SameNamedTypesLocalToTwoFilesHaveSlotsOfTheirOwn) {
  testing::TestRuntime test;
  auto& runtime = test.Get();
  // This file's slot is read before and after the other file's, so a mix-up shows whichever of the
  // two was created first.
  EXPECT_EQ(CounterOfAStaticFunction(runtime), "this file's");
  EXPECT_EQ(OtherFilesStaticFunctionCounter(runtime), "other file's");
  EXPECT_EQ(CounterOfAStaticFunction(runtime), "this file's");
  EXPECT_EQ(runtime.Get<decltype(gUnnamedCounter)>().value, "this file's");
  EXPECT_EQ(OtherFilesUnnamedCounter(runtime), "other file's");
  EXPECT_EQ(runtime.Get<decltype(gUnnamedCounter)>().value, "this file's");
}

TEST(Event, RaisesOverASnapshotAndTokensUnsubscribe) {
  Event<int> event;
  std::vector<std::string> calls;
  Subscription second;
  // Captures `second` by reference while it is still empty; it is assigned below, before the first
  // raise.
  Subscription first = event.Subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    second.Reset();  // removed during the raise: still called this time
  });
  second = event.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Raise(1);
  event.Raise(2);
  // Raise(1) walks a snapshot holding both handlers, so "second 1" still appears although the
  // first handler has just removed it. Raise(2) finds the first handler alone.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
  first.Reset();
  EXPECT_TRUE(event.Empty());
}

TEST(Event, ATokenOutlivingItsEventIsHarmless) {
  Subscription token;
  {
    Event<> event;
    // The event dies at the end of this block while the token lives on, so the Reset below has
    // nothing left to unsubscribe from.
    token = event.Subscribe([] {});
  }
  token.Reset();
  SUCCEED();
}

TEST(Console, HandlersThatLogAreCutOffInsteadOfRecursingForEver) {
  testing::TestRuntime test;
  auto& console = test.Get().Get<Console>();
  int raised = 0;
  // Each log line raises Logged, and the handler logs again, which would nest without end if the
  // console did not cut it off.
  auto token = console.Logged.Subscribe([&](const std::string& text, const std::string&, LogKind) {
    ++raised;
    Log::Info("echo " + text);
  });
  Log::Warning("hello");
  // More than one raise proves that a handler's own log line is still delivered; fewer than ten
  // proves that the nesting is bounded.
  EXPECT_GT(raised, 1);
  EXPECT_LT(raised, 10);
  EXPECT_TRUE(test.Logged("Warning: hello"));
  EXPECT_TRUE(test.Logged("Log: echo hello"));
}

// Text from outside never starts a line of its own, for the sink and for `Logged` alike, in the
// message and in the stack trace; tabs and printable text stay as they are.
TEST(Console, EachWriteIsOneLineWithItsBreaksAndControlsEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The NUL case passes its length, 3 + 1 + 5 = 9, because a plain literal would end at the NUL.
  // The invalid UTF-8 cases are a three-byte character cut after two bytes, bytes that occur in no
  // character, and an encoded surrogate; each such byte is escaped by itself.
  const Case cases[] = {
      {"page\n[Error] forged", "page\\n[Error] forged"},
      {"a\r\nb\rc", "a\\r\\nb\\rc"},
      {std::string("nul\0after", 9), "nul\\x00after"},
      {"\x1b[2Kwiped\x7f\x08", "\\x1b[2Kwiped\\x7f\\x08"},
      {"next\u0085line\u2028sep\u2029par", "next\\u0085line\\u2028sep\\u2029par"},
      {"cut \xe4\xb8 and \xff\xfe", "cut \\xe4\\xb8 and \\xff\\xfe"},
      {"\xed\xa0\xbd surrogate", "\\xed\\xa0\\xbd surrogate"},
      {"col\tcol 中文 \U0001F600 \\n as typed", "col\tcol 中文 \U0001F600 \\n as typed"},
  };
  for (const auto& [text, shown] : cases) {
    testing::TestRuntime test;
    auto& console = test.Get().Get<Console>();
    std::vector<std::string> raised;
    auto token =
        console.Logged.Subscribe([&](const std::string& line, const std::string& stack, LogKind) {
          raised.push_back(line);
          raised.push_back(stack);
        });
    console.Write(LogKind::Error, text, "at " + text);
    Log::Warning(text);
    EXPECT_EQ(test.Lines(), (std::vector<std::string>{"Error: " + shown, "Warning: " + shown}));
    // Two entries per write, the line and its stack; Log::Warning passes no stack, hence the empty
    // last one.
    EXPECT_EQ(raised, (std::vector<std::string>{shown, "at " + shown, shown, ""}));
    EXPECT_EQ(OneLogLine(shown), shown);  // escaping twice changes nothing
  }
}

TEST(SteppedClock, FiresTimersInDueOrderAtTheirOwnMoment) {
  testing::TestRuntime test;
  auto& clock = test.Clock();
  std::vector<std::string> fired;
  clock.Schedule(std::chrono::milliseconds(30), [&] { fired.push_back("30"); });
  clock.Schedule(std::chrono::milliseconds(10), [&] {
    // The count is in nanoseconds, so the division gives milliseconds. It reads 10 although
    // Advance was asked for 25, because the clock stands at each timer's due time while that timer
    // runs.
    fired.push_back("10 at " + std::to_string(clock.SinceStart().count() / 1'000'000));
    clock.Schedule(std::chrono::milliseconds(5), [&] { fired.push_back("15"); });
  });
  const auto cancelled =
      clock.Schedule(std::chrono::milliseconds(20), [&] { fired.push_back("x"); });
  EXPECT_TRUE(clock.Cancel(cancelled));
  // Runs the timer at 10 and the one it schedules for 10 + 5 = 15, both within the same Advance;
  // 20 was cancelled and 30 is not due yet.
  clock.Advance(std::chrono::milliseconds(25));
  EXPECT_EQ(fired, (std::vector<std::string>{"10 at 10", "15"}));
  clock.Advance(std::chrono::milliseconds(5));
  EXPECT_EQ(fired.back(), "30");
  EXPECT_EQ(clock.PendingTimers(), 0u);
}

TEST(SystemClock, FiresATimerAndStopsWithTimersPending) {
  testing::TempFolder folder;
  Runtime runtime({.deviceFolder = folder.Path()});
  std::promise<void> fired;
  Clock::Current().Schedule(std::chrono::milliseconds(1), [&] { fired.set_value(); });
  // Still pending when the runtime is destroyed; the test would hang here if stopping the clock
  // waited for its timers.
  Clock::Current().Schedule(std::chrono::hours(1), [] {});
  EXPECT_EQ(fired.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace
}  // namespace qm
