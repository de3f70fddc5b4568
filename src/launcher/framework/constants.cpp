#include "launcher/framework/constants.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "launcher/framework/debugger.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace Builtin::Common {

namespace {

struct Values {
  // Copies of the declared constants, so the table can show them.
  std::string kHttpPrefix{Constants::kHttpPrefix};
  std::string kHttpsPrefix{Constants::kHttpsPrefix};
  std::string kFilePrefix{Constants::kFilePrefix};
  std::string kJarFilePrefix{Constants::kJarFilePrefix};
  float kScreenWidth = Constants::kScreenWidth;
  float kScreenHeight = Constants::kScreenHeight;

  std::string hotfixScriptVersionCode;
  std::string hotfixResVersionCode;
  std::string hotfixScriptSuffix = "dll.bytes";
  std::string hotfixRoot = "hotfix";
  std::string allDir = "all";
  std::string hotfixResRoot = "yoo";
  std::string defaultPackageName = "DefaultPackage";
  std::string hotfixAssemble = "Assembly-Orvane";
  std::string hotfixAssembleClass = "HotfixEntry";
  std::string hotfixAssembleClassMethod = "Main";
  std::int32_t scriptHotfixMode = 2;
  std::int32_t resHotfixMode = 2;
  std::string localLoadUrl;
  std::string releaseUrl;
  std::string releaseMsgUrl;
  std::string consoleUrl;
  std::string consoleMsgUrl;
  bool isConsole = false;
  bool crashReporterDebug = false;
  bool analyticsDebug = false;
  std::string localUrl;
  bool isLocal = false;
  bool nonePlayerMode = false;
  float requestTimeout = 10;
  float serverTimeSyncInterval = 60;
  bool logInstantiate = false;
  bool logPrefabIsCloned = false;
  bool firstActive = true;
};

struct Derived {
  std::mutex mutex;
  std::optional<std::string> persistentDataPath;
  std::optional<std::string> packageName;
  std::optional<std::string> versionName;
  std::optional<std::string> versionCode;
  std::optional<std::int32_t> versionCodeInt;
  std::optional<bool> isWin;
};

struct SetUp {
  // Not a once-flag: a failed set-up throws, and must be tried again at the next access.
  std::mutex mutex;
  bool done = false;
  Values values;
  std::vector<ConstantField> table;
};

std::string SwitchName(const std::string& configured, std::string_view fallback) {
  return configured.empty() ? std::string(fallback) : configured;
}

// The fields in declaration order, pointing into `v`.
std::vector<ConstantField> MakeTable(Values& v, const qm::Settings& settings) {
  using K = ConstantKind;
  std::vector<ConstantField> table;
  table.reserve(34);
  auto row = [&](std::string name, K kind, void* pointer, bool constant = false) {
    table.push_back({std::move(name), kind, pointer, constant});
  };
  row("kHttpPrefix", K::Text, &v.kHttpPrefix, true);
  row("kHttpsPrefix", K::Text, &v.kHttpsPrefix, true);
  row("kFilePrefix", K::Text, &v.kFilePrefix, true);
  row("kJarFilePrefix", K::Text, &v.kJarFilePrefix, true);
  row("hotfixScriptVersionCode", K::Text, &v.hotfixScriptVersionCode);
  row("hotfixResVersionCode", K::Text, &v.hotfixResVersionCode);
  row("hotfixScriptSuffix", K::Text, &v.hotfixScriptSuffix);
  row("hotfixRoot", K::Text, &v.hotfixRoot);
  row("allDir", K::Text, &v.allDir);
  row("hotfixResRoot", K::Text, &v.hotfixResRoot);
  row("defaultPackageName", K::Text, &v.defaultPackageName);
  row("hotfixAssemble", K::Text, &v.hotfixAssemble);
  row("hotfixAssembleClass", K::Text, &v.hotfixAssembleClass);
  row("hotfixAssembleClassMethod", K::Text, &v.hotfixAssembleClassMethod);
  row("scriptHotfixMode", K::Int32, &v.scriptHotfixMode);
  row("resHotfixMode", K::Int32, &v.resHotfixMode);
  row("localLoadUrl", K::Text, &v.localLoadUrl);
  row("releaseUrl", K::Text, &v.releaseUrl);
  row("releaseMsgUrl", K::Text, &v.releaseMsgUrl);
  row("consoleUrl", K::Text, &v.consoleUrl);
  row("consoleMsgUrl", K::Text, &v.consoleMsgUrl);
  row("isConsole", K::Boolean, &v.isConsole);
  row(SwitchName(settings.crashReporterDebugSwitch, "crashReporterDebug"), K::Boolean,
      &v.crashReporterDebug);
  row(SwitchName(settings.analyticsDebugSwitch, "analyticsDebug"), K::Boolean, &v.analyticsDebug);
  row("localUrl", K::Text, &v.localUrl);
  row("isLocal", K::Boolean, &v.isLocal);
  row("nonePlayerMode", K::Boolean, &v.nonePlayerMode);
  row("requestTimeout", K::Float, &v.requestTimeout);
  row("serverTimeSyncInterval", K::Float, &v.serverTimeSyncInterval);
  row("kScreenWidth", K::Float, &v.kScreenWidth, true);
  row("kScreenHeight", K::Float, &v.kScreenHeight, true);
  row("logInstantiate", K::Boolean, &v.logInstantiate);
  row("logPrefabIsCloned", K::Boolean, &v.logPrefabIsCloned);
  row("firstActive", K::Boolean, &v.firstActive);
  return table;
}

void Fill(SetUp& setUp) {
  // The version is read first: a failure leaves the defaults unset and is tried again.
  const std::string code = std::to_string(Constants::builtinVersionCodeInt());
  const auto& settings = qm::Settings::Current();
  Values& v = setUp.values;
  v = Values{};
  v.hotfixScriptVersionCode = code;
  v.hotfixResVersionCode = code;
  v.localLoadUrl = settings.localLoadUrl;
  v.releaseUrl = settings.releaseUrl;
  v.releaseMsgUrl = settings.releaseMsgUrl;
  v.consoleUrl = settings.consoleUrl;
  v.consoleMsgUrl = settings.consoleMsgUrl;
  v.localUrl = settings.localUrl;

  setUp.table = MakeTable(v, settings);
}

SetUp& Ready() {
  auto& setUp = qm::Slot<SetUp>();
  std::lock_guard lock(setUp.mutex);
  if (!setUp.done) {
    Fill(setUp);
    setUp.done = true;
  }
  return setUp;
}

Values& V() {
  return Ready().values;
}

Derived& D() {
  return qm::Slot<Derived>();
}

std::string ReadVersionName(const std::string& package) {
  auto& bridge = qm::java::JavaBridge::Current();
  const auto activity = bridge.CurrentActivity();
  if (!activity) throw qm::MissingObjectError("no current Android activity to read versionName");
  const auto context = bridge.Call<qm::java::JavaObject>(activity, "getApplicationContext");
  const auto manager = bridge.Call<qm::java::JavaObject>(context, "getPackageManager");
  const auto info =
      bridge.Call<qm::java::JavaObject>(manager, "getPackageInfo", package, std::int32_t{0});
  return bridge.Get<std::string>(info, "versionName");
}

}  // namespace

