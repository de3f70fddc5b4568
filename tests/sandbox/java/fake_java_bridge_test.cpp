/*
 * Runs the scripted fake through the java::JavaBridge interface and checks its answers, its errors
 * and its record of calls. The fixture stores one fake in the test runtime and keeps two
 * references to it: tests script and inspect through fake_, and call through bridge_. A class
 * beyond the fake's defaults has to be defined before a lookup finds it, and the calls that follow
 * are read back by method name or in order. Messages to the engine wait in the main thread's
 * queue, so a test runs that queue before it looks at what was received.
 */
#include "sandbox/java/fake_java_bridge.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/main_thread.h"
#include "platform/base/errors.h"
#include "support/test_runtime.h"

namespace qm::sandbox {
namespace {

using java::EngineMessage;
using java::JavaException;
using java::JavaObject;
using java::JavaString;
using java::JavaType;
using java::JavaValue;
using java::ThreadAttachment;

class FakeJavaBridgeTest : public ::testing::Test {
 protected:
  // Set takes over the fake and returns the stored object, so the runtime owns it and both
  // references last as long as runtime_. The downcast holds because the object stored here is a
  // FakeJavaBridge.
  FakeJavaBridgeTest()
      : bridge_(runtime_.Get().Set<java::JavaBridge>(std::make_unique<FakeJavaBridge>())),
        fake_(static_cast<FakeJavaBridge&>(bridge_)) {}

  // Folds a Java exception into "class: message" so that one comparison checks both. An exception
  // of an unrelated type is not caught here and fails the test.
  std::string ThrownClass(const std::function<void()>& call) {
    try {
      call();
    } catch (const JavaException& error) {
      return error.ClassName() + ": " + error.Message();
    }
    return "nothing thrown";
  }

  // Stays ahead of the references: members are initialised in declaration order, and the
  // initialiser of bridge_ already uses runtime_.
  testing::TestRuntime runtime_;
  java::JavaBridge& bridge_;
  FakeJavaBridge& fake_;
};

TEST_F(FakeJavaBridgeTest, ScriptedClassesAnswerAndEveryCallIsRecordedWithItsJavaTypes) {
  fake_.DefineClass("com.quillmarsh.sdk.wrapper.AlipdnsWrapper")
      .Static("preLoadDomains", [](FakeJavaCall& call) -> JavaValue {
        // Answering with the argument count lets one script serve both forms: one string gives 1,
        // two give 2.
        return JavaValue(static_cast<std::int32_t>(call.args.size()));
      });
  fake_.DefineClass("com.quillmarsh.sdk.agent.GooglePlayPayAgent")
      .Field("enabled", JavaValue(true))
      .Field("name", JavaValue("pay"))
      .Constructor([](FakeJavaCall& call) -> JavaValue {
        // The constructor script receives the new object as call.self. Writing the field through
        // call.bridge is itself recorded, which is the SetField between New and Call in the list
        // of kinds below.
        call.bridge.Set(call.self, "name", call.args[0]);
        return {};
      })
      .Method("callPay", [](FakeJavaCall& call) -> JavaValue {
        return JavaValue(call.args[0].As<std::string>() + "/" +
                         std::to_string(call.args[1].As<std::int32_t>()));
      });

  auto dns = bridge_.FindClass("com.quillmarsh.sdk.wrapper.AlipdnsWrapper");
  EXPECT_EQ(bridge_.CallStatic<int>(dns, "preLoadDomains", "a.example;b.example"), 1);
  EXPECT_EQ(bridge_.CallStatic<int>(dns, "preLoadDomains", "28", "a.example"), 2);
  auto agent = bridge_.New(bridge_.FindClass("com.quillmarsh.sdk.agent.GooglePlayPayAgent"), "gp");
  // The literal 600 travels as a Java int, which is why the script reads it with As<std::int32_t>;
  // the "1" stays a string.
  EXPECT_EQ(bridge_.Call<std::string>(agent, "callPay", "1", 600), "1/600");
  EXPECT_EQ(bridge_.Get<std::string>(agent, "name"), "gp");
  bridge_.Set(agent, "enabled", false);
  EXPECT_FALSE(bridge_.Get<bool>(agent, "enabled"));

  auto preload = fake_.CallsTo("preLoadDomains");
  ASSERT_EQ(preload.size(), 2u);
  EXPECT_EQ(preload[0].ArgTypes(), std::vector<JavaType>{JavaType::String});
  EXPECT_EQ(preload[1].ArgTypes(), (std::vector<JavaType>{JavaType::String, JavaType::String}));
  EXPECT_EQ(preload[1].kind, JavaCallRecord::Kind::CallStatic);
  const auto pay = fake_.CallsTo("callPay");
  ASSERT_EQ(pay.size(), 1u);
  EXPECT_EQ(pay[0].Describe(), "callPay(String \"1\", int 600)");
  EXPECT_EQ(pay[0].className, "com.quillmarsh.sdk.agent.GooglePlayPayAgent");
  EXPECT_EQ(pay[0].thread, std::this_thread::get_id());
  // The test's own thread counts as attached without any ThreadAttachment.
  EXPECT_TRUE(pay[0].attached);
  // Lookups, construction and field access are there too, in order.
  std::vector<JavaCallRecord::Kind> kinds;
  for (const auto& call : fake_.Calls())
    kinds.push_back(call.kind);
  using Kind = JavaCallRecord::Kind;
  // First the lookup and two static calls on the DNS class, then the agent's lookup, New with the
  // constructor's own SetField, callPay, the read of "name", and the write and read of "enabled".
  // Defining classes leaves no entry.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::FindClass, Kind::CallStatic, Kind::CallStatic,
                                      Kind::FindClass, Kind::New, Kind::SetField, Kind::Call,
                                      Kind::GetField, Kind::SetField, Kind::GetField}));
  fake_.ClearCalls();
  EXPECT_TRUE(fake_.Calls().empty());
}

