#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

// One open-ended notice in plain text and one page shown for a fixed period.
constexpr const char* kAnnouncements = R"([
  {
    "id": "5b0c6d1e-2f3a-4b5c-8d9e-0a1b2c3d4e5f",
    "announcementKind": 1,
    "availableSince": "2024-01-01T00:00:00+00:00",
    "minimumGameVersion": "1.0.0",
    "announcementMultiLangKind": 0,
    "title": "Welcome to the sandbox",
    "payload": "Everything here runs on your desk."
  },
  {
    "id": "9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a",
    "announcementKind": 2,
    "availableSince": "2024-06-01T08:00:00+08:00",
    "availableUntil": "2099-12-31T23:59:59+08:00",
    "announcementMultiLangKind": 3,
    "title": "Season of the marsh",
    "payload": "https://gw.corp.test/sandbox/announcements/season"
  }
])";

}  // namespace

void AddAnnouncementService(Gateway& gateway) {
  gateway.Handle("GET", "/Announcement/Announcements", [&gateway](const GatewayRequest&) {
    return GatewayReply::Json(gateway.Document("announcements", kAnnouncements));
  });
}

}  // namespace qm::sandbox
