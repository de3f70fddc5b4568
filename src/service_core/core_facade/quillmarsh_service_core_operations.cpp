#include <exception>
#include <utility>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/http/http_errors.h"
#include "platform/text/numbers.h"
#include "service_core/core_facade/quillmarsh_service_core.h"

namespace Quillmarsh::Services::Core {

namespace {

using Errors::ApiException;
using Errors::ErrorResponse;

// A request per subscription: `start` sends it; its outcome is one item, or the error item when
// sending throws or the request fails. The item arrives on the thread that completed the task.
template <class T>
qm::Observable<T> PerSubscription(std::function<qm::Task<T>()> start) {
  return qm::Observable<T>([start = std::move(start)](const qm::ObserverPtr<T>& observer) {
    qm::Task<T> task;
    try {
      task = start();
    } catch (...) {
      observer->OnError(std::current_exception());
      return;
    }
    task.OnCompleted([task, observer] {
      std::exception_ptr failure;
      try {
        auto value = task.Get();
        observer->OnNext(std::move(value));
        observer->OnCompleted();
        return;
      } catch (...) {
        failure = std::current_exception();
      }
      observer->OnError(failure);
    });
  });
}

template <class R, class Kind>
std::shared_ptr<R> ErrOf(Kind kind, std::exception_ptr failure) {
  return std::make_shared<R>(R::Err(Failure<Kind>{.Error = kind, .Exception = std::move(failure)}));
}

// The instant of the reply's Unix milliseconds; throws for a text that is none.
qm::DateTimeOffset InstantOf(const ServerTime::V1::UtcNowResponse& reply) {
  if (!reply.Time) throw qm::MissingObjectError("ServerTime.V1.UtcNowResponse.Time");
  const auto milliseconds = qm::text::ParseInt64(*reply.Time);
  if (!milliseconds) {
    throw qm::ArgumentError("the server time \"" + *reply.Time + "\" is no whole number");
  }
  return qm::DateTimeOffset::FromUnixMilliseconds(*milliseconds);
}

// A TLS authentication failure two levels below the exception: the reply never came because the
// server's certificate was refused.
bool IsCertificateFailure(const ApiException<ErrorResponse>& failure) {
  try {
    if (!failure.Inner()) return false;
    std::rethrow_exception(failure.Inner());
  } catch (const qm::http::ChainedFailure& chained) {
    if (!chained.Inner()) return false;
    try {
      std::rethrow_exception(chained.Inner());
    } catch (const qm::http::AuthenticationError&) {
      return true;
    } catch (...) {
      return false;
    }
  } catch (...) {
  }
  return false;
}

}  // namespace

template <class C>
std::shared_ptr<C> QuillmarshServiceCore::GetOrCreate(std::shared_ptr<C>& slot) {
  std::lock_guard lock(mutex_);
  if (!slot) slot = std::make_shared<C>("", SharedHttpClient());
  return slot;
}

std::shared_ptr<QuillmarshServiceCore::AnnouncementClient>
QuillmarshServiceCore::GetAnnouncementClient() {
  return GetOrCreate(announcement_);
}
std::shared_ptr<QuillmarshServiceCore::ConfiguratorClient>
QuillmarshServiceCore::GetConfiguratorClient() {
  return GetOrCreate(configurator_);
}
std::shared_ptr<QuillmarshServiceCore::GiftCodeClient> QuillmarshServiceCore::GetGiftCodeClient() {
  return GetOrCreate(giftCode_);
}
std::shared_ptr<QuillmarshServiceCore::QuestionnaireClient>
QuillmarshServiceCore::GetQuestionnaireClient() {
  return GetOrCreate(questionnaire_);
}
std::shared_ptr<QuillmarshServiceCore::TimeClient> QuillmarshServiceCore::GetTimeClient() {
  return GetOrCreate(time_);
}

void QuillmarshServiceCore::SetConfigurator(std::shared_ptr<ConfiguratorClient> client) {
  std::lock_guard lock(mutex_);
  configurator_ = std::move(client);
}
void QuillmarshServiceCore::SetGiftCode(std::shared_ptr<GiftCodeClient> client) {
  std::lock_guard lock(mutex_);
  giftCode_ = std::move(client);
}
void QuillmarshServiceCore::SetQuestionnaire(std::shared_ptr<QuestionnaireClient> client) {
  std::lock_guard lock(mutex_);
  questionnaire_ = std::move(client);
}
void QuillmarshServiceCore::SetTime(std::shared_ptr<TimeClient> client) {
  std::lock_guard lock(mutex_);
  time_ = std::move(client);
}

FetchConfigurationsErrorKind QuillmarshServiceCore::KindOfRequestFailure(
    const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException<ErrorResponse>&) {
    return FetchConfigurationsErrorKind::InternalError;
  } catch (...) {
    return FetchConfigurationsErrorKind::UnknownError;
  }
}

