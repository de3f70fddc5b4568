#pragma once

// The Java side of the ads on the desk: the consent SDK's wrapper class (GDPR state 1, metadata
// "limited data use" 0), the company's OAID wrapper (a fixed desk OAID), the ad SDK's class that
// takes it, and the China privacy hook, each under the name the app reads. Calls are recorded by
// the bridge as usual.
//
// Any thread; the classes are defined at construction.

#include <string>

namespace qm::sandbox {

class FakeJavaBridge;

class AdJavaStandIn {
 public:
  struct Options {
    std::string consentWrapperClass;  // the `consentWrapperClass` setting
    std::string adSdkClass;           // the `adSdkClass` setting
    std::string oaid = "desk-oaid-0001";
  };

  AdJavaStandIn(FakeJavaBridge& bridge, Options options);
};

}  // namespace qm::sandbox
