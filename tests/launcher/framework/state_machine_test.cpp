/*
 * Drives the state machine with nodes that append each call they get to one journal, so a test can
 * compare the order of creation, entry, update and exit with an exact list. The fixture lends its
 * own list as the journal, and static hooks let a test act inside a node's entry or exit. The last
 * test checks the form of the log lines themselves.
 */
#include "launcher/framework/state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/framework/debugger.h"
#include "support/test_runtime.h"

namespace Builtin::Tests::Fsm {

using Builtin::Common::Framework::StateMachine;
using Builtin::Common::Framework::StateNode;

// What the nodes did, in order.
std::vector<std::string>* journal = nullptr;

template <char Id>
class Node : public StateNode {
 public:
  void OnCreate(StateMachine* stateMachine) override {
    // Nothing in this class sets machine, which OnEnter dereferences, so the base call must stay.
    StateNode::OnCreate(stateMachine);
    journal->push_back(std::string("create ") + Id);
  }
  void OnEnter() override {
    // Written before the hook runs, so the entry is on record even when the hook changes state or
    // throws.
    journal->push_back(std::string("enter ") + Id);
    if (onEnter) onEnter(*machine);
  }
  void OnUpdate() override { journal->push_back(std::string("update ") + Id); }
  void OnExit() override {
    journal->push_back(std::string("exit ") + Id);
    if (onExit) onExit();
  }

