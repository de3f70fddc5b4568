/*
 * Keeps a handle to one component in runtime state and uses that component to call methods on the
 * current Android activity. Creation stores the handle, callers reach the component through it,
 * and the first Java call looks up the activity and keeps it for later ones.
 */
#include "consent/privacy_native_bridge.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/handle.h"
#include "platform/java/java_bridge.h"

namespace Quillmarsh::Privacy {

namespace {

struct BridgeState {
  qm::engine::Handle<PrivacyNativeBridge> instance;
};

BridgeState& State() {
  return qm::Runtime::Current().Get<BridgeState>();
}

}  // namespace

// The handle can still resolve to a component already marked for destruction, so a doomed one is
// reported as null too.
PrivacyNativeBridge* PrivacyNativeBridge::Instance() {
  auto* current = State().instance.TryGet();
  return current && !current->IsDoomed() ? current : nullptr;
}

void PrivacyNativeBridge::OnCreated() {
  State().instance = qm::engine::Handle<PrivacyNativeBridge>(*this);
}

void PrivacyNativeBridge::OnDestroyed() {
  _nuvraActivity = {};
}

qm::java::JavaObject PrivacyNativeBridge::nuvraActivity() {
  // Only a found activity is stored. When the lookup throws, the field stays empty and the next
  // call tries again.
  if (!_nuvraActivity) {
    auto activity = qm::java::JavaBridge::Current().CurrentActivity();
    if (!activity) throw qm::MissingObjectError("There is no current Android activity");
    _nuvraActivity = std::move(activity);
  }
  return _nuvraActivity;
}

std::string PrivacyNativeBridge::GetPrivacyJson() {
  // The activity lookup runs inside the try as well, so a missing activity ends as "" in the same
  // way as a Java exception.
  try {
    return qm::java::JavaBridge::Current().Call<std::string>(nuvraActivity(),
                                                             "callGetProtocolsJson");
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "callGetProtocolsJson");
    return {};
  }
}

void PrivacyNativeBridge::ShowAndroidPrivacyWindow() {
  qm::java::JavaBridge::Current().Call(nuvraActivity(), "callShowPrivacy");
}

}  // namespace Quillmarsh::Privacy
