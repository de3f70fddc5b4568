#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/framework/event_group.h"
#include "launcher/framework/event_message.h"
#include "launcher/framework/event_sender.h"
#include "launcher/framework/event_test.h"
#include "platform/async/async_errors.h"
#include "platform/engine/game_object.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace Builtin::Tests::Bus {

using namespace Builtin::Common::Framework;

struct Note : EventMessage<Note> {
  std::string text;
};
struct LoudNote : Note {};
struct Other : EventMessage<Other> {};
struct Ask : SyncResultMessage<Ask, int> {};
struct AskLater : AsyncResultMessage<AskLater, std::string> {};

std::shared_ptr<Note> MakeNote(std::string text) {
  auto note = std::make_shared<Note>();
  note->text = std::move(text);
  return note;
}

// A listener object that records what it heard under its name.
struct Ear {
  Ear(std::string name, std::vector<std::string>* heard) : name(std::move(name)), heard(heard) {}
  void Hear(std::shared_ptr<Note> note) { heard->push_back(name + ":" + note->text); }
  Listener<Note> listener() { return Listener<Note>(this, &Ear::Hear); }
  std::string name;
  std::vector<std::string>* heard;
};

class EventBusTest : public ::testing::Test {
 protected:
  qm::testing::EngineRuntime runtime_;
  std::vector<std::string> heard_;
  Ear a_{"a", &heard_}, b_{"b", &heard_}, c_{"c", &heard_};
};

TEST_F(EventBusTest, SendCallsTheNewestListenerFirstAndEachListenerOnce) {
  EXPECT_FALSE(EventSender::SendMessage(MakeNote("nobody")));
  EventSender::AddListener<Note>(a_.listener());
  EventSender::AddListener<Note>(b_.listener());
  EventSender::AddListener<Note>(c_.listener());
  EventSender::AddListener<Note>(a_.listener());  // held once
  EXPECT_TRUE(EventSender::SendMessage(MakeNote("1")));
  EXPECT_EQ(heard_, (std::vector<std::string>{"c:1", "b:1", "a:1"}));

  heard_.clear();
  EventSender::RemoveListener<Note>(b_.listener());
  EXPECT_TRUE(Note::instance()->Send());
  EXPECT_EQ(heard_, (std::vector<std::string>{"c:", "a:"}));
}

TEST_F(EventBusTest, EveryIdOfOneTypeSharesItsListenerList) {
  EventSender::AddListener<Note>(1, a_.listener());
  EventSender::AddListener<Note>(2, b_.listener());
  EXPECT_TRUE(EventSender::SendMessage<Note>(1, MakeNote("x")));
  EXPECT_EQ(heard_, (std::vector<std::string>{"b:x", "a:x"}));

  heard_.clear();
  EventSender::RemoveListener<Note>(2, a_.listener());
  EventSender::SendMessage<Note>(1, MakeNote("y"));
  EXPECT_EQ(heard_, (std::vector<std::string>{"b:y"}));
}

TEST_F(EventBusTest, TheFirstTypeUnderAnIdOwnsIt) {
  int others = 0;
  EventSender::AddListener<Other>(
      7, Listener<Other>([&](const std::shared_ptr<Other>&) { ++others; }));
  EventSender::AddListener<Note>(7, a_.listener());  // refused: the id belongs to Other
  EXPECT_TRUE(EventSender::SendMessage<Note>(7, MakeNote("z")));
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(others, 0);
}

TEST_F(EventBusTest, AMessageGoesUnderItsRunTimeType) {
  EventSender::AddListener<Note>(a_.listener());
  std::shared_ptr<Note> loud = std::make_shared<LoudNote>();
  EXPECT_FALSE(EventSender::SendMessage<Note>(loud));
  EXPECT_TRUE(heard_.empty());
  EXPECT_THROW(EventSender::SendMessage<Note>(std::shared_ptr<Note>()), qm::ArgumentError);
  // A message made on the stack has no shared owner to send.
  Note onStack;
  EXPECT_THROW(onStack.Send(), qm::InvalidOperationError);
}

