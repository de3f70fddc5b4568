#pragma once

// Whether the device is in China (mainland, Hong Kong, Macao, Taiwan) or in mainland China, by
// the engine's system language, the device culture, or the Android country code. Any thread;
// the country code is a Java call.

#include <string>

#include "platform/engine/device_port.h"

namespace ZaraDuz::Util {

class AreaDetectUtil {
 public:
  enum class CountryDetectionStrategy { SystemLanguage = 0, CultureInfo = 1, Native = 2 };

  // Any other strategy value answers false.
  static bool IsChina(CountryDetectionStrategy strategy);
  static bool IsChinaMainLand(CountryDetectionStrategy strategy);

  static bool IsChinaBySystemLanguage();
  static bool IsChinaMainLandBySystemLanguage();
  static bool IsChinaByCultureInfo();
  static bool IsChinaMainLandByCultureInfo();
  static bool IsChinaByNative();
  static bool IsChinaMainLandByNative();
  static bool IsChinaByNativeAndroid();
  static bool IsChinaMainLandByNativeAndroid();
  static bool IsChinaByNativeIOS();
  static bool IsChinaMainLandByNativeIOS();

  static bool Detect(qm::engine::SystemLanguage systemLanguage);
  static bool Detect(const std::string& cultureInfoName);
  static bool Detect(const std::string& nativeCountryCode, bool needLocalIdenfier,
                     const std::string& localIdenfier);
};

}  // namespace ZaraDuz::Util
