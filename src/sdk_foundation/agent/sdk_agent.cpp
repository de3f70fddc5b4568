/*
 * Implements what the agents share: storing the configuration, linking to the Java agent, passing
 * engine messages on by name and naming the owner object. The order matters: `OnCreated` fixes the
 * object's name, `LinkAgent` sends the path built from it to Java, and only then do the Java calls
 * get through. Every access to the Java side goes through `androidAgent()`, so an unlinked agent
 * logs an error and drops the call.
 */
#include "sdk_foundation/agent/sdk_agent.h"

#include "platform/base/console.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Agent {

AgentHub& SdkAgent::Hub() const {
  return AgentHub::Instance();
}

// Logs on each unlinked access, so code that only wants to test the link should use `Linked()`.
qm::java::JavaObject SdkAgent::androidAgent() const {
  if (!androidAgent_) {
    qm::Log::Error(ShortTypeName() + "'s AndroidAgent not linked, but still try to access it. ");
  }
  return androidAgent_;
}

SdkAgent& SdkAgent::Setup(std::shared_ptr<AgentConfig> config) {
  // Stored before `Init` runs, so that an override can already read `agentConfig()`.
  agentConfig_ = std::move(config);
  Init();
  return *this;
}

void SdkAgent::LinkAgent(qm::java::JavaObject javaAgent) {
  // A null agent leaves an earlier link as it was, and Java is not called.
  if (!javaAgent) {
    qm::Log::Error(Name() + " Link Failed : AndroidAgent is Null!");
    return;
  }
  // Must come before the `Call` below, which goes through `androidAgent()` and would be dropped
  // while the member is still empty.
  androidAgent_ = std::move(javaAgent);
  const std::string params = agentConfig_ ? Util::JsonUtil::ToJson(agentConfig_->sdkParams) : "";
  Call("callLinkAgent", GetPath(), params);
}

void SdkAgent::recvSdkInitSuccess(const std::string&) {
  SetSdkInited(true);
}

std::string SdkAgent::GetPath() const {
  const std::string path = Owner().Path();
  qm::Log::Info(ShortTypeName() + " Path Is " + path);
  return path;
}

void SdkAgent::InvokeSdkMethod(const std::string& methodName, const std::string& arg) {
  const auto* type = qm::engine::TypeRegistry::Current().Describe(*this);
  const auto* method = type ? type->FindMessage(methodName) : nullptr;
  if (!method) {
    qm::Log::Error("Method not found : " + methodName + " in " + TypeName());
    return;
  }
  method->call(*this, arg);
}

std::string SdkAgent::ShortTypeName() const {
  if (const auto* type = qm::engine::TypeRegistry::Current().Find(typeid(*this))) {
    return type->ShortName();
  }
  // An unregistered type falls back to the text after the last colon: "ZaraDuz::Agent::SdkAgent"
  // gives "SdkAgent".
  std::string name = qm::engine::DemangledName(typeid(*this));
  const auto colon = name.rfind(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

void SdkAgent::Set(std::string_view fieldName, const qm::java::JavaValue& value) const {
  if (const auto target = androidAgent()) Bridge().Set(target, fieldName, value);
}

void SdkAgent::SetStatic(std::string_view fieldName, const qm::java::JavaValue& value) const {
  if (const auto target = androidAgent()) {
    auto& bridge = Bridge();
    bridge.SetStatic(bridge.ClassOf(target), fieldName, value);
  }
}

void* SdkAgent::GetRawObject() const {
  if (!androidAgent()) return nullptr;
  return androidAgent_.Raw();
}

void* SdkAgent::GetRawClass() const {
  if (!androidAgent()) return nullptr;
  if (!androidClass_) androidClass_ = Bridge().ClassOf(androidAgent_);
  return androidClass_.Raw();
}

void SdkAgent::OnCreated() {
  // "{type}_{n}" with the smallest n that no sibling uses, so Java can tell agents apart.
  auto& owner = Owner();
  const std::string type = ShortTypeName();
  const auto* parent = owner.Parent();
  for (int n = 0;; ++n) {
    const std::string name = type + "_" + std::to_string(n);
    const auto* taken = parent ? parent->FindChild(name) : nullptr;
    // With "X_0" and "X_1" taken by siblings, the name becomes "X_2". An object that already bears
    // the candidate name keeps it, and one without a parent takes "_0" at once.
    if (!taken || taken == &owner) {
      owner.SetName(name);
      return;
    }
  }
}

void SdkAgent::OnDestroyed() {
  androidClass_.Release();
  androidAgent_.Release();
}

}  // namespace ZaraDuz::Agent
