#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/device_port.h"
#include "platform/java/java_bridge.h"
#include "platform/text/culture.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sdk_foundation/util/area_detect_util.h"
#include "sdk_foundation/util/native_util.h"
#include "sdk_foundation/util/permission_util.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Util {
namespace {

using qm::engine::DesktopDevicePort;
using qm::engine::SystemLanguage;

// Tests that need another setup, such as the editor, a missing activity or a build without the
// Google Play class, are plain TESTs that build their own runtime and bridge.
class DeviceUtilTest : public ::testing::Test {
 protected:
  // Set() hands back the installed bridge, so bridge_ refers to the object the runtime owns. Both
  // static_casts rely on the concrete type being the one named here.
  DeviceUtilTest()
      : bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime_.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        phone_(bridge_),
        device_(static_cast<DesktopDevicePort&>(qm::engine::DevicePort::Current())) {}

  qm::testing::TestRuntime runtime_;
  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::DeviceStandIn phone_;
  DesktopDevicePort& device_;
};

TEST_F(DeviceUtilTest, TheUniqueIdFallsBackToTheDerivedIdForThePlaceholder) {
  device_.SetDeviceUniqueId("abc");
  phone_.Get().androidId = "default_device_id";
  // The phone reports the placeholder as its Android id, so the answer is derived from the device
  // id "abc" instead.
  EXPECT_EQ(NativeUtil::GetUniqueId(), "r12p9Fr3owDjre2XL4/2hw");
  // This call returns the Android id as it is, without replacing the placeholder.
  EXPECT_EQ(NativeUtil::GetIOS_UUID(), "default_device_id");
  EXPECT_EQ(NativeUtil::GetLocaleIdentifier(), "");
  phone_.Get().androidId = "other";
  EXPECT_EQ(NativeUtil::GetUUID(), "default_device_id");  // cached
  // The calls above share one cached id, so Java was asked once, and the change to "other" is not
  // seen.
  EXPECT_EQ(bridge_.CountCalls("getAndroidID"), 1u);
}

TEST_F(DeviceUtilTest, AnEmptyAndroidIdIsAskedAgain) {
  phone_.Get().androidId = "";
  EXPECT_EQ(NativeUtil::GetAndroidID(), "");
  phone_.Get().androidId = "a1";
  EXPECT_EQ(NativeUtil::GetAndroidID(), "a1");
  // An empty answer is not cached, so each of the two calls reached Java.
  EXPECT_EQ(bridge_.CountCalls("getAndroidID"), 2u);
}

TEST(NativeUtilEditorTest, TheEditorNeverAsksJavaAndUsesTheDerivedId) {
  qm::testing::TestRuntime runtime;
  auto& bridge = static_cast<qm::sandbox::FakeJavaBridge&>(
      runtime.Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>()));
  qm::sandbox::DeviceStandIn phone(bridge);
  auto& port = static_cast<DesktopDevicePort&>(qm::engine::DevicePort::Current());
  // The editor flag is set before the first id call; with it the derived id is used without
  // looking at the Android id.
  port.SetIsEditor(true);
  port.SetDeviceUniqueId("abc");
  EXPECT_EQ(NativeUtil::GetUniqueId(), "r12p9Fr3owDjre2XL4/2hw");
  EXPECT_EQ(bridge.CountCalls("getAndroidID"), 0u);
}

TEST_F(DeviceUtilTest, JavaFiguresClipboardAndPermissions) {
  EXPECT_EQ(NativeUtil::getAppMemory(), 256 << 20);
  // The total is 8589934592 bytes, too large for 32 bits, so the shift must be done on a 64-bit
  // value.
  EXPECT_EQ(NativeUtil::getTotalMemory(), std::int64_t{8} << 30);
  EXPECT_EQ(NativeUtil::getAvailMemory(), std::int64_t{3} << 30);
  NativeUtil::SetClipboardText("copied");
  EXPECT_EQ(NativeUtil::GetClipboardText(), "copied");
  const auto copy = bridge_.CallsTo("copyToClipboard");
  ASSERT_EQ(copy.size(), 1u);
  // The recorded argument types pin the Java signature: the text goes as a String and the other
  // argument as an Object.
  EXPECT_EQ(copy[0].ArgTypes(), (std::vector<qm::java::JavaType>{qm::java::JavaType::String,
                                                                 qm::java::JavaType::Object}));

  phone_.Get().granted = {PermissionUtil::AndroidPermissions::READ_SMS};
  using P = PermissionUtil::AndroidPermissions;
  // Every permission in the list must be granted; READ_SMS alone is not enough.
  EXPECT_FALSE(PermissionUtil::CheckPermissions({P::READ_SMS, P::SEND_SMS}));
  phone_.Get().granted.insert(P::SEND_SMS);
  EXPECT_TRUE(PermissionUtil::CheckPermissions({P::READ_SMS, P::SEND_SMS}));
  // One query carries the whole list, joined with semicolons in the order given.
  EXPECT_EQ(phone_.Get().permissionQueries.back(),
            "android.permission.READ_SMS;android.permission.SEND_SMS");
  // An empty list is granted without asking the phone, so the query count stays at the two made
  // above.
  EXPECT_TRUE(PermissionUtil::CheckPermissions({}));
  EXPECT_EQ(phone_.Get().permissionQueries.size(), 2u);
}