// Java may call a proxy after the runtime has ended: the handler is not reached, and the call
// answers nothing rather than throwing into Java's thread.
TEST(ProxyLinkTest, ACallAfterTheRuntimeHasEndedReachesNoHandler) {
  int calls = 0;
  java::ProxyLink link([&](std::string_view, std::span<const JavaValue>) -> JavaValue {
    // Counted before the bridge is asked for, so a handler reached without a runtime would still
    // show in calls, even though it then throws.
    ++calls;
    java::JavaBridge::Current();  // what a handler reads; throws without a runtime
    return JavaValue(true);
  });
  {
    // The inner scope ends the runtime while the link lives on, which sets up the late call below.
    testing::TestRuntime runtime;
    runtime.Get().Set<java::JavaBridge>(std::make_unique<FakeJavaBridge>());
    EXPECT_TRUE(link.Invoke("run", {}).As<bool>());
  }
  std::thread java([&] {
    JavaValue answer;
    EXPECT_NO_THROW(answer = link.Invoke("run", {}));
    EXPECT_EQ(answer.Type(), JavaType::Void);
  });
  // The join orders the thread's work before the read of calls, so a plain int is enough.
  java.join();
  EXPECT_EQ(calls, 1);
}

TEST(FakeJavaBridgeSlotTest, TheRuntimesBridgeIsTheOneSupplied) {
  testing::TestRuntime runtime;
  // A runtime starts without a bridge, and asking for one throws until Set has supplied it.
  EXPECT_THROW(java::JavaBridge::Current(), MissingObjectError);
  auto& supplied = runtime.Get().Set<java::JavaBridge>(std::make_unique<FakeJavaBridge>());
  EXPECT_EQ(&java::JavaBridge::Current(), &supplied);
}

