#include "sandbox/android/package_manager_stand_in.h"

#include "platform/java/java_exception.h"

namespace qm::sandbox {

using java::JavaValue;

namespace {
constexpr const char* kContextClass = "android.app.ContextImpl";
constexpr const char* kManagerClass = "android.app.ApplicationPackageManager";
constexpr const char* kInfoClass = "android.content.pm.PackageInfo";
}  // namespace

PackageManagerStandIn::PackageManagerStandIn(FakeJavaBridge& bridge, Options options) {
  state_->packageName = options.packageName;
  state_->versionName = options.versionName;
  auto state = state_;

  java::JavaObject activity = bridge.CurrentActivity();
  if (!activity) activity = bridge.MakeActivity(options.activityClass);
  bridge.DefineClass(bridge.ClassNameOf(activity))
      .Method("getApplicationContext", [](FakeJavaCall& call) -> JavaValue {
        return JavaValue(call.bridge.MakeObject(kContextClass));
      });
  bridge.DefineClass(kContextClass).Method("getPackageManager", [](FakeJavaCall& call) {
    return JavaValue(call.bridge.MakeObject(kManagerClass));
  });
  bridge.DefineClass(kInfoClass).Field("versionName", JavaValue(std::string()));
  bridge.DefineClass(kManagerClass)
      .Method("getPackageInfo", [state](FakeJavaCall& call) -> JavaValue {
        const std::string asked =
            call.args.empty() ? std::string() : call.args[0].As<std::string>();
        std::string version;
        {
          std::lock_guard lock(state->mutex);
          if (asked != state->packageName) {
            throw java::JavaException("android.content.pm.PackageManager$NameNotFoundException",
                                      asked);
          }
          version = state->versionName;
        }
        auto info = call.bridge.MakeObject(kInfoClass);
        call.bridge.Set(info, "versionName", JavaValue(version));
        return JavaValue(info);
      });
}

void PackageManagerStandIn::SetVersionName(std::string versionName) {
  std::lock_guard lock(state_->mutex);
  state_->versionName = std::move(versionName);
}

}  // namespace qm::sandbox