TEST_F(DeviceUtilTest, GooglePlayChecksAnswerFalseWhenTheClassIsMissingOrFails) {
  EXPECT_TRUE(NativeUtil::callIsGooglePlayServicesAvailable());
  EXPECT_FALSE(NativeUtil::callIsGooglePlayGamesInstalled());
  // From here the static method throws. The helper has to catch that, log it and answer false, so
  // callers never see a Java exception.
  bridge_.DefineClass(NativeUtil::kGooglePlayClass)
      .ThrowsStatic("isGooglePlayServicesAvailable", "java.lang.IllegalStateException", "no");
  EXPECT_FALSE(NativeUtil::callIsGooglePlayServicesAvailable());
  EXPECT_TRUE(runtime_.Logged(
      "[MT] Exception when calling isGooglePlayServicesAvailable: java.lang.IllegalStateException: "
      "no,如果当前不是谷歌包体实机运行。请忽略"));
}

TEST(NativeUtilStandInTest, TheStandInJoinsAnActivityMadeElsewhere) {
  qm::testing::TestRuntime runtime;
  auto& bridge = static_cast<qm::sandbox::FakeJavaBridge&>(
      runtime.Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>()));
  bridge.MakeActivity("com.quillmarsh.other.GameActivity");
  qm::sandbox::DeviceStandIn::Options options;
  options.makeActivity = false;
  qm::sandbox::DeviceStandIn phone(bridge, options);
  phone.Get().androidId = "joined";
  EXPECT_EQ(NativeUtil::GetAndroidID(), "joined");
  EXPECT_EQ(bridge.CallsTo("getAndroidID").at(0).className, "com.quillmarsh.other.GameActivity");
}

TEST(NativeUtilGooglePlayTest, ABuildWithoutTheClassAnswersFalse) {
  qm::testing::TestRuntime runtime;
  auto& bridge = static_cast<qm::sandbox::FakeJavaBridge&>(
      runtime.Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>()));
  qm::sandbox::DeviceStandIn::Options options;
  // Leaves the Google Play class undefined, so the helper logs that it was not found and answers
  // false instead of failing.
  options.googlePlay = false;
  qm::sandbox::DeviceStandIn chinaBuild(bridge, options);
  EXPECT_FALSE(NativeUtil::callIsGooglePlayGamesInstalled());
  EXPECT_TRUE(runtime.Logged(
      "[MT] GooglePlaySpecialAgent class not found,api: "
      "isGooglePlayGamesInstalled 将默认返回false。如果当前不是谷歌包体实机运行，请忽略"));
}

TEST_F(DeviceUtilTest, TheDatePickerAnswersOnceOnTheMainThread) {
  std::vector<qm::DateTime> picked;
  std::vector<bool> onMain;
  NativeUtil::CallShowDatePicker(
      [&](qm::DateTime date) {
        picked.push_back(date);
        onMain.push_back(runtime_.Get().IsMainThread());
      },
      qm::DateTime(2024, 1, 31));
  ASSERT_EQ(phone_.DialogsShown(), 1u);
  EXPECT_EQ(phone_.Get().dialogs[0].year, 2024);
  // The Java dialog counts months from 0, so January goes out as 0 and must come back as 1 in the
  // picked date.
  EXPECT_EQ(phone_.Get().dialogs[0].month, 0);
  EXPECT_EQ(phone_.Get().dialogs[0].day, 31);
  EXPECT_EQ(bridge_.CountCalls("show"), 1u);

  // A second thread plays the part of the Android UI thread. It picks twice, and only the first
  // date may reach the callback.
  std::thread ui([&] {
    phone_.PickDate(2024, 0, 31);
    phone_.PickDate(2024, 1, 2);
  });
  // Joining first makes sure both picks have been made, so the empty list below shows that answers
  // wait in the main thread's queue.
  ui.join();
  EXPECT_TRUE(picked.empty());  // nothing inside the Java call
  qm::testing::DrainMainThread();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], qm::DateTime(2024, 1, 31));
  EXPECT_TRUE(onMain[0]);
  EXPECT_TRUE(runtime_.Logged("[MT] onDateSet Executed on main thread"));
}

