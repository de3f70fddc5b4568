#pragma once

// The channel of a build and the behaviour tags that a channel carries by default. Any thread.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text/enum_names.h"

namespace ZaraDuz::Config {

enum class ChannelType : std::int32_t {
  None = 0,
  IOS = 100,
  IOSVn = 101,
  GooglePlay = 200,
  PingXX = 300,
  KuaiShou = 700,
  BiliBili = 800,
  SamSung = 1000,
  Gourd = 1100,
  ShangYou = 1200,
  Game4399 = 1300,
  Steam = 1400,
  LianYun233 = 1500,
  XiaoMi = 1700,
  Uc = 1800,
  HeZi4399 = 1900,
};
QM_ENUM_NAMES(ChannelType, None, IOS, IOSVn, GooglePlay, PingXX, KuaiShou, BiliBili, SamSung, Gourd,
              ShangYou, Game4399, Steam, LianYun233, XiaoMi, Uc, HeZi4399)

enum class BaseChannelTag : std::int32_t { ShowDebugLog = 0, Polymerize = 1, International = 2 };
QM_ENUM_NAMES(BaseChannelTag, ShowDebugLog, Polymerize, International)

// The tags a channel carries by default: "International" for `IOS` and `GooglePlay`,
// "Polymerize" for `ShangYou`, none for the others.
std::span<const BaseChannelTag> DefaultChannelTags(ChannelType channel);

}  // namespace ZaraDuz::Config
