// The mail-service client on the wire: what each operation sends and how replies are read.

#include "mail/mail_client.h"

#include "mail_fixture.h"
#include "platform/text/guid.h"

namespace Quillmarsh::MailService::V1 {
namespace {

using testing::ApiFailureOf;

// Drives the mail client over real HTTP against the fixture's loopback server, so the tests judge
// it by what goes over the wire. A test scripts a path with Reply, calls an operation and blocks
// on its task with Get, then looks either at the requests the server recorded or at the parsed
// reply. Failures come back out of the task through ApiFailureOf instead of being thrown into the
// test.
class MailClientTest : public testing::MailFixture {
 protected:
  // With no URL given, requests still reach the test server, because the HTTP client from Http()
  // carries the server's address as its base.
  std::shared_ptr<MailClient> Client(std::string baseUrl = "") {
    return std::make_shared<MailClient>(std::move(baseUrl), Http());
  }
  // The upper-case digits matter: the expected JSON below holds the same id in lower case, so
  // comparing bodies also checks how ids are written.
  const qm::Guid first = *qm::Guid::Parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  const qm::Guid second = *qm::Guid::Parse("ffffffff-0000-1111-2222-333333333333");
};

TEST_F(MailClientTest, EachOperationPostsItsRecordUnderMail) {
  // An empty object is a readable reply for these operations, so Get() returns normally and the
  // test can concentrate on the requests.
  for (const char* path : {"/Mail/GetMails", "/Mail/ReadMails", "/Mail/AcceptAttachments",
                           "/Mail/DeleteMails", "/Mail/TagMails", "/Mail/UnTagMails"})
    Reply(path, 200, "{}");
  const GuidList ids = std::vector<qm::Guid>{first, second};
  const std::string idsJson =
      R"({"mailBoxIds":["0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9","ffffffff-0000-1111-2222-333333333333"]})";
  // The base URL ends in two slashes, yet the targets expected below start with a single one, so
  // the surplus must be dropped when the path is joined on.
  auto client = Client(server.Url() + "//");
  client->GetMailsAsync(GetMailsRequest{}).Get();
  // The keys go in as b, then a, and the expected body has them in that order: custom arguments
  // are not sorted.
  client->GetMailsAsync(GetMailsRequest{{{{"b", "2"}, {"a", "1"}}}}).Get();
  // A missing request is sent as the JSON literal null, unlike the default request above, whose
  // unset member is left out and leaves {}.
  client->GetMailsAsync(std::nullopt).Get();
  client->ReadMailsAsync(ReadMailsRequest{ids}).Get();
  client->AcceptAttachmentsAsync(AcceptAttachmentsRequest{ids}).Get();
  client->DeleteMailsAsync(DeleteMailsRequest{}).Get();
  client->TagMailsAsync(TagMailsRequest{{std::vector<qm::Guid>{first}}, MailTag::DeleteNever})
      .Get();
  // The unset id list is left out, but the tag is written even at its default, hence {"tag":0} and
  // not {}.
  client->TagMailsAsync(TagMailsRequest{}).Get();
  client->UnTagMailsAsync(UnTagMailsRequest{ids}).Get();

  // Listed in the order of the calls above. Comparing by index works because Get() finishes one
  // call before the next begins.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"/Mail/GetMails", "{}"},
      {"/Mail/GetMails", R"({"customArgs":{"b":"2","a":"1"}})"},
      {"/Mail/GetMails", "null"},
      {"/Mail/ReadMails", idsJson},
      {"/Mail/AcceptAttachments", idsJson},
      {"/Mail/DeleteMails", "{}"},
      {"/Mail/TagMails", R"({"mailBoxIds":["0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"],"tag":2})"},
      {"/Mail/TagMails", R"({"tag":0})"},
      {"/Mail/UnTagMails", idsJson},
  };
  const auto requests = server.Requests();
  // This has to stop the test on a mismatch, as the loop indexes requests with positions taken
  // from expected.
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].target, expected[i].first);
    EXPECT_EQ(requests[i].body, expected[i].second) << expected[i].first;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test
    // that still accepts parameters after the media type.
    EXPECT_EQ(requests[i].Header("Content-Type").rfind("application/json", 0), 0u);
    EXPECT_EQ(requests[i].Header("Accept"), "application/json");
  }
}

