#pragma once

// Calls the Android activity's consent methods through the Java bridge: the agreement document
// ("callGetProtocolsJson") and the activity's own consent window ("callShowPrivacy"). It sits
// beside the consent manager and keeps the activity from its first use until it is destroyed.
// Main thread.

#include <string>

#include "platform/engine/component.h"
#include "platform/java/java_value.h"

namespace Quillmarsh::Privacy {

class PrivacyNativeBridge : public qm::engine::Component {
 public:
  // The live bridge, or null.
  static PrivacyNativeBridge* Instance();

  // The current activity, looked up once; a failed lookup throws to the caller.
  qm::java::JavaObject nuvraActivity();
  // The activity's agreement document; any failure is logged and gives "".
  std::string GetPrivacyJson();
  // Java exceptions pass to the caller.
  void ShowAndroidPrivacyWindow();
  std::string GetLocaleIdentifier() const { return {}; }

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  qm::java::JavaObject _nuvraActivity;
};

}  // namespace Quillmarsh::Privacy
