#pragma once

// The base of every agent: the program's half of one channel SDK function, an engine component
// on a child object of the agent hub. The hub gives it its configuration (`Setup`) and links it
// to its Java agent (`LinkAgent`); after that the `call*` operations of the kind bases reach
// Java through the call forms below, and the Java agent answers with `recv*` engine messages at
// the agent's object path.
//
// Main thread. A call on an agent that is not linked is dropped with an error log, and a value
// call answers its type's default. A Java exception of a linked agent reaches the caller.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/java/java_bridge.h"
#include "sdk_foundation/config/agent_config.h"

namespace ZaraDuz::Agent {

class AgentHub;

// A marker for the agents' interfaces, which `AgentHub::GetInterfaces` lists.
class ISdkAgent {
 public:
  virtual ~ISdkAgent() = default;
};

class SdkAgent : public qm::engine::Component, public ISdkAgent {
 public:
  using AgentConfig = Config::AgentConfig;

  // The hub (`AgentHub::Instance()`); not to be read from `Init`.
  AgentHub& Hub() const;
  // The linked Java agent; none, after an error log, when not linked.
  qm::java::JavaObject androidAgent() const;
  bool Linked() const { return static_cast<bool>(androidAgent_); }

  virtual bool SdkInited() const { return sdkInited_; }
  virtual void SetSdkInited(bool value) { sdkInited_ = value; }

  // The configuration given by `Setup`; null before it.
  const std::shared_ptr<AgentConfig>& agentConfig() const { return agentConfig_; }

  // Stores the configuration and runs `Init`.
  SdkAgent& Setup(std::shared_ptr<AgentConfig> config);
  // Set-up of a concrete agent; it runs inside the hub's creation, before `Instance` exists.
  virtual void Init() {}
  virtual void LinkAgent(qm::java::JavaObject javaAgent);
  virtual void recvSdkInitSuccess(const std::string& arg);

  // The object path from the root: "AgentHub/AndroidPayAgent_0".
  std::string GetPath() const;
  // Calls this agent's message method `methodName` with `arg`, as an engine message would.
  void InvokeSdkMethod(const std::string& methodName, const std::string& arg);

  // The registered short type name ("AndroidPayAgent").
  std::string ShortTypeName() const;

  // ---- Java call forms on the linked agent; all are dropped when it is not linked.
  template <class R = void, class... A>
  R Call(std::string_view name, A&&... args) const {
    const auto target = androidAgent();
    if (!target) return R();
    return Bridge().Call<R>(target, name, std::forward<A>(args)...);
  }
  template <class R = void>
  R CallWith(std::string_view name, std::span<const qm::java::JavaValue> args) const {
    const auto target = androidAgent();
    if (!target) return R();
    return Bridge().CallWith<R>(target, name, args);
  }
  template <class R = void, class... A>
  R CallStatic(std::string_view name, A&&... args) const {
    const auto target = androidAgent();
    if (!target) return R();
    auto& bridge = Bridge();
    return bridge.CallStatic<R>(bridge.ClassOf(target), name, std::forward<A>(args)...);
  }
  template <class R = void>
  R CallStaticWith(std::string_view name, std::span<const qm::java::JavaValue> args) const {
    const auto target = androidAgent();
    if (!target) return R();
    auto& bridge = Bridge();
    return bridge.CallStaticWith<R>(bridge.ClassOf(target), name, args);
  }
  template <class T>
  T Get(std::string_view fieldName) const {
    const auto target = androidAgent();
    if (!target) return T();
    return Bridge().Get<T>(target, fieldName);
  }
  void Set(std::string_view fieldName, const qm::java::JavaValue& value) const;
  template <class T>
  T GetStatic(std::string_view fieldName) const {
    const auto target = androidAgent();
    if (!target) return T();
    auto& bridge = Bridge();
    return bridge.GetStatic<T>(bridge.ClassOf(target), fieldName);
  }
  void SetStatic(std::string_view fieldName, const qm::java::JavaValue& value) const;
  // The raw Java handles, or null when not linked.
  void* GetRawObject() const;
  void* GetRawClass() const;

  void OnCreated() override;
  void OnDestroyed() override;

 protected:
  static qm::java::JavaBridge& Bridge() { return qm::java::JavaBridge::Current(); }

 private:
  qm::java::JavaObject androidAgent_;
  mutable qm::java::JavaClass androidClass_;  // kept so that the raw class handle stays valid
  std::shared_ptr<AgentConfig> agentConfig_;
  bool sdkInited_ = false;
};

}  // namespace ZaraDuz::Agent