// ---- Announcements.

namespace {

qm::Task<QuillmarshServiceCore::AnnouncementsResult> FetchAnnouncementsOnce(
    std::shared_ptr<QuillmarshServiceCore> core, qm::DateTimeOffset serverTime) {
  using Kind = FetchAnnouncementsErrorKind;
  using Value = Result<AnnouncementList, Failure<Kind>>;
  std::exception_ptr failure;
  try {
    const auto all = co_await core->GetAnnouncementClient()->AnnouncementsAsync().ResumeAnywhere();
    AnnouncementList kept;
    for (const auto& announcement : all) {
      if (announcement.AvailableSince > serverTime) continue;
      if (announcement.AvailableUntil && *announcement.AvailableUntil < serverTime) continue;
      kept.push_back(announcement);
    }
    co_return std::make_shared<Value>(Value::Ok(std::move(kept)));
  } catch (const qm::OperationCanceledError&) {
    qm::Log::Error("FetchAnnouncements: Canceled");
    co_return ErrOf<Value>(Kind::UnknownError, std::current_exception());
  } catch (...) {
    failure = std::current_exception();
  }
  co_return ErrOf<Value>(Kind::InternalError, failure);
}

}  // namespace

qm::Observable<QuillmarshServiceCore::AnnouncementsResult>
QuillmarshServiceCore::FetchAnnouncements(qm::DateTimeOffset serverTime) {
  auto self = shared_from_this();
  return PerSubscription<AnnouncementsResult>(
      [self, serverTime] { return FetchAnnouncementsOnce(self, serverTime); });
}

// ---- Gift codes.

namespace {

using GiftValue = Result<GiftInfo, ExchangeGiftCodeError>;

QuillmarshServiceCore::GiftCodeResult GiftErr(std::int32_t code, std::string message) {
  return std::make_shared<GiftValue>(
      GiftValue::Err(ExchangeGiftCodeError{.Message = std::move(message), .StatusCode = code}));
}

QuillmarshServiceCore::GiftCodeResult UnknownGiftError() {
  return GiftErr(300, "Unknown Error");
}

qm::Task<QuillmarshServiceCore::GiftCodeResult> ExchangeOnce(
    std::shared_ptr<QuillmarshServiceCore> core, std::string giftCode) {
  std::exception_ptr failure;
  try {
    // The client is made inside: a client that cannot be made is an error item like any other.
    auto request = core->GetGiftCodeClient()->ExchangeAsync(
        GiftCode::V1::ExchangeRequest{.Code = std::move(giftCode)});
    const auto reply = co_await request.ResumeAnywhere();
    if (!reply.Content || reply.Content->empty()) co_return UnknownGiftError();
    co_return std::make_shared<GiftValue>(
        GiftValue::Ok(GiftInfo{.Guid = reply.Id, .PayLoad = *reply.Content}));
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException<ErrorResponse>& e) {
    if (IsCertificateFailure(e)) co_return GiftErr(510, "Certificate AuthenticationException");
    // The error body (the server's, or the one built for a local failure) replaces the status
    // and the message, also when the server sent no "msg".
    const auto& body = e.Result();
    co_return GiftErr(body.Error, body.Msg.value_or(""));
  } catch (...) {
  }
  co_return UnknownGiftError();
}

}  // namespace

qm::Observable<QuillmarshServiceCore::GiftCodeResult> QuillmarshServiceCore::ExchangeAsync(
    std::string giftCode) {
  return qm::Observables::FromTask(ExchangeOnce(shared_from_this(), std::move(giftCode)));
}

// ---- Questionnaires.

qm::Task<Questionnaire::V1::QuestionnaireInfo> QuillmarshServiceCore::GetQuestionnaireAsync(
    std::string url) {
  return GetQuestionnaireClient()->GetByUrlAsync(
      Questionnaire::V1::QuestionnaireRequest{.Url = std::move(url)});
}

qm::Observable<std::optional<std::string>> QuillmarshServiceCore::GetQuestionnaire(
    std::string url) {
  auto self = shared_from_this();
  return PerSubscription<std::optional<std::string>>([self, url]() {
    auto request = self->GetQuestionnaireAsync(url);
    return [](qm::Task<Questionnaire::V1::QuestionnaireInfo> pending)
               -> qm::Task<std::optional<std::string>> {
      const auto info = co_await pending.ResumeAnywhere();
      co_return info.Url;
    }(std::move(request));
  });
}

