/*
 * Registers Java classes with fixed answers on the bridge; the object keeps nothing itself.
 */
#include "sandbox/ads/ad_java_stand_in.h"

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

AdJavaStandIn::AdJavaStandIn(FakeJavaBridge& bridge, Options options) {
  // An empty class name in the options leaves that class undefined instead of registering a
  // nameless one.
  if (!options.consentWrapperClass.empty()) {
    bridge.DefineClass(options.consentWrapperClass)
        .Static("GetGDPRState", [](FakeJavaCall&) { return java::JavaValue(1); })
        .Static("GetMetaLDU", [](FakeJavaCall&) { return java::JavaValue(0); });
  }
  // The lambda keeps its own copy of the OAID because `options` ends with the constructor.
  bridge.DefineClass("com.quillmarsh.sdk.wrapper.AndroidOAIDWrapper")
      .SilentStatic("DoInit")
      .Static("getOAID", [oaid = options.oaid](FakeJavaCall&) { return java::JavaValue(oaid); });
  if (!options.adSdkClass.empty())
    bridge.DefineClass(options.adSdkClass).SilentStatic("setDevOAID");
  bridge.DefineClass("com.quillmarsh.sdk.wrapper.TradplusAndroidWrapper")
      .SilentStatic("HandleChinaMainLandPrivacyBeforeInitlize");
}

}  // namespace qm::sandbox
