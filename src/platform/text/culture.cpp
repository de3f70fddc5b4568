/*
 * Parses language tags into `CultureInfo` values and keeps the device's culture and region behind
 * a mutex. The environment lookup, the setters and `WithRegion` all parse through
 * `CultureInfo::Find`, so stored names share one normalised form. `DeviceCulture` starts from the
 * environment or a given name, and `Set` fills a missing region from the last known one.
 */
#include "platform/text/culture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/text/strings.h"

namespace qm::text {
namespace {

constexpr const char* kNbsp = "\u00A0";
constexpr const char* kNarrowNbsp = "\u202F";

struct NumberRow {
  std::string_view language;
  std::string_view region;  // "" for every region of the language
  const char* decimalSeparator;
  const char* groupSeparator;
};

// Languages whose numbers differ from "1,234.5". First match wins, so regions come first.
constexpr NumberRow kNumberRows[] = {
    {"pt", "BR", ",", "."},         {"pt", "", ",", kNbsp},         {"de", "CH", ".", "\u2019"},
    {"de", "", ",", "."},           {"fr", "CH", ",", kNarrowNbsp}, {"fr", "", ",", kNarrowNbsp},
    {"es", "", ",", "."},           {"it", "", ",", "."},           {"nl", "", ",", "."},
    {"id", "", ",", "."},           {"vi", "", ",", "."},           {"tr", "", ",", "."},
    {"da", "", ",", "."},           {"el", "", ",", "."},           {"ro", "", ",", "."},
    {"hr", "", ",", "."},           {"sl", "", ",", "."},           {"sr", "", ",", "."},
    {"ca", "", ",", "."},           {"eu", "", ",", "."},           {"is", "", ",", "."},
    {"ru", "", ",", kNbsp},         {"pl", "", ",", kNbsp},         {"uk", "", ",", kNbsp},
    {"be", "", ",", kNbsp},         {"bg", "", ",", kNbsp},         {"cs", "", ",", kNbsp},
    {"sk", "", ",", kNbsp},         {"hu", "", ",", kNbsp},         {"fi", "", ",", kNbsp},
    {"sv", "", ",", kNbsp},         {"nb", "", ",", kNbsp},         {"no", "", ",", kNbsp},
    {"lt", "", ",", kNbsp},         {"lv", "", ",", kNbsp},         {"et", "", ",", kNbsp},
    {"af", "", ",", kNbsp},         {"kk", "", ",", kNbsp},         {"fa", "", "\u066B", "\u066C"},
    {"ar", "", "\u066B", "\u066C"},
};

// Expects the case that `Find` produces, because the rows are compared exactly. With "pt" and "PT"
// the BR row is passed over and the general row gives "," and a no-break space; "en" has no row
// and keeps the defaults.
NumberFormat NumbersFor(const std::string& language, const std::string& region) {
  NumberFormat format;
  if (language.empty()) return format;
  for (const auto& row : kNumberRows) {
    if (row.language == language && (row.region.empty() || row.region == region)) {
      format.decimalSeparator = row.decimalSeparator;
      format.groupSeparator = row.groupSeparator;
      break;
    }
  }
  return format;
}

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Takes the first usable variable, so "zh_CN.UTF-8" is cut to "zh_CN". A value that is not a tag
// lets the next variable decide, but "C" or "POSIX" ends the search: LC_ALL=C gives "en-US"
// whatever LANG says.
std::string CultureFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string_view locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") break;
    if (CultureInfo::Find(locale)) return std::string(locale);
  }
  return "en-US";
}

}  // namespace

