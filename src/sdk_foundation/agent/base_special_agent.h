#pragma once

// The base of the special agents: the channel's exit dialog, channel id, sharing, forum, update
// check, review, customer service and DLC. The base answers no exit dialog and channel id "",
// and does nothing else. Main thread.

#include <string>
#include <vector>

#include "sdk_foundation/agent/sdk_agent.h"

namespace ZaraDuz::Agent {

class BaseSpecialAgent : public SdkAgent {
 public:
  virtual void callPrivacyAgree() {}
  virtual bool callCanShowExitDialog() { return false; }
  virtual std::string callGetChannelId() { return ""; }
  virtual void recvCaptureImage() {}
  virtual void callShare(const std::string& imagePath) {}
  virtual void callShareInLeap() {}
  virtual void recvDoShare() {}
  virtual void recvShareSuccess() {}
  virtual void callShowBBS() {}
  virtual void callCheckUpdate() {}
  virtual void callReview() {}
  virtual void callCustomerService(const std::string& extra) {}
  virtual void callQueryDLC(const std::vector<std::string>& skuList) {}
  virtual void callPurchaseDLC(const std::string& skuId) {}

 protected:
  // Only its channel forms are made.
  BaseSpecialAgent() = default;
};

}  // namespace ZaraDuz::Agent
