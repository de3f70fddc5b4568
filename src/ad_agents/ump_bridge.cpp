/*
 * Reads both states through one helper, which finds the Java wrapper class through a cache kept by
 * the runtime and calls the named static method with the application context.
 */
#include "ad_agents/ump_bridge.h"

#include "ad_agents/java_class_cache.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/settings/settings.h"

namespace ZaraDuz::Wrapper::Ump::Common {

namespace {

struct WrapperClass {
  JavaClassCache cache;
};

int ReadState(const char* method) {
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    qm::java::JavaClass wrapper;
    // A failed lookup gets its own log text and leaves `wrapper` empty, so the check below turns
    // it into -1 without reaching the outer handler.
    try {
      wrapper = qm::Runtime::Current().Get<WrapperClass>().cache.Get(
          bridge, qm::Settings::Current().consentWrapperClass);
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "the consent wrapper class lookup failed");
    }
    if (!wrapper) return -1;
    const auto activity = bridge.CurrentActivity();
    if (!activity) {
      qm::Log::Info("joActivity is null");
      return -1;
    }
    return bridge.CallStatic<std::int32_t>(wrapper, method, ApplicationContext(bridge, activity));
  } catch (...) {
    qm::Log::Exception(std::current_exception());
    return -1;
  }
}

}  // namespace

int UmpBridge::GetGDPRState() {
  return ReadState("GetGDPRState");
}

int UmpBridge::GetMetaLDUState() {
  return ReadState("GetMetaLDU");
}

}  // namespace ZaraDuz::Wrapper::Ump::Common
