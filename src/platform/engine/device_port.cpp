#include "platform/engine/device_port.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/files/device_files.h"

namespace qm::engine {
namespace {

struct LanguageRow {
  std::string_view name;
  std::string_view code;
};

constexpr std::array<LanguageRow, kSystemLanguageCount> kLanguages{{
    {"Afrikaans", "af"},
    {"Arabic", "ar"},
    {"Basque", "eu"},
    {"Belarusian", "be"},
    {"Bulgarian", "bg"},
    {"Catalan", "ca"},
    {"Chinese", "zh"},
    {"Czech", "cs"},
    {"Danish", "da"},
    {"Dutch", "nl"},
    {"English", "en"},
    {"Estonian", "et"},
    {"Faroese", "fo"},
    {"Finnish", "fi"},
    {"French", "fr"},
    {"German", "de"},
    {"Greek", "el"},
    {"Hebrew", "he"},
    {"Hungarian", "hu"},
    {"Icelandic", "is"},
    {"Indonesian", "id"},
    {"Italian", "it"},
    {"Japanese", "ja"},
    {"Korean", "ko"},
    {"Latvian", "lv"},
    {"Lithuanian", "lt"},
    {"Norwegian", "no"},
    {"Polish", "pl"},
    {"Portuguese", "pt"},
    {"Romanian", "ro"},
    {"Russian", "ru"},
    {"SerboCroatian", "sh"},
    {"Slovak", "sk"},
    {"Slovenian", "sl"},
    {"Spanish", "es"},
    {"Swedish", "sv"},
    {"Thai", "th"},
    {"Turkish", "tr"},
    {"Ukrainian", "uk"},
    {"Vietnamese", "vi"},
    {"ChineseSimplified", "zh-CHS"},
    {"ChineseTraditional", "zh-CHT"},
    {"Unknown", "unknown"},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

bool IsLandscape(ScreenOrientation orientation) {
  return orientation == ScreenOrientation::LandscapeLeft ||
         orientation == ScreenOrientation::LandscapeRight;
}

bool IsPortrait(ScreenOrientation orientation) {
  return orientation == ScreenOrientation::Portrait ||
         orientation == ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

std::string SystemLanguageName(SystemLanguage language) {
  const auto index = static_cast<int>(language);
  if (index < 0 || index >= kSystemLanguageCount) return std::to_string(index);
  return std::string(kLanguages[static_cast<std::size_t>(index)].name);
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    if (kLanguages[i].name == name) return static_cast<SystemLanguage>(i);
  }
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    if (SameIgnoringCase(kLanguages[i].name, name)) return static_cast<SystemLanguage>(i);
  }
  if (!name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      name.size() < 4) {
    const int number = std::stoi(std::string(name));
    if (number < kSystemLanguageCount) return static_cast<SystemLanguage>(number);
  }
  return std::nullopt;
}

std::string_view SystemLanguageCode(SystemLanguage language) {
  const auto index = static_cast<int>(language);
  if (index < 0 || index >= kSystemLanguageCount) return "unknown";
  return kLanguages[static_cast<std::size_t>(index)].code;
}

std::string_view PlatformName(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::Android:
      return "Android";
    case PlatformKind::IOS:
      return "iOS";
    case PlatformKind::MacOS:
      return "macOS";
    case PlatformKind::Windows:
      return "Windows";
    case PlatformKind::Linux:
      return "Linux";
    case PlatformKind::WebGL:
      return "WebGL";
  }
  return "Unknown";
}

DevicePort& DevicePort::Current() {
  return Slot<DevicePort>();
}

std::unique_ptr<DevicePort> DevicePort::MakeDefault(Runtime& runtime) {
  return std::make_unique<DesktopDevicePort>(runtime);
}

DesktopDevicePort::DesktopDevicePort(Runtime& runtime) : runtime_(runtime) {
  // Stable for one device folder, so a restart on the same phone sees the same id.
  const auto hash = std::hash<std::string>{}(runtime.DeviceFolder().string());
  char text[33];
  const unsigned long long mixed = hash ^ 0x9e3779b97f4a7c15ull;
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(hash), mixed);
  uniqueId_ = text;
}

ScreenSize DesktopDevicePort::Screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}

ScreenOrientation DesktopDevicePort::Orientation() const {
  std::lock_guard lock(mutex_);
  return orientation_;
}

