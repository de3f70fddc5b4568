#pragma once

// The launcher's settings, each overridable from the preferences store under its name (see
// `DebugConstants`), plus a few values about the installed app. Both the launcher and the game
// module read and write them through these accessors; the values live in a runtime slot, so the
// module sees the host's.
//
// Set-up happens once, on the first access of a setting: it reads the app's version name from the
// Android side (so it needs the Java bridge), then fills the defaults; an override is applied on
// top of them by `BeforeSplashScreenInitialization`, which without any stored override leaves the
// set-up to the launcher's first use of a setting. A failed set-up (no version name, or one that
// is not a number without its dots) throws and is tried again at the next access.
//
// Main thread only; the derived values may be read from any thread once computed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/framework/debug_constants.h"

namespace Builtin::Common {

class Constants : public DebugConstants<Constants> {
 public:
  static constexpr std::string_view kHttpPrefix = "http://";
  static constexpr std::string_view kHttpsPrefix = "https://";
  static constexpr std::string_view kFilePrefix = "file://";
  static constexpr std::string_view kJarFilePrefix = "jar:file://";
  static constexpr float kScreenWidth = 1920;
  static constexpr float kScreenHeight = 1080;

  static std::string& hotfixScriptVersionCode();
  static std::string& hotfixResVersionCode();
  static std::string& hotfixScriptSuffix();
  static std::string& hotfixRoot();
  static std::string& allDir();
  static std::string& hotfixResRoot();
  static std::string& defaultPackageName();
  static std::string& hotfixAssemble();
  static std::string& hotfixAssembleClass();
  static std::string& hotfixAssembleClassMethod();
  static std::int32_t& scriptHotfixMode();
  static std::int32_t& resHotfixMode();
  static std::string& localLoadUrl();
  static std::string& releaseUrl();
  static std::string& releaseMsgUrl();
  static std::string& consoleUrl();
  static std::string& consoleMsgUrl();
  static bool& isConsole();
  // The crash reporter's and the analytics package's debug switches; their names (and keys)
  // come from the settings.
  static bool& crashReporterDebug();
  static bool& analyticsDebug();
  static std::string& localUrl();
  static bool& isLocal();
  static bool& nonePlayerMode();
  static float& requestTimeout();
  static float& serverTimeSyncInterval();
  static bool& logInstantiate();
  static bool& logPrefabIsCloned();
  static bool& firstActive();

  // Derived values, computed on first use and cached for the process.
  // "/data/data/<package id>/files": a device path, mapped below the device folder.
  static std::string persistentDataPath();
  static std::string packageName();
  // The installed package's `versionName`, read through the Java bridge.
  static std::string builtinVersionName();
  // `builtinVersionName` without its dots.
  static std::string builtinVersionCode();
  static std::int32_t builtinVersionCodeInt();
  static bool isWin();

  // Forgets the cached version name and code (the integer stays).
  static void ResetVersion();
  // persistentDataPath/hotfixRoot/builtinVersionCode.
  static std::string RootVersioningPath();

  // Once at start-up, before the splash screen: logs "Constants Init" (tag "I") and applies the
  // stored overrides.
  static void BeforeSplashScreenInitialization();

  // Every public setting in declaration order: 34 fields, the constants included.
  static const std::vector<ConstantField>& Fields();
  // Their names, without the set-up.
  static std::vector<std::string> FieldNames();
};

}  // namespace Builtin::Common
