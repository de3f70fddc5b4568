/*
 * Answers region questions by comparing one of three sources, read afresh on each call: the
 * engine's system language, the name of the device culture, or the country code from `NativeUtil`.
 * The strategy overloads only dispatch to the per-source predicates, and each source has a wider
 * test and a narrower mainland one. The sources are not checked against each other, so strategies
 * can disagree on one device: with the language set to simplified Chinese and the country code
 * "US", the language test says yes and the native test says no.
 */
#include "sdk_foundation/util/area_detect_util.h"

#include "platform/base/console.h"
#include "platform/text/culture.h"
#include "platform/text/strings.h"
#include "sdk_foundation/util/native_util.h"

namespace ZaraDuz::Util {
namespace {

using qm::engine::SystemLanguage;

SystemLanguage Language() {
  return qm::engine::DevicePort::Current().Language();
}

std::string CultureName() {
  return qm::text::DeviceCulture::Current().Culture().Name();
}

// Compares whole strings and minds case, so a caller whose source may vary in case has to lower
// the text first, as the iOS test does.
bool OneOf(const std::string& text, std::initializer_list<const char*> options) {
  for (const char* option : options) {
    if (text == option) return true;
  }
  return false;
}

}  // namespace

bool AreaDetectUtil::IsChina(CountryDetectionStrategy strategy) {
  switch (strategy) {
    case CountryDetectionStrategy::SystemLanguage:
      return IsChinaBySystemLanguage();
    case CountryDetectionStrategy::CultureInfo:
      return IsChinaByCultureInfo();
    // Native stands for the Android test here; no strategy value leads to the iOS predicates,
    // which have to be called by name.
    case CountryDetectionStrategy::Native:
      return IsChinaByNativeAndroid();
  }
  // Reached only when a number that names no strategy, such as 3, was cast to the enum.
  return false;
}

bool AreaDetectUtil::IsChinaMainLand(CountryDetectionStrategy strategy) {
  switch (strategy) {
    case CountryDetectionStrategy::SystemLanguage:
      return IsChinaMainLandBySystemLanguage();
    case CountryDetectionStrategy::CultureInfo:
      return IsChinaMainLandByCultureInfo();
    case CountryDetectionStrategy::Native:
      return IsChinaMainLandByNativeAndroid();
  }
  return false;
}

bool AreaDetectUtil::IsChinaBySystemLanguage() {
  const auto language = Language();
  return language == SystemLanguage::Chinese || language == SystemLanguage::ChineseSimplified ||
         language == SystemLanguage::ChineseTraditional;
}

bool AreaDetectUtil::IsChinaMainLandBySystemLanguage() {
  const auto language = Language();
  // Plain `Chinese`, which names no script, counts as mainland; `ChineseTraditional` is the one
  // value that separates this test from the wider one.
  return language == SystemLanguage::Chinese || language == SystemLanguage::ChineseSimplified;
}

bool AreaDetectUtil::IsChinaByCultureInfo() {
  // The hyphen is part of the prefix: "zh-TW" and "zh-Hans-CN" pass, a bare "zh" does not.
  return CultureName().starts_with("zh-");
}

bool AreaDetectUtil::IsChinaMainLandByCultureInfo() {
  return CultureName() == "zh-CN";
}

bool AreaDetectUtil::IsChinaByNative() {
  return IsChinaByNativeAndroid();
}

bool AreaDetectUtil::IsChinaMainLandByNative() {
  return IsChinaMainLandByNativeAndroid();
}

bool AreaDetectUtil::IsChinaByNativeAndroid() {
  const auto code = NativeUtil::GetCountryCode();
  qm::Log::Info("IsChinaByNativeAndroid:" + code);
  // Upper-case codes only; "cn" would not match here, while the iOS variant lowers its text first.
  return OneOf(code, {"CN", "HK", "MO", "TW"});
}

bool AreaDetectUtil::IsChinaMainLandByNativeAndroid() {
  const auto code = NativeUtil::GetCountryCode();
  qm::Log::Info("IsChinaMainLandByNativeAndroid:" + code);
  return code == "CN";
}

bool AreaDetectUtil::IsChinaByNativeIOS() {
  const auto code = NativeUtil::GetCountryCode();
  const auto identifier = NativeUtil::GetLocaleIdentifier();
  qm::Log::Info("IsChinaByNativeIOS countryCode:" + code + ", localIdentifier:" + identifier);
  // Either source is enough: code "US" with identifier "zh_CN" passes through the second list.
  return OneOf(qm::text::ToLower(code), {"cn", "hk", "mo", "tw"}) ||
         OneOf(qm::text::ToLower(identifier), {"zh_cn", "zh_hk", "zh_mo", "zh_tw"});
}

bool AreaDetectUtil::IsChinaMainLandByNativeIOS() {
  const auto code = NativeUtil::GetCountryCode();
  const auto identifier = NativeUtil::GetLocaleIdentifier();
  qm::Log::Info("IsChinaMainLandByNativeIOS countryCode:" + code +
                ", localIdentifier:" + identifier);
  // The identifier is read for the log line alone, so code "US" with "zh_CN" passes the wider iOS
  // test but not this one.
  return qm::text::ToLower(code) == "cn";
}

bool AreaDetectUtil::Detect(SystemLanguage systemLanguage) {
  return Language() == systemLanguage;
}

bool AreaDetectUtil::Detect(const std::string& cultureInfoName) {
  return CultureName() == cultureInfoName;
}

bool AreaDetectUtil::Detect(const std::string& nativeCountryCode, bool needLocalIdenfier,
                            const std::string& localIdenfier) {
  const auto code = NativeUtil::GetCountryCode();
  // The flag changes the case rule as well: code "CN" against "cn" is false without it and true
  // with it. With it, a matching locale identifier is also enough by itself.
  if (!needLocalIdenfier) return code == nativeCountryCode;
  return qm::text::EqualsIgnoreCase(code, nativeCountryCode) ||
         qm::text::EqualsIgnoreCase(NativeUtil::GetLocaleIdentifier(), localIdenfier);
}

}  // namespace ZaraDuz::Util
