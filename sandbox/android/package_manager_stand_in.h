#pragma once

// The Android package manager on the sandbox's Java bridge, as far as the launcher reads it: the
// current activity's "getApplicationContext", the context's "getPackageManager", and its
// "getPackageInfo(String, int)", whose answer carries the installed "versionName". Another
// package name throws "android.content.pm.PackageManager$NameNotFoundException", as on a phone.
//
// Any thread; handlers run on the calling thread.

#include <memory>
#include <mutex>
#include <string>

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

class PackageManagerStandIn {
 public:
  struct Options {
    std::string packageName = "com.quillmarsh.sample";
    std::string versionName = "1.0.0";
    // Without a current activity, one of this class is made current.
    std::string activityClass = "com.quillmarsh.sample.MainActivity";
  };

  explicit PackageManagerStandIn(FakeJavaBridge& bridge, Options options);
  explicit PackageManagerStandIn(FakeJavaBridge& bridge)
      : PackageManagerStandIn(bridge, Options{}) {}

  // The version name that later "getPackageInfo" calls answer.
  void SetVersionName(std::string versionName);

 private:
  struct State {
    std::mutex mutex;
    std::string packageName;
    std::string versionName;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::sandbox