const std::vector<ConstantField>& Constants::Fields() {
  return Ready().table;
}

std::vector<std::string> Constants::FieldNames() {
  Values scratch;
  std::vector<std::string> names;
  for (auto& field : MakeTable(scratch, qm::Settings::Current()))
    names.push_back(std::move(field.name));
  return names;
}

std::string& Constants::hotfixScriptVersionCode() {
  return V().hotfixScriptVersionCode;
}
std::string& Constants::hotfixResVersionCode() {
  return V().hotfixResVersionCode;
}
std::string& Constants::hotfixScriptSuffix() {
  return V().hotfixScriptSuffix;
}
std::string& Constants::hotfixRoot() {
  return V().hotfixRoot;
}
std::string& Constants::allDir() {
  return V().allDir;
}
std::string& Constants::hotfixResRoot() {
  return V().hotfixResRoot;
}
std::string& Constants::defaultPackageName() {
  return V().defaultPackageName;
}
std::string& Constants::hotfixAssemble() {
  return V().hotfixAssemble;
}
std::string& Constants::hotfixAssembleClass() {
  return V().hotfixAssembleClass;
}
std::string& Constants::hotfixAssembleClassMethod() {
  return V().hotfixAssembleClassMethod;
}
std::int32_t& Constants::scriptHotfixMode() {
  return V().scriptHotfixMode;
}
std::int32_t& Constants::resHotfixMode() {
  return V().resHotfixMode;
}
std::string& Constants::localLoadUrl() {
  return V().localLoadUrl;
}
std::string& Constants::releaseUrl() {
  return V().releaseUrl;
}
std::string& Constants::releaseMsgUrl() {
  return V().releaseMsgUrl;
}
std::string& Constants::consoleUrl() {
  return V().consoleUrl;
}
std::string& Constants::consoleMsgUrl() {
  return V().consoleMsgUrl;
}
bool& Constants::isConsole() {
  return V().isConsole;
}
bool& Constants::crashReporterDebug() {
  return V().crashReporterDebug;
}
bool& Constants::analyticsDebug() {
  return V().analyticsDebug;
}
std::string& Constants::localUrl() {
  return V().localUrl;
}
bool& Constants::isLocal() {
  return V().isLocal;
}
bool& Constants::nonePlayerMode() {
  return V().nonePlayerMode;
}
float& Constants::requestTimeout() {
  return V().requestTimeout;
}
float& Constants::serverTimeSyncInterval() {
  return V().serverTimeSyncInterval;
}
bool& Constants::logInstantiate() {
  return V().logInstantiate;
}
bool& Constants::logPrefabIsCloned() {
  return V().logPrefabIsCloned;
}
bool& Constants::firstActive() {
  return V().firstActive;
}

