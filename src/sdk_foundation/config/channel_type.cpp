/*
 * Maps a channel to its fixed default tags.
 */
#include "sdk_foundation/config/channel_type.h"

#include <array>

namespace ZaraDuz::Config {

std::span<const BaseChannelTag> DefaultChannelTags(ChannelType channel) {
  // The arrays are static because the returned span only points at them; local ones would be gone
  // once the function returns.
  static constexpr std::array kInternational = {BaseChannelTag::International};
  static constexpr std::array kPolymerize = {BaseChannelTag::Polymerize};
  switch (channel) {
    case ChannelType::IOS:
    case ChannelType::GooglePlay:
      return kInternational;
    case ChannelType::ShangYou:
      return kPolymerize;
    default:
      return {};
  }
}

}  // namespace ZaraDuz::Config
