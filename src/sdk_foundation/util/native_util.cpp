#include "sdk_foundation/util/native_util.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/java/java_bridge.h"
#include "sdk_foundation/util/date_callback.h"
#include "sdk_foundation/util/md5.h"

namespace ZaraDuz::Util {
namespace {

using qm::java::JavaBridge;
using qm::java::JavaObject;

// What the utilities keep for the runtime: caches, and the date listeners that Java may still
// call.
struct NativeUtilState {
  std::mutex mutex;
  std::string deviceId;
  std::string androidId;
  JavaObject activity;
  QM_DateSelectedDelegate iOSDateCallback;
  std::vector<std::shared_ptr<DateCallback>> dateCallbacks;
};

NativeUtilState& State() {
  return qm::Slot<NativeUtilState>();
}

template <class R>
R CallNativeUtil(const char* method) {
  auto& bridge = JavaBridge::Current();
  return bridge.CallStatic<R>(bridge.FindClass(NativeUtil::kNativeUtilClass), method);
}

bool CallGooglePlay(const char* method) {
  try {
    auto& bridge = JavaBridge::Current();
    const auto type = bridge.TryFindClass(NativeUtil::kGooglePlayClass);
    if (!type) {
      qm::Log::Info(std::string("[MT] GooglePlaySpecialAgent class not found,api: ") + method +
                    " 将默认返回false。如果当前不是谷歌包体实机运行，请忽略");
      return false;
    }
    return bridge.CallStatic<bool>(type, method);
  } catch (const std::exception& error) {
    qm::Log::Info(std::string("[MT] Exception when calling ") + method + ": " + error.what() +
                  ",如果当前不是谷歌包体实机运行。请忽略");
    return false;
  }
}

}  // namespace

void NativeUtil::OnTakeScreenShot() {
  if (OnTakeScreenAction) OnTakeScreenAction();
}

void NativeUtil::OnRecordVideo() {
  if (OnRecordVideoAction) OnRecordVideoAction();
}

JavaObject NativeUtil::nuvraActivity() {
  auto& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (state.activity) return state.activity;
  }
  auto activity = JavaBridge::Current().CurrentActivity();
  std::lock_guard lock(state.mutex);
  if (!state.activity) state.activity = std::move(activity);
  return state.activity;
}

std::string NativeUtil::GetCountryCode() {
  auto& bridge = JavaBridge::Current();
  const auto locale =
      bridge.CallStatic<JavaObject>(bridge.FindClass("java.util.Locale"), "getDefault");
  return bridge.Call<std::string>(locale, "getCountry");
}

std::string NativeUtil::GetAndroidID() {
  auto& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (!state.androidId.empty()) return state.androidId;
  }
  std::string id;
  if (qm::engine::DevicePort::Current().IsEditor()) {
    id = DEFAULTUUID;
  } else {
    auto& bridge = JavaBridge::Current();
    id = bridge.CallStatic<std::string>(bridge.ClassOf(nuvraActivity()), "getAndroidID");
  }
  std::lock_guard lock(state.mutex);
  state.androidId = id;
  return id;
}

std::int64_t NativeUtil::getAppMemory() {
  return CallNativeUtil<std::int64_t>("getAppMemory");
}

std::int64_t NativeUtil::getTotalMemory() {
  return CallNativeUtil<std::int64_t>("getTotalMemory");
}

std::int64_t NativeUtil::getAvailMemory() {
  return CallNativeUtil<std::int64_t>("getAvailMemory");
}

std::string NativeUtil::GetClipboardText() {
  auto& bridge = JavaBridge::Current();
  return bridge.CallStatic<std::string>(bridge.FindClass(kNativeUtilClass), "getClipboardContent",
                                        nuvraActivity());
}

void NativeUtil::SetClipboardText(const std::string& text) {
  auto& bridge = JavaBridge::Current();
  bridge.CallStatic(bridge.FindClass(kNativeUtilClass), "copyToClipboard", text, nuvraActivity());
}

bool NativeUtil::callIsGooglePlayServicesAvailable() {
  return CallGooglePlay("isGooglePlayServicesAvailable");
}

bool NativeUtil::callIsGooglePlayGamesInstalled() {
  return CallGooglePlay("isGooglePlayGamesInstalled");
}

void NativeUtil::CallShowDatePicker(std::function<void(qm::DateTime)> callback,
                                    qm::DateTime openDate) {
  ShowDatePickerAndoird(std::move(callback), openDate);
}

void NativeUtil::ShowDatePickerAndoird(std::function<void(qm::DateTime)> callback,
                                       qm::DateTime openDate) {
  const int year = openDate.Year();
  const int month = openDate.Month() - 1;  // Java months count from 0
  const int day = openDate.Day();
  std::shared_ptr<DateCallback> listener;
  try {
    listener = std::make_shared<DateCallback>(std::move(callback));
    auto& state = State();
    {
      // Java keeps the listener for as long as the dialog lives; answered ones are let go.
      std::lock_guard lock(state.mutex);
      std::erase_if(state.dateCallbacks, [](const auto& each) { return !each->HasAction(); });
      state.dateCallbacks.push_back(listener);
    }
    const auto activity = nuvraActivity();
    const auto proxy = listener->Object();
    auto& bridge = JavaBridge::Current();
    bridge.RunOnUiThread([activity, proxy, year, month, day] {
      auto& java = JavaBridge::Current();
      const auto style = java.GetStatic<std::int32_t>(java.FindClass("android.R$style"),
                                                      "Theme_DeviceDefault_Light_Dialog_Alert");
      auto dialog = java.New(java.FindClass("android.app.DatePickerDialog"), activity, style, proxy,
                             year, month, day);
      java.Call(dialog, "show");
      dialog.Release();
    });
  } catch (const std::exception& error) {
    qm::Log::Error(std::string("[MT] Exception when calling ShowDatePickerAndoird: ") +
                   error.what());
    if (listener) listener->Dispose();
  }
}

void NativeUtil::SetIOSDateCallback(QM_DateSelectedDelegate callback) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.iOSDateCallback = std::move(callback);
}

std::string NativeUtil::GetDeviceUniqueIdentifier() {
  auto& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (!state.deviceId.empty()) return state.deviceId;
  }
  auto id = Utils::CommonUtils::MD5::GetBase64HashFromString(
      qm::engine::DevicePort::Current().DeviceUniqueId(), 2, 2);
  std::lock_guard lock(state.mutex);
  state.deviceId = id;
  return id;
}

std::string NativeUtil::GetUUID() {
  return GetAndroidID();
}

std::string NativeUtil::GetUniqueId() {
  auto id = GetUUID();
  return id == DEFAULTUUID ? GetDeviceUniqueIdentifier() : id;
}

std::string NativeUtil::GetIOS_UUID() {
  return DEFAULTUUID;
}

std::string NativeUtil::GetLocaleIdentifier() {
  return {};
}

bool NativeUtil::IsRecordVideo() {
  return false;
}

bool NativeUtil::CheckPhotoLibraryAccess() {
  return false;
}

void NativeUtil::ShowSimpleDialog(const std::string&, const std::string&, const std::string&) {}
void NativeUtil::ShowDialogWithExit(const std::string&, const std::string&, const std::string&) {}
void NativeUtil::AddScreenShotAndRecordVideoCb() {}
void NativeUtil::ShowScreenShotOrVideoRecordDialog() {}
void NativeUtil::RequestReview() {}
void NativeUtil::RequestPhotoLibraryAccess() {}

}  // namespace ZaraDuz::Util