TEST_F(EventBusTest, ListenersMayRemoveListenersWhileTheyAreCalled) {
  // c removes itself and b; a still hears the message, b does not.
  Listener<Note> cListener;
  cListener = Listener<Note>([&](const std::shared_ptr<Note>& note) {
    heard_.push_back("c:" + note->text);
    EventSender::RemoveListener<Note>(cListener);
    EventSender::RemoveListener<Note>(b_.listener());
    EventSender::AddListener<Note>(b_.listener());  // added during the walk: next send
  });
  EventSender::AddListener<Note>(a_.listener());
  EventSender::AddListener<Note>(b_.listener());
  EventSender::AddListener<Note>(cListener);
  EventSender::SendMessage(MakeNote("1"));
  EXPECT_EQ(heard_, (std::vector<std::string>{"c:1", "a:1"}));
  heard_.clear();
  EventSender::SendMessage(MakeNote("2"));
  EXPECT_EQ(heard_, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST_F(EventBusTest, PostedMessagesArriveInALaterFrameNewestFirst) {
  runtime_.Frames(10);
  EventSender::AddListener<Note>(Listener<Note>([&](const std::shared_ptr<Note>& note) {
    heard_.push_back(note->text + "@" + std::to_string(runtime_.Engine().FrameNumber()));
    if (note->text == "m1") MakeNote("m3")->Post();
  }));
  MakeNote("m1")->Post();
  Note::Post(MakeNote("m2"));
  EXPECT_TRUE(EventSender::IsInitialized());
  EventSender::Update();  // same frame: nothing is due
  EXPECT_TRUE(heard_.empty());
  runtime_.Frame();
  EXPECT_EQ(heard_, (std::vector<std::string>{"m2@11", "m1@11"}));
  runtime_.Frame();
  EXPECT_EQ(heard_.back(), "m3@12");
  EXPECT_EQ(EventSender::PendingCount(), 0u);
}

TEST_F(EventBusTest, APostedMessageWhoseListenerThrowsIsDeliveredOnce) {
  int calls = 0;
  EventSender::AddListener<Note>(Listener<Note>([&](const std::shared_ptr<Note>&) {
    ++calls;
    throw std::runtime_error("listener failed");
  }));
  MakeNote("once")->Post();
  runtime_.Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(runtime_.Logged("listener failed"));
  // A post nobody hears is dropped when due.
  Other::Post(nullptr);
  runtime_.Frame();
  EXPECT_EQ(EventSender::PendingCount(), 0u);
}

TEST_F(EventBusTest, InitializeTwiceThrowsAndDestroyClearsEverything) {
  EventSender::Initialize();
  ASSERT_NE(runtime_.Engine().Find("[EventSender]"), nullptr);
  try {
    EventSender::Initialize();
    FAIL() << "no exception";
  } catch (const qm::InvalidOperationError& error) {
    EXPECT_STREQ(error.what(), "EventSender is initialized !");
  }
  EventSender::AddListener<Note>(a_.listener());
  MakeNote("later")->Post();
  EventSender::Destroy();
  runtime_.Frame();
  EXPECT_FALSE(EventSender::IsInitialized());
  EXPECT_EQ(runtime_.Engine().Find("[EventSender]"), nullptr);
  EXPECT_FALSE(EventSender::SendMessage(MakeNote("gone")));
  EXPECT_TRUE(heard_.empty());
}

TEST_F(EventBusTest, AGroupHoldsEachListenerOnceAndRemovesThemTogether) {
  {
    EventGroup group;
    group.AddListener<Note>(a_.listener());
    group.AddListener<Note>(a_.listener());
    EXPECT_TRUE(runtime_.Logged("Warning: [W] Event listener is exist : Builtin.Tests.Bus.Note"));
    group.AddListener<Note>(b_.listener());
    EventSender::SendMessage(MakeNote("1"));
    EXPECT_EQ(heard_, (std::vector<std::string>{"b:1", "a:1"}));

    group.RemoveAllListener();
    EXPECT_FALSE(EventSender::SendMessage(MakeNote("2")));
    // The group remembers its listeners: adding one again is refused.
    runtime_.ClearLines();
    group.AddListener<Note>(a_.listener());
    EXPECT_TRUE(runtime_.Logged("Event listener is exist"));
    EXPECT_FALSE(EventSender::SendMessage(MakeNote("3")));
  }
  heard_.clear();
  {
    EventGroup other;
    other.AddListener<Note>(c_.listener());
  }
  EXPECT_FALSE(EventSender::SendMessage(MakeNote("4")));
}

TEST_F(EventBusTest, ASyncRequestAnswersTheLastAnswerSet) {
  auto ask = std::make_shared<Ask>();
  EXPECT_EQ(ask->Request(), 0);
  Listener<Ask> answer([](const std::shared_ptr<Ask>& message) { message->SetResult(5); });
  EventSender::AddListener<Ask>(answer);
  EXPECT_EQ(ask->Request(), 5);
  EventSender::RemoveListener<Ask>(answer);
  EXPECT_EQ(ask->Request(), 5);
  EXPECT_EQ(Ask::Request(std::shared_ptr<Ask>()), 0);  // the shared instance was never answered
}

TEST_F(EventBusTest, AnAsyncRequestCompletesWhenAnswered) {
  std::shared_ptr<AskLater> kept;
  EventSender::AddListener<AskLater>(
      Listener<AskLater>([&](const std::shared_ptr<AskLater>& message) { kept = message; }));
  auto ask = std::make_shared<AskLater>();

  auto answeredAtOnce = [&] {
    Listener<AskLater> now([](const std::shared_ptr<AskLater>& m) { m->SetResult("now"); });
    EventSender::AddListener<AskLater>(now);
    auto task = ask->RequestAsync();
    EventSender::RemoveListener<AskLater>(now);
    return task;
  }();
  ASSERT_TRUE(answeredAtOnce.IsDone());
  EXPECT_EQ(answeredAtOnce.Get(), "now");

  auto later = ask->RequestAsync(5000);
  runtime_.Clock().Advance(std::chrono::milliseconds(3000));
  EXPECT_FALSE(later.IsDone());
  kept->SetResult("later");
  ASSERT_TRUE(qm::testing::PumpUntilDone(later));
  EXPECT_EQ(later.Get(), "later");
  EXPECT_THROW(kept->SetResult("again"), qm::InvalidOperationError);

  auto unanswered = AskLater::RequestAsync(1000, ask);
  runtime_.Clock().Advance(std::chrono::milliseconds(1000));
  ASSERT_TRUE(qm::testing::PumpUntilDone(unanswered));
  EXPECT_THROW(unanswered.Get(), qm::TimeoutError);
}

TEST_F(EventBusTest, ACallbackRequestAnswersOnAPoolThread) {
  EventSender::AddListener<AskLater>(Listener<AskLater>(
      [](const std::shared_ptr<AskLater>& message) { message->SetResult("pooled"); }));
  std::atomic<bool> done = false;
  std::atomic<bool> onMain = true;
  std::string answer;
  EXPECT_TRUE(AskLater::Request(
      [&](std::string result) {
        answer = std::move(result);
        onMain = qm::Runtime::Current().IsMainThread();
        done = true;
      },
      std::shared_ptr<AskLater>()));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return done.load(); }));
  EXPECT_EQ(answer, "pooled");
  EXPECT_FALSE(onMain.load());
}

}  // namespace Builtin::Tests::Bus

