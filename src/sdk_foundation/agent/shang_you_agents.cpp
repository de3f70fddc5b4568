/*
 * Implements the ShangYou account and ad agents. The account agent copies the sub-channel identity
 * out of the login message into its own fields and the hub's player record. The ad agent asks Java
 * for the sub-channel id, turns it into a `ChannelInfo` member name and appends that to ad names
 * to find the matching slots. Java itself is given the slot's id and type name for a single ad, or
 * a JSON list for several.
 */
#include "sdk_foundation/agent/shang_you_agents.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/json/value.h"
#include "platform/text/numbers.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Agent {

namespace {

using Sdk::Agent::Param::MaskForLog;

// A member's text: a string bare, anything else as JSON; none when the key is missing.
std::optional<std::string> TextOf(const qm::json::Value& object, std::string_view key) {
  const auto* value = object.Find(key);
  if (!value) return std::nullopt;
  return value->TextOrNull();
}

}  // namespace

void ShangYouAccountAgent::recvLogin(const std::string& arg) {
  AndroidAccountAgent::recvLogin(arg);
  const auto login = Util::JsonUtil::ParseJson(arg);
  // The base class has already handled the message by now, so this throw does not undo that step;
  // the fields and the player record keep their former values.
  if (!login.IsObject()) throw qm::ArgumentError("ShangYou login: the message is no JSON object");
  auto& hub = Hub();
  hub.Callback().ShowUmpPrivacyForm();

  // The optionals are kept beside the flattened strings because the player record below is given
  // them as they are, so a missing key is not turned into an empty text there.
  const auto sdkUserId = TextOf(login, "UserId");
  userId = sdkUserId.value_or(std::string());
  if (userId.empty()) hub.Callback().OnSdkAccountIsNull(arg);
  const auto channelUid = TextOf(login, "ChannelUid");
  channelUserId = channelUid.value_or(std::string());
  loginExtra = TextOf(login, "SdkLoginDetail").value_or(std::string());
  channelId = TextOf(login, "ChannelId").value_or(std::string());

  // `yyb_dj` is 23, so the text compared is "23". `TextOf` yields that for both the JSON number 23
  // and the string "23".
  if (channelId == std::to_string(static_cast<int>(ChannelInfo::yyb_dj))) {
    hub.userInfo.Extra = loginExtra;
    // The detail is part of the login credential: logs only show that it came.
    qm::Log::Info("setExtra" + MaskForLog(loginExtra));
  }
  // Mind the mapping: the channel's uid becomes the record's `UserId`, and the message's "UserId"
  // becomes `ThirdPartyUserId`.
  hub.userInfo.UserId = channelUid;
  hub.userInfo.ThirdPartyUserId = sdkUserId;
  qm::Log::Info("UserInfo = " + hub.userInfo.ToLogString());
}

std::optional<std::string> ShangYouAdAgent::callGetChannelId() {
  // Tested first so that an unlinked agent answers none; `Call` alone would answer a default
  // `JavaString`.
  if (!androidAgent()) return std::nullopt;
  return Call<qm::java::JavaString>("callGetChannelId");
}

// The id "11" parses to 11 and gives "OPPO". An id that is absent, not a number or not a listed
// member gives an empty name, which is not kept, so the next call asks Java again.
std::string ShangYouAdAgent::GetChannelName() {
  if (!ChannelName.empty()) return ChannelName;
  const auto id = callGetChannelId();
  if (!id) return "";
  const auto number = qm::text::ParseInt32(*id);
  if (!number) return "";
  const auto name = qm::FindEnumName(static_cast<ChannelInfo>(*number));
  if (!name) return "";
  ChannelName = std::string(*name);
  return ChannelName;
}

std::vector<Config::AdConfig> ShangYouAdAgent::ChannelAds() {
  // Taken once before the loop, since until a name is known each `Suffix()` call asks Java.
  const std::string suffix = Suffix();
  std::vector<Config::AdConfig> ads;
  for (const auto& ad : ConfiguredAds()) {
    // The length test keeps the subtraction from wrapping around. With the suffix "_OPPO",
    // "banner_OPPO" is compared from position 6 and kept, while "banner_VIVO" is left out.
    if (ad.adName.size() >= suffix.size() &&
        ad.adName.compare(ad.adName.size() - suffix.size(), suffix.size(), suffix) == 0) {
      ads.push_back(ad);
    }
  }
  return ads;
}

void ShangYouAdAgent::LinkAgent(qm::java::JavaObject javaAgent) {
  // The link must be made first: both the channel id behind `ChannelAds()` and the call itself
  // need the Java agent.
  BaseAdAgent::LinkAgent(std::move(javaAgent));
  Call("callSyncAdConfigs", AdsJson(ChannelAds()));
}

void ShangYouAdAgent::callLoadAllAd() {
  Call("callLoadAllAd", AdsJson(ChannelAds()));
}

// Callers pass the name without its suffix: "banner" on sub-channel OPPO looks up "banner_OPPO".
// The slot found stays in `adConfig` until the next lookup.
void ShangYouAdAgent::CallForAd(const char* method, const std::string& adName) {
  adConfig = GetAdByName(adName + Suffix());
  Call(method, adConfig.adId, AdTypeName(adConfig));
}

void ShangYouAdAgent::callEntryAdScenario(const std::string& adName) {
  CallForAd("callEntryAdScenario", adName);
}

void ShangYouAdAgent::callLoadAd(const std::string& adName) {
  CallForAd("callLoadAd", adName);
}

bool ShangYouAdAgent::callIsAdReady(const std::string& adName) {
  adConfig = GetAdByName(adName + Suffix());
  // Answers false when not linked, the default of `Call<bool>`.
  return Call<bool>("callIsAdReady", adConfig.adId, AdTypeName(adConfig));
}

void ShangYouAdAgent::callShowAd(const std::string& adName, AdAction onAdComplete,
                                 AdAction onAdFail, AdAction onAdClose) {
  const std::string fullName = adName + Suffix();
  adConfig = GetAdByName(fullName);
  // The base class gets the callbacks before Java is asked to show the ad, so no result can come
  // ahead of them. It is given the full name, the same one used for the lookup.
  BaseAdAgent::callShowAd(fullName, std::move(onAdComplete), std::move(onAdFail),
                          std::move(onAdClose));
  Call("callShowAd", adConfig.adId, AdTypeName(adConfig));
}

void ShangYouAdAgent::callSetAdPersonalized(const std::string& type) {
  const auto value = qm::text::ParseInt32(type);
  if (!value) return;
  Call("callSetAdPersonalized", *value);
}

}  // namespace ZaraDuz::Agent
