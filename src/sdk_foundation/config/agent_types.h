/*
 * Each enumeration is followed by a `QM_ENUM_NAMES` list that repeats its members, and the two
 * have to be edited together. The agent configurations store these values by name and
 * `AgentEnumValue` carries the number beside the name, so neither a member's spelling nor its
 * number can change freely. Numbers belong to one enumeration only and can't be carried over to
 * another.
 */
#pragma once

// The enumerations of the agent configurations: which engine-side agent class to create for each
// agent kind (its member name is the class name), which Java agent to link it to (its member
// name becomes the Java class and bundle name), the ad slot kinds and the engine-side SDK
// bundles. Their names are part of the stored form. Any thread.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace ZaraDuz::Config {

enum class NuvraAccountAgent : std::int32_t {
  AndroidAccountAgent = 0,
  IOSAccountAgent = 1,
  // The empty agent is 2 here but 1 in the pay, ad and special enumerations, so code shared
  // between kinds has to use the member and not the number.
  EmptyAccountAgent = 2,
  GooglePlayAccountAgent = 3,
  ShangYouAccountAgent = 4,
  TapTapAccountAgent = 5,
  SteamAccountAgent = 6,
  FaceBookAccountAgent = 7,
};
// A new member goes both above and in this list; `nuvraAgentName` gives empty text for a value
// whose name isn't found.
QM_ENUM_NAMES(NuvraAccountAgent, AndroidAccountAgent, IOSAccountAgent, EmptyAccountAgent,
              GooglePlayAccountAgent, ShangYouAccountAgent, TapTapAccountAgent, SteamAccountAgent,
              FaceBookAccountAgent)

enum class NuvraPayAgent : std::int32_t {
  // This is what `PayAgentConfig` holds until another value is set, so a stored configuration
  // without the `nuvraAgent` key links to the Android agent and not to the empty one.
  AndroidPayAgent = 0,
  EmptyPayAgent = 1,
  GooglePlayPayAgent = 2,
  BiliBiliPayAgent = 3,
  // This name, `GlobalAggregationAgent` and `VvAgent` lack the "PayAgent" ending, so a class name
  // can't be built from a channel name plus a fixed suffix.
  NuvraIAPAgent = 4,
  Game4399PayAgent = 5,
  PingXXPayAgent = 6,
  SteamPayAgent = 7,
  ShangYouPayAgent = 8,
  UCPayAgent = 9,
  Game7723PayAgent = 10,
  ByteDancePayAgent = 11,
  KuaiShouPayAgent = 12,
  PayerMaxPayAgent = 13,
  BaiDuPayAgent = 14,
  GlobalAggregationAgent = 15,
  VvAgent = 16,
  HuaWeiPayAgent = 17,
};
QM_ENUM_NAMES(NuvraPayAgent, AndroidPayAgent, EmptyPayAgent, GooglePlayPayAgent, BiliBiliPayAgent,
              NuvraIAPAgent, Game4399PayAgent, PingXXPayAgent, SteamPayAgent, ShangYouPayAgent,
              UCPayAgent, Game7723PayAgent, ByteDancePayAgent, KuaiShouPayAgent, PayerMaxPayAgent,
              BaiDuPayAgent, GlobalAggregationAgent, VvAgent, HuaWeiPayAgent)

enum class NuvraAdAgent : std::int32_t {
  AndroidAdAgent = 0,
  EmptyAdAgent = 1,
  TradPlusIOSAdAgent = 2,
  TradPlusGooglePlayAdAgent = 3,
  ToBidIOSAdAgent = 4,
  ToBidAndroidAdAgent = 5,
  ToBidGooglePlayAdAgent = 6,
  ToBidIOSGlobalAdAgent = 7,
  ShangYouAdAgent = 8,
  Game4399AdAgent = 9,
  // Numbered apart from the other TradPlus members, 2 and 3, so a range test can't pick out one ad
  // network.
  TradPlusAndroidAdAgent = 10,
};
QM_ENUM_NAMES(NuvraAdAgent, AndroidAdAgent, EmptyAdAgent, TradPlusIOSAdAgent,
              TradPlusGooglePlayAdAgent, ToBidIOSAdAgent, ToBidAndroidAdAgent,
              ToBidGooglePlayAdAgent, ToBidIOSGlobalAdAgent, ShangYouAdAgent, Game4399AdAgent,
              TradPlusAndroidAdAgent)

enum class NuvraSpecialAgent : std::int32_t {
  AndroidSpecialAgent = 0,
  EmptySpecialAgent = 1,
  // Spelled with a small "i", unlike `IOSAccountAgent`; the spelling is part of the stored name.
  iOSSpecialAgent = 2,
  GooglePlaySpecialAgent = 3,
  TapTapSpecialAgent = 4,
};
QM_ENUM_NAMES(NuvraSpecialAgent, AndroidSpecialAgent, EmptySpecialAgent, iOSSpecialAgent,
              GooglePlaySpecialAgent, TapTapSpecialAgent)