namespace Builtin::Tests::Bus {

struct EarComponent : qm::engine::Component {
  void Hear(std::shared_ptr<Note>) { ++heard; }
  int heard = 0;
};

TEST_F(EventBusTest, AHandleListenerSkipsAnObjectThatIsGone) {
  auto& object = qm::engine::GameObject::Create("Ear");
  auto& ear = object.AddComponent<EarComponent>();
  const Listener<Note> listener(qm::engine::Handle<EarComponent>(ear), &EarComponent::Hear);
  EXPECT_TRUE(listener ==
              Listener<Note>(qm::engine::Handle<EarComponent>(ear), &EarComponent::Hear));
  EventSender::AddListener<Note>(listener);
  EventSender::SendMessage(MakeNote("1"));
  EXPECT_EQ(ear.heard, 1);
  object.Destroy();
  runtime_.Frame();
  EXPECT_TRUE(EventSender::SendMessage(MakeNote("2")));  // still listed, calls nothing
  EventSender::RemoveListener<Note>(listener);
  EXPECT_FALSE(EventSender::SendMessage(MakeNote("3")));
}

TEST_F(EventBusTest, TheDemonstrationAnswersBothRequests) {
  auto& demo = qm::engine::GameObject::Create("EventTest").AddComponent<EventTest>();
  demo.number = 12;
  demo.text = "late";
  demo.RequestNumber();
  EXPECT_TRUE(runtime_.Logged("Log: result: 12"));
  // One request at a time: the shared message carries one.
  auto answers = [&] {
    int count = 0;
    for (const auto& line : runtime_.Lines())
      count += line == "Log: result: late";
    return count;
  };
  demo.RequestText();
  runtime_.Clock().Advance(std::chrono::milliseconds(2999));
  EXPECT_EQ(answers(), 0);
  runtime_.Clock().Advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return answers() == 1; }));
  demo.RequestTextWithCallback();
  runtime_.Clock().Advance(std::chrono::milliseconds(3000));
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return answers() == 2; }));
}

}  // namespace Builtin::Tests::Bus
