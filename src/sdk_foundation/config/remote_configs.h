#pragma once

// Records of the configuration namespace that nothing in the runtime reads: a set of
// distributions as a remote service lists them, and the settings of an iOS area.
// Plain records without a lock: any thread, one writer at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "sdk_foundation/config/game_config.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct GameConfigsFromRemote {
  std::string Id;
  std::string Name;
  std::string Version;
  std::vector<DistroInfo> Distros;

  static constexpr auto kFields =
      json::Fields(json::Optional("id", &GameConfigsFromRemote::Id),
                   json::Optional("name", &GameConfigsFromRemote::Name),
                   json::Optional("version", &GameConfigsFromRemote::Version),
                   json::Optional("distros", &GameConfigsFromRemote::Distros))
          .Named("ZaraDuz.Config.GameConfigsFromRemote");
};

enum class EiOSArea : std::int32_t {
  iOS_CN = 0,
  iOS_HK = 1,
  iOS_MO = 2,
  iOS_TW = 3,
  iOS_OverSea = 4
};
QM_ENUM_NAMES(EiOSArea, iOS_CN, iOS_HK, iOS_MO, iOS_TW, iOS_OverSea)

struct iOSConfigData {
  EiOSArea Local = EiOSArea::iOS_CN;
  std::string ConfigName;
  std::string TitleName;
  std::int32_t index = 0;

  static constexpr auto kFields =
      json::Fields(json::Optional("Local", &iOSConfigData::Local).ByName(),
                   json::Optional("ConfigName", &iOSConfigData::ConfigName),
                   json::Optional("TitleName", &iOSConfigData::TitleName),
                   json::Optional("index", &iOSConfigData::index))
          .Named("ZaraDuz.Config.iOSConfigData");
};

}  // namespace ZaraDuz::Config