std::string QuillmarshServiceCore::QuestionnaireTag(const std::string& url,
                                                    const std::string& token) {
  return "questionnaire_" + url + "_" +
         qm::crypto::HashHex(qm::crypto::DigestKind::Sha256, token, qm::crypto::HexCase::Lower);
}

namespace {

qm::Task<bool> AskAnswered(std::shared_ptr<QuillmarshServiceCore> core, std::string url) {
  try {
    auto request = core->GetQuestionnaireClient()->AnswerStatusAsync(
        Questionnaire::V1::QuestionnaireRequest{.Url = url});
    const auto reply = co_await request.ResumeAnywhere();
    co_return reply.Answered;
  } catch (...) {
    qm::Log::Error("IsAnswered: " + qm::DescribeException(std::current_exception()));
  }
  co_return false;
}

}  // namespace

qm::Observable<bool> QuillmarshServiceCore::IsAnswered(std::string url) {
  if (url.empty()) return qm::Observables::Return(false);
  const auto tag = QuestionnaireTag(url, context_->Token().value_or(std::string()));
  auto cache = cache_;
  if (!cache->GetString(tag).empty()) return qm::Observables::Return(true);
  auto answer = qm::Observables::FromTask(AskAnswered(shared_from_this(), std::move(url)));
  return answer.ObserveOnMainThread().Do([cache, tag](const bool& answered) {
    if (answered) cache->SetString(tag, "1");
  });
}

// ---- Server time.

namespace {

qm::Task<QuillmarshServiceCore::UtcDateTimeResult> UtcNowOnce(
    std::shared_ptr<QuillmarshServiceCore> core) {
  using Kind = GetUtcDateTimeErrorKind;
  using Value = Result<qm::DateTimeOffset, Failure<Kind>>;
  ServerTime::V1::UtcNowResponse reply;
  std::exception_ptr failure;
  try {
    reply = co_await core->GetTimeClient()->UtcNowAsync().ResumeAnywhere();
  } catch (const qm::OperationCanceledError&) {
    qm::Log::Error("GetUtcDateTimeFromRemoteServerV2: Canceled");
    co_return ErrOf<Value>(Kind::UnknownError, std::current_exception());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return ErrOf<Value>(Kind::InternalError, failure);
  try {
    co_return std::make_shared<Value>(Value::Ok(InstantOf(reply)));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return ErrOf<Value>(Kind::UnknownError, failure);
}

}  // namespace

qm::Observable<QuillmarshServiceCore::UtcDateTimeResult>
QuillmarshServiceCore::GetUtcDateTimeFromRemoteServerV2() {
  auto self = shared_from_this();
  return PerSubscription<UtcDateTimeResult>([self] { return UtcNowOnce(self); });
}

qm::Observable<qm::DateTimeOffset> QuillmarshServiceCore::GetUtcDateTimeFromRemoteServer() {
  auto self = shared_from_this();
  return PerSubscription<qm::DateTimeOffset>([self] {
    auto request = self->GetTimeClient()->UtcNowAsync();
    return [](qm::Task<ServerTime::V1::UtcNowResponse> pending) -> qm::Task<qm::DateTimeOffset> {
      co_return InstantOf(co_await pending.ResumeAnywhere());
    }(std::move(request));
  });
}

// ---- Date tests.

bool QuillmarshServiceCore::HasPassedOneDay(qm::DateTime utcTime1, qm::DateTime utcTime2) {
  return utcTime2.Ticks() - utcTime1.Ticks() >= qm::TimeSpan::FromDays(1).Ticks();
}

bool QuillmarshServiceCore::IsAfterAndSameDay(qm::DateTime utcTime1, qm::DateTime utcTime2) {
  return utcTime1.Date().Ticks() == utcTime2.Date().Ticks() && utcTime1.Ticks() > utcTime2.Ticks();
}

bool QuillmarshServiceCore::IsInSameWeek(qm::DateTime utcTime1, qm::DateTime utcTime2) {
  const auto monday = [](qm::DateTime time) {
    const int back = (static_cast<int>(time.DayOfWeek()) + 6) % 7;
    return time.AddDays(-back).Date().Ticks();
  };
  return monday(utcTime1) == monday(utcTime2);
}

}  // namespace Quillmarsh::Services::Core
