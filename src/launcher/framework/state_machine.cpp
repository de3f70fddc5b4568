#include "launcher/framework/state_machine.h"

#include <stdexcept>

#include "launcher/framework/debugger.h"
#include "platform/base/errors.h"

namespace Builtin::Common::Framework {

using Builtin::Log::Debugger;

StateMachine::StateMachine() {
  _nodes.reserve(100);
}

StateMachine::StateMachine(std::any owner) : StateMachine() {
  this->owner = std::move(owner);
}

StateMachine::~StateMachine() = default;

std::string StateMachine::currentNode() const {
  return _curNode ? _curNode->name : std::string();
}

std::string StateMachine::previousNode() const {
  return _preNode ? _preNode->name : std::string();
}

void StateMachine::AddNode(std::unique_ptr<IStateNode> stateNode) {
  if (!stateNode) throw qm::ArgumentError("stateNode");
  const IStateNode& node = *stateNode;
  std::string name = DottedTypeName(typeid(node));
  if (_nodes.contains(name)) {
    Debugger::Error("State node already existed : " + name, "E");
    return;
  }
  stateNode->OnCreate(this);
  auto entry = std::make_unique<Entry>(Entry{name, std::move(stateNode)});
  _nodes.emplace(std::move(name), std::move(entry));
}

const StateMachine::Entry* StateMachine::Find(std::string_view name) const {
  const auto found = _nodes.find(std::string(name));
  return found == _nodes.end() ? nullptr : found->second.get();
}

IStateNode* StateMachine::TryGetNode(std::string_view nodeName) const {
  const Entry* entry = Find(nodeName);
  return entry ? entry->node.get() : nullptr;
}

void StateMachine::Run(const std::string& entryNode) {
  const Entry* found = Find(entryNode);
  _curNode = found;
  _preNode = found;
  if (!found) throw std::runtime_error("Not found entry node: " + entryNode);
  found->node->OnEnter();
}

void StateMachine::ChangeState(const std::string& nodeName) {
  if (nodeName.empty()) throw qm::ArgumentError("nodeName");
  const Entry* next = Find(nodeName);
  if (!next) {
    Debugger::Error("Can not found state node : " + nodeName, "E");
    return;
  }
  if (!_curNode) throw qm::InvalidOperationError("ChangeState before Run: no current node");
  Debugger::Info(_curNode->name + " --> " + next->name, "I");
  _preNode = _curNode;
  _curNode->node->OnExit();
  _curNode = next;
  next->node->OnEnter();
}

void StateMachine::Update() {
  if (_curNode) _curNode->node->OnUpdate();
}

}  // namespace Builtin::Common::Framework
