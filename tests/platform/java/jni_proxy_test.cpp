#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jvm_fixture.h"

namespace qm::testing {
namespace {

using java::JavaException;
using java::JavaType;
using java::JavaValue;

using JniProxyTest = JvmTest;

TEST_F(JniProxyTest, ALogListenerReceivesLinesFromAnyJavaThread) {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::thread::id> threads;
  auto listener =
      Bridge().NewProxy("com.quillmarsh.fixtures.LogListener",
                        [&](std::string_view method, std::span<const JavaValue> args) -> JavaValue {
                          std::lock_guard lock(mutex);
                          lines.push_back(std::string(method) + " " + args[0].As<std::string>());
                          threads.push_back(std::this_thread::get_id());
                          return {};
                        });
  auto callers = Class("Callers");
  Bridge().CallStatic(callers, "feed", listener.Object(), "first \xF0\x9F\x98\x80");
  Bridge().CallStatic(callers, "feedFromThread", listener.Object(), "second");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "OnLogReceived first \xF0\x9F\x98\x80");
  EXPECT_EQ(lines[1], "OnLogReceived second");
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_NE(threads[1], std::this_thread::get_id());
  EXPECT_TRUE(Bridge().CallStatic<bool>(callers, "selfEqual", listener.Object()));

  // Once disconnected, Java may go on calling; the handler is never reached again.
  listener.Disconnect();
  Bridge().CallStatic(callers, "feed", listener.Object(), "late");
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(JniProxyTest, ArgumentsArriveTypedAndResultsGoBack) {
  std::vector<std::string> seen;
  auto dates =
      Bridge().NewProxy("com.quillmarsh.fixtures.DateListener",
                        [&](std::string_view, std::span<const JavaValue> args) -> JavaValue {
                          for (const auto& arg : args)
                            seen.push_back(arg.Describe());
                          return {};
                        });
  auto callers = Class("Callers");
  Bridge().CallStatic(callers, "pickDate", dates.Object());
  EXPECT_EQ(seen, (std::vector<std::string>{"Object", "int 2024", "int 1", "int 29"}));

  auto answerer = Bridge().NewProxy(
      "com.quillmarsh.fixtures.Answerer",
      [&](std::string_view, std::span<const JavaValue> args) -> JavaValue {
        if (args[0].As<std::string>() == "doom") {
          throw JavaException("java.lang.IllegalArgumentException", "no");
        }
        EXPECT_EQ(args[1].Type(), JavaType::Long);
        return JavaValue(static_cast<std::int32_t>(args[1].As<std::int64_t>() * 7));
      });
  EXPECT_EQ(Bridge().CallStatic<int>(callers, "ask", answerer.Object()), 42);
  // A handler's exception is thrown in Java, as its own class when Java has it.
  EXPECT_EQ(Bridge().CallStatic<std::string>(callers, "safeAsk", answerer.Object()),
            "java.lang.IllegalArgumentException: no");
  // A disconnected proxy answers zero for a primitive result rather than failing Java.
  auto kept = answerer.Object();
  answerer = java::JavaProxy();
  EXPECT_EQ(Bridge().CallStatic<int>(callers, "ask", kept), 0);
}

// A failure thrown into Java keeps its whole message: characters outside the basic plane, a NUL
// and what follows it, whatever class carries it. (A C++ failure's text is its `what()`, which a
// NUL ends on the C++ side already.)
TEST_F(JniProxyTest, AFailureReachesJavaWithItsWholeMessage) {
  const std::string tail = "after \U00010348 end \U0001F600";
  const std::string message = "\U0001F600 \u4E2D" + std::string(1, '\0') + tail;
  struct Case {
    std::string className;  // empty: a C++ failure that is not a Java one
    std::string shown;
  };
  const Case cases[] = {
      {"java.lang.IllegalStateException", "java.lang.IllegalStateException: " + message},
      {"java.lang.Object", "java.lang.RuntimeException: " + message},       // not a Throwable
      {"java.lang.ThreadDeath", "java.lang.RuntimeException: " + message},  // takes no message
      {"", "java.lang.RuntimeException: " + tail},
  };
  auto callers = Class("Callers");
  for (const auto& c : cases) {
    auto answerer =
        Bridge().NewProxy("com.quillmarsh.fixtures.Answerer",
                          [&](std::string_view, std::span<const JavaValue>) -> JavaValue {
                            if (c.className.empty()) throw std::runtime_error(tail);
                            throw JavaException(c.className, message);
                          });
    EXPECT_EQ(Bridge().CallStatic<std::string>(callers, "safeAsk", answerer.Object()), c.shown)
        << c.className;
  }
}

TEST_F(JniProxyTest, AProxyForAMissingInterfaceFails) {
  EXPECT_THROW(
      Bridge().NewProxy("com.quillmarsh.fixtures.Nope",
                        [](std::string_view, std::span<const JavaValue>) { return JavaValue(); }),
      JavaException);
  // Not an interface: Java refuses it, and the handle is released on the Java side.
  EXPECT_THROW(
      Bridge().NewProxy("com.quillmarsh.fixtures.Counter",
                        [](std::string_view, std::span<const JavaValue>) { return JavaValue(); }),
      JavaException);
}

}  // namespace
}  // namespace qm::testing
