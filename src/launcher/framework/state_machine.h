#pragma once

// A string-keyed state machine: nodes are registered under their full dotted type name
// ("Builtin.Runtime.FsmNode.FsmInit") and the machine moves between them by name. The launcher's
// start-up states run on it; the game module may use it for its own states. The owner calls
// `Update()` once a frame. Main thread only; nothing is locked.
//
// A node's `OnEnter` may itself call `ChangeState`: the inner change runs to its end inside the
// outer one, and the innermost node is current afterwards. Exceptions of node callbacks pass to
// the caller of `Run`, `ChangeState` or `Update`.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "launcher/framework/type_name.h"

namespace Builtin::Common::Framework {

class StateMachine;

class IStateNode {
 public:
  virtual ~IStateNode() = default;
  // Once, when the node is added to a machine.
  virtual void OnCreate(StateMachine* machine) = 0;
  virtual void OnEnter() = 0;
  // On every `Update` of the machine while the node is current.
  virtual void OnUpdate() = 0;
  // When the machine leaves the node for another (or the same) node.
  virtual void OnExit() = 0;
};

// The base of the launcher's states: keeps the machine that owns it.
class StateNode : public IStateNode {
 public:
  void OnCreate(StateMachine* stateMachine) override { machine = stateMachine; }

 protected:
  // The owning machine; it outlives its nodes.
  StateMachine* machine = nullptr;
};

class StateMachine {
 public:
  StateMachine();
  // `owner` is who made the machine (the launcher passes its entry object); nothing reads it.
  explicit StateMachine(std::any owner);
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;
  ~StateMachine();

  std::any owner;

  // Full type names of the current and previous node; empty when there is none.
  std::string currentNode() const;
  std::string previousNode() const;

  template <class T>
  void AddNode() {
    AddNode(std::make_unique<T>());
  }
  // Registers the node under its dynamic type's full name. A null node throws `ArgumentError`;
  // a name that is taken logs "State node already existed : <name>" (tag "E") and drops the node.
  void AddNode(std::unique_ptr<IStateNode> stateNode);

  template <class T>
  void Run() {
    Run(TypeNameOf<T>());
  }
  void Run(const std::type_info& entryNode) { Run(DottedTypeName(entryNode)); }
  // Throws `std::runtime_error` "Not found entry node: <name>" when nothing is registered.
  void Run(const std::string& entryNode);

  template <class T>
  void ChangeState() {
    ChangeState(TypeNameOf<T>());
  }
  void ChangeState(const std::type_info& nodeType) { ChangeState(DottedTypeName(nodeType)); }
  // An empty name throws `ArgumentError`; an unknown one logs "Can not found state node : <name>"
  // (tag "E") and changes nothing.
  void ChangeState(const std::string& nodeName);

  // The node under that name, or null.
  IStateNode* TryGetNode(std::string_view nodeName) const;

  void Update();

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<IStateNode> node;
  };
  const Entry* Find(std::string_view name) const;

  std::unordered_map<std::string, std::unique_ptr<Entry>> _nodes;
  const Entry* _curNode = nullptr;
  const Entry* _preNode = nullptr;
};

}  // namespace Builtin::Common::Framework