enum class AndroidAgentType : std::int32_t {
  // The default of `AndroidAgentInfo`; it yields an empty package text, meaning that no Java agent
  // is linked.
  None = 0,
  IOS = 100,
  GoogleAccount = 201,
  GooglePlayPay = 202,
  GooglePlaySpecial = 203,
  TapTapAccount = 301,
  // Shares the 300 block with the TapTap members, so the hundreds alone don't identify a channel.
  PingXXPay = 302,
  TapTapSpecial = 303,
  KuaiShouAccount = 701,
  KuaiShouPay = 702,
  KuaiShouSpecial = 703,
  BiliBiliAccount = 801,
  BiliBiliPay = 802,
  BiliBiliSpecial = 803,
  // Has no account, pay or special variant; one member stands for the whole block.
  GamePop = 900,
  SamSungAccount = 1001,
  SamSungPay = 1002,
  // The last digit doesn't give the agent kind: here 3 is the ad agent and 4 the special one,
  // while for `ShangYouSpecial` (1203) and `ShangYouAd` (1204) it is the other way round.
  SamSungAd = 1003,
  SamSungSpecial = 1004,
  GourdAccount = 1101,
  GourdPay = 1102,
  GourdSpecial = 1103,
  ShangYouAccount = 1201,
  ShangYouPay = 1202,
  ShangYouSpecial = 1203,
  ShangYouAd = 1204,
  Game4399Account = 1301,
  Game4399Pay = 1302,
  Game4399Special = 1303,
  Game4399Ad = 1304,
  HuaWeiAccount = 1401,
  HuaWeiPay = 1402,
  HuaWeiAd = 1403,
  HuaWeiSpecial = 1404,
  LianYun233Account = 1501,
  LianYun233Pay = 1502,
  LianYun233Special = 1503,
  XiaoMiAccount = 1701,
  XiaoMiPay = 1702,
  XiaoMiSpecial = 1703,
  XiaoMiAd = 1704,
  // These blocks don't follow `ChannelType`: there `Uc` is 1800 and `HeZi4399` is 1900, while here
  // HeZi4399 starts at 1801 and UC at 1901. Rounding an agent number down to its hundred would
  // therefore give the wrong channel.
  HeZi4399Account = 1801,
  HeZi4399Pay = 1802,
  HeZi4399Special = 1803,
  HeZi4399Ad = 1804,
  UCAccount = 1901,
  UCPay = 1902,
  UCSpecial = 1903,
  UCAd = 1904,
  ByteDanceAccount = 2001,
  ByteDancePay = 2002,
  Game7723Account = 2101,
  Game7723Pay = 2102,
  Game7723Special = 2103,
  BaiDuAccount = 2201,
  BaiDuPay = 2202,
  BaiDuSpecial = 2203,
  MuMuAccount = 2301,
  MuMuPay = 2302,
  MuMuSpecial = 2303,
};
// The names are lower-cased to form the package text, `HeZi4399Pay` becoming "hezi4399pay", so two
// members must not differ in case alone.
QM_ENUM_NAMES(AndroidAgentType, None, IOS, GoogleAccount, GooglePlayPay, GooglePlaySpecial,
              TapTapAccount, PingXXPay, TapTapSpecial, KuaiShouAccount, KuaiShouPay,
              KuaiShouSpecial, BiliBiliAccount, BiliBiliPay, BiliBiliSpecial, GamePop,
              SamSungAccount, SamSungPay, SamSungAd, SamSungSpecial, GourdAccount, GourdPay,
              GourdSpecial, ShangYouAccount, ShangYouPay, ShangYouSpecial, ShangYouAd,
              Game4399Account, Game4399Pay, Game4399Special, Game4399Ad, HuaWeiAccount, HuaWeiPay,
              HuaWeiAd, HuaWeiSpecial, LianYun233Account, LianYun233Pay, LianYun233Special,
              XiaoMiAccount, XiaoMiPay, XiaoMiSpecial, XiaoMiAd, HeZi4399Account, HeZi4399Pay,
              HeZi4399Special, HeZi4399Ad, UCAccount, UCPay, UCSpecial, UCAd, ByteDanceAccount,
              ByteDancePay, Game7723Account, Game7723Pay, Game7723Special, BaiDuAccount, BaiDuPay,
              BaiDuSpecial, MuMuAccount, MuMuPay, MuMuSpecial)

enum class AdType : std::int32_t { RewardVideo = 0, Interstitial = 1, Banner = 2, Splash = 3 };
// Ad slots store these names, and a slot without the `adType` key counts as `RewardVideo`.
QM_ENUM_NAMES(AdType, RewardVideo, Interstitial, Banner, Splash)

enum class NuvraSdkType : std::int32_t {
  None = 0,
  Bugly = 1,
  TradPlusGooglePlay = 2,
  NuvraIAP = 3,
  GooglePlayGames = 4,
  IOSAccount = 5,
  TradPlusAndroid = 6,
  TradPlusIOS = 7,
  ThinkingAnalytics = 8,
  KTPlay = 9,
  ToBidAndroidCN = 10,
  ToBidAndroidGlobal = 11,
  ToBidiOS = 12,
  TapTap = 13,
  SteamAccount = 14,
  SteamPay = 15,
  NewPrivacy = 16,
  BytedanceAnalyse = 17,
  PDNS = 18,
  AndroidOAID = 19,
  // Separate from the other ToBid bundles at 10 to 12, so related bundles have to be listed one by
  // one.
  ToBidiOSGlobal = 20,
  UMP = 21,
  FaceBookAgent = 22,
  FaceBookSDK = 23,
  FirebaseCrashlytics = 24,
  GTPush = 25,
  FirebaseAnalytics = 26,
};
QM_ENUM_NAMES(NuvraSdkType, None, Bugly, TradPlusGooglePlay, NuvraIAP, GooglePlayGames, IOSAccount,
              TradPlusAndroid, TradPlusIOS, ThinkingAnalytics, KTPlay, ToBidAndroidCN,
              ToBidAndroidGlobal, ToBidiOS, TapTap, SteamAccount, SteamPay, NewPrivacy,
              BytedanceAnalyse, PDNS, AndroidOAID, ToBidiOSGlobal, UMP, FaceBookAgent, FaceBookSDK,
              FirebaseCrashlytics, GTPush, FirebaseAnalytics)

}  // namespace ZaraDuz::Config
