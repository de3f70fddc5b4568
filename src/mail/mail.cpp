/*
 * Sends mailbox calls to the mail client and adds two guarded flows on top, the attachment claim
 * and the notification poll. Both turn service failures into error items through one mapping, so
 * subscribers mostly handle values rather than stream errors. The poll is admitted under
 * `_lockObject`, which also guards the poll function, the running flag and the last success time.
 * An admitted poll runs the game's function, retries failed attempts, raises the claim event and
 * then clears the flag. The claim topic starts the same poll and only logs its outcome.
 */
#include "mail/mail.h"

#include <utility>

#include "accounts/sdk_events.h"
#include "platform/async/observable_errors.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_transforms.h"
#include "platform/base/console.h"
#include "platform/http/http_errors.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/text/format.h"
#include "platform/text/strings.h"
#include "service_core/core/api_exception.h"

namespace Quillmarsh::Services::Accounts::Features {

namespace {

namespace V1 = MailService::V1;
using Core::Errors::ApiException;
using Core::Errors::ErrorResponse;

// Used for the throttle refusals and for the spacing refusal alike; both carry status 33, so only
// the log tells them apart.
constexpr const char* kTooOften = "Request too often, Please try again later.";
// Serves both as the least gap after a successful poll and as the base delay of the retries, so a
// change moves both.
constexpr auto kPollSpacing = std::chrono::seconds(1);

// Trimmed, not blank, "{...}" or "[...]", and parses.
bool IsValidJson(const std::string& text) {
  const auto trimmed = qm::text::Trim(text);
  if (trimmed.empty()) return false;
  // Bare scalars such as 42 are valid JSON but are turned down here, since only an object or array
  // can be a structured server reply.
  const bool object = trimmed.front() == '{' && trimmed.back() == '}';
  const bool array = trimmed.front() == '[' && trimmed.back() == ']';
  if (!object && !array) return false;
  try {
    qm::json::Parse(trimmed);
    return true;
  } catch (...) {
    return false;
  }
}

// The "msg" property of a JSON object as text; none when it has no such property. Throws when
// the text is not an object.
std::optional<std::string> MessageOf(const std::string& text) {
  const auto parsed = qm::json::Parse(qm::text::Trim(text));
  // `IsValidJson` also lets arrays through, so a text such as "[1]" gets as far as this throw.
  if (!parsed.IsObject()) throw qm::InvalidOperationError("the server's error text is no object");
  const auto* msg = parsed.Find("msg");
  // An absent "msg" gives none, a null one gives an empty text, and any other value is written out
  // as JSON, so {"msg":5} gives "5".
  if (!msg) return std::nullopt;
  if (msg->IsString()) return msg->AsString();
  if (msg->IsNull()) return std::string();
  return qm::json::Write(*msg);
}

// Looks exactly two levels down: the API exception must wrap a `ChainedFailure`, which in turn
// must wrap an `AuthenticationError`. Rethrowing is how the type behind an exception pointer is
// tested; any other nesting gives false.
bool CausedByRefusedCertificate(const ApiException<ErrorResponse>& e) {
  if (!e.Inner()) return false;
  try {
    std::rethrow_exception(e.Inner());
  } catch (const qm::http::ChainedFailure& inner) {
    if (!inner.Inner()) return false;
    try {
      std::rethrow_exception(inner.Inner());
    } catch (const qm::http::AuthenticationError&) {
      return true;
    } catch (...) {
      return false;
    }
  } catch (...) {
  }
  return false;
}

// The one error mapping of both observable operations; `name` is the operation's, for the logs.
template <class E>
E MapApiError(const ApiException<ErrorResponse>& e, const std::string& name) {
  // The steps run from general to specific and later ones overwrite earlier ones: first the plain
  // status and message, then the no-network, 200 and transport cases, then the server's own error
  // text, and last the refused certificate. Reordering them changes which code the caller sees.
  E error;
  error.StatusCode = e.StatusCode();
  error.RawMessage = e.Result().Msg;
  const std::string prefix = "[MT] " + name + " Fail ";
  if (e.StatusCode() == Core::Errors::kStatusNoNetwork) {
    error.StatusCode = 30;
    error.RawMessage = "NETWORK_UNREACHABLE";
    qm::Log::Warning(prefix + "NETWORK_UNREACHABLE！");
  }
  if (e.StatusCode() == 200) {
    error.StatusCode = 100;
    error.RawMessage = e.what();
    qm::Log::Warning(prefix + "InternalError！");
  } else if (e.StatusCode() == Core::Errors::kStatusTransportFailed) {
    error.StatusCode = -1;
    error.RawMessage = e.what();
    qm::Log::Warning(prefix + "NetworkException");
  }
  if (const auto& details = e.Result().Errordetails) {
    for (const auto& [key, text] : *details) {
      // A usable "Response" detail outranks the codes set above and brings the original status
      // back. With status 500 and the text {"msg":"full"}, the result is 500 and "full"; a reply
      // that is plain text is skipped and leaves the earlier values.
      if (key != "Response" || text.empty() || !IsValidJson(text)) continue;
      error.StatusCode = e.StatusCode();
      error.RawMessage = MessageOf(text);
      qm::Log::Warning(prefix + error.RawMessage.value_or(""));
    }
  }
  // Checked last so that 501 wins over the transport code and over the server's text.
  if (CausedByRefusedCertificate(e)) {
    error.StatusCode = 501;
    error.RawMessage = "Certificate AuthenticationException";
    qm::Log::Warning(prefix + "Certificate AuthenticationException！");
  }
  return error;
}

template <class E>
E Unexpected(const std::exception& failure) {
  E error;
  error.StatusCode = 100;
  error.RawMessage = failure.what();
  return error;
}

using Items = std::vector<ClaimedPlatformGameItems>;

}  // namespace

std::shared_ptr<Mail> Mail::Create(std::shared_ptr<qm::http::HttpClient> httpClient) {
  // The constructor is private, so `make_shared` cannot reach it. The topic handler is added here
  // and not in the constructor because it needs a shared owner, which does not exist until this
  // line is done.
  std::shared_ptr<Mail> mail(new Mail(std::move(httpClient)));
  // Never removed: every mail object keeps reacting to the topic for the runtime's life.
  Sdk::SdkEvents::All().OnMailClaimTopic.Add([mail] { mail->OnMailClaimTopic(); });
  return mail;
}

Mail::Mail(std::shared_ptr<qm::http::HttpClient> httpClient) {
  const auto base = httpClient->BaseAddress();
  client_ =
      std::make_shared<MailClient>(base ? base->ToString() : std::string(), std::move(httpClient));
}

Mail::~Mail() = default;

// This call and the five below it use neither the throttle nor the error mapping; a failure of the
// client reaches the awaiting caller as it is.
qm::Task<V1::GetMailsResponse> Mail::GetMailsAsync(V1::StringMap customArgs) {
  return client_->GetMailsAsync(V1::GetMailsRequest{std::move(customArgs)});
}

qm::Task<V1::ReadMailsResponse> Mail::ReadMailsAsync(V1::GuidList mailBoxIds) {
  return client_->ReadMailsAsync(V1::ReadMailsRequest{std::move(mailBoxIds)});
}

// Unlike `AcceptAttachmentsObserverable`, this path takes no throttle token.
qm::Task<V1::AcceptAttachmentsResponse> Mail::AcceptAttachmentsAsync(V1::GuidList mailBoxIds) {
  return client_->AcceptAttachmentsAsync(V1::AcceptAttachmentsRequest{std::move(mailBoxIds)});
}

qm::Task<V1::DeleteMailsResponse> Mail::DeleteMailsAsync(V1::GuidList mailBoxIds) {
  return client_->DeleteMailsAsync(V1::DeleteMailsRequest{std::move(mailBoxIds)});
}

qm::Task<V1::TagMailsResponse> Mail::TagMailsAsync(V1::GuidList mailBoxIds, V1::MailTag tag) {
  return client_->TagMailsAsync(V1::TagMailsRequest{std::move(mailBoxIds), tag});
}

qm::Task<V1::UnTagMailsResponse> Mail::UnTagMailsAsync(V1::GuidList mailBoxIds) {
  return client_->UnTagMailsAsync(V1::UnTagMailsRequest{std::move(mailBoxIds)});
}

// Nothing happens until subscription, and each subscription takes its own token and sends its own
// request. The chain holds `self`, so the object outlives a pending claim.
qm::Observable<AcceptItem> Mail::AcceptAttachmentsObserverable(V1::GuidList mailBoxIds) {
  auto self = shared_from_this();
  return qm::Observables::ReturnUnit().ObserveOnMainThread().SelectMany(
      [self, mailBoxIds = std::move(mailBoxIds)](qm::Unit) -> qm::Observable<AcceptItem> {
        if (!self->_throttle.TryAcquire("AcceptMailAttachments")) {
          qm::Log::Info("[MT] AcceptAttachmentsObserverable Fail RATE_LIMITED！");
          // The refusal is delivered as an ordinary item, so the subscriber's error path is not
          // used for it.
          return qm::Observables::Return(
              ErrItem<AcceptAttachmentsResponse>(AcceptMailAttachmentsError{kTooOften, 33}));
        }
        qm::Log::Info("[MT] AcceptAttachmentsObserverable Start！");
        // The ids are copied into the request, not moved, so a second subscription still sends the
        // full list.
        return qm::Observables::FromTask(
                   self->client_->AcceptAttachmentsAsync(V1::AcceptAttachmentsRequest{mailBoxIds}))
            .Select([](const AcceptAttachmentsResponse& reply) {
              qm::Log::Info(qm::text::Format(
                  "[MT] AcceptAttachmentsObserverable Finish！ ErrCode:{0}", reply.ErrCode));
              return OkItem<AcceptAttachmentsResponse, AcceptMailAttachmentsError>(reply);
            })
            .Catch<ApiException<ErrorResponse>>([](const ApiException<ErrorResponse>& e) {
              return qm::Observables::Return(ErrItem<AcceptAttachmentsResponse>(
                  MapApiError<AcceptMailAttachmentsError>(e, "AcceptAttachmentsObserverable")));
            })
            .Catch<std::exception>([](const std::exception& e) {
              // Other standard exceptions become status 100 with their own text. This handler
              // stands after the API one, which needs the first look to keep the detailed mapping.
              return qm::Observables::Return(
                  ErrItem<AcceptAttachmentsResponse>(Unexpected<AcceptMailAttachmentsError>(e)));
            });
      });
}

void Mail::SetNotificationAttachmentPollingObserver(PollFunction function) {
  std::lock_guard lock(_lockObject);
  _notificationAttachmentPollingObserver = std::move(function);
}

// Returns a copy so that the function is called without the lock. The mutex is not recursive, and
// a poll function that called back into this object would otherwise deadlock.
PollFunction Mail::PollObserver() const {
  std::lock_guard lock(_lockObject);
  return _notificationAttachmentPollingObserver;
}

void Mail::ClearPolling() {
  std::lock_guard lock(_lockObject);
  _isPolling = false;
}

qm::Observable<NotifyItem> Mail::GetNotifyAttachmentsObservable(std::uint16_t maxRetryCount) {
  const auto refuse = [](const char* message) {
    return qm::Observables::Return(ErrItem<Items>(GetNotifyAttachmentsError{message, 33}));
  };
  {
    // The checks and the setting of `_isPolling` share one lock, so of two simultaneous callers
    // only one can be admitted.
    std::lock_guard lock(_lockObject);
    // The token is spent even when a later check refuses the poll.
    if (!_throttle.TryAcquire("GetNotifyAttachmentsPolling")) {
      qm::Log::Warning("[MT] GetNotifyAttachmentsObservable Fail RATE_LIMITED！");
      return refuse(kTooOften);
    }
    if (_isPolling) {
      qm::Log::Info("[MT] GetNotifyAttachmentsObservable  AlreadyPolling！");
      return refuse("AlreadyPolling");
    }
    const auto now = qm::Clock::Current().UtcNow();
    // The time is wall-clock time and can be set back. Without this reset, a clock moved back by
    // an hour would block polls for about that hour.
    if (_lastPollingSuccessTime && now < *_lastPollingSuccessTime) _lastPollingSuccessTime.reset();
    // With a success at 10.0 s, a call at 10.6 s is refused and one at 11.0 s is admitted.
    if (_lastPollingSuccessTime && now - *_lastPollingSuccessTime < kPollSpacing) {
      qm::Log::Info("[MT] GetNotifyAttachmentsObservable Fail Too soon after last success！");
      return refuse(kTooOften);
    }
    // From here on the flag must be cleared on every way out: `Finally` does it for a subscribed
    // poll, `Admission` for one that never was.
    _isPolling = true;
  }
  qm::Log::Info("[MT] GetNotifyAttachmentsObservable Start！");

  auto self = shared_from_this();
  // The steps below hold the object weakly and lock it when they run, so an observable that a
  // caller keeps does not own the mail object.
  std::weak_ptr<Mail> weak = self;
  auto attempt =
      qm::Observables::Defer([weak]() -> qm::Observable<NotifyItem> {
        auto mail = weak.lock();
        if (!mail) throw qm::MissingObjectError("the mail object is gone");
        // Read anew for each attempt, so a function replaced between two retries is used by the
        // next one.
        auto poll = mail->PollObserver();
        if (!poll) throw qm::MissingObjectError("no notification attachment poll is set");
        return poll();
      })
          .SubscribeOnMainThread()
          .Catch<ApiException<ErrorResponse>>([](const ApiException<ErrorResponse>& e) {
            return qm::Observables::Return(ErrItem<Items>(
                MapApiError<GetNotifyAttachmentsError>(e, "GetNotifyAttachmentsObservable")));
          })
          .Catch<std::exception>([](const std::exception& e) {
            return qm::Observables::Return(
                ErrItem<Items>(Unexpected<GetNotifyAttachmentsError>(e)));
          })
          .Select([weak](const NotifyItem& result) -> NotifyItem {
            // Thrown after both catches and not of the type that is retried, so an empty result
            // ends the poll as a stream error at once.
            if (!result) throw qm::MissingObjectError("the poll delivered no result");
            // The retry step reacts to exceptions, not to values, so an error item is turned into
            // one. Despite its name, the exception marks each failed attempt, not just the last.
            if (!result->IsOk()) {
              throw RetryCountExhaustedException(result->Error().RawMessage,
                                                 result->Error().StatusCode);
            }
            const auto& list = result->Data();
            qm::Log::Info(qm::text::Format(
                "[MT] GetNotifyAttachmentsObservable Finish！ result:{0}", list.size()));
            // The time is stored before the claim event, so the gap applies even when a handler
            // fails. The lock ends with this block, which lets handlers call back into this
            // object.
            if (auto mail = weak.lock()) {
              std::lock_guard lock(mail->_lockObject);
              mail->_lastPollingSuccessTime = qm::Clock::Current().UtcNow();
            }
            // Unprotected: a failing handler ends the poll with its failure.
            Sdk::SdkEvents::OnMialClaim(list);
            return result;
          });

  auto chain =
      attempt
          .OnErrorExponentialRetry<RetryCountExhaustedException>(
              [](const RetryCountExhaustedException& e) {
                // With `maxRetryCount` 3, a poll that keeps failing runs three times, with waits
                // of 1 s and 2 s between the attempts.
                qm::Log::Info(qm::text::Format(
                    "[MT] GetNotifyAttachmentsObservable Retry！ err:{0} statusCode:{1}",
                    e.Message.value_or(""), e.StatusCode));
              },
              maxRetryCount, kPollSpacing, qm::Schedulers::MainThread())
          .Catch<RetryCountExhaustedException>([](const RetryCountExhaustedException& e) {
            qm::Log::Info("[MT] GetNotifyAttachmentsObservable RetryCountExhausted！ err:" +
                          e.Message.value_or(""));
            // Turns the last attempt's exception back into an error item with its message and
            // status, undoing the conversion made for the retry.
            return qm::Observables::Return(
                ErrItem<Items>(GetNotifyAttachmentsError{e.Message, e.StatusCode}));
          })
          .Finally([weak] {
            // Runs on success, failure and unsubscription alike, which is what lets the next poll
            // in.
            if (auto mail = weak.lock()) mail->ClearPolling();
          });

  // A poll that is admitted but never subscribed must not block every later one.
  struct Admission {
    std::weak_ptr<Mail> mail;
    std::atomic<bool> subscribed{false};
    ~Admission() {
      if (subscribed.load()) return;
      if (auto owner = mail.lock()) owner->ClearPolling();
    }
  };
  // Shared by all copies of the returned observable, so the flag is released only when the last
  // copy is dropped.
  auto admission = std::make_shared<Admission>();
  admission->mail = weak;
  return qm::Observable<NotifyItem>(
      [admission, chain](const qm::ObserverPtr<NotifyItem>& observer) {
        // Set before subscribing because the chain may end during that call; from then on clearing
        // the flag is the chain's task.
        admission->subscribed.store(true);
        chain.SubscribeObserver(observer);
      });
}

// Neither a refusal nor a failure escapes to whoever raised the topic. The items themselves travel
// through the claim event inside the poll.
void Mail::OnMailClaimTopic() {
  try {
    qm::Log::Info("[MT] OnMailClaimTopic Start GetNotifyAttachmentsObservable");
    auto result = GetNotifyAttachmentsObservable(3).ToTask();
    // The callback holds its own copy of the task and its own try block, since it may run after
    // this function, and the outer try with it, has ended.
    result.OnCompleted([result] {
      try {
        const auto item = result.Get();
        if (item && item->IsOk()) {
          qm::Log::Info(
              qm::text::Format("[MT]GetNotifyAttachmentsObservable By MailClaimTopic Success {0}",
                               item->Data().size()));
        } else if (item) {
          // Refused polls, such as "AlreadyPolling", also end up here, as do polls whose attempts
          // are used up.
          qm::Log::Warning("[MT]GetNotifyAttachmentsObservable By MailClaimTopic Fail " +
                           item->Error().RawMessage.value_or(""));
        }
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "the mail claim-topic poll failed");
      }
    });
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "the mail claim-topic poll failed");
  }
}

}  // namespace Quillmarsh::Services::Accounts::Features