  static inline std::function<void(StateMachine&)> onEnter;
  static inline std::function<void()> onExit;
};
using A = Node<'A'>;
using B = Node<'B'>;
using C = Node<'C'>;

class StateMachineTest : public ::testing::Test {
 protected:
  StateMachineTest() { journal = &log_; }
  // The hooks are static and outlive a test, and one may capture the test's locals by reference,
  // as the one set on A::onExit does.
  ~StateMachineTest() override {
    A::onEnter = nullptr;
    A::onExit = nullptr;
    B::onEnter = nullptr;
    C::onEnter = nullptr;
    journal = nullptr;
  }
  qm::testing::TestRuntime runtime_;
  std::vector<std::string> log_;
};

// Dots stand for the namespace separators and the template argument is printed as a cast number:
// 'A' is 65, so B's name has 66 and C's has 67.
const std::string kA = "Builtin.Tests.Fsm.Node<(char)65>";

TEST_F(StateMachineTest, NamesNodesByTheirFullDottedTypeName) {
  StateMachine machine;
  EXPECT_EQ(machine.currentNode(), "");
  EXPECT_EQ(machine.previousNode(), "");
  machine.Update();  // nothing current: nothing happens
  machine.AddNode<A>();
  EXPECT_NE(machine.TryGetNode(kA), nullptr);
  EXPECT_EQ(machine.TryGetNode("A"), nullptr);
  machine.Run<A>();
  EXPECT_EQ(machine.currentNode(), kA);
  // Run counts the entry node as its own predecessor.
  EXPECT_EQ(machine.previousNode(), kA);
  EXPECT_EQ(log_, (std::vector<std::string>{"create A", "enter A"}));
}

TEST_F(StateMachineTest, ADuplicateNodeIsLoggedAndNotCreated) {
  StateMachine machine;
  machine.AddNode<A>();
  machine.AddNode<A>();
  EXPECT_EQ(log_, (std::vector<std::string>{"create A"}));
  EXPECT_TRUE(runtime_.Logged("Error: [E] State node already existed : " + kA));
  EXPECT_THROW(machine.AddNode(nullptr), qm::ArgumentError);
}

TEST_F(StateMachineTest, ChangeStateLogsThenExitsThenEnters) {
  StateMachine machine;
  machine.AddNode<A>();
  machine.AddNode<B>();
  machine.Run<A>();
  log_.clear();
  runtime_.ClearLines();
  bool loggedBeforeExit = false;
  // Runs inside A's exit, so it finds the arrow only if that line was logged beforehand; the lines
  // were cleared above, so none from Run can pass for it.
  A::onExit = [&] { loggedBeforeExit = runtime_.Logged(" --> "); };
  machine.ChangeState<B>();
  EXPECT_TRUE(loggedBeforeExit);
  EXPECT_EQ(log_, (std::vector<std::string>{"exit A", "enter B"}));
  EXPECT_TRUE(runtime_.Logged("Log: [I] " + kA + " --> Builtin.Tests.Fsm.Node<(char)66>"));
  EXPECT_EQ(machine.previousNode(), kA);
  machine.Update();
  EXPECT_EQ(log_.back(), "update B");

  log_.clear();
  machine.ChangeState<B>();  // to itself: exit and enter again
  EXPECT_EQ(log_, (std::vector<std::string>{"exit B", "enter B"}));
}

TEST_F(StateMachineTest, AnUnknownTargetChangesNothing) {
  StateMachine machine;
  machine.AddNode<A>();
  machine.Run<A>();
  log_.clear();
  machine.ChangeState("Nowhere.Node");
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(runtime_.Logged("Error: [E] Can not found state node : Nowhere.Node"));
  EXPECT_EQ(machine.currentNode(), kA);
  // An empty name throws, whereas an unknown one is just logged.
  EXPECT_THROW(machine.ChangeState(std::string()), qm::ArgumentError);
}

TEST_F(StateMachineTest, AChangeInsideOnEnterLeavesTheInnermostNodeCurrent) {
  StateMachine machine;
  machine.AddNode<A>();
  machine.AddNode<B>();
  machine.AddNode<C>();
  // The change from A to B is still under way when this starts the one from B to C. The outer
  // change must not write its own names afterwards, or B would be current again.
  B::onEnter = [](StateMachine& m) { m.ChangeState<C>(); };
  machine.Run<A>();
  machine.ChangeState<B>();
  EXPECT_EQ(machine.currentNode(), "Builtin.Tests.Fsm.Node<(char)67>");
  EXPECT_EQ(machine.previousNode(), "Builtin.Tests.Fsm.Node<(char)66>");
}

TEST_F(StateMachineTest, RunWithAnUnknownNodeThrowsAndLeavesNoCurrentNode) {
  StateMachine machine;
  try {
    machine.Run("Nowhere.Node");
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Not found entry node: Nowhere.Node");
  }
  EXPECT_EQ(machine.currentNode(), "");
}

TEST_F(StateMachineTest, ANodesExceptionReachesTheCallerWithTheChangeMade) {
  StateMachine machine;
  machine.AddNode<A>();
  machine.AddNode<B>();
  machine.Run<A>();
  B::onEnter = [](StateMachine&) { throw std::runtime_error("boom"); };
  EXPECT_THROW(machine.ChangeState<B>(), std::runtime_error);
  // B is already current when its OnEnter throws, and the machine does not go back to A.
  EXPECT_EQ(machine.currentNode(), "Builtin.Tests.Fsm.Node<(char)66>");
}

TEST_F(StateMachineTest, DebuggerWritesTaggedLinesOnlyWhenToggledOn) {
  using Builtin::Log::Debugger;
  // The last argument is the toggle; calls without it, as below, do write.
  Debugger::Info("quiet", "T", false);
  Debugger::Error("loud", "T", true);
  Debugger::Warning(std::runtime_error("bad"), "W");
  Debugger::Info(42, "N");
  EXPECT_FALSE(runtime_.Logged("quiet"));
  EXPECT_TRUE(runtime_.Logged("Error: [T] loud"));
  EXPECT_TRUE(runtime_.Logged("Warning: [W] std.runtime_error: bad"));
  EXPECT_TRUE(runtime_.Logged("Log: [N] 42"));
  EXPECT_EQ(Debugger::GreenLog("x"), "<color=#00ff00ff>x</color>");
  EXPECT_EQ(Debugger::CyanLog("x"), "<color=#00ffffff>x</color>");
  EXPECT_EQ(Debugger::RedLog("x"), "<color=#ff0000ff>x</color>");
  EXPECT_EQ(Debugger::YellowLog("x"), "<color=#ffeb04ff>x</color>");
}

}  // namespace Builtin::Tests::Fsm
