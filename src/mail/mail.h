#pragma once

// The game module's mailbox: six operations passed straight to the mail service, a rate-limited
// attachment claim, and the notification-attachment poll. When the game raises
// `SdkEvents::MailClaimTopic`, every `Mail` runs the game's poll function (set with
// `SetNotificationAttachmentPollingObserver`) with up to 3 attempts and hands the claimed items
// back through `SdkEvents::OnMialClaim`. A poll is admitted when it is asked for: one token of
// 2 a second, none running on this object, and 1 s since the last success.
//
// Made with `Create`, shared-owned; the claim-topic handler keeps it alive for the runtime's
// life. Threads: any thread calls. The mailbox tasks complete on a pool thread. The claim moves
// to the main thread before its throttle check and delivers its result on the pool thread that
// completed the request. The poll subscribes to the game's observable on the main thread, waits
// for its retries there, and delivers where the game's observable does.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "accounts/observable_result_extension.h"
#include "mail/mail_client.h"
#include "mail/mail_errors.h"
#include "platform/async/observable.h"
#include "platform/http/http_client.h"
#include "platform/time/clock.h"
#include "sdk_foundation/util/leaky_bucket_throttle.h"

namespace Quillmarsh::Services::Accounts::Features {

using MailService::V1::MailClient;
using AcceptItem = ResultItem<AcceptAttachmentsResponse, AcceptMailAttachmentsError>;
using NotifyItem = ResultItem<std::vector<ClaimedPlatformGameItems>, GetNotifyAttachmentsError>;
using PollFunction = std::function<qm::Observable<NotifyItem>()>;

class Mail : public std::enable_shared_from_this<Mail> {
 public:
  // `httpClient` must have a base address: the mail client's base URL is its text.
  static std::shared_ptr<Mail> Create(std::shared_ptr<qm::http::HttpClient> httpClient);
  ~Mail();

  qm::Task<MailService::V1::GetMailsResponse> GetMailsAsync(MailService::V1::StringMap customArgs);
  qm::Task<MailService::V1::ReadMailsResponse> ReadMailsAsync(MailService::V1::GuidList mailBoxIds);
  qm::Task<MailService::V1::AcceptAttachmentsResponse> AcceptAttachmentsAsync(
      MailService::V1::GuidList mailBoxIds);
  qm::Task<MailService::V1::DeleteMailsResponse> DeleteMailsAsync(
      MailService::V1::GuidList mailBoxIds);
  qm::Task<MailService::V1::TagMailsResponse> TagMailsAsync(MailService::V1::GuidList mailBoxIds,
                                                            MailService::V1::MailTag tag);
  qm::Task<MailService::V1::UnTagMailsResponse> UnTagMailsAsync(
      MailService::V1::GuidList mailBoxIds);

  // Cold, one result; every failure is an error result (33 throttled, 30 no network, 100
  // unexpected, -1 transport, the HTTP status with the server's "msg", 501 refused certificate).
  qm::Observable<AcceptItem> AcceptAttachmentsObserverable(MailService::V1::GuidList mailBoxIds);

  // The game's poll: each call is one attempt and is to deliver one result. A later call
  // replaces it; an empty function makes every attempt fail.
  void SetNotificationAttachmentPollingObserver(PollFunction function);

  // Admitted now or refused now (33); `maxRetryCount` attempts in all, 1 s, 2 s, 4 s apart.
  // The poll counts as running until the returned observable ends, is unsubscribed, or is
  // dropped without ever being subscribed.
  qm::Observable<NotifyItem> GetNotifyAttachmentsObservable(std::uint16_t maxRetryCount);

 private:
  const std::shared_ptr<MailClient>& Client() const { return client_; }

  explicit Mail(std::shared_ptr<qm::http::HttpClient> httpClient);
  void OnMailClaimTopic();
  void ClearPolling();
  PollFunction PollObserver() const;

  std::shared_ptr<MailClient> client_;
  ZaraDuz::Utils::CommonUtils::LeakyBucketThrottle _throttle{2};
  mutable std::mutex _lockObject;
  PollFunction _notificationAttachmentPollingObserver;
  bool _isPolling = false;
  // None stands for the smallest date.
  std::optional<qm::Clock::UtcTime> _lastPollingSuccessTime;
};

}  // namespace Quillmarsh::Services::Accounts::Features
