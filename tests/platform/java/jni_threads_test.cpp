/*
 * Drives the Java bridge from the main thread and from threads started with std::async, and checks
 * how the two sides share objects, classes and messages. Worker lambdas call the fixture's bridge
 * and hand their findings back through futures, so most assertions run on the main thread after a
 * bounded wait. The Java VM is shared by the whole process, while bridge and runtime belong to one
 * test; a Java static changed by a test therefore outlives it unless set back. Engine messages
 * take the other direction: Java queues them, and they reach the receiver when the main-thread
 * queue is run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "jvm_fixture.h"
#include "platform/async/main_thread.h"
#include "platform/base/errors.h"

namespace qm::testing {
namespace {

using java::EngineMessage;
using java::JavaObject;
using java::ThreadAttachment;

using JniThreadsTest = JvmTest;

// An upper bound, not a delay: wait_for returns as soon as the result is ready.
constexpr auto kPatience = std::chrono::seconds(30);

TEST_F(JniThreadsTest, HundredThousandCallsFromOneAttachedThreadLeakNoLocalReferences) {
  auto calls = Class("Calls");
  auto counter = Bridge().New(Class("Counter"), 0, "n");
  auto done = std::async(std::launch::async, [&] {
    // Held across the whole loop on purpose. Detaching a thread frees its local references, so
    // attaching anew for each call would hide a leak.
    ThreadAttachment attachment(Bridge());
    EXPECT_TRUE(attachment.Attached());
    std::int64_t sum = 0;
    // Each call makes local references (strings, classes, results). Freed with the call, they
    // never reach the VM's limit; kept, they would fill the table long before the end.
    for (int i = 0; i < 100000; ++i) {
      // The text is "x" plus one character of four UTF-8 bytes. Java stores that character as a
      // surrogate pair, so the length is 1 + 2 = 3 and the sum is 100000 * 3 = 300000.
      sum += Bridge().CallStatic<int>(calls, "length", "x\xF0\x9F\x98\x80");
      // True for i = 0, 4, ... 99996, which makes 25000 increments on a counter that starts at 0.
      if (i % 4 == 0) Bridge().Call<int>(counter, "increment");
    }
    return sum;
  });
  ASSERT_EQ(done.wait_for(kPatience), std::future_status::ready);
  // get() also rethrows an exception that ended the worker, so a failed call is not lost with its
  // thread.
  EXPECT_EQ(done.get(), 300000);
  EXPECT_EQ(Bridge().Get<int>(counter, "value"), 25000);
}

TEST_F(JniThreadsTest, AnyThreadFindsClassesAndIsAttachedOnlyForItsCall) {
  auto counter = Bridge().New(Class("Counter"), 1, "shared");
  auto result = std::async(std::launch::async, [&] {
    // A new native thread starts out unknown to the VM; the bridge calls below have to attach it
    // themselves.
    EXPECT_FALSE(Bridge().IsCurrentThreadAttached());
    auto calls = Bridge().FindClass("com.quillmarsh.fixtures.Calls");
    const auto name = Bridge().CallStatic<std::string>(calls, "thread");
    // An object made on the main thread works here; one made here works there.
    Bridge().Call<int>(counter, "increment");
    auto made = Bridge().New(Bridge().FindClass("com.quillmarsh.fixtures.Counter"), 7, "made");
    // Must be sampled on the worker, since attachment is a property of the calling thread.
    const bool attachedAfter = Bridge().IsCurrentThreadAttached();
    // The object leaves the thread that made it. A JNI local reference would be invalid by then,
    // so the later read of 7 on the main thread shows that the handle does not depend on the
    // worker's attachment.
    return std::make_tuple(name, attachedAfter, made);
  });
  ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready);
  auto [threadName, attachedAfter, made] = result.get();
  EXPECT_FALSE(threadName.empty());
  EXPECT_FALSE(attachedAfter);
  EXPECT_EQ(Bridge().Get<int>(counter, "value"), 2);
  EXPECT_EQ(Bridge().Get<int>(made, "value"), 7);
}

TEST_F(JniThreadsTest, ClassesOnlyTheAppsLoaderSeesAreFoundFromAnyThread) {
  // An app class loader that the VM's system loader knows nothing of.
  auto url = Bridge().New(Bridge().FindClass("java.net.URL"),
                          std::string("file:") + QM_JVM_ISOLATED_CLASSES + "/");
  // The URL ends in "/" because URLClassLoader takes such a URL for a folder of classes and any
  // other for a JAR. The vector of objects stands for the constructor's URL array.
  auto loader =
      Bridge().New(Bridge().FindClass("java.net.URLClassLoader"), std::vector<JavaObject>{url});
  // Each call starts a fresh thread that borrows the bridge by reference. The callers use get() in
  // the same expression, so the thread has ended before the bridge can go away.
  auto lookUp = [](java::JavaBridge& bridge) {
    return std::async(std::launch::async, [&bridge] {
      auto hidden = bridge.TryFindClass("com.quillmarsh.isolated.Hidden");
      return hidden ? bridge.CallStatic<std::string>(hidden, "where") : std::string("not found");
    });
  };
  // A thread that native code attached sees only the system's classes...
  EXPECT_EQ(lookUp(Bridge()).get(), "not found");
  // ...unless the bridge looks through the app's loader, whichever thread asks.
  java::JniBridge::Options options;
  // The options carry a bare reference. `loader` is declared before the bridge that uses it and so
  // is destroyed after it.
  options.classLoader = static_cast<jobject>(loader.Raw());
  // A second bridge on the same VM, differing from the fixture's in its options; the class path of
  // the VM itself is unchanged.
  java::JniBridge appBridge(SharedJavaVm(), options);
  EXPECT_EQ(lookUp(appBridge).get(), "found by URLClassLoader");
}

TEST_F(JniThreadsTest, AttachAndDetachReportTheVmStatus) {
  auto outcome = std::async(std::launch::async, [&] {
    std::vector<int> seen;
    seen.push_back(Bridge().IsCurrentThreadAttached());
    seen.push_back(Bridge().AttachCurrentThread());
    seen.push_back(Bridge().IsCurrentThreadAttached());
    seen.push_back(Bridge().AttachCurrentThread());  // again: no change
    {
      ThreadAttachment guard(Bridge());  // already attached: must not detach at its end
      // Attached() tells whether this guard made the attachment, not whether the thread has one:
      // it is true on the fresh thread of the first test and 0 here.
      seen.push_back(guard.Attached());
    }
    seen.push_back(Bridge().IsCurrentThreadAttached());
    seen.push_back(Bridge().DetachCurrentThread());
    seen.push_back(Bridge().IsCurrentThreadAttached());
    return seen;
  });
  ASSERT_EQ(outcome.wait_for(kPatience), std::future_status::ready);
  // In order: not attached, attach gives JNI_OK (0), attached, second attach 0, guard made no
  // attachment 0, still attached 1, detach 0, not attached.
  EXPECT_EQ(outcome.get(), (std::vector<int>{0, 0, 1, 0, 0, 1, 0, 0}));
}

TEST_F(JniThreadsTest, CurrentActivityAndItsUiThread) {
  auto player = Class("Player");
  EXPECT_FALSE(Bridge().CurrentActivity());
  // With no activity there is no UI thread to post to, so the call throws instead of dropping the
  // closure.
  EXPECT_THROW(Bridge().RunOnUiThread([] {}), MissingObjectError);

  auto activity = Bridge().New(Class("Activity"));
  Bridge().SetStatic(player, "currentActivity", activity);
  auto current = Bridge().CurrentActivity();
  ASSERT_TRUE(current);
  // Two JNI references to one object may have different handle values, so identity has to be asked
  // of the VM.
  EXPECT_TRUE(Bridge().IsSameObject(current, activity));
  EXPECT_EQ(Bridge().Call<std::string>(current, "getFilesDir"),
            "/data/data/com.quillmarsh.sample/files");

  std::promise<std::string> ran;
  auto calls = Class("Calls");
  // The closure borrows locals of this test, which is why the test waits for the result before
  // going on. Taking the future after posting is fine, because the promise keeps a value that was
  // set earlier.
  Bridge().RunOnUiThread([&] { ran.set_value(Bridge().CallStatic<std::string>(calls, "thread")); });
  auto future = ran.get_future();
  ASSERT_EQ(future.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(future.get(), "ui");
  // The static lives in the shared VM. Left set, it would break the expectation of no activity
  // when this test is repeated in the same process.
  Bridge().SetStatic(player, "currentActivity", JavaObject());
}

TEST_F(JniThreadsTest, EngineMessagesFromJavaArriveOnTheMainThreadInOrder) {
  std::vector<EngineMessage> received;
  std::vector<std::thread::id> threads;
  Bridge().Messages().SetReceiver([&](const EngineMessage& message) {
    received.push_back(message);
    threads.push_back(std::this_thread::get_id());
  });
  Bridge().CallStatic(Class("Callers"), "sendFromThread", 3);
  // Queued, not delivered inside Java's call.
  EXPECT_TRUE(received.empty());
  // Three numbered orders, 0 to 2, and a last message without an argument make four. All are
  // queued by the time the Java call returns.
  EXPECT_EQ(Bridge().Messages().Pending(), 4u);
  // Delivery happens inside this call, on the thread that makes it.
  MainThreadQueue::Current().RunPending();
  EXPECT_EQ(Bridge().Messages().Pending(), 0u);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].objectPath, "AgentHub/Pay_0");
  EXPECT_EQ(received[0].method, "recvPaySuccess");
  EXPECT_EQ(received[2].argument, "order 2");
  EXPECT_EQ(received[3].method, "recvNothing");
  // A missing argument stays distinct from an empty string.
  EXPECT_EQ(received[3].argument, std::nullopt);
  for (auto id : threads)
    EXPECT_EQ(id, runtime_.Get().MainThreadId());
}

}  // namespace
}  // namespace qm::testing
