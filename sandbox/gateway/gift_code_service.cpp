#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

struct Gift {
  std::string id;
  std::string content;
};

// The codes the sample game knows, and who has exchanged which.
struct GiftCodes {
  std::mutex mutex;
  std::map<std::string, Gift> gifts{
      {"QMWELCOME", {"3e1f0a52-7c44-4d0b-9b1e-5a6c7d8e9f01", R"({"gold":100})"}},
      {"QMMARSH", {"c0ffee00-1234-4abc-8def-001122334455", R"({"item":"reed_hat"})"}},
  };
  std::set<std::pair<std::string, std::string>> exchanged;  // (player, code)
};

}  // namespace

void AddGiftCodeService(Gateway& gateway) {
  auto codes = std::make_shared<GiftCodes>();
  gateway.Handle("POST", "/v1/GiftCode/Exchange", [codes](const GatewayRequest& request) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("code") || !body["code"].is_string()) {
      return GatewayReply::Error(400, 1, "invalid input");
    }
    const std::string code = body["code"];
    const std::string player = request.BearerToken().value_or("");
    std::lock_guard lock(codes->mutex);
    const auto gift = codes->gifts.find(code);
    if (gift == codes->gifts.end()) return GatewayReply::Error(400, 20006, "code invalid");
    if (!codes->exchanged.insert({player, code}).second) {
      return GatewayReply::Error(400, 20000, "duplicate exchange");
    }
    return GatewayReply::Json(
        nlohmann::ordered_json{{"id", gift->second.id}, {"content", gift->second.content}}.dump());
  });

  const auto refresh = [](const GatewayRequest&) { return GatewayReply::Json("{}"); };
  gateway.Handle("GET", "/v1/Schedule/RefreshStockInfo", refresh);
  gateway.Handle("POST", "/v1/Schedule/RefreshStockInfo", refresh);
}

}  // namespace qm::sandbox
