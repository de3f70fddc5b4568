/*
 * Pairs each plain struct with a static `kFields` table that ties its members to JSON keys, so one
 * table serves as the wire contract of its record. A mail reply nests: `GetMailsResponse` holds
 * entries, an entry wraps the mail, the mail holds attachments and an attachment holds properties.
 * Nested records are declared before the ones that contain them, and that order has to stay. The
 * batch replies carry an overall code plus details of the single entries.
 */
#pragma once

// The mail service's request and reply records and its two enumerations. Keys are camelCase;
// 64-bit integers and enumerations go as numbers (a number without a name is kept as it is);
// GUIDs as lower-case hyphenated text; dates as ISO 8601 with their offset. A null list or map
// of a request is left out; a reply key that is present but null where a value is required
// fails the whole reply. Plain values: any thread may build, copy and read them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"

namespace Quillmarsh::MailService::V1 {

// The overall result of a batch operation.
enum class MailErrCode : std::int32_t { Ok = 0, PartialOk = 1, Failed = 2 };
// Repeats the enumerators by name, so a new one has to be added both above and here.
QM_ENUM_NAMES(MailErrCode, Ok, PartialOk, Failed)

// The deletion rule of a mailbox entry.
enum class MailTag : std::int32_t {
  // Zero is also the default of the `Tag` members below, so a tag request whose `Tag` was never
  // set asks for this rule. The numbers travel on the wire, so renumbering would change the
  // meaning of requests and replies.
  DeleteWhenNotMatchFilterOrExpired = 0,
  DeleteWhenExpired = 1,
  DeleteNever = 2,
};
QM_ENUM_NAMES(MailTag, DeleteWhenNotMatchFilterOrExpired, DeleteWhenExpired, DeleteNever)

using GuidList = std::optional<std::vector<qm::Guid>>;
using StringMap = std::optional<std::vector<std::pair<std::string, std::string>>>;

struct GetMailsRequest {
  // A vector of pairs keeps insertion order and does not stop the same key from being added twice;
  // a caller who needs unique keys must see to that.
  StringMap CustomArgs;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("customArgs", &GetMailsRequest::CustomArgs).OmitNull())
          .Named("Quillmarsh.MailService.V1.GetMailsRequest");
};

struct ReadMailsRequest {
  // Null and empty differ: a null list gives an object without the key, while a list that is set
  // but has no elements is not null and is still written under `mailBoxIds`.
  GuidList MailBoxIds;

  // The quoted key is what the service sees; renaming the C++ member leaves the JSON unchanged,
  // while editing the string changes the protocol.
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("mailBoxIds", &ReadMailsRequest::MailBoxIds).OmitNull())
          .Named("Quillmarsh.MailService.V1.ReadMailsRequest");
};

struct AcceptAttachmentsRequest {
  GuidList MailBoxIds;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::Optional("mailBoxIds", &AcceptAttachmentsRequest::MailBoxIds).OmitNull())
          .Named("Quillmarsh.MailService.V1.AcceptAttachmentsRequest");
};

struct DeleteMailsRequest {
  GuidList MailBoxIds;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("mailBoxIds", &DeleteMailsRequest::MailBoxIds).OmitNull())
          .Named("Quillmarsh.MailService.V1.DeleteMailsRequest");
};

struct TagMailsRequest {
  GuidList MailBoxIds;
  // Written even when left at its default, unlike the list above. A request with a null list and
  // `DeleteNever` becomes an object with the single key `tag` and the value 2.
  MailTag Tag = MailTag::DeleteWhenNotMatchFilterOrExpired;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("mailBoxIds", &TagMailsRequest::MailBoxIds).OmitNull(),
                       qm::json::NotNull("tag", &TagMailsRequest::Tag))
          .Named("Quillmarsh.MailService.V1.TagMailsRequest");
};