std::optional<CultureInfo> CultureInfo::Find(std::string_view name) {
  CultureInfo culture;
  if (name.empty()) return culture;
  std::vector<std::string> parts = Split(ReplaceAll(name, "_", "-"), "-");
  for (const auto& part : parts) {
    if (part.empty() || part.size() > 8) return std::nullopt;
    for (const char c : part) {
      if (!IsAlpha(c) && !IsDigit(c)) return std::nullopt;
    }
  }
  const std::string& language = parts[0];
  if (language.size() < 2 || language.size() > 3) return std::nullopt;
  for (const char c : language) {
    if (!IsAlpha(c)) return std::nullopt;
  }
  culture.language_ = ToLowerAscii(language);
  std::string normalised = culture.language_;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string part = parts[i];
    const bool letters = std::all_of(part.begin(), part.end(), IsAlpha);
    const bool digits = std::all_of(part.begin(), part.end(), IsDigit);
    // A script counts only directly after the language. In "zh-CN-Hans" the last part comes too
    // late, stays in the name as "hans" and leaves the script empty.
    if (i == 1 && part.size() == 4 && letters && culture.script_.empty()) {
      part = ToLowerAscii(part);
      part[0] = static_cast<char>(part[0] - 32);
      culture.script_ = part;
    } else if (culture.region_.empty() &&
               ((part.size() == 2 && letters) || (part.size() == 3 && digits))) {
      // Three digits are a region too, as in "es-419". Only the first match is taken; a later one
      // ends in the branch below as a plain lower-case part.
      part = ToUpperAscii(part);
      culture.region_ = part;
    } else {
      part = ToLowerAscii(part);
    }
    normalised += "-" + part;
  }
  // Equality compares this name alone, so the normalising above is what makes "ZH_cn" equal
  // "zh-CN".
  culture.name_ = normalised;
  culture.numbers_ = NumbersFor(culture.language_, culture.region_);
  return culture;
}

std::string CultureInfo::TwoLetterLanguage() const {
  return IsInvariant() ? "iv" : language_;
}

// Parses the extended name again instead of just setting the region, so that the number format
// follows: "pt" with "BR" changes its group separator from a no-break space to ".". If the result
// is not a tag, the culture stays as it was.
CultureInfo CultureInfo::WithRegion(std::string_view region) const {
  if (!IsNeutral() || IsInvariant() || region.empty()) return *this;
  if (auto found = Find(name_ + "-" + std::string(region))) return *found;
  return *this;
}

DeviceCulture::DeviceCulture(Runtime&) : DeviceCulture(CultureFromEnvironment()) {}

DeviceCulture::DeviceCulture(std::string_view cultureName) {
  // Must come before `Set`, which reads it for a name without a region: "en" becomes "en-US".
  region_ = "US";
  Set(cultureName);
}

DeviceCulture& DeviceCulture::Current() {
  return Slot<DeviceCulture>();
}

CultureInfo DeviceCulture::Culture() const {
  std::lock_guard lock(mutex_);
  return culture_;
}

// Follows the device's culture until `SetUiCulture` is called; from then on `Set` no longer
// affects it.
CultureInfo DeviceCulture::UiCulture() const {
  std::lock_guard lock(mutex_);
  return uiCulture_ ? *uiCulture_ : culture_;
}

std::string DeviceCulture::TwoLetterLanguage() const {
  return Culture().TwoLetterLanguage();
}

std::string DeviceCulture::Region() const {
  std::lock_guard lock(mutex_);
  return region_;
}

// Parses before it locks, so a bad name throws with nothing changed. After "zh-CN", setting "fr"
// keeps the region and gives "fr-CN".
void DeviceCulture::Set(std::string_view cultureName) {
  auto culture = CultureInfo::Find(cultureName);
  if (!culture) throw ArgumentError("Not a culture name: \"" + std::string(cultureName) + "\"");
  std::lock_guard lock(mutex_);
  if (!culture->Region().empty()) region_ = culture->Region();
  culture_ = culture->WithRegion(region_);
}

void DeviceCulture::SetUiCulture(std::string_view cultureName) {
  auto culture = CultureInfo::Find(cultureName);
  if (!culture) throw ArgumentError("Not a culture name: \"" + std::string(cultureName) + "\"");
  std::lock_guard lock(mutex_);
  uiCulture_ = *culture;
}

// Changes the region only; the stored culture keeps its own until the next `Set`. Two letters are
// required here, while `Set` also takes a three-digit region from a tag.
void DeviceCulture::SetRegion(std::string_view region) {
  if (region.size() != 2 || !IsAlpha(region[0]) || !IsAlpha(region[1])) {
    throw ArgumentError("Not a region name: \"" + std::string(region) + "\"");
  }
  std::lock_guard lock(mutex_);
  region_ = ToUpperAscii(region);
}

CultureInfo DeviceCulture::Specific(const CultureInfo& culture) const {
  return culture.WithRegion(Region());
}

}  // namespace qm::text