void DesktopDevicePort::SetOrientation(ScreenOrientation orientation) {
  std::lock_guard lock(mutex_);
  orientation_ = orientation;
  const bool wide = screen_.width > screen_.height;
  if ((IsLandscape(orientation) && !wide) || (IsPortrait(orientation) && wide)) {
    std::swap(screen_.width, screen_.height);
    safeArea_.reset();
  }
}

ScreenRect DesktopDevicePort::SafeArea() const {
  std::lock_guard lock(mutex_);
  if (safeArea_) return *safeArea_;
  return {0, 0, static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
}

SystemLanguage DesktopDevicePort::Language() const {
  std::lock_guard lock(mutex_);
  return language_;
}

NetworkReachability DesktopDevicePort::Reachability() const {
  std::lock_guard lock(mutex_);
  return reachability_;
}

PlatformKind DesktopDevicePort::Platform() const {
  std::lock_guard lock(mutex_);
  return platform_;
}

bool DesktopDevicePort::IsEditor() const {
  std::lock_guard lock(mutex_);
  return editor_;
}

bool DesktopDevicePort::IsMobilePlatform() const {
  std::lock_guard lock(mutex_);
  return mobile_;
}

std::string DesktopDevicePort::DeviceName() const {
  std::lock_guard lock(mutex_);
  return deviceName_;
}

std::string DesktopDevicePort::DeviceModel() const {
  std::lock_guard lock(mutex_);
  return deviceModel_;
}

std::string DesktopDevicePort::OperatingSystem() const {
  std::lock_guard lock(mutex_);
  return operatingSystem_;
}

std::string DesktopDevicePort::DeviceUniqueId() const {
  std::lock_guard lock(mutex_);
  return uniqueId_;
}

std::string DesktopDevicePort::PackageId() const {
  return runtime_.Get<files::DeviceFiles>().PackageName();
}

std::string DesktopDevicePort::AppVersion() const {
  std::lock_guard lock(mutex_);
  return appVersion_;
}

void DesktopDevicePort::OpenUrl(const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    openedUrls_.push_back(url);
  }
  Log::Info("Open URL: " + url);
}

void DesktopDevicePort::SetScreen(ScreenSize size) {
  if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("screen size must be > 0");
  std::lock_guard lock(mutex_);
  screen_ = size;
  safeArea_.reset();
  if (orientation_ != ScreenOrientation::AutoRotation) {
    const bool wide = size.width > size.height;
    if (wide && !IsLandscape(orientation_)) orientation_ = ScreenOrientation::LandscapeLeft;
    if (!wide && !IsPortrait(orientation_)) orientation_ = ScreenOrientation::Portrait;
  }
}

void DesktopDevicePort::SetSafeArea(ScreenRect area) {
  std::lock_guard lock(mutex_);
  safeArea_ = area;
}

void DesktopDevicePort::SetLanguage(SystemLanguage language) {
  std::lock_guard lock(mutex_);
  language_ = language;
}

void DesktopDevicePort::SetReachability(NetworkReachability reachability) {
  std::lock_guard lock(mutex_);
  reachability_ = reachability;
}

void DesktopDevicePort::SetPlatform(PlatformKind kind) {
  std::lock_guard lock(mutex_);
  platform_ = kind;
}

void DesktopDevicePort::SetIsEditor(bool editor) {
  std::lock_guard lock(mutex_);
  editor_ = editor;
}

void DesktopDevicePort::SetIsMobilePlatform(bool mobile) {
  std::lock_guard lock(mutex_);
  mobile_ = mobile;
}

void DesktopDevicePort::SetDeviceUniqueId(std::string id) {
  std::lock_guard lock(mutex_);
  uniqueId_ = std::move(id);
}

void DesktopDevicePort::SetAppVersion(std::string version) {
  std::lock_guard lock(mutex_);
  appVersion_ = std::move(version);
}

std::vector<std::string> DesktopDevicePort::OpenedUrls() const {
  std::lock_guard lock(mutex_);
  return openedUrls_;
}

std::string PersistentDataPath() {
  return files::DeviceFiles::Current().PersistentDataPath();
}

std::string StreamingAssetsPath() {
  return files::DeviceFiles::Current().StreamingAssetsPath();
}

}  // namespace qm::engine
