#pragma once

// Cultures and the device's language and region. A culture is a language tag ("en", "zh-Hans",
// "zh-CN", "fa-IR") with its number format. A tag with a region ("fa-IR") is specific; one
// without ("en", "zh-Hans") is neutral, and takes the device's region where a full name is
// wanted ("zh-Hans" on a device in China gives "zh-Hans-CN").
//
// `DeviceCulture` is the runtime slot holding the device's language and region: read from the
// environment ("LANG=zh_CN.UTF-8") when first asked, or set by the host or a test. Any thread.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qm {
class Runtime;
}

namespace qm::text {

struct NumberFormat {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  std::string negativeSign = "-";
  std::string positiveSign = "+";
};

class CultureInfo {
 public:
  // The invariant culture: empty name, "." decimals, "," groups.
  CultureInfo() = default;

  static CultureInfo Invariant() { return CultureInfo(); }
  // A culture for a tag of letters and digits separated by "-" or "_" (two or three letters of
  // language first); case is normalised ("ZH-hans-cn" gives "zh-Hans-CN"). Nothing for a text
  // that is not a tag; "" gives the invariant culture.
  static std::optional<CultureInfo> Find(std::string_view name);

  const std::string& Name() const { return name_; }
  bool IsInvariant() const { return name_.empty(); }
  // No region subtag: "en", "zh-Hans".
  bool IsNeutral() const { return region_.empty(); }
  // "zh" for "zh-Hans-CN"; "iv" for the invariant culture.
  std::string TwoLetterLanguage() const;
  const std::string& Language() const { return language_; }
  const std::string& Script() const { return script_; }
  const std::string& Region() const { return region_; }  // "" when neutral
  const NumberFormat& Numbers() const { return numbers_; }

  // This culture with `region` added when it has none ("zh-Hans" + "CN" = "zh-Hans-CN").
  CultureInfo WithRegion(std::string_view region) const;

  friend bool operator==(const CultureInfo& a, const CultureInfo& b) { return a.name_ == b.name_; }

 private:
  std::string name_;
  std::string language_;
  std::string script_;
  std::string region_;
  NumberFormat numbers_;
};

class DeviceCulture {
 public:
  // From LC_ALL, LC_MESSAGES or LANG ("vi_VN.UTF-8"); "C", "POSIX" or nothing gives "en-US".
  explicit DeviceCulture(Runtime& runtime);
  explicit DeviceCulture(std::string_view cultureName);

  static DeviceCulture& Current();

  // The device's culture ("zh-CN"): also the user-interface culture.
  CultureInfo Culture() const;
  CultureInfo UiCulture() const;
  // The two-letter language ("zh") and region ("CN") of the device.
  std::string TwoLetterLanguage() const;
  std::string Region() const;

  // Throws `ArgumentError` for a name that is not a tag. A name without a region keeps the
  // current region.
  void Set(std::string_view cultureName);
  void SetUiCulture(std::string_view cultureName);
  void SetRegion(std::string_view region);

  // `culture` with the device's region when it is neutral; unchanged when specific.
  CultureInfo Specific(const CultureInfo& culture) const;

 private:
  mutable std::mutex mutex_;
  CultureInfo culture_;
  std::optional<CultureInfo> uiCulture_;
  std::string region_;
};

}  // namespace qm::text
