#include "payments/agents/web_pay_agents.h"

#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/log_utils.h"

namespace ZaraDuz::Agent {

namespace {
constexpr const char* kRedirectError = "Get redirectUrl error";
}

void WebPayAgent::Init() {
  BasePayAgent::Init();
  recvSdkInitSuccess("");
}

void WebPayAgent::RaiseFail(const std::string& reason) {
  ParamPay pay;
  pay.extra = reason;
  Hub().Callback().onPay.Raise(pay, PayState::Fail, this);
}

void WebPayAgent::callPay(const std::string&, const std::string&, const std::string&, int,
                          const std::string& extra) {
  openedPage_ = false;
  Util::LogUtils::ShowLog(LogTag(), "callPay Extra:" + extra);
  if (extra.empty()) {
    Util::LogUtils::ShowLog(LogTag(), "服务器返回的重定向URL为空！！！");
    // Without a page nothing would ever answer the purchase.
    RaiseFail(kRedirectError);
    return;
  }
  std::string url;
  try {
    const auto value = qm::json::Parse(extra);
    const auto* member = value.IsObject() ? value.Find("redirectUrl") : nullptr;
    if (!value.IsObject()) throw qm::json::Error("the pay extra is not a JSON object");
    url = member ? member->Text() : std::string();
  } catch (const std::exception& e) {
    if (!CatchesMalformedExtra()) throw;
    RaiseFail(kRedirectError);
    Util::LogUtils::ShowLog(LogTag(), std::string("解析extra出错:") + e.what());
    return;
  }
  qm::Log::Info("redirectUrl: " + url);
  if (url.empty()) {
    RaiseFail(kRedirectError);
    return;
  }
  qm::engine::DevicePort::Current().OpenUrl(url);
  openedPage_ = true;
}

void PayerMaxPayAgent::callConfirmPaySuccess(const std::string& id) {
  Util::LogUtils::ShowLog(kLogTag, "callConfirmPaySuccess Extra:" + id + " ");
}

std::optional<ParamPay> VvAgent::ConvertArgToPurchaseInfo(const std::string& arg) {
  Util::LogUtils::ShowLog(kLogTag, "ConvertArgToPurchaseInfo:" + arg);
  return ParamPay{};
}

}  // namespace ZaraDuz::Agent
