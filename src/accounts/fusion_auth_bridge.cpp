/*
 * Keeps one login bridge object alive and carries calls both ways between the game and a Java
 * class. Outgoing calls use the class handle that Init stores, so Init must succeed before
 * callLogin can reach Java. Answers come back as engine messages to the object name handed over in
 * Init, are matched to methods by the names given in RegisterAccountTypes, and leave as events.
 */
#include "accounts/fusion_auth_bridge.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/type_registry.h"
#include "platform/java/java_bridge.h"
#include "sdk_foundation/config/sdk_config_manager.h"

namespace Quillmarsh::Services::Accounts {
namespace {

// Lives in the runtime and not in the component, so the static getWrapper can use the cached class
// without a bridge object.
struct BridgeSlot {
  qm::engine::Handle<FusionAuthBridge> bridge;
  qm::java::JavaClass wrapper;  // the cached class handle
};

BridgeSlot& Slot() {
  return qm::Runtime::Current().Get<BridgeSlot>();
}

}  // namespace

FusionAuthBridge& FusionAuthBridge::Instance() {
  auto& slot = Slot();
  // When the handle yields no bridge, the code below makes a new object and stores a handle to it
  // for later calls.
  if (auto* bridge = slot.bridge.TryGet()) return *bridge;
  auto& object = qm::engine::GameObject::Create(kObjectName);
  object.KeepAcrossLoads();
  auto& bridge = object.AddComponent<FusionAuthBridge>();
  slot.bridge = qm::engine::Handle<FusionAuthBridge>(bridge);
  return bridge;
}

qm::java::JavaClass FusionAuthBridge::getWrapper(const std::string& className) {
  auto& slot = Slot();
  // The cache holds one class and is not keyed by name; Init asks only for kWrapperClass.
  if (slot.wrapper) return slot.wrapper;
  try {
    auto type = qm::java::JavaBridge::Current().TryFindClass(className);
    // A class that was not found leaves the slot empty, so the next call searches again.
    if (type.Raw() != nullptr) slot.wrapper = type;
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "FusionAuthBridge.getWrapper");
  }
  return slot.wrapper;
}

void FusionAuthBridge::Init(const std::string&) {
  auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  const std::string* token = nullptr;
  if (config && config->Distro && config->Distro->BuildConfig) {
    token = config->Distro->BuildConfig->appParams.Find("accessToken");
  }
  // The token stays null when the config, its Distro, its BuildConfig or the parameter itself is
  // absent; all four cases end in this one error.
  if (!token) throw qm::MissingObjectError("the app parameter accessToken is missing");
  fusionWrapperClass = getWrapper(kWrapperClass);
  if (!fusionWrapperClass) {
    throw qm::MissingObjectError(std::string("the Java class ") + kWrapperClass + " is missing");
  }
  qm::java::JavaBridge::Current().CallStatic<void>(fusionWrapperClass, "init",
                                                   std::string(kObjectName), *token);
}

void FusionAuthBridge::callLogin() {
  // Until Init has stored a class the Java call is skipped, but the log line below is written
  // either way.
  if (fusionWrapperClass) {
    qm::java::JavaBridge::Current().CallStatic<void>(fusionWrapperClass, "callLogin");
  }
  qm::Log::Info("调用了FusionAuthBridge的callLogin方法");
}

void FusionAuthBridge::OnAccessTokenSuccess() {
  onAccessTokenSuccess.Raise();
}
void FusionAuthBridge::OnAccessTokenFailed(std::string error) {
  onAccessTokenFailed.Raise(error);
}
void FusionAuthBridge::OnFusionLoginSuccess(std::string loginToken) {
  onFusionLoginSuccess.Raise(loginToken);
}
void FusionAuthBridge::OnFusionLoginFailed(std::string error) {
  onFusionLoginFailed.Raise(error);
}

void RegisterAccountTypes(qm::engine::TypeRegistry& registry) {
  // The strings are the message names the sender must use, so renaming a method must not change
  // its string here.
  registry.Register<FusionAuthBridge>("Quillmarsh.Services.Accounts.FusionAuthBridge")
      .Message("OnAccessTokenSuccess", &FusionAuthBridge::OnAccessTokenSuccess)
      .Message("OnAccessTokenFailed", &FusionAuthBridge::OnAccessTokenFailed)
      .Message("OnFusionLoginSuccess", &FusionAuthBridge::OnFusionLoginSuccess)
      .Message("OnFusionLoginFailed", &FusionAuthBridge::OnFusionLoginFailed);
}

}  // namespace Quillmarsh::Services::Accounts
