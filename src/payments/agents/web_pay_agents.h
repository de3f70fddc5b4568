#pragma once

// The two web pay ways of the aggregating agent, PayerMax and Vv: no Java side; a payment opens
// the page that the payment service returned ("redirectUrl" of the order's extra) in the
// device's browser. The web page, not the app, takes the payment, so the aggregating agent
// reports the payment done when the player comes back and the claim tells whether it went
// through. The two differ only in their log tag and in what a malformed extra does.
//
// Main thread.

#include <optional>
#include <string>

#include "sdk_foundation/agent/base_pay_agent.h"

namespace ZaraDuz::Agent {

class WebPayAgent : public BasePayAgent {
 public:
  void Init() override;
  // Opens the payment page; a missing address ends the payment as failed at once.
  void callPay(const std::string& orderId, const std::string& productId,
               const std::string& productName, int price, const std::string& extra) override;
  void recvInitProductInfos(const std::string& arg) override {}

  // Whether the last `callPay` opened a payment page.
  bool OpenedPage() const { return openedPage_; }

 protected:
  virtual const char* LogTag() const = 0;
  // PayerMax reports a malformed extra as a failed payment; Vv lets it reach the caller.
  virtual bool CatchesMalformedExtra() const = 0;
  void RaiseFail(const std::string& reason);

 private:
  bool openedPage_ = false;
};

class PayerMaxPayAgent : public WebPayAgent {
 public:
  static constexpr const char* kLogTag = "[中台] PayerMax";
  void callConfirmPaySuccess(const std::string& id) override;
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) override {
    return std::nullopt;
  }

 protected:
  const char* LogTag() const override { return kLogTag; }
  bool CatchesMalformedExtra() const override { return true; }
};

class VvAgent : public WebPayAgent {
 public:
  static constexpr const char* kLogTag = "[中台] VVPay";
  void callConfirmPaySuccess(const std::string&) override {}
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) override;

 protected:
  const char* LogTag() const override { return kLogTag; }
  bool CatchesMalformedExtra() const override { return false; }
};

}  // namespace ZaraDuz::Agent
