#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "launcher/framework/relay.h"
#include "launcher/framework/singleton_class.h"
#include "launcher/framework/singleton_creator.h"
#include "platform/async/thread_pool.h"
#include "platform/engine/game_object.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace Builtin::Tests::Singletons {

using namespace Builtin::Common::Framework;

std::vector<std::string>* updates = nullptr;

template <int Id>
class Service : public ISingleton {
 public:
  void OnCreate(const CreateParam& param) override {
    sawItselfRegistered = SingletonCreator::Contains<Service>();
    created = param;
  }
  void OnUpdate() override {
    if (updates) updates->push_back("s" + std::to_string(Id));
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override { destroyed = true; }

  bool sawItselfRegistered = true;
  bool destroyed = false;
  CreateParam created;
  std::function<void()> onUpdate;
};

class Derived : public Service<1> {};

class Eager : public SingletonClass<Eager>, public Service<9> {
 public:
  static constexpr SingletonAttribute kSingletonAttribute{false};
};
class EagerChild : public Eager {};

class Lazy : public SingletonClass<Lazy>, public Service<8> {};

class SingletonTest : public ::testing::Test {
 protected:
  SingletonTest() { updates = &updates_; }
  ~SingletonTest() override { updates = nullptr; }

  std::vector<std::int32_t> Priorities() {
    std::vector<std::int32_t> out;
    for (const auto& wrapper : SingletonCreator::Wrappers())
      out.push_back(wrapper.priority);
    return out;
  }