TEST_F(MailClientTest, RepliesKeepExactCountsUnknownCodesAndAbsentDates) {
  // The count 9007199254740993 is 2^53 + 1, which a double cannot hold: a parser going through
  // floating point would give 9007199254740992. It appears once as a number and once as a string,
  // and both must arrive exact.
  Reply("/Mail/GetMails", 200, R"({"mails":[
    {"mailBox":{"mailBoxId":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9","title":"t",
      "sendTime":"2026-03-04T05:06:07+08:00","expiredAt":null,
      "attachments":[{"id":"gold","count":9007199254740993,"properties":[{"id":"k","value":"v"}]},
                     {"id":"gem","count":"9007199254740993","extra":"e","minVersion":"1.2"}],
      "code":["c"],"customFields":["f"],"unknown":1},
     "isRead":true,"tag":7},
    {"mailBox":{}}]})");
  const auto reply = Client()->GetMailsAsync(GetMailsRequest{}).Get();
  ASSERT_TRUE(reply.Mails);
  ASSERT_EQ(reply.Mails->size(), 2u);
  const auto& entry = (*reply.Mails)[0];
  EXPECT_TRUE(entry.IsRead);
  EXPECT_FALSE(entry.IsAccepted);
  // Compared as a number, since the code 7 must be kept as received and neither fail the reply nor
  // fall back to a default.
  EXPECT_EQ(static_cast<int>(entry.Tag), 7);
  const auto& box = *entry.MailBox;
  EXPECT_EQ(box.MailBoxId, first);
  EXPECT_EQ(box.Title, "t");
  // The content is absent and expiredAt below is an explicit null; for optional members both read
  // as no value.
  EXPECT_EQ(box.Content, std::nullopt);
  EXPECT_EQ(box.SendTime.Offset(), qm::TimeSpan::FromHours(8));
  EXPECT_EQ(box.ExpiredAt, std::nullopt);
  ASSERT_EQ(box.Attachments->size(), 2u);
  EXPECT_EQ((*box.Attachments)[0].Count, 9007199254740993);
  EXPECT_EQ((*box.Attachments)[1].Count, 9007199254740993);
  EXPECT_EQ((*(*box.Attachments)[0].Properties)[0].Value, "v");
  EXPECT_EQ((*box.Attachments)[1].MinVersion, "1.2");
  const auto& empty = *(*reply.Mails)[1].MailBox;
  // In an empty mailBox the members that are not optional take their defaults: an empty id and a
  // default date.
  EXPECT_TRUE(empty.MailBoxId.IsEmpty());
  EXPECT_EQ(empty.SendTime, qm::DateTimeOffset());
  EXPECT_EQ(empty.ExpiredAt, std::nullopt);

  Reply("/Mail/ReadMails", 200, "{}");
  const auto read = Client()->ReadMailsAsync(ReadMailsRequest{}).Get();
  // A missing errCode reads as Ok, so a bare {} counts as success.
  EXPECT_EQ(read.ErrCode, MailErrCode::Ok);
  EXPECT_EQ(read.FailedMailBoxIds, std::nullopt);

  Reply("/Mail/AcceptAttachments", 200,
        R"({"errCode":1,"failedMailBoxIds":["ffffffff-0000-1111-2222-333333333333"]})");
  const auto accepted = Client()->AcceptAttachmentsAsync(AcceptAttachmentsRequest{}).Get();
  EXPECT_EQ(accepted.ErrCode, MailErrCode::PartialOk);
  EXPECT_EQ(accepted.FailedMailBoxIds, (std::vector<qm::Guid>{second}));

  Reply("/Mail/TagMails", 200,
        R"({"errCode":2,"updateResults":[{"errorCode":5,"errorMessage":"no","mail":{"tag":1}}]})");
  const auto tagged = Client()->TagMailsAsync(TagMailsRequest{}).Get();
  EXPECT_EQ(tagged.ErrCode, MailErrCode::Failed);
  EXPECT_EQ((*tagged.UpdateResults)[0].ErrorCode, 5);
  EXPECT_EQ((*tagged.UpdateResults)[0].Mail->Tag, MailTag::DeleteWhenExpired);
}

// Absent and null are different things here: the test above accepts a missing errCode, while an
// explicit null fails the reply. The failure keeps status 200, because the HTTP exchange itself
// went through, and its message names the type that could not be read.
TEST_F(MailClientTest, ANullWhereAValueIsRequiredFailsTheWholeReply) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"errCode":null})", "Quillmarsh.MailService.V1.ReadMailsResponse"},
      {R"({"failedMailBoxIds":[null]})", "Quillmarsh.MailService.V1.ReadMailsResponse"},
  };
  for (const auto& [body, name] : cases) {
    Reply("/Mail/ReadMails", 200, body);
    const auto failure = ApiFailureOf(Client()->ReadMailsAsync(ReadMailsRequest{}));
    ASSERT_TRUE(failure) << body;
    EXPECT_EQ(failure->StatusCode(), 200);
    EXPECT_EQ(
        std::string(failure->what())
            .rfind(std::string("Could not deserialize the response body stream as ") + name + ".",
                   0),
        0u)
        << failure->what();
  }
  // The null sits inside a nested mailBox, and still no partial result comes back. The same member
  // left out would have been accepted.
  Reply("/Mail/GetMails", 200, R"({"mails":[{"mailBox":{"sendTime":null}}]})");
  EXPECT_TRUE(ApiFailureOf(Client()->GetMailsAsync(GetMailsRequest{})));
}

TEST_F(MailClientTest, WithoutNetworkEveryOperationFailsAtOnceAndSendsNothing) {
  SetOffline();
  auto client = Client();
  // Generic because the six operations return tasks of different response types. A failed ASSERT
  // leaves just this lambda, so the remaining operations are still checked.
  const auto check = [](const auto& task) {
    const auto failure = ApiFailureOf(task);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->StatusCode(), -100);
    EXPECT_EQ(std::string(failure->what()).rfind("Network Unreachable", 0), 0u);
    // The mail feature's offline claim reports this same 30 as its status code.
    EXPECT_EQ(failure->Result().Error, 30);
  };
  check(client->GetMailsAsync(GetMailsRequest{}));
  check(client->ReadMailsAsync(ReadMailsRequest{}));
  check(client->AcceptAttachmentsAsync(AcceptAttachmentsRequest{}));
  check(client->DeleteMailsAsync(DeleteMailsRequest{}));
  check(client->TagMailsAsync(TagMailsRequest{}));
  check(client->UnTagMailsAsync(UnTagMailsRequest{}));
  EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
}  // namespace Quillmarsh::MailService::V1
