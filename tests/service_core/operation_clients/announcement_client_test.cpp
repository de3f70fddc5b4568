#include "service_core/clients/announcement_client.h"

#include "gateway_fixture.h"

namespace Quillmarsh::Services::Clients {
namespace {

using namespace Announcement::V1;

class AnnouncementClientTest : public GatewayTest {
 protected:
  qm::Task<std::vector<AnnouncementOpenAPIModel>> Fetch(std::string body) {
    Reply("/Announcement/Announcements", 200, std::move(body));
    return std::make_shared<AnnouncementClient>("", http)->AnnouncementsAsync();
  }
};

TEST_F(AnnouncementClientTest, MissingKeysTakeTheirDefaultsAndUnnamedKindsAreKept) {
  EXPECT_TRUE(Fetch("[]").Get().empty());

  const auto list = Fetch(R"([
    {},
    {"availableUntil": null, "announcementMultiLangKind": 2, "title": null},
    {"announcementMultiLangKind": 7, "availableSince": "2024-03-01T10:00:00.5-05:00",
     "announcementKind": -3, "unknown": [1, 2]}
  ])")
                        .Get();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].Id.IsEmpty());
  EXPECT_EQ(list[0].AnnouncementKind, 0);
  EXPECT_EQ(list[0].AvailableSince, qm::DateTimeOffset::MinValue());
  EXPECT_FALSE(list[0].AvailableUntil);
  EXPECT_EQ(list[0].AnnouncementMultiLangKind, AnnouncementMultiLangKind::Text);
  EXPECT_FALSE(list[0].Title);
  EXPECT_FALSE(list[1].AvailableUntil);
  EXPECT_EQ(list[1].AnnouncementMultiLangKind, AnnouncementMultiLangKind::Html);
  EXPECT_EQ(static_cast<int>(list[2].AnnouncementMultiLangKind), 7);
  EXPECT_EQ(list[2].AnnouncementKind, -3);
  EXPECT_EQ(list[2].AvailableSince,
            qm::DateTimeOffset(2024, 3, 1, 10, 0, 0, 500, qm::TimeSpan::FromParts(0, -5, 0, 0)));
}

TEST_F(AnnouncementClientTest, ANullWhereAKeyMayOnlyBeMissingOrANullItemFailsTheWholeList) {
  const std::string undecodable =
      "Could not deserialize the response body stream as System.Collections.Generic."
      "ICollection`1[Quillmarsh.Announcement.V1.AnnouncementOpenAPIModel].";
  for (const char* body :
       {R"([{"id": null}])", R"([{}, {"availableSince": null}])", R"([{"announcementKind": null}])",
        R"([{"id": "not-a-guid"}])", R"({"id": "5b0c6d1e-2f3a-4b5c-8d9e-0a1b2c3d4e5f"})",
        R"([null])", R"([{}, null])"}) {
    SCOPED_TRACE(body);
    const auto task = Fetch(body);
    EXPECT_EQ(MessageOf(task), undecodable);
    EXPECT_EQ(ApiFailureOf(task)->Result().Error, 100);
  }
  EXPECT_EQ(MessageOf(Fetch("null")), "Response was null which was not expected.");
}

TEST_F(AnnouncementClientTest, WrittenBackNullsAreLeftOutAndTheKindIsANumber) {
  AnnouncementOpenAPIModel model;
  model.AnnouncementMultiLangKind = AnnouncementMultiLangKind::Link;
  model.Title = "t";
  const auto client = std::make_shared<AnnouncementClient>("", http);
  EXPECT_EQ(qm::json::Write(model, client->JsonSerializerSettings()),
            R"({"id":"00000000-0000-0000-0000-000000000000","announcementKind":0,)"
            R"("availableSince":"0001-01-01T00:00:00+00:00","announcementMultiLangKind":1,)"
            R"("title":"t"})");
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
