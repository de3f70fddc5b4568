#pragma once

// The base of the ad agents: show, load and readiness calls for the configured ad slots, and the
// five result messages (show, close, fail, click, complete). A show call stores its callbacks
// under the ad's name; a result message hands the stored callback to the main-thread dispatcher,
// so it always runs on the main thread at the next frame, and then clears what that result uses
// up. Results answer the ad last shown (`curAdName`), whatever id they carry.
//
// Calls run on the main thread. The result messages may also come from an ad SDK's threads; the
// callback maps and `curAdName` are locked for that, never while a callback runs.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk_foundation/agent/sdk_agent.h"

namespace ZaraDuz::Agent {

class BaseAdAgent : public SdkAgent {
 public:
  using AdAction = std::function<void()>;
  using AdConfig = Config::AdConfig;

  // The configuration as an ad configuration; null when it is of another kind.
  std::shared_ptr<Config::AdAgentConfig> adAgentConfig() const;

  virtual void callEntryAdScenario(const std::string& adName) = 0;
  // Loads each configured ad in turn.
  virtual void callLoadAllAd();
  virtual void callInit() {}
  virtual void UpdateADUmpSetting() {}
  virtual void callSetAdPersonalized(const std::string& type) {}
  virtual void callLoadAd(const std::string& adName) = 0;
  // Works on the hub's first ad agent: shows when ready, else loads and runs `onAdNotReady`.
  virtual bool callShowAdOrLoad(const std::string& adName, AdAction onAdComplete,
                                AdAction onAdNotReady, AdAction onAdFail);
  // Stores the given callbacks under `adName` and makes it the current ad.
  virtual void callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                          AdAction onAdClose);
  virtual bool callIsAdReady(const std::string& adName) = 0;
  virtual void recvAdShow(const std::string& adId);
  virtual void recvAdClose(const std::string& adId);
  virtual void recvAdFail(const std::string& adId);
  virtual void recvAdClick(const std::string& adId);
  virtual void recvAdComplete(const std::string& adId);

  // Clears the show, fail and click callbacks of `adName`.
  void CleanNoUseAction(const std::string& adName);
  // The first configured ad of that name, blanks and case ignored; else, after an error log, a
  // reward video with empty name and ids, so that the Java call still happens.
  AdConfig GetAdByName(const std::string& adName) const;
  // The first configured ad of exactly that id, or none.
  std::optional<AdConfig> GetAdById(const std::string& adId) const;
  static std::string RemoveSpacesAndToLower(const std::string& text);

  std::string curAdName() const;

 protected:
  // The configured ads (none without an ad configuration).
  std::vector<AdConfig> ConfiguredAds() const;
  // An ad list as the Java side reads it: an indented array of the ads' four members.
  static std::string AdsJson(const std::vector<AdConfig>& ads);
  // The ad's `adType` member name.
  static std::string AdTypeName(const AdConfig& ad);

 private:
  enum class Result { Show, Close, Fail, Click, Complete };
  using ActionMap = std::map<std::string, AdAction, std::less<>>;
  ActionMap& MapOf(Result result);
  void Deliver(Result result);

  mutable std::mutex mutex_;
  ActionMap OnAdShow_, OnAdClose_, OnAdFail_, OnAdComplete_, OnAdClick_;
  std::optional<std::string> curAdName_;
};

}  // namespace ZaraDuz::Agent