std::string Constants::packageName() {
  auto& d = D();
  std::lock_guard lock(d.mutex);
  if (!d.packageName) d.packageName = qm::engine::DevicePort::Current().PackageId();
  return *d.packageName;
}

std::string Constants::persistentDataPath() {
  const std::string package = packageName();
  auto& d = D();
  std::lock_guard lock(d.mutex);
  if (!d.persistentDataPath) d.persistentDataPath = "/data/data/" + package + "/files";
  return *d.persistentDataPath;
}

std::string Constants::builtinVersionName() {
  const std::string package = packageName();
  auto& d = D();
  {
    std::lock_guard lock(d.mutex);
    if (d.versionName) return *d.versionName;
  }
  // Read outside the lock: the Java side may take its time and call back.
  std::string name = ReadVersionName(package);
  std::lock_guard lock(d.mutex);
  if (!d.versionName) d.versionName = std::move(name);
  return *d.versionName;
}

std::string Constants::builtinVersionCode() {
  {
    auto& d = D();
    std::lock_guard lock(d.mutex);
    if (d.versionCode) return *d.versionCode;
  }
  std::string code = qm::text::ReplaceAll(builtinVersionName(), ".", "");
  auto& d = D();
  std::lock_guard lock(d.mutex);
  if (!d.versionCode) d.versionCode = std::move(code);
  return *d.versionCode;
}

std::int32_t Constants::builtinVersionCodeInt() {
  {
    auto& d = D();
    std::lock_guard lock(d.mutex);
    if (d.versionCodeInt) return *d.versionCodeInt;
  }
  const std::string code = builtinVersionCode();
  const auto parsed = qm::text::ParseInt32(code);
  if (!parsed) {
    throw qm::ArgumentError("The app's version name \"" + builtinVersionName() +
                            "\" is not a number without its dots");
  }
  auto& d = D();
  std::lock_guard lock(d.mutex);
  if (!d.versionCodeInt) d.versionCodeInt = *parsed;
  return *d.versionCodeInt;
}

bool Constants::isWin() {
  auto& d = D();
  std::lock_guard lock(d.mutex);
  if (!d.isWin) {
    d.isWin = qm::engine::DevicePort::Current().Platform() == qm::engine::PlatformKind::Windows;
  }
  return *d.isWin;
}

void Constants::ResetVersion() {
  auto& d = D();
  std::lock_guard lock(d.mutex);
  d.versionName.reset();
  d.versionCode.reset();
}

std::string Constants::RootVersioningPath() {
  return (std::filesystem::path(persistentDataPath()) / hotfixRoot() / builtinVersionCode())
      .string();
}

void Constants::BeforeSplashScreenInitialization() {
  Builtin::Log::Debugger::Info("Constants Init", "I");
  Initialization();
}

}  // namespace Builtin::Common
