#pragma once

// The agents of single channels beyond the generic Android ones: 4399's ads (every slot sent
// at link, no load throttle) and update check, TapTap's DLC and update-cancel messages, Google
// Play's in-app review and the iOS stand-in; plus, through shang_you_agents.h, the ShangYou
// aggregation channel. Main thread.

#include <string>
#include <vector>

#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/agent/base_ad_agent.h"
#include "sdk_foundation/agent/base_special_agent.h"
#include "sdk_foundation/agent/shang_you_agents.h"

namespace ZaraDuz::Agent {

class Game4399AdAgent : public BaseAdAgent {
 public:
  void LinkAgent(qm::java::JavaObject javaAgent) override;
  void callEntryAdScenario(const std::string& adName) override;
  void callLoadAllAd() override;
  void callLoadAd(const std::string& adName) override;
  void callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                  AdAction onAdClose) override;
  bool callIsAdReady(const std::string& adName) override;

  Config::AdConfig adConfig;  // the ad looked up last
};

class TapTapSpecialAgent : public AndroidSpecialAgent {
 public:
  // The items joined by ", ".
  void callQueryDLC(const std::vector<std::string>& skuList) override;
  void callPurchaseDLC(const std::string& skuId) override;
  void recvCancelUpdate(const std::string& extra);
  void recvDLCQueryResult(const std::string& extra);
  void recvDLCPurchaseResult(const std::string& extra);
};

class GooglePlaySpecialAgent : public BaseSpecialAgent {
 public:
  static constexpr const char* TAG = "GooglePlaySpecialAgent";

  void callReview() override;
};

class iOSSpecialAgent : public BaseSpecialAgent {};

// No configuration member names it: the hub never makes it, a channel build may place it.
class Game4399SpecialAgent : public BaseSpecialAgent {
 public:
  void callCheckUpdate() override;
};

}  // namespace ZaraDuz::Agent
