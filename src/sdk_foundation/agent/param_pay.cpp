#include "sdk_foundation/agent/param_pay.h"

namespace ZaraDuz::Agent {

namespace {

const std::string& Text(const std::optional<std::string>& value) {
  static const std::string kEmpty;
  return value ? *value : kEmpty;
}

}  // namespace

std::string ParamPay::ToString() const {
  std::string text = "orderId:" + Text(orderId) + " productId:" + Text(productId);
  // The token lets anyone claim the purchase: logs show that there is one, never its value.
  if (!Text(purchaseToken).empty()) text += " purchaseToken:***";
  if (!Text(channelOrderId).empty()) text += " thirdOrderId:" + Text(channelOrderId);
  return text;
}

std::string ParamLogin::ToString() const {
  std::string text = "ParamLogin";
  const auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) text += std::string(" ") + key + ":" + value;
  };
  add("name", name);
  add("uid", uid);
  add("email", email);
  add("extra", extra);
  return text;
}

}  // namespace ZaraDuz::Agent
