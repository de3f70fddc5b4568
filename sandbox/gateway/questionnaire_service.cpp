/*
 * Remembers in memory which player has answered which questionnaire address. The answer route
 * stores a pair of bearer token and address, and AnswerStatus looks the same pair up; the two
 * share one Answers object and take its mutex around the set. GetByUrl needs no state and sends
 * the requested address back.
 */
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

// Questionnaires are per signed-in player: (bearer token, address) pairs that were answered.
struct Answers {
  std::mutex mutex;
  // Both parts are compared as exact text, and answering twice leaves one pair.
  std::set<std::pair<std::string, std::string>> answered;
};

std::optional<std::string> RequestedUrl(const GatewayRequest& request) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  // Broken JSON parses to a discarded value and fails the first test. The caller picks the reply:
  // GetByUrl sends an empty object, the other two a 400.
  if (!body.is_object() || !body.contains("url") || !body["url"].is_string()) return std::nullopt;
  return body["url"].get<std::string>();
}

}  // namespace

void AddQuestionnaireService(Gateway& gateway) {
  auto answers = std::make_shared<Answers>();

  gateway.Handle("POST", "/Questionnaire/GetByUrl", [](const GatewayRequest& request) {
    if (!request.BearerToken()) return GatewayReply::Error(401, 6, "sign in first");
    const auto url = RequestedUrl(request);
    if (!url) return GatewayReply::Json("{}");
    // The page the player fills in; the sandbox's answer route stands for its submit button.
    return GatewayReply::Json(nlohmann::ordered_json{{"url", *url}}.dump());
  });

  gateway.Handle("POST", "/Questionnaire/AnswerStatus", [answers](const GatewayRequest& request) {
    const auto token = request.BearerToken();
    if (!token) return GatewayReply::Error(401, 6, "sign in first");
    const auto url = RequestedUrl(request);
    if (!url) return GatewayReply::Error(400, 1, "invalid input");
    std::lock_guard lock(answers->mutex);
    const bool answered = answers->answered.contains({*token, *url});
    return GatewayReply::Json(answered ? R"({"answered":true})" : R"({"answered":false})");
  });

  gateway.Handle("POST", "/sandbox/Questionnaire/Answer", [answers](const GatewayRequest& request) {
    const auto token = request.BearerToken();
    const auto url = RequestedUrl(request);
    // A missing token gets a 400 here, not the 401 of the other two routes.
    if (!token || !url) return GatewayReply::Error(400, 1, "invalid input");
    std::lock_guard lock(answers->mutex);
    answers->answered.insert({*token, *url});
    return GatewayReply::Json("{}");
  });
}

}  // namespace qm::sandbox
