/*
 * Bridges to the Java OAID class, with the start flag and the cached class held in the current
 * runtime. `Init` must come before `GetOAID`, which otherwise returns null without touching Java.
 * Java failures end here as log lines or null results and do not reach the caller.
 */
#include "ad_agents/android_oaid_wrapper.h"

#include <atomic>

#include "ad_agents/java_class_cache.h"
#include "ad_agents/nuvra_sdks.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace ZaraDuz::Wrapper {

namespace {

struct OaidState {
  std::atomic<bool> inited{false};
  JavaClassCache wrapper;
};

OaidState& State() {
  return qm::Runtime::Current().Get<OaidState>();
}

// Null when the class is missing or the lookup fails; failures are not logged.
qm::java::JavaClass WrapperClass(qm::java::JavaBridge& bridge) {
  try {
    return State().wrapper.Get(bridge, AndroidOAIDWrapper::kJavaClass);
  } catch (...) {
    return {};
  }
}

}  // namespace

bool AndroidOAIDWrapper::Enable() {
  return NuvraSdkListed(SdkType);
}

bool AndroidOAIDWrapper::Ready() {
  return Enable() && State().inited.load();
}

void AndroidOAIDWrapper::Init() {
  // The exchange lets one caller through even when threads race. The flag is set before the Java
  // work, so an attempt that ends early is not repeated, and `Ready` tells that `Init` was called,
  // not that `DoInit` succeeded.
  if (State().inited.exchange(true)) return;
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    const auto wrapper = WrapperClass(bridge);
    if (!wrapper) return;
    const auto activity = bridge.CurrentActivity();
    if (!activity) {
      qm::Log::Info("joActivity is null");
      return;
    }
    bridge.CallStatic<void>(wrapper, "DoInit", ApplicationContext(bridge, activity));
    qm::Log::Info(NuvraSdkName(SdkType) + " Wrapper Init End");
  } catch (...) {
    qm::Log::Exception(std::current_exception());
  }
}

std::optional<std::string> AndroidOAIDWrapper::GetOAID() {
  if (!Ready()) {
    qm::Log::Info(NuvraSdkName(SdkType) + " Wrapper Not Init ");
    return std::nullopt;
  }
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    // Checked again here, because a set flag does not prove that the class was found.
    const auto wrapper = WrapperClass(bridge);
    if (!wrapper) {
      qm::Log::Info("当前平台不支持获取OAID");
      return std::nullopt;
    }
    return bridge.CallStatic<qm::java::JavaString>(wrapper, "getOAID");
  } catch (...) {
    // A Java failure here must not end the ad SDK's start that asks for the id.
    qm::Log::Exception(std::current_exception(), "reading the OAID failed");
    return std::nullopt;
  }
}

}  // namespace ZaraDuz::Wrapper
