// The mail client against the sandbox gateway's mail service, as the sample game meets it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "accounts/sdk_events.h"
#include "mail/mail.h"
#include "platform/http/http_client.h"
#include "sandbox/gateway/gateway.h"
#include "service_core/core/api_exception.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts::Features {
namespace {

namespace V1 = MailService::V1;

std::shared_ptr<qm::http::HttpClient> ClientOf(qm::sandbox::Gateway& gateway) {
  auto options = gateway.ClientOptions();
  return qm::http::HttpClient::Create(std::move(options));
}

TEST(GatewayMailTest, AMailboxIsReadClaimedTaggedAndEmptied) {
  qm::testing::TestRuntime runtime;
  auto gateway = qm::sandbox::Gateway::Start();
  auto http = ClientOf(*gateway);
  http->SetDefaultHeader("Authorization", "Bearer player-1");
  auto mail = Mail::Create(http);

  const auto listed = mail->GetMailsAsync(std::nullopt).Get();
  ASSERT_TRUE(listed.Mails);
  ASSERT_EQ(listed.Mails->size(), 2u);
  const auto& gift = *(*listed.Mails)[0].MailBox;
  EXPECT_EQ(gift.Attachments->at(1).Properties->at(0).Value, "green");
  const auto giftId = gift.MailBoxId;
  const auto noticeId = (*listed.Mails)[1].MailBox->MailBoxId;

  // The notice has nothing to claim: one of two fails.
  const auto claimed = mail->AcceptAttachmentsAsync(std::vector<qm::Guid>{giftId, noticeId}).Get();
  EXPECT_EQ(claimed.ErrCode, V1::MailErrCode::PartialOk);
  EXPECT_EQ(claimed.FailedMailBoxIds, (std::vector<qm::Guid>{noticeId}));
  const auto again = mail->AcceptAttachmentsAsync(std::vector<qm::Guid>{giftId}).Get();
  EXPECT_EQ(again.ErrCode, V1::MailErrCode::Failed);

  const auto tagged =
      mail->TagMailsAsync(std::vector<qm::Guid>{noticeId}, V1::MailTag::DeleteNever).Get();
  EXPECT_EQ(tagged.ErrCode, V1::MailErrCode::Ok);
  EXPECT_EQ(tagged.UpdateResults->at(0).Mail->Tag, V1::MailTag::DeleteNever);
  EXPECT_EQ(mail->DeleteMailsAsync(std::vector<qm::Guid>{giftId}).Get().ErrCode,
            V1::MailErrCode::Ok);
  const auto left = mail->GetMailsAsync(V1::StringMap{}).Get();
  ASSERT_EQ(left.Mails->size(), 1u);
  EXPECT_TRUE(left.Mails->at(0).IsAccepted == false);
  EXPECT_EQ(left.Mails->at(0).Tag, V1::MailTag::DeleteNever);
  EXPECT_EQ(gateway->RequestsTo("/Mail/TagMails").at(0).body,
            R"({"mailBoxIds":[")" + noticeId.ToString() + R"("],"tag":2})");

  Sdk::SdkEvents::All().OnMailClaimTopic.Clear();
  mail.reset();
  http.reset();
  gateway->Stop();
}

// A mailbox belongs to a session: without a bearer token the service answers 401 and nothing is
// read or changed.
TEST(GatewayMailTest, ARequestWithoutASessionIsRefused) {
  qm::testing::TestRuntime runtime;
  auto gateway = qm::sandbox::Gateway::Start();
  auto http = ClientOf(*gateway);
  auto mail = Mail::Create(http);
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { mail->GetMailsAsync(std::nullopt).Get(); },
           [&] { mail->AcceptAttachmentsAsync(std::vector<qm::Guid>{qm::Guid::NewGuid()}).Get(); },
       }) {
    try {
      call();
      ADD_FAILURE() << "not refused";
    } catch (const Core::Errors::ApiExceptionBase& refused) {
      EXPECT_EQ(refused.StatusCode(), 401);
    }
  }
  Sdk::SdkEvents::All().OnMailClaimTopic.Clear();
  mail.reset();
  http.reset();
  gateway->Stop();
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Features