  qm::testing::EngineRuntime runtime_;
  std::vector<std::string> updates_;
};

TEST_F(SingletonTest, ExplicitPrioritiesComeFirstThenTheDefaultOnesInCreationOrder) {
  SingletonCreator::CreateSingleton<Service<2>>(0);
  SingletonCreator::CreateSingleton<Service<5>>(5);
  SingletonCreator::CreateSingleton<Service<3>>(0);
  SingletonCreator::CreateSingleton<Service<1>>(1);
  runtime_.Frame();
  EXPECT_EQ(Priorities(), (std::vector<std::int32_t>{5, 1, -1, -2}));
  EXPECT_EQ(updates_, (std::vector<std::string>{"s5", "s1", "s2", "s3"}));
  ASSERT_NE(runtime_.Engine().Find("SingletonDriver"), nullptr);
}

TEST_F(SingletonTest, ADefaultPriorityGoesBelowTheLowest) {
  SingletonCreator::CreateSingleton<Service<3>>(3);
  SingletonCreator::CreateSingleton<Service<1>>(0);
  SingletonCreator::CreateSingleton<Service<2>>(0);
  EXPECT_EQ(SingletonCreator::GetMinPriority(), -2);
  SingletonCreator::CreateSingleton<Service<4>>(0);
  EXPECT_EQ(SingletonCreator::GetSingleton<Service<4>>() != nullptr, true);
  EXPECT_EQ(Priorities().back(), -3);
}

TEST_F(SingletonTest, CreationChecksComeBeforeAnythingIsBuilt) {
  auto param = std::make_shared<int>(7);
  auto first = SingletonCreator::CreateSingleton<Service<1>>(param);
  EXPECT_FALSE(first->sawItselfRegistered);  // OnCreate runs before registration
  EXPECT_EQ(first->created, param);
  try {
    SingletonCreator::CreateSingleton<Service<1>>();
    FAIL() << "no exception";
  } catch (const qm::InvalidOperationError& error) {
    EXPECT_STREQ(error.what(), "Module is already existed : Builtin.Tests.Singletons.Service<1>");
  }
  try {
    SingletonCreator::CreateSingleton<Service<2>>(-1);
    FAIL() << "no exception";
  } catch (const qm::InvalidOperationError& error) {
    EXPECT_STREQ(error.what(), "The priority can not be negative");
  }
  EXPECT_EQ(SingletonCreator::Wrappers().size(), 1u);
  EXPECT_EQ(SingletonCreator::GetSingleton<Service<1>>(), first);
}

TEST_F(SingletonTest, LookupsMatchTheExactType) {
  SingletonCreator::CreateSingleton<Derived>();
  EXPECT_FALSE(SingletonCreator::Contains<Service<1>>());
  EXPECT_EQ(SingletonCreator::GetSingleton<Service<1>>(), nullptr);
  EXPECT_TRUE(
      runtime_.Logged("Error: [E] Not found manager : Builtin.Tests.Singletons.Service<1>"));
  EXPECT_FALSE(SingletonCreator::DestroySingleton<Service<1>>());
  auto derived = SingletonCreator::GetSingleton<Derived>();
  EXPECT_TRUE(SingletonCreator::DestroySingleton<Derived>());
  EXPECT_TRUE(derived->destroyed);
  EXPECT_FALSE(SingletonCreator::Contains<Derived>());
}

TEST_F(SingletonTest, TheInstanceIsMadeOnFirstUseUnlessTheClassSaysOtherwise) {
  auto lazy = Lazy::instance();
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(Lazy::instance(), lazy);
  EXPECT_TRUE(SingletonCreator::Contains<Lazy>());
  Lazy::instance(nullptr);  // writing none destroys the registered one
  EXPECT_TRUE(lazy->destroyed);
  EXPECT_FALSE(SingletonCreator::Contains<Lazy>());

  static_assert(!EagerChild::attribute().lazyLoad, "the attribute is inherited");
  EXPECT_EQ(Eager::instance(), nullptr);
  auto eager = SingletonCreator::CreateSingleton<Eager>();
  Eager::instance(eager);
  EXPECT_EQ(Eager::instance(), eager);
}

TEST_F(SingletonTest, DestroyAllKeepsTheInstanceCache) {
  auto lazy = Lazy::instance();
  SingletonCreator::CreateSingleton<Service<1>>();
  SingletonCreator::DestroyAll();
  EXPECT_TRUE(lazy->destroyed);
  EXPECT_TRUE(SingletonCreator::Wrappers().empty());
  EXPECT_EQ(Lazy::instance(), lazy);
}

TEST_F(SingletonTest, ThePassSurvivesChangesAndExceptions) {
  auto first = SingletonCreator::CreateSingleton<Service<1>>(2);
  SingletonCreator::CreateSingleton<Service<2>>(1);
  // s1 destroys s2 and creates s3 during the pass: s2 is not updated, s3 waits for the next.
  first->onUpdate = [&] {
    if (SingletonCreator::Contains<Service<2>>()) {
      SingletonCreator::DestroySingleton<Service<2>>();
      SingletonCreator::CreateSingleton<Service<3>>();
    }
  };
  runtime_.Frame();
  EXPECT_EQ(updates_, (std::vector<std::string>{"s1"}));
  updates_.clear();
  runtime_.Frame();
  EXPECT_EQ(updates_, (std::vector<std::string>{"s1", "s3"}));

  // A throwing update ends that frame's pass; the next frame runs normally.
  updates_.clear();
  bool fail = true;
  first->onUpdate = [&] {
    if (std::exchange(fail, false)) throw std::runtime_error("update failed");
  };
  runtime_.Frame();
  EXPECT_EQ(updates_, (std::vector<std::string>{"s1"}));
  EXPECT_TRUE(runtime_.Logged("update failed"));
  runtime_.Frame();
  EXPECT_EQ(updates_, (std::vector<std::string>{"s1", "s1", "s3"}));
}

qm::engine::Routine Count(int* steps) {
  while (true) {
    ++*steps;
    co_await qm::engine::NextFrame{};
  }
}

TEST_F(SingletonTest, TheDriverHostsRoutinesByObjectAndByName) {
  int byObject = 0;
  int byName = 0;
  auto handle = SingletonCreator::StartRoutine(Count(&byObject));
  SingletonCreator::behaviour().AddRoutineMethod("Count", [&byName] { return Count(&byName); });
  SingletonCreator::StartRoutine(std::string("Count"));
  runtime_.Frames(2);
  EXPECT_EQ(byObject, 3);
  EXPECT_EQ(byName, 3);
  SingletonCreator::StopRoutine(handle);
  SingletonCreator::StopRoutine(std::string_view("Count"));
  runtime_.Frames(2);
  EXPECT_EQ(byObject, 3);
  EXPECT_EQ(byName, 3);
  EXPECT_THROW(SingletonCreator::StartRoutine(std::string("Missing")), qm::MissingObjectError);

  // The driver comes back when the engine destroyed it.
  SingletonCreator::driver().Destroy();
  runtime_.Frame();
  EXPECT_EQ(runtime_.Engine().Find("SingletonDriver"), nullptr);
  SingletonCreator::behaviour();
  EXPECT_NE(runtime_.Engine().Find("SingletonDriver"), nullptr);
}

class RelayTest : public SingletonTest {};

TEST_F(RelayTest, ActionsFromAPoolThreadRunOnTheMainThreadInOrder) {
  Relay::instance();
  std::vector<int> ran;
  std::atomic<bool> queued = false;
  std::thread worker([&] {
    Relay::QueueOnMainThread([&] { ran.push_back(1); });
    Relay::QueueOnMainThread([&] {
      ran.push_back(2);
      Relay::QueueOnMainThread([&] { ran.push_back(3); });
    });
    queued = true;
  });
  worker.join();
  ASSERT_TRUE(queued);
  runtime_.Frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  runtime_.Frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(RelayTest, APoolThreadMayQueueBeforeTheDispatcherExists) {
  bool ran = false;
  std::thread worker([&] { Relay::QueueOnMainThread([&] { ran = true; }); });
  worker.join();
  runtime_.Frames(2);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(SingletonCreator::Contains<Relay>());
}

TEST_F(RelayTest, ADelayedActionRunsInTheFirstPassAtItsTime) {
  runtime_.Frames(20, std::chrono::milliseconds(500));
  const double queuedAt = runtime_.Engine().GameTime();
  double ranAt = -1;
  Relay::QueueOnMainThread([&] { ranAt = runtime_.Engine().GameTime(); }, 2.5f);
  for (int i = 0; i < 10 && ranAt < 0; ++i)
    runtime_.Frame(std::chrono::milliseconds(500));
  EXPECT_NEAR(ranAt, queuedAt + 2.5, 1e-6);
  std::thread worker(
      [] { EXPECT_THROW(Relay::QueueOnMainThread([] {}, 1), qm::InvalidOperationError); });
  worker.join();
}

TEST_F(RelayTest, AThrowingActionDropsTheRestOfItsBatch) {
  Relay::instance();
  std::vector<int> ran;
  Relay::QueueOnMainThread([] { throw std::runtime_error("action failed"); });
  Relay::QueueOnMainThread([&] { ran.push_back(2); });
  runtime_.Frame();
  EXPECT_TRUE(runtime_.Logged("action failed"));
  Relay::QueueOnMainThread([&] { ran.push_back(3); });
  runtime_.Frame();
  EXPECT_EQ(ran, (std::vector<int>{3}));
}

// A gate that jobs wait at until the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  void Wait() {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
};

TEST_F(RelayTest, APassFromInsideAnActionLeavesTheRunningBatchAlone) {
  auto relay = Relay::instance();
  std::vector<int> ran;
  Relay::QueueOnMainThread([&] {
    ran.push_back(1);
    relay->OnUpdate();
    for (int i = 3; i < 40; ++i)
      Relay::QueueOnMainThread([&, i] { ran.push_back(i); });
  });
  Relay::QueueOnMainThread([&] { ran.push_back(2); });
  runtime_.Frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  runtime_.Frame();
  ASSERT_EQ(ran.size(), 39u);
  for (int i = 0; i < 39; ++i)
    EXPECT_EQ(ran[i], i + 1);
}

TEST_F(RelayTest, ConcurrentCallersNeverTakeMoreThanEightSlots) {
  Gate gate;
  std::atomic<int> peak = 0;
  std::atomic<int> finished = 0;
  std::atomic<int> returned = 0;
  std::vector<std::thread> callers;
  for (int i = 0; i < 16; ++i) {
    callers.emplace_back([&] {
      EXPECT_EQ(Relay::RunAsync([&] {
                  int seen = Relay::numThreads();
                  int high = peak.load();
                  while (seen > high && !peak.compare_exchange_weak(high, seen)) {
                  }
                  gate.Wait();
                  ++finished;
                  if (finished % 5 == 0) throw std::runtime_error("a failing job");
                }),
                nullptr);
      ++returned;
    });
  }
  // Eight callers get through; the others wait for a slot while the jobs hold theirs.
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return returned.load() == 8; }));
  EXPECT_EQ(Relay::numThreads(), 8);
  EXPECT_EQ(returned.load(), 8);
  gate.Open();
  for (auto& caller : callers)
    caller.join();
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return finished.load() == 16; }));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return Relay::numThreads() == 0; }));
  EXPECT_LE(peak.load(), Relay::kMaxThreads);
}

TEST_F(RelayTest, AJobThePoolDropsGivesItsSlotBack) {
  // A pool that has stopped (the runtime is ending) drops work unrun.
  qm::Slot<qm::ThreadPool>().Stop();
  bool ran = false;
  for (int i = 0; i < Relay::kMaxThreads + 1; ++i)
    Relay::RunAsync([&] { ran = true; });
  EXPECT_EQ(Relay::numThreads(), 0);
  EXPECT_FALSE(ran);
}

}  // namespace Builtin::Tests::Singletons