// Carries no tag, only the entries to change; the rule an entry ends up with can be read from
// `Tag` of the entry returned in the reply, when one is returned.
struct UnTagMailsRequest {
  GuidList MailBoxIds;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("mailBoxIds", &UnTagMailsRequest::MailBoxIds).OmitNull())
          .Named("Quillmarsh.MailService.V1.UnTagMailsRequest");
};

// Both members may be null after reading, so code that looks up a property must test `Id` before
// comparing and `Value` before using it.
struct AttachmentProperties {
  std::optional<std::string> Id;
  std::optional<std::string> Value;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("id", &AttachmentProperties::Id).OmitNull(),
                       qm::json::Optional("value", &AttachmentProperties::Value).OmitNull())
          .Named("Quillmarsh.MailService.V1.AttachmentProperties");
};

struct Attachment {
  std::optional<std::string> Id;
  std::int64_t Count = 0;  // exact; read from a number or from a string of digits
  std::optional<std::vector<AttachmentProperties>> Properties;
  std::optional<std::string> Extra;
  std::optional<std::string> MinVersion;

  // `count` is the one key here that must not be null. Because a bad value fails the whole reply,
  // a null count in one attachment loses the entire list of mails, not just that attachment.
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("id", &Attachment::Id).OmitNull(),
                       qm::json::NotNull("count", &Attachment::Count),
                       qm::json::Optional("properties", &Attachment::Properties).OmitNull(),
                       qm::json::Optional("extra", &Attachment::Extra).OmitNull(),
                       qm::json::Optional("minVersion", &Attachment::MinVersion).OmitNull())
          .Named("Quillmarsh.MailService.V1.Attachment");
};

// The mail itself.
struct ApiMailBoxResponse {
  // Has the type that the requests' `MailBoxIds` lists take, so it can be passed on to them
  // without conversion.
  qm::Guid MailBoxId{};
  std::optional<std::string> Title;
  std::optional<std::string> Content;
  std::optional<std::string> Sender;
  qm::DateTimeOffset SendTime{};
  std::optional<std::vector<Attachment>> Attachments;
  // Null when the reply gives no expiry date. Test it before comparing, as reading an empty
  // optional is undefined behaviour.
  std::optional<qm::DateTimeOffset> ExpiredAt;
  std::optional<std::vector<std::string>> Code;
  std::optional<std::vector<std::string>> CustomFields;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("mailBoxId", &ApiMailBoxResponse::MailBoxId),
          qm::json::Optional("title", &ApiMailBoxResponse::Title).OmitNull(),
          qm::json::Optional("content", &ApiMailBoxResponse::Content).OmitNull(),
          qm::json::Optional("sender", &ApiMailBoxResponse::Sender).OmitNull(),
          qm::json::NotNull("sendTime", &ApiMailBoxResponse::SendTime),
          qm::json::Optional("attachments", &ApiMailBoxResponse::Attachments).OmitNull(),
          qm::json::Optional("expiredAt", &ApiMailBoxResponse::ExpiredAt).OmitNull(),
          qm::json::Optional("code", &ApiMailBoxResponse::Code).OmitNull(),
          qm::json::Optional("customFields", &ApiMailBoxResponse::CustomFields).OmitNull())
          .Named("Quillmarsh.MailService.V1.ApiMailBoxResponse");
};

// One mailbox entry.
struct ApiMailResponse {
  // An entry can arrive without its mail while the flags and the tag below are still filled in, so
  // check this before reaching for the id or the attachments.
  std::optional<ApiMailBoxResponse> MailBox;
  bool IsRead = false;
  bool IsAccepted = false;
  MailTag Tag = MailTag::DeleteWhenNotMatchFilterOrExpired;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("mailBox", &ApiMailResponse::MailBox).OmitNull(),
                       qm::json::NotNull("isRead", &ApiMailResponse::IsRead),
                       qm::json::NotNull("isAccepted", &ApiMailResponse::IsAccepted),
                       qm::json::NotNull("tag", &ApiMailResponse::Tag))
          .Named("Quillmarsh.MailService.V1.ApiMailResponse");
};

