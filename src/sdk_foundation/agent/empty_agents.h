#pragma once

// The agents that stand in for a kind that the distribution does not configure: no Java side,
// initialised from the start, and doing nothing. A pay through `EmptyPayAgent` never answers.
// Main thread.

#include "sdk_foundation/agent/base_account_agent.h"
#include "sdk_foundation/agent/base_ad_agent.h"
#include "sdk_foundation/agent/base_pay_agent.h"
#include "sdk_foundation/agent/base_special_agent.h"

namespace ZaraDuz::Agent {

class EmptyAccountAgent : public BaseAccountAgent {
 public:
  bool SdkInited() const override { return true; }
};

class EmptyPayAgent : public BasePayAgent {
 public:
  bool SdkInited() const override { return true; }
  void callPay(const std::string&, const std::string&, const std::string&, int,
               const std::string&) override {}
  void callConfirmPaySuccess(const std::string&) override {}
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string&) override {
    return std::nullopt;
  }
  void recvInitProductInfos(const std::string&) override {}
};

class EmptyAdAgent : public BaseAdAgent {
 public:
  bool SdkInited() const override { return true; }
  void callEntryAdScenario(const std::string&) override {}
  void callLoadAllAd() override {}
  void callLoadAd(const std::string&) override {}
  bool callIsAdReady(const std::string&) override { return false; }
};

class EmptySpecialAgent : public BaseSpecialAgent {
 public:
  bool SdkInited() const override { return true; }
};

}  // namespace ZaraDuz::Agent
