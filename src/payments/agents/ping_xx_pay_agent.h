#pragma once

// The pay agent of the China web-payment aggregator channel: its pre-pay lets the player pick a
// pay way (WeChat, Alipay, WeChat QR code) in the pay-way panel; the pick goes to the payment
// service with the order. WeChat QR payments are handled here: the panel shows the order's QR
// code and polls the order until it is paid. A cancel that the Java side reports for a WeChat
// app payment is held behind a question whether the player has finished paying.
//
// Main thread.

#include <optional>
#include <string>

#include "platform/engine/handle.h"
#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"

namespace ZaraDuz::Agent {

class PingXXPayAgent : public AndroidPayAgent {
 public:
  static constexpr const char* LogTag = "[中台] PingXXPayAgent";

  void callPay(const std::string& orderId, const std::string& productId,
               const std::string& productName, int price, const std::string& extra) override;
  qm::Task<PrePayResult> callPrePayInfo(PrePayExtraInfo extra) override;
  void recvPaySuccess(const std::string& arg) override;
  void recvPayCancel(const std::string& arg) override;

  void HandleQRCodePurchase(const std::string& orderId, int price, const std::string& extra);
  // Takes the picked channel from a `Select` answer.
  void GetPayWay(const PrePayResult& result);

  const std::optional<std::string>& CurrentPayWay() const { return _currentPayWay; }

 private:
  static qm::Task<PrePayResult> PrePay(qm::engine::Handle<PingXXPayAgent> self);
  void RaiseFail(const std::string& reason);

  std::optional<std::string> _currentPayWay;
  qm::engine::Handle<Quillmarsh::Common::UI::QMPopWindowView> _currentPopWindow;
};

}  // namespace ZaraDuz::Agent