TEST_F(FakeJavaBridgeTest, MissingMembersScriptedFailuresAndSilence) {
  fake_.DefineClass("com.quillmarsh.Agent")
      .Throws("callLogin", "java.lang.IllegalStateException", "not ready")
      .SilentStatic("GetGDPRState")
      .Silent("getOAID")
      .Static("DoInit", [](FakeJavaCall&) { return JavaValue("text"); });
  // A class that fails to load differs from an unknown one: TryFindClass answers empty for the
  // unknown name but lets this exception through.
  fake_.FailClassLookup("com.quillmarsh.Broken", "java.lang.ExceptionInInitializerError", "boom");

  EXPECT_FALSE(bridge_.TryFindClass("com.quillmarsh.Nope"));
  EXPECT_EQ(ThrownClass([&] { bridge_.FindClass("com.quillmarsh.Nope"); }),
            "java.lang.ClassNotFoundException: com.quillmarsh.Nope");
  EXPECT_EQ(ThrownClass([&] { bridge_.TryFindClass("com.quillmarsh.Broken"); }),
            "java.lang.ExceptionInInitializerError: boom");

  // The slash form of a class name is accepted and reported back with dots.
  auto type = bridge_.FindClass("com/quillmarsh/Agent");
  EXPECT_EQ(type.Name(), "com.quillmarsh.Agent");
  auto agent = bridge_.New(type);
  EXPECT_EQ(ThrownClass([&] { bridge_.Call(agent, "callLogin"); }),
            "java.lang.IllegalStateException: not ready");
  // The signature in the message is built from the Java types of the arguments passed, so the 1
  // appears as int.
  EXPECT_EQ(ThrownClass([&] { bridge_.Call(agent, "callLogout", 1); }),
            "java.lang.NoSuchMethodError: com.quillmarsh.Agent.callLogout(int)");
  EXPECT_EQ(ThrownClass([&] { bridge_.Get<int>(agent, "missing"); }),
            "java.lang.NoSuchFieldError: com.quillmarsh.Agent.missing");
  // With no constructor scripted, New without arguments worked above, while one with an argument
  // is refused.
  EXPECT_EQ(ThrownClass([&] { bridge_.New(type, 1); }),
            "java.lang.NoSuchMethodError: com.quillmarsh.Agent.<init>(int)");
  // Silence answers the zero of whatever is asked for.
  EXPECT_EQ(bridge_.CallStatic<int>(type, "GetGDPRState"), 0);
  // The same silent method answers by the type requested: an unset string here, a null object on
  // the next line.
  EXPECT_EQ(bridge_.Call<JavaString>(agent, "getOAID"), std::nullopt);
  EXPECT_FALSE(bridge_.Call<JavaObject>(agent, "getOAID"));
  // A result of another type is refused, as the JNI bridge refuses it.
  EXPECT_THROW(bridge_.CallStatic<int>(type, "DoInit"), InvalidOperationError);
  EXPECT_EQ(bridge_.CallStatic<std::string>(type, "DoInit"), "text");
  // A null target raises MissingObjectError, not a Java exception.
  EXPECT_THROW(bridge_.Call(JavaObject(), "callLogin"), MissingObjectError);

  // A class that swallows everything still records it.
  fake_.DefineClass("com.quillmarsh.Quiet").SilentByDefault();
  auto quiet = bridge_.FindClass("com.quillmarsh.Quiet");
  EXPECT_EQ(bridge_.CallStatic<std::vector<std::string>>(quiet, "anything", 1, "x"),
            std::vector<std::string>());
  EXPECT_FALSE(bridge_.Call<bool>(bridge_.New(quiet), "callSomething"));
  EXPECT_EQ(fake_.CountCalls("callSomething"), 1u);
}

TEST_F(FakeJavaBridgeTest, TheAndroidSideByDefaultAndTheUiThread) {
  // This test defines no classes, so the 33 comes from the fake's own defaults.
  EXPECT_EQ(bridge_.GetStatic<int>(bridge_.FindClass("android.os.Build$VERSION"), "SDK_INT"), 33);
  EXPECT_FALSE(bridge_.CurrentActivity());
  // Without an activity there is nothing to post to, and the call throws instead of dropping the
  // work.
  EXPECT_THROW(bridge_.RunOnUiThread([] {}), MissingObjectError);

  auto activity = fake_.MakeActivity();
  EXPECT_TRUE(bridge_.IsSameObject(bridge_.CurrentActivity(), activity));
  EXPECT_EQ(fake_.ClassNameOf(activity), "com.quillmarsh.sample.MainActivity");
  int ran = 0;
  bridge_.RunOnUiThread([&] { ++ran; });
  // Unless deferred, the work has run by the time RunOnUiThread returns.
  EXPECT_EQ(ran, 1);

  fake_.DeferUiThread(true);
  bridge_.RunOnUiThread([&] { ++ran; });
  bridge_.RunOnUiThread([&] { throw std::runtime_error("ui failure"); });
  EXPECT_EQ(ran, 1);
  // The count covers both deferred pieces, including the one that throws; its error goes to the
  // log and does not leave RunUiThread. ran goes from 1 to 2.
  EXPECT_EQ(fake_.RunUiThread(), 2u);
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(runtime_.Logged("ui failure"));
  // Each Runnable runs once, however often Java calls it.
  const auto runnables = fake_.CallsTo("runOnUiThread");
  ASSERT_EQ(runnables.size(), 3u);
  // The first Runnable already ran when it was posted, so running it again from Java leaves ran at
  // 2.
  fake_.CallFromJava(runnables[0].args[0].As<JavaObject>(), "run", {});
  EXPECT_EQ(ran, 2);
}

