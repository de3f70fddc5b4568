#pragma once

// The announcement service: one GET of "/Announcement/Announcements", which gives every
// announcement the service holds for the calling game and distribution (known from the shared
// client's default headers), each with the period in which it is shown. The client filters
// nothing; the service core keeps the ones current at the server's time. Threads as
// `ServiceClient`: any thread calls, the task completes on a pool thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Announcement::V1 {

// How `Title` and `Payload` are presented. Written as its number; a number without a name is
// kept as it came.
enum class AnnouncementMultiLangKind : std::int32_t {
  Text = 0,
  Link = 1,
  Html = 2,
  HtmlPage = 3,
};
QM_ENUM_NAMES(AnnouncementMultiLangKind, Text, Link, Html, HtmlPage)

struct AnnouncementOpenAPIModel {
  qm::Guid Id{};  // may be missing (all zero), never null
  std::int32_t AnnouncementKind = 0;
  qm::DateTimeOffset AvailableSince = qm::DateTimeOffset::MinValue();
  std::optional<qm::DateTimeOffset> AvailableUntil;  // absent: open-ended
  std::optional<std::string> MinimumGameVersion;
  V1::AnnouncementMultiLangKind AnnouncementMultiLangKind = V1::AnnouncementMultiLangKind::Text;
  std::optional<std::string> Title;
  std::optional<std::string> Payload;

  using Self = AnnouncementOpenAPIModel;
  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("id", &Self::Id),
          qm::json::NotNull("announcementKind", &Self::AnnouncementKind),
          qm::json::NotNull("availableSince", &Self::AvailableSince),
          qm::json::Optional("availableUntil", &Self::AvailableUntil).OmitNull(),
          qm::json::Optional("minimumGameVersion", &Self::MinimumGameVersion).OmitNull(),
          qm::json::NotNull("announcementMultiLangKind", &Self::AnnouncementMultiLangKind)
              .ByNumber(),
          qm::json::Optional("title", &Self::Title).OmitNull(),
          qm::json::Optional("payload", &Self::Payload).OmitNull())
          .Named("Quillmarsh.Announcement.V1.AnnouncementOpenAPIModel");
};

class AnnouncementClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  AnnouncementClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  // In the order the service sent them; "[]" is an empty list.
  virtual qm::Task<std::vector<AnnouncementOpenAPIModel>> AnnouncementsAsync(
      qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Announcement::V1
