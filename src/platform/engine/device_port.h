#pragma once

// The device as the engine reports it: screen, orientation, safe area, system language, network
// reachability, platform, device and system names, the device's unique id, the app's version, and
// opening a URL in the system browser. The embedder supplies it (a runtime slot, set before first
// use); `DesktopDevicePort` is the default, and every value of it can be set, so tests and the
// desktop host can play any phone. Any thread may read; the embedder or a test writes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
class Runtime;
}

namespace qm::engine {

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

enum class NetworkReachability { NotReachable = 0, MobileData = 1, LocalNetwork = 2 };

// The 43 system languages, in their fixed order (Chinese 6, English 10, Unknown 42).
enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
};
inline constexpr int kSystemLanguageCount = 43;

// "Chinese", "English", ...; an undefined value gives its number.
std::string SystemLanguageName(SystemLanguage language);
// By exact name, then ignoring case; by number ("10") too.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);
// The ISO 639-1 code: "zh", "en", ...; "zh-CHS", "zh-CHT", "unknown" for the last three.
std::string_view SystemLanguageCode(SystemLanguage language);

enum class PlatformKind { Android, IOS, MacOS, Windows, Linux, WebGL };
// "Android", "iOS", "macOS", "Windows", "Linux", "WebGL".
std::string_view PlatformName(PlatformKind kind);

struct ScreenSize {
  int width = 0;
  int height = 0;
  friend bool operator==(ScreenSize, ScreenSize) = default;
};

// A rectangle in screen pixels, origin at the bottom left.
struct ScreenRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(ScreenRect, ScreenRect) = default;
};

class DevicePort {
 public:
  virtual ~DevicePort() = default;

  virtual ScreenSize Screen() const = 0;
  virtual ScreenOrientation Orientation() const = 0;
  // The game asks for an orientation; a fixed one turns the screen at once.
  virtual void SetOrientation(ScreenOrientation orientation) = 0;
  virtual ScreenRect SafeArea() const = 0;
  virtual SystemLanguage Language() const = 0;
  virtual NetworkReachability Reachability() const = 0;
  virtual PlatformKind Platform() const = 0;
  std::string_view PlatformName() const { return engine::PlatformName(Platform()); }
  virtual bool IsEditor() const = 0;
  virtual bool IsMobilePlatform() const = 0;
  virtual std::string DeviceName() const = 0;
  virtual std::string DeviceModel() const = 0;
  virtual std::string OperatingSystem() const = 0;
  virtual std::string DeviceUniqueId() const = 0;
  virtual std::string PackageId() const = 0;
  virtual std::string AppVersion() const = 0;
  // Opens `url` in the system browser.
  virtual void OpenUrl(const std::string& url) = 0;

  static DevicePort& Current();
  static std::unique_ptr<DevicePort> MakeDefault(Runtime& runtime);
};

// A phone played on the desktop: an Android phone in portrait by default, reachable over a local
// network, whose values a test or the host sets. `OpenUrl` records the address and logs it.
class DesktopDevicePort : public DevicePort {
 public:
  explicit DesktopDevicePort(Runtime& runtime);

  ScreenSize Screen() const override;
  ScreenOrientation Orientation() const override;
  void SetOrientation(ScreenOrientation orientation) override;
  ScreenRect SafeArea() const override;
  SystemLanguage Language() const override;
  NetworkReachability Reachability() const override;
  PlatformKind Platform() const override;
  bool IsEditor() const override;
  bool IsMobilePlatform() const override;
  std::string DeviceName() const override;
  std::string DeviceModel() const override;
  std::string OperatingSystem() const override;
  std::string DeviceUniqueId() const override;
  std::string PackageId() const override;
  std::string AppVersion() const override;
  void OpenUrl(const std::string& url) override;

  // A new screen size; the orientation follows when it is a fixed one, and the safe area resets
  // to the whole screen.
  void SetScreen(ScreenSize size);
  void SetSafeArea(ScreenRect area);
  void SetLanguage(SystemLanguage language);
  void SetReachability(NetworkReachability reachability);
  void SetPlatform(PlatformKind kind);
  void SetIsEditor(bool editor);
  void SetIsMobilePlatform(bool mobile);
  void SetDeviceUniqueId(std::string id);
  void SetAppVersion(std::string version);
  std::vector<std::string> OpenedUrls() const;

 private:
  Runtime& runtime_;
  mutable std::mutex mutex_;
  ScreenSize screen_{1080, 1920};
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  std::optional<ScreenRect> safeArea_;
  SystemLanguage language_ = SystemLanguage::English;
  NetworkReachability reachability_ = NetworkReachability::LocalNetwork;
  PlatformKind platform_ = PlatformKind::Android;
  bool editor_ = false;
  bool mobile_ = true;
  std::string deviceName_ = "Quillmarsh Desktop";
  std::string deviceModel_ = "Quillmarsh Desktop Phone";
  std::string operatingSystem_ = "Android OS 13 / API-33 (TQ3A.230805.001/10316531)";
  std::string uniqueId_;
  std::string appVersion_ = "1.0.0";
  std::vector<std::string> openedUrls_;
};

// The engine's persistent-data and streaming-assets paths (device paths, see platform/files).
std::string PersistentDataPath();
std::string StreamingAssetsPath();

}  // namespace qm::engine