TEST_F(FakeJavaBridgeTest, AnswersByMessageArriveLaterOnTheMainThread) {
  std::vector<EngineMessage> received;
  fake_.DefineClass("com.quillmarsh.sdk.agent.DemoAccountAgent")
      .Method("callLogin", [](FakeJavaCall& call) -> JavaValue {
        call.bridge.SendMessage("AgentHub/DemoAccountAgent_0", "recvLogin", "{\"UserId\":\"u1\"}");
        return {};
      });
  auto agent = fake_.MakeObject("com.quillmarsh.sdk.agent.DemoAccountAgent");
  bridge_.Call(agent, "callLogin");
  // No receiver yet: the message waits.
  MainThreadQueue::Current().RunPending();
  EXPECT_EQ(bridge_.Messages().Pending(), 1u);

  bridge_.Messages().SetReceiver([&](const EngineMessage& message) {
    EXPECT_TRUE(runtime_.Get().IsMainThread());
    received.push_back(message);
  });
  // Sending from another thread only queues the message. The join makes sure it is queued before
  // the checks, and RunPending then delivers it after the one that was already waiting, hence two.
  std::thread([&] { fake_.SendMessage("AgentHub", "recvSdkInitSuccess"); }).join();
  EXPECT_TRUE(received.empty());
  MainThreadQueue::Current().RunPending();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].objectPath, "AgentHub/DemoAccountAgent_0");
  EXPECT_EQ(received[0].method, "recvLogin");
  EXPECT_EQ(received[0].argument, "{\"UserId\":\"u1\"}");
  EXPECT_EQ(received[1].method, "recvSdkInitSuccess");
  // An argument left out arrives as unset, not as an empty string.
  EXPECT_EQ(received[1].argument, std::nullopt);

  // A receiver that throws is logged, and the next message still arrives.
  bridge_.Messages().SetReceiver([&](const EngineMessage& message) {
    if (message.method == "recvBad") throw std::runtime_error("handler broke");
    received.push_back(message);
  });
  // The failing message goes first, so the arrival of the second shows that the queue carries on:
  // received grows from 2 to 3.
  fake_.SendMessage("AgentHub", "recvBad", "x");
  fake_.SendMessage("AgentHub", "recvGood", "y");
  MainThreadQueue::Current().RunPending();
  EXPECT_TRUE(runtime_.Logged("handler broke"));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2].method, "recvGood");
}

TEST_F(FakeJavaBridgeTest, ProxiesAndThreadAttachment) {
  std::vector<std::string> lines;
  auto listener =
      bridge_.NewProxy("com.quillmarsh.logcollector.LogListener",
                       [&](std::string_view method, std::span<const JavaValue> args) -> JavaValue {
                         lines.push_back(std::string(method) + ":" + args[0].As<std::string>());
                         return JavaValue(true);
                       });
  EXPECT_EQ(fake_.ClassNameOf(listener.Object()), "com.quillmarsh.logcollector.LogListener");
  EXPECT_EQ(fake_.CallFromJava(listener.Object(), "OnLogReceived", {JavaValue("a")}).As<bool>(),
            true);
  // Java may hold on to a proxy after the native side lets go. Keeping the object allows a call
  // after Disconnect, which answers Void and adds nothing to lines.
  auto kept = listener.Object();
  listener.Disconnect();
  EXPECT_EQ(fake_.CallFromJava(kept, "OnLogReceived", {JavaValue("b")}).Type(), JavaType::Void);
  EXPECT_EQ(lines, std::vector<std::string>{"OnLogReceived:a"});

  fake_.DefineClass("com.quillmarsh.Util").SilentStatic("getOAID");
  auto util = bridge_.FindClass("com.quillmarsh.Util");
  auto worker = std::async(std::launch::async, [&] {
    std::vector<bool> seen;
    seen.push_back(bridge_.IsCurrentThreadAttached());
    {
      // The inner scope bounds the attachment: the guard attaches here and detaches at the closing
      // brace, so the check after it sees false again.
      ThreadAttachment guard(bridge_);
      seen.push_back(guard.Attached());
      bridge_.CallStatic(util, "getOAID");
    }
    seen.push_back(bridge_.IsCurrentThreadAttached());
    // Makes the next attach fail. The guard then reports false from Attached() and does not throw.
    fake_.SetAttachStatus(-1);
    ThreadAttachment refused(bridge_);
    seen.push_back(refused.Attached());
    return seen;
  });
  // Detached at first, attached inside the guard, detached after it, then refused. get() also
  // waits for the worker, so the record is complete when it is read below.
  EXPECT_EQ(worker.get(), (std::vector<bool>{false, true, false, false}));
  const auto calls = fake_.CallsTo("getOAID");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].attached);
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  std::vector<JavaCallRecord::Kind> attachments;
  for (const auto& call : fake_.Calls()) {
    if (call.kind == JavaCallRecord::Kind::Attach || call.kind == JavaCallRecord::Kind::Detach) {
      attachments.push_back(call.kind);
    }
  }
  // The refused attempt is recorded as an Attach with no Detach after it, since there was no
  // attachment to undo.
  EXPECT_EQ(attachments, (std::vector<JavaCallRecord::Kind>{JavaCallRecord::Kind::Attach,
                                                            JavaCallRecord::Kind::Detach,
                                                            JavaCallRecord::Kind::Attach}));
}

}  // namespace
}  // namespace qm::sandbox
