#include "service_core/clients/announcement_client.h"

namespace Quillmarsh::Announcement::V1 {

AnnouncementClient::AnnouncementClient(std::string baseUrl,
                                       std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<std::vector<AnnouncementOpenAPIModel>> AnnouncementClient::AnnouncementsAsync(
    qm::CancellationToken cancel) {
  return Send<std::vector<AnnouncementOpenAPIModel>>(
      {.method = "GET", .path = "/Announcement/Announcements"}, cancel);
}

}  // namespace Quillmarsh::Announcement::V1
