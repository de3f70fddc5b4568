#pragma once

// Device utilities over the Java side: device ids, the Android id, memory figures, the
// clipboard, the country code, the Android date picker and the Google Play checks; plus the
// screenshot hooks the game sets on the one `NativeUtil` instance (a scene singleton, reached on
// the main thread).
//
// Calls run on the caller's thread (normally the main thread) and go to the runtime's Java
// bridge; Java failures reach the caller unless an operation says otherwise. The date picker
// answers on the main thread. The cached values (device id, Android id, activity) are the
// runtime's, filled on first use.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/java/java_value.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/util/singleton.h"

namespace ZaraDuz::Util {

// The date callback of the iOS build: year, month (from 1), day.
using QM_DateSelectedDelegate = std::function<void(int year, int month, int day)>;

class NativeUtil : public Singleton<NativeUtil> {
 public:
  static constexpr std::string_view kTypeName = "ZaraDuz.Util.NativeUtil";

  static constexpr const char* kNativeUtilClass = "com.quillmarshsdk.sdkbridge.util.NativeUtil";
  static constexpr const char* kGooglePlayClass = "com.quillmarsh.sdk.agent.GooglePlaySpecialAgent";
  static constexpr const char* DEFAULTUUID = "default_device_id";

  std::function<void()> OnTakeScreenAction;
  std::function<void()> OnRecordVideoAction;
  void OnTakeScreenShot();
  void OnRecordVideo();

  // The current Android activity, read once from the engine's player class.
  static qm::java::JavaObject nuvraActivity();

  static std::string GetCountryCode();
  // Cached once not empty; "default_device_id" in the editor.
  static std::string GetAndroidID();
  static std::int64_t getAppMemory();
  static std::int64_t getTotalMemory();
  static std::int64_t getAvailMemory();
  static std::string GetClipboardText();
  static void SetClipboardText(const std::string& text);
  // False, with a log line, when the class is missing or the call fails.
  static bool callIsGooglePlayServicesAvailable();
  static bool callIsGooglePlayGamesInstalled();

  // Shows the Android date picker at `openDate`; the chosen date reaches `callback` once, on
  // the main thread.
  static void CallShowDatePicker(std::function<void(qm::DateTime)> callback, qm::DateTime openDate);
  static void ShowDatePickerAndoird(std::function<void(qm::DateTime)> callback,
                                    qm::DateTime openDate);
  // The date callback of the iOS build; unused on Android.
  static void SetIOSDateCallback(QM_DateSelectedDelegate callback);

  // The Base64 of the double MD5 of the engine's device id, without its "==".
  static std::string GetDeviceUniqueIdentifier();
  static std::string GetUUID();
  // The Android id, or the derived device id when that is the placeholder.
  static std::string GetUniqueId();
  static std::string GetIOS_UUID();
  static std::string GetLocaleIdentifier();

  // Nothing of these exists on Android.
  static bool IsRecordVideo();
  static bool CheckPhotoLibraryAccess();
  static void ShowSimpleDialog(const std::string& title, const std::string& content,
                               const std::string& btnContent);
  static void ShowDialogWithExit(const std::string& title, const std::string& content,
                                 const std::string& btnContent);
  static void AddScreenShotAndRecordVideoCb();
  static void ShowScreenShotOrVideoRecordDialog();
  static void RequestReview();
  static void RequestPhotoLibraryAccess();
};

}  // namespace ZaraDuz::Util
