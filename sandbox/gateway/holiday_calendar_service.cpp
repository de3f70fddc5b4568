#include <nlohmann/json.hpp>
#include <string>

#include "platform/crypto/digest.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

// The official holiday calendar as the content host serves it. The document "holidayCalendar"
// replaces the built-in sample. A request whose "If-None-Match" is the MD5 of the document (any
// letter case) gets 304 without a body.

namespace qm::sandbox {
namespace {

// The 2024 national day week and its two working weekend days, at midnight UTC+8.
constexpr const char* kSampleCalendar =
    R"({"VacationDays":[{"Item1":1727712000,"Item2":7}],"WorkingDays":[1727539200,1728662400]})";

bool SameDigest(std::string a, std::string b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void AddHolidayCalendarService(Gateway& gateway) {
  Gateway* self = &gateway;
  const auto serve = [self](const GatewayRequest& request) {
    const std::string document = self->Document("holidayCalendar", kSampleCalendar);
    const auto digest =
        qm::crypto::HashHex(qm::crypto::DigestKind::Md5, document, qm::crypto::HexCase::Upper);
    const auto tag = request.Header("If-None-Match");
    if (tag && SameDigest(*tag, digest)) {
      GatewayReply reply;
      reply.status = 304;
      reply.contentType.clear();
      return reply;
    }
    return GatewayReply::Json(document);
  };
  gateway.Handle("GET", "/game/RealNameVacation/VacationAndWorkdayConfig.data", serve);
  gateway.Handle("GET", "/game-test/RealNameVacation/VacationAndWorkdayConfig.data", serve);
}

}  // namespace qm::sandbox
