#include "payments/agents/ping_xx_pay_agent.h"

#include "payments/agents/ping_xx_pay_way_panel.h"
#include "platform/base/console.h"
#include "platform/json/binder.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/ui/canvas.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/util/log_utils.h"

namespace ZaraDuz::Agent {

using Quillmarsh::Common::UI::CommonUIUtils;

void PingXXPayAgent::RaiseFail(const std::string& reason) {
  ParamPay pay;
  pay.extra = reason;
  Hub().Callback().onPay.Raise(pay, PayState::Fail, this);
}

void PingXXPayAgent::callPay(const std::string& orderId, const std::string& productId,
                             const std::string& productName, int price, const std::string& extra) {
  if (_currentPayWay == "wx_pub_qr") {
    HandleQRCodePurchase(orderId, price, extra);
    return;
  }
  AndroidPayAgent::callPay(orderId, productId, productName, price, extra);
}

void PingXXPayAgent::HandleQRCodePurchase(const std::string& orderId, int price,
                                          const std::string& extra) {
  Util::LogUtils::ShowLog(LogTag, "callPay Extra:" + extra);
  if (extra.empty()) {
    Util::LogUtils::ShowLog(LogTag, "服务器返回的重定向URL为空！！！");
    RaiseFail("Get redirectUrl error");
    return;
  }
  try {
    const auto value = qm::json::Parse(extra);
    if (!value.IsObject()) throw qm::json::Error("the pay extra is not a JSON object");
    const auto* url = value.FindPath("charge_essentials.credential.wx_pub_qr");
    const std::string address = url ? url->Text() : std::string();
    qm::Log::Info("wx_pub_qr: " + address);
    if (address.empty()) {
      RaiseFail("Get wx_pub_qr url error");
      Util::LogUtils::ShowLog(LogTag, "解析ewx_pub_qr url出错");
      return;
    }
    Module::PingXXPayWayPanel::ShowQRCode(orderId, price, address, *this,
                                          &CommonUIUtils::GetSDKCanvas().Owner());
  } catch (const std::exception& e) {
    RaiseFail("Get redirectUrl error");
    Util::LogUtils::ShowLog(LogTag, std::string("解析extra出错:") + e.what());
  }
}

qm::Task<PrePayResult> PingXXPayAgent::callPrePayInfo(PrePayExtraInfo) {
  _currentPayWay = "";
  return PrePay(qm::engine::Handle<PingXXPayAgent>(this));
}

qm::Task<PrePayResult> PingXXPayAgent::PrePay(qm::engine::Handle<PingXXPayAgent> self) {
  const auto answer =
      co_await Module::PingXXPayWayPanel::LaunchPanel(&CommonUIUtils::GetSDKCanvas().Owner());
  if (auto* agent = self.TryGet()) agent->GetPayWay(answer);
  co_return answer;
}

void PingXXPayAgent::GetPayWay(const PrePayResult& result) {
  if (result.PayWayOptionType != PayWayOptionType::Select) return;
  try {
    const auto pick = qm::json::Read<PingppExtra>(result.Extra.value_or(""));
    _currentPayWay = pick.Channel;
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("PingXXPayAgent.GetPayWay error:") + e.what());
  }
}

void PingXXPayAgent::recvPaySuccess(const std::string& arg) {
  AndroidPayAgent::recvPaySuccess(arg);
  if (auto* window = _currentPopWindow.TryGet(); window && window->Owner().ActiveInHierarchy()) {
    qm::Log::Info("PingxxPayAgent.recvPaySuccess: close confirm dialog");
    window->Close();
  }
}

void PingXXPayAgent::recvPayCancel(const std::string& arg) {
  qm::Log::Info("PingxxPayAgent.recvPayCancel: " + arg);
  if (_currentPayWay != "wx") {
    AndroidPayAgent::recvPayCancel(arg);
    return;
  }
  qm::Log::Info(
      "PingxxPayAgent.recvPayCancel: hold cancel event for wx pay,and show confirm dialog");
  const qm::engine::Handle<PingXXPayAgent> self(this);
  auto& window = CommonUIUtils::ShowWindowTwoButton(
      "确认支付", "是否已经完成支付？", "已完成", "未完成",
      [self, arg] {
        qm::Log::Info("Click confirm pay button");
        if (auto* agent = self.TryGet()) agent->AndroidPayAgent::recvPaySuccess(arg);
      },
      [self, arg] {
        qm::Log::Info("Click cancel pay button");
        if (auto* agent = self.TryGet()) agent->AndroidPayAgent::recvPayCancel(arg);
      });
  _currentPopWindow = qm::engine::Handle<Quillmarsh::Common::UI::QMPopWindowView>(&window);
}

}  // namespace ZaraDuz::Agent
