#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

// The identity-check service of the desk. Identities are kept per bearer token. A China number is
// accepted when it has 18 characters, 17 digits first and a real birth date at characters 7 to 14;
// a number that begins with "999" is refused. The sample identities of the desk are made up, for
// example "示例成人" / "000000199001010011" (an adult) and "示例少年" / "000000201506010022"
// (a minor). Vietnam identities pass when the full name and the number are there.

namespace qm::sandbox {
namespace {

using Json = nlohmann::ordered_json;

struct ChinaIdentity {
  std::string name;
  std::string gender;
  std::int64_t birthday = 0;
  std::string status = "PASS";
  int changes = 0;
};

struct VietnamIdentity {
  Json user;
};

struct IdentityState {
  std::mutex mutex;
  std::map<std::string, ChinaIdentity> china;
  std::map<std::string, VietnamIdentity> vietnam;
  // token -> (UTC+7 day number -> seconds)
  std::map<std::string, std::map<std::int64_t, std::int64_t>> gameTime;
  // token -> (UTC+8 "yyyymm" -> amount as reported)
  std::map<std::string, std::map<std::int64_t, std::int64_t>> purchased;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool ValidDate(int y, int m, int d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string Token(const GatewayRequest& request) {
  return request.BearerToken().value_or("");
}

GatewayReply Unauthorized() {
  return GatewayReply::Error(401, 100, "Unauthorized");
}

Json Body(const GatewayRequest& request) {
  return Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
}

std::string Text(const Json& body, const char* key) {
  const auto found = body.find(key);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t Number(const Json& body, const char* key) {
  const auto found = body.find(key);
  return found != body.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

Json ChinaUser(const ChinaIdentity& identity) {
  return Json{
      {"name", identity.name},      {"gender", identity.gender}, {"birthday", identity.birthday},
      {"province", "示例省"},       {"city", "示例市"},          {"status", identity.status},
      {"changes", identity.changes}};
}

GatewayReply NotFound() {
  return GatewayReply::Error(404, 2, "用户不存在或用户身份证号为空");
}

}  // namespace

void AddIdentityCheckService(Gateway& gateway) {
  auto state = std::make_shared<IdentityState>();
  Gateway* self = &gateway;

  gateway.Handle("POST", "/Idcheck/GetIdentity", [state](const GatewayRequest& request) {
    const auto token = Token(request);
    if (token.empty()) return Unauthorized();
    std::lock_guard lock(state->mutex);
    const auto found = state->china.find(token);
    if (found == state->china.end()) return NotFound();
    return GatewayReply::Json(Json{{"user", ChinaUser(found->second)}}.dump());
  });

  gateway.Handle("POST", "/Idcheck/Validate", [state](const GatewayRequest& request) {
    const auto token = Token(request);
    if (token.empty()) return Unauthorized();
    const auto body = Body(request);
    if (!body.is_object()) return GatewayReply::Error(400, 1, "invalid input");
    const auto name = Text(body, "name");
    const auto idcard = Text(body, "idcard");
    bool wellFormed = !name.empty() && idcard.size() == 18 && !idcard.starts_with("999");
    for (std::size_t i = 0; wellFormed && i < 17; ++i)
      wellFormed = IsDigit(idcard[i]);
    int y = 0, m = 0, d = 0;
    if (wellFormed) {
      y = std::stoi(idcard.substr(6, 4));
      m = std::stoi(idcard.substr(10, 2));
      d = std::stoi(idcard.substr(12, 2));
      wellFormed = ValidDate(y, m, d);
    }
    if (!wellFormed) return GatewayReply::Json(Json{{"status", "REJECT"}}.dump());
    ChinaIdentity identity;
    identity.name = name;
    identity.gender = (idcard[16] - '0') % 2 == 1 ? "男" : "女";
    identity.birthday = DaysFromCivil(y, m, d) * 86400 - 8 * 3600;  // midnight in UTC+8
    std::lock_guard lock(state->mutex);
    auto& stored = state->china[token];
    identity.changes = stored.changes + 1;
    stored = identity;
    return GatewayReply::Json(Json{{"status", "PASS"}, {"user", ChinaUser(stored)}}.dump());
  });

  const auto accepted = [](const GatewayRequest& request) {
    if (Token(request).empty()) return Unauthorized();
    return GatewayReply::Json("{}");
  };
  gateway.Handle("POST", "/Idcheck/SessionHeartBeat", accepted);
  gateway.Handle("POST", "/Idcheck/NotifyUserSession", accepted);
  gateway.Handle("POST", "/Idcheck/LoginHistoryVN", accepted);

  const auto chinaMonth = [self] {
    const std::int64_t seconds = self->NowMilliseconds() / 1000 + 8 * 3600;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    return static_cast<std::int64_t>((parts.tm_year + 1900) * 100 + parts.tm_mon + 1);
  };
  gateway.Handle(
      "POST", "/Idcheck/GetPurchasedAmount", [state, chinaMonth](const GatewayRequest& request) {
        const auto token = Token(request);
        if (token.empty()) return Unauthorized();
        std::lock_guard lock(state->mutex);
        const auto fen = state->purchased[token][chinaMonth()];
        return GatewayReply::Json(Json{{"amount", static_cast<double>(fen) / 100}}.dump());
      });
  gateway.Handle("POST", "/Idcheck/ChangePurchasedAmount",
                 [state, chinaMonth](const GatewayRequest& request) {
                   const auto token = Token(request);
                   if (token.empty()) return Unauthorized();
                   const auto body = Body(request);
                   std::lock_guard lock(state->mutex);
                   state->purchased[token][chinaMonth()] += Number(body, "amount");
                   return GatewayReply::Json("{}");
                 });

  const auto vietnamDay = [self] { return (self->NowMilliseconds() / 1000 + 7 * 3600) / 86400; };
  gateway.Handle(
      "POST", "/Idcheck/GetGameTime", [state, vietnamDay](const GatewayRequest& request) {
        const auto token = Token(request);
        if (token.empty()) return Unauthorized();
        std::lock_guard lock(state->mutex);
        return GatewayReply::Json(Json{{"seconds", state->gameTime[token][vietnamDay()]}}.dump());
      });
  gateway.Handle("POST", "/Idcheck/GameTimeReport",
                 [state, vietnamDay](const GatewayRequest& request) {
                   const auto token = Token(request);
                   if (token.empty()) return Unauthorized();
                   const auto body = Body(request);
                   std::lock_guard lock(state->mutex);
                   state->gameTime[token][vietnamDay()] += Number(body, "seconds");
                   return GatewayReply::Json("{}");
                 });

  gateway.Handle("POST", "/Idcheck/GetIdentityVN", [state](const GatewayRequest& request) {
    const auto token = Token(request);
    if (token.empty()) return Unauthorized();
    std::lock_guard lock(state->mutex);
    const auto found = state->vietnam.find(token);
    if (found == state->vietnam.end()) return NotFound();
    return GatewayReply::Json(Json{{"user", found->second.user}}.dump());
  });
  gateway.Handle("POST", "/Idcheck/ValidateVN", [state, self](const GatewayRequest& request) {
    const auto token = Token(request);
    if (token.empty()) return Unauthorized();
    const auto body = Body(request);
    if (!body.is_object()) return GatewayReply::Error(400, 1, "invalid input");
    if (Text(body, "fullName").empty() || Text(body, "identifyNumber").empty()) {
      return GatewayReply::Json(Json{{"status", "REJECT"}}.dump());
    }
    Json user{{"userName", Text(body, "userName")},
              {"fullName", Text(body, "fullName")},
              {"address", Text(body, "address")},
              {"email", Text(body, "email")},
              {"phoneNumber", Text(body, "phoneNumber")},
              {"identifyNumber", Text(body, "identifyNumber")},
              {"birthday", Number(body, "birthday")},
              {"deviceRegister", Text(body, "deviceRegister")},
              {"agreeTermTime", Number(body, "agreeTermTime")},
              {"registrationTime", self->NowMilliseconds() / 1000},
              {"ip", "127.0.0.1"}};
    std::lock_guard lock(state->mutex);
    state->vietnam[token].user = user;
    return GatewayReply::Json(Json{{"status", "PASS"}, {"user", user}}.dump());
  });
}

}  // namespace qm::sandbox
