/*
 * Fakes the Java classes through which an app asks about its device: files folder, memory,
 * clipboard, permissions, locale, Play services and the date picker. The constructor first settles
 * which activity is used, then defines every class with handlers that share one state. Values flow
 * from that state to the app, and the clipboard, permission queries, screenshot flag and dialogs
 * flow back into it. A date dialog takes two steps: its constructor stores the listener, and
 * PickDate() later calls it as the player's choice.
 */
#include "sandbox/android/device_stand_in.h"

namespace qm::sandbox {

using java::JavaObject;
using java::JavaValue;

namespace {

// An argument, or the error Java gives for a call of another shape.
const JavaValue& Arg(const FakeJavaCall& call, std::size_t index) {
  if (index >= call.args.size()) {
    throw java::JavaException("java.lang.NoSuchMethodError", call.className + "." + call.member);
  }
  return call.args[index];
}

}  // namespace

DeviceStandIn::DeviceStandIn(FakeJavaBridge& bridge, Options options) : bridge_(bridge) {
  auto state = state_;
  // For the package "a.b" this is "/data/data/a.b/files".
  state->filesDir = "/data/data/" + options.packageName + "/files";

  bridge.DefineClass("java.io.File").Method("toString", [](FakeJavaCall& call) -> JavaValue {
    return call.bridge.FieldOf(call.self, "path");
  });
  bridge.DefineClass("java.io.File").Method("getAbsolutePath", [](FakeJavaCall& call) {
    return call.bridge.FieldOf(call.self, "path");
  });

  if (options.makeActivity) {
    activity_ = bridge.MakeActivity(options.activityClass);
  } else {
    activity_ = bridge.CurrentActivity();
    // The class of the existing activity replaces the one in the options; otherwise the calls
    // below would be defined on a class that the activity may not have. Without `makeActivity`, a
    // current activity must therefore exist beforehand.
    options.activityClass = bridge.ClassNameOf(activity_);
  }
  bridge.DefineClass(options.activityClass)
      .Static("getAndroidID", Reads(state, &State::androidId))
      .Method("getFilesDir", [state](FakeJavaCall& call) -> JavaValue {
        std::string path;
        {
          std::lock_guard lock(state->mutex);
          path = state->filesDir;
        }
        // Each call makes a new File with the path of that moment, so a later change of `filesDir`
        // does not alter a File already handed out.
        auto file = call.bridge.MakeObject("java.io.File");
        call.bridge.Set(file, "path", JavaValue(path));
        return JavaValue(file);
      });
  bridge.DefineClass("java.io.File").Field("path", JavaValue(std::string()));

  bridge.DefineClass("com.quillmarshsdk.sdkbridge.util.NativeUtil")
      .Static("getAppMemory", Reads(state, &State::appMemory))
      .Static("getTotalMemory", Reads(state, &State::totalMemory))
      .Static("getAvailMemory", Reads(state, &State::availMemory))
      .Static("getClipboardContent", Reads(state, &State::clipboard))
      .Static("copyToClipboard", [state](FakeJavaCall& call) -> JavaValue {
        std::lock_guard lock(state->mutex);
        // The same field answers "getClipboardContent", so the app reads back what it copied.
        state->clipboard = Arg(call, 0).As<std::string>();
        return {};
      });

  bridge.DefineClass("com.quillmarshsdk.sdkbridge.util.PermissionUtil")
      .Static("checkPermissions", [state](FakeJavaCall& call) -> JavaValue {
        const auto text = Arg(call, 0).As<std::string>();
        std::lock_guard lock(state->mutex);
        // The whole text is logged before any check, so refused queries are kept too.
        state->permissionQueries.push_back(text);
        std::size_t start = 0;
        // Every name between semicolons must be granted, and the first missing one ends the
        // search. "A;B" has size 3: the first pass looks up "A" and sets start to 2, the second
        // finds no semicolon, looks up "B" and sets start to 4, which ends the loop. Because start
        // may equal the size, an empty text or a trailing semicolon also looks up the empty name.
        while (start <= text.size()) {
          const auto end = std::min(text.find(';', start), text.size());
          if (!state->granted.contains(text.substr(start, end - start))) return JavaValue(false);
          start = end + 1;
        }
        return JavaValue(true);
      });

  bridge.DefineClass("com.quillmarshsdk.sdkbridge.util.ScreenShotUtil")
      .Static("Init", [state](FakeJavaCall& call) -> JavaValue {
        std::lock_guard lock(state->mutex);
        state->screenShotPermission = Arg(call, 0).As<bool>();
        return {};
      });

  bridge.DefineClass("java.util.Locale")
      .Static("getDefault",
              [](FakeJavaCall& call) -> JavaValue {
                return JavaValue(call.bridge.MakeObject("java.util.Locale"));
              })
      .Method("getCountry", Reads(state, &State::country));

  // When the option is off, these calls are not defined here, as on a phone without Google Play.
  if (options.googlePlay) {
    bridge.DefineClass("com.quillmarsh.sdk.agent.GooglePlaySpecialAgent")
        .Static("isGooglePlayServicesAvailable", Reads(state, &State::googlePlayServices))
        .Static("isGooglePlayGamesInstalled", Reads(state, &State::googlePlayGames));
  }

  // android.R.style.Theme_DeviceDefault_Light_Dialog_Alert
  bridge.DefineClass("android.R$style")
      .StaticField("Theme_DeviceDefault_Light_Dialog_Alert", JavaValue(std::int32_t{0x01030226}));
  bridge.DefineClass("android.app.DatePickerDialog")
      .Constructor([state](FakeJavaCall& call) -> JavaValue {
        // (Context, int themeResId, OnDateSetListener, int year, int month, int dayOfMonth)
        if (call.args.size() != 6) {
          throw java::JavaException("java.lang.NoSuchMethodError", "DatePickerDialog.<init>");
        }
        // Context and theme are dropped; the listener and the starting year, month and day are
        // kept.
        State::Dialog dialog{call.args[2].As<JavaObject>(), call.args[3].As<std::int32_t>(),
                             call.args[4].As<std::int32_t>(), call.args[5].As<std::int32_t>()};
        call.bridge.Set(call.self, "shown", JavaValue(false));
        std::lock_guard lock(state->mutex);
        state->dialogs.push_back(std::move(dialog));
        return {};
      })
      .Field("shown", JavaValue(false))
      .Method("show", [](FakeJavaCall& call) -> JavaValue {
        call.bridge.Set(call.self, "shown", JavaValue(true));
        return {};
      });
}

bool DeviceStandIn::PickDate(int year, int month, int day) {
  JavaObject listener;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->dialogs.empty()) return false;
    // The newest dialog wins. Its listener is copied out and called after unlocking, because app
    // code run by it may call handlers that take the same mutex.
    listener = state_->dialogs.back().listener;
  }
  // The empty object stands where Android passes the DatePicker view. The month goes through
  // unchanged, and Android counts months from 0, so 0 means January. The dialog stays in the list,
  // so a second pick reaches the same listener.
  bridge_.CallFromJava(listener, "onDateSet",
                       {JavaValue(JavaObject()), JavaValue(std::int32_t{year}),
                        JavaValue(std::int32_t{month}), JavaValue(std::int32_t{day})});
  return true;
}

std::size_t DeviceStandIn::DialogsShown() const {
  std::lock_guard lock(state_->mutex);
  return state_->dialogs.size();
}

}  // namespace qm::sandbox
