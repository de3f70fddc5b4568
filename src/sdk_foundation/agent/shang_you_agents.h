#pragma once

// The agents of the ShangYou aggregation channel. Its login result carries the sub-channel's
// identity, which goes into the hub's player record; its ad slots are configured once per
// sub-channel, with the sub-channel's `ChannelInfo` member name as the suffix of each ad name.
// Main thread (ad results as for every ad agent).

#include <optional>
#include <string>

#include "platform/text/enum_names.h"
#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/agent/base_ad_agent.h"

namespace ZaraDuz::Agent {

// The ShangYou sub-channels; the member names are the ad-name suffixes.
enum class ChannelInfo : std::int32_t {
  ShangYou = 2,
  OPPO = 11,
  VIVO = 12,
  HuaWei = 13,
  uc_dj = 14,
  xiaomi = 16,
  _360 = 17,
  Baidu = 18,
  MeiZu = 19,
  Lenovo = 20,
  CoolPad = 21,
  JinLi = 22,
  yyb_dj = 23,
  hezi4399 = 26,
  Nubia = 29,
  biligame = 30,
  HuaWeiTv = 31,
  mumuSimulator = 32,
  wdj_dj = 33,
  douyu = 34,
  huawei_car = 36,
  huawei_bmw_car = 37,
  honor = 52,
};
QM_ENUM_NAMES(ChannelInfo, ShangYou, OPPO, VIVO, HuaWei, uc_dj, xiaomi, _360, Baidu, MeiZu, Lenovo,
              CoolPad, JinLi, yyb_dj, hezi4399, Nubia, biligame, HuaWeiTv, mumuSimulator, wdj_dj,
              douyu, huawei_car, huawei_bmw_car, honor)

class ShangYouAccountAgent : public AndroidAccountAgent {
 public:
  std::string loginExtra;  // the channel's login detail, part of the login credential
  std::string channelId;
  std::string userId;
  std::string channelUserId;

  // Raises `onLogin` first, then stores the channel's identity in the hub's player record.
  void recvLogin(const std::string& arg) override;
};

class ShangYouAdAgent : public BaseAdAgent {
 public:
  // Sends only this sub-channel's ads.
  void LinkAgent(qm::java::JavaObject javaAgent) override;
  void callEntryAdScenario(const std::string& adName) override;
  void callLoadAllAd() override;
  // A decimal integer, passed to Java as an int; other text makes no call.
  void callSetAdPersonalized(const std::string& type) override;
  void callLoadAd(const std::string& adName) override;
  void callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                  AdAction onAdClose) override;
  bool callIsAdReady(const std::string& adName) override;
  // The Java side's sub-channel id; none when unlinked.
  std::optional<std::string> callGetChannelId();

  // The sub-channel's member name, asked of Java until one matches, then kept.
  std::string GetChannelName();

  std::string ChannelName;
  Config::AdConfig adConfig;  // the ad looked up last

 private:
  std::string Suffix() { return "_" + GetChannelName(); }
  std::vector<Config::AdConfig> ChannelAds();
  void CallForAd(const char* method, const std::string& adName);
};

}  // namespace ZaraDuz::Agent