TEST(NativeUtilDatePickerTest, WithoutAnActivityTheErrorIsLoggedAndNothingAnswers) {
  qm::testing::TestRuntime runtime;
  auto& bridge = static_cast<qm::sandbox::FakeJavaBridge&>(
      runtime.Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>()));
  // The player class exists but its current activity is an empty object, so the picker fails
  // inside the helper, not at the class lookup.
  bridge.DefineClass("com.quillmarsh.player.QuillmarshPlayer")
      .StaticField("currentActivity", qm::java::JavaValue(qm::java::JavaObject()));
  bool answered = false;
  NativeUtil::CallShowDatePicker([&](qm::DateTime) { answered = true; }, qm::DateTime(2024, 3, 1));
  EXPECT_TRUE(runtime.Logged("Error: [MT] Exception when calling ShowDatePickerAndoird: "));
  // Runs whatever is queued, so a late answer would be caught by the check below.
  qm::testing::DrainMainThread();
  EXPECT_FALSE(answered);
}

TEST_F(DeviceUtilTest, AreaDetectionBySystemLanguageCultureAndCountry) {
  using S = AreaDetectUtil::CountryDetectionStrategy;
  device_.SetLanguage(SystemLanguage::ChineseTraditional);
  EXPECT_TRUE(AreaDetectUtil::IsChina(S::SystemLanguage));
  // Traditional Chinese counts as China but not as the mainland.
  EXPECT_FALSE(AreaDetectUtil::IsChinaMainLand(S::SystemLanguage));
  EXPECT_TRUE(AreaDetectUtil::Detect(SystemLanguage::ChineseTraditional));

  qm::text::DeviceCulture::Current().Set("zh-Hans-CN");
  EXPECT_TRUE(AreaDetectUtil::IsChina(S::CultureInfo));
  // The mainland check by culture does not accept the name with the script part, although the
  // wider check does; "zh-CN" passes.
  EXPECT_FALSE(AreaDetectUtil::IsChinaMainLand(S::CultureInfo));
  EXPECT_TRUE(AreaDetectUtil::Detect(std::string("zh-Hans-CN")));
  qm::text::DeviceCulture::Current().Set("zh-CN");
  EXPECT_TRUE(AreaDetectUtil::IsChinaMainLandByCultureInfo());

  phone_.Get().country = "cn";
  // The Android check is case-sensitive and refuses "cn", while the two iOS checks below answer
  // true with the phone in the same state.
  EXPECT_FALSE(AreaDetectUtil::IsChinaByNativeAndroid());
  EXPECT_TRUE(runtime_.Logged("IsChinaByNativeAndroid:cn"));
  EXPECT_TRUE(AreaDetectUtil::IsChinaByNativeIOS());
  EXPECT_TRUE(AreaDetectUtil::IsChinaMainLandByNativeIOS());
  EXPECT_FALSE(AreaDetectUtil::Detect("CN", false, ""));
  EXPECT_TRUE(AreaDetectUtil::Detect("CN", true, "zh_cn"));
  // "MO" is inside the wider area but outside the mainland, so the two native checks must differ.
  phone_.Get().country = "MO";
  EXPECT_TRUE(AreaDetectUtil::IsChina(S::Native));
  EXPECT_FALSE(AreaDetectUtil::IsChinaMainLand(S::Native));
  // A strategy value of 3, made by a cast, answers false instead of throwing.
  EXPECT_FALSE(AreaDetectUtil::IsChina(static_cast<S>(3)));
}

TEST(NativeUtilInstanceTest, TheScreenshotHooksLiveOnTheOneInstance) {
  qm::testing::EngineRuntime runtime;
  int shots = 0;
  NativeUtil::Inst().OnRecordVideo();  // nothing set: nothing happens
  // The hook is a plain member that may be unset, as the call above shows. Inst() must return the
  // same object each time, or the action set here would not be found by the next call.
  NativeUtil::Inst().OnTakeScreenAction = [&] { ++shots; };
  NativeUtil::Inst().OnTakeScreenShot();
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(&NativeUtil::Inst(), runtime.Engine().FindObjectOfType<NativeUtil>());
  EXPECT_FALSE(NativeUtil::IsRecordVideo());
  EXPECT_FALSE(NativeUtil::CheckPhotoLibraryAccess());
}

}  // namespace
}  // namespace ZaraDuz::Util
