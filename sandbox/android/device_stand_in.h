#pragma once

// The Android side of the device utilities, on the sandbox's Java bridge: the company's
// "NativeUtil", "PermissionUtil" and "ScreenShotUtil" classes, the activity's static
// "getAndroidID" and its "getFilesDir", "java.util.Locale", the Google Play checks and the date
// picker dialog. It answers as a phone would: a shown dialog waits until `PickDate`, which calls
// the listener as the UI thread would; everything can be scripted to fail.
//
// Any thread; handlers run on the calling thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

class DeviceStandIn {
 public:
  struct State {
    std::mutex mutex;
    std::string androidId = "a1b2c3d4e5f60718";
    std::string country = "US";
    std::string clipboard;
    std::string filesDir;
    std::set<std::string> granted;
    std::vector<std::string> permissionQueries;
    bool screenShotPermission = false;
    std::int64_t appMemory = 256 << 20;
    std::int64_t totalMemory = std::int64_t{8} << 30;
    std::int64_t availMemory = std::int64_t{3} << 30;
    bool googlePlayServices = true;
    bool googlePlayGames = false;
    // The listener and date of each dialog shown, newest last.
    struct Dialog {
      java::JavaObject listener;
      int year = 0, month = 0, day = 0;
    };
    std::vector<Dialog> dialogs;
  };

  struct Options {
    std::string activityClass = "com.quillmarsh.sample.MainActivity";
    // False: the activity stand-in made the current activity already, and this one adds its
    // "getAndroidID" and "getFilesDir" to that activity's class.
    bool makeActivity = true;
    std::string packageName = "com.quillmarsh.sample";
    // The Google Play checks exist only in Google Play builds.
    bool googlePlay = true;
  };

  // Registers the classes and, unless told otherwise, makes the activity current.
  explicit DeviceStandIn(FakeJavaBridge& bridge, Options options);
  explicit DeviceStandIn(FakeJavaBridge& bridge) : DeviceStandIn(bridge, Options{}) {}

  State& Get() { return *state_; }
  const java::JavaObject& Activity() const { return activity_; }
  // The user picks a date in the newest dialog (month from 0), on the calling thread; false when
  // no dialog is shown.
  bool PickDate(int year, int month, int day);
  std::size_t DialogsShown() const;

 private:
  FakeJavaBridge& bridge_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  java::JavaObject activity_;
};

}  // namespace qm::sandbox