// The result of a tag change for one entry.
struct ApiMailUpdateResult {
  // May be null, for example when a result brings only an error code and message.
  std::optional<ApiMailResponse> Mail;
  // Belongs to this one entry and is a plain number, separate from the `MailErrCode` that sums up
  // the whole batch.
  std::int32_t ErrorCode = 0;
  std::optional<std::string> ErrorMessage;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::Optional("mail", &ApiMailUpdateResult::Mail).OmitNull(),
          qm::json::NotNull("errorCode", &ApiMailUpdateResult::ErrorCode),
          qm::json::Optional("errorMessage", &ApiMailUpdateResult::ErrorMessage).OmitNull())
          .Named("Quillmarsh.MailService.V1.ApiMailUpdateResult");
};

struct GetMailsResponse {
  // This reply has no `ErrCode`. A null list and an empty one both leave nothing to show, but only
  // the empty one can be iterated without a test.
  std::optional<std::vector<ApiMailResponse>> Mails;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("mails", &GetMailsResponse::Mails).OmitNull())
          .Named("Quillmarsh.MailService.V1.GetMailsResponse");
};

struct ReadMailsResponse {
  MailErrCode ErrCode = MailErrCode::Ok;
  // Optional whatever `ErrCode` says, so code that handles `PartialOk` must still cope with a null
  // list.
  GuidList FailedMailBoxIds;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("errCode", &ReadMailsResponse::ErrCode),
          qm::json::Optional("failedMailBoxIds", &ReadMailsResponse::FailedMailBoxIds).OmitNull())
          .Named("Quillmarsh.MailService.V1.ReadMailsResponse");
};

// Has the same members as the read and delete replies but stays a type of its own, because the
// client picks the reply by type and each table carries its own record name.
struct AcceptAttachmentsResponse {
  MailErrCode ErrCode = MailErrCode::Ok;
  GuidList FailedMailBoxIds;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("errCode", &AcceptAttachmentsResponse::ErrCode),
          qm::json::Optional("failedMailBoxIds", &AcceptAttachmentsResponse::FailedMailBoxIds)
              .OmitNull())
          .Named("Quillmarsh.MailService.V1.AcceptAttachmentsResponse");
};

struct DeleteMailsResponse {
  MailErrCode ErrCode = MailErrCode::Ok;
  GuidList FailedMailBoxIds;

  // `errCode` is sent as a number, so 1 in the reply reads as `PartialOk`.
  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("errCode", &DeleteMailsResponse::ErrCode),
          qm::json::Optional("failedMailBoxIds", &DeleteMailsResponse::FailedMailBoxIds).OmitNull())
          .Named("Quillmarsh.MailService.V1.DeleteMailsResponse");
};

struct TagMailsResponse {
  MailErrCode ErrCode = MailErrCode::Ok;
  // Each element carries its own error code and message, which is where a `PartialOk` reply tells
  // the changed entries from the others.
  std::optional<std::vector<ApiMailUpdateResult>> UpdateResults;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("errCode", &TagMailsResponse::ErrCode),
          qm::json::Optional("updateResults", &TagMailsResponse::UpdateResults).OmitNull())
          .Named("Quillmarsh.MailService.V1.TagMailsResponse");
};

struct UnTagMailsResponse {
  MailErrCode ErrCode = MailErrCode::Ok;
  // Uses the same element type as the tag reply, so one routine can process the results of both
  // operations.
  std::optional<std::vector<ApiMailUpdateResult>> UpdateResults;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("errCode", &UnTagMailsResponse::ErrCode),
          qm::json::Optional("updateResults", &UnTagMailsResponse::UpdateResults).OmitNull())
          .Named("Quillmarsh.MailService.V1.UnTagMailsResponse");
};

}  // namespace Quillmarsh::MailService::V1
