#include "realname/core/real_name_failure.h"

#include "accounts/localization.h"
#include "platform/async/async_errors.h"
#include "platform/http/http_errors.h"
#include "platform/json/parser.h"
#include "platform/json/value.h"
#include "realname/core/real_name_error_code.h"
#include "service_core/core/api_exception.h"

namespace Quillmarsh::RealName::Model {

namespace {

using Quillmarsh::Services::Core::Errors::ApiException;
using Quillmarsh::Services::Core::Errors::ErrorResponse;
using Quillmarsh::Services::Core::Errors::kStatusNoNetwork;
using Quillmarsh::Services::Core::Errors::kStatusTransportFailed;

// The exception's message without the reply text that the transport appends: a reply of the
// identity service may hold the name or number, and raw messages go to logs.
std::string MessageOf(const std::exception& e) {
  const std::string message = e.what();
  return message.substr(0, message.find("\n\n"));
}

// The certificate was refused two levels below the exception.
bool IsCertificateFailure(const ApiException<ErrorResponse>& failure) {
  if (!failure.Inner()) return false;
  try {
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
    return false;
  }
}

// The "msg" text of the JSON object in the error's "Response" detail, if it has one.
std::optional<std::string> ResponseMsg(const ApiException<ErrorResponse>& e) {
  const auto& details = e.Result().Errordetails;
  if (!details) return std::nullopt;
  const auto found = details->find("Response");
  if (found == details->end() || !qm::json::IsValidJson(found->second)) return std::nullopt;
  const auto reply = qm::json::Parse(found->second);
  const auto* msg = reply.IsObject() ? reply.Find("msg") : nullptr;
  return msg ? msg->TextOrNull() : std::nullopt;
}

RealNameError CatchAll(const std::string& message, const FailureTerms& terms) {
  const auto text = RealNameFailure::Localize(terms.catchAllTerm, terms.catchAllDefault);
  return RealNameFailure::Make(Code(RealNameErrorCode::UnkonwnError), message, text);
}

// Thrown when the "Response" detail is JSON but no object, so that the catch-all applies.
struct NotAnObject : std::runtime_error {
  NotAnObject() : std::runtime_error("the error reply is not a JSON object") {}
};

RealNameError FromApiException(const ApiException<ErrorResponse>& e, const FailureTerms& terms) {
  const auto& body = e.Result();
  RealNameError error;
  error.StatusCode = e.StatusCode();
  error.RawMessage = body.Msg;
  error.LocalizationMessage = body.Msg;
  if (e.StatusCode() == kStatusNoNetwork) {
    error.StatusCode = kNetworkUnreachable;
    error.RawMessage = "NETWORK_UNREACHABLE";
    error.LocalizationMessage = RealNameFailure::Localize("realname/network_unreachable",
                                                          "网络连接不可达，请检查是否开启网络连接");
  }
  if (e.StatusCode() == 200) {
    error.StatusCode = Code(RealNameErrorCode::NetWorkError);
    error.RawMessage = MessageOf(e);
    error.LocalizationMessage =
        terms.decodeTerm
            ? RealNameFailure::Localize(*terms.decodeTerm, terms.decodeDefault.value_or(""))
            : RealNameFailure::Localize(terms.catchAllTerm, terms.catchAllDefault);
  } else if (e.StatusCode() == kStatusTransportFailed) {
    error.StatusCode = Code(RealNameErrorCode::NetWorkError);
    error.RawMessage = MessageOf(e);
    error.LocalizationMessage =
        RealNameFailure::Localize("realname/network_exception", "网络连接异常");
  }
  if (body.Errordetails) {
    const auto found = body.Errordetails->find("Response");
    if (found != body.Errordetails->end() && qm::json::IsValidJson(found->second)) {
      const auto reply = qm::json::Parse(found->second);
      if (!reply.IsObject()) throw NotAnObject();
      const auto* msg = reply.Find("msg");
      error.StatusCode = e.StatusCode();
      error.RawMessage = msg ? msg->TextOrNull() : std::nullopt;
      error.LocalizationMessage = error.RawMessage;
    }
  }
  if (IsCertificateFailure(e)) {
    error.StatusCode = Code(RealNameErrorCode::CertificateAuthenticationException);
    error.RawMessage = "Certificate AuthenticationException";
    error.LocalizationMessage =
        RealNameFailure::Localize("realname/certificate_authentication_exception",
                                  "证书校验失败，请检查系统时间是否设置正确");
  }
  return error;
}

}  // namespace

static FailureTerms MakeTerms(std::string term, std::string defaultText,
                              std::string timeoutDefault = "网络请求超时") {
  FailureTerms terms;
  terms.catchAllTerm = std::move(term);
  terms.catchAllDefault = std::move(defaultText);
  terms.timeoutDefault = std::move(timeoutDefault);
  return terms;
}

FailureTerms FailureTerms::GetRealNameInfo() {
  return MakeTerms("realname/unknown_error_get_realname_info", "获取实名信息失败，未知错误");
}
FailureTerms FailureTerms::VerifyChina() {
  auto terms = MakeTerms("realname/unknown_error_set_realname", "校验实名信息失败，未知错误");
  terms.decodeTerm = "realname/unknown_error_set_realname_info";
  terms.decodeDefault = "设置实名信息失败，未知错误";
  return terms;
}
FailureTerms FailureTerms::VerifyVietnam() {
  return MakeTerms("realname/set_realname_unknown_error", "设置实名信息失败，未知错误");
}
FailureTerms FailureTerms::GetPurchasedAmount() {
  return MakeTerms("realname/unknown_error_get_purchased_amount", "获取支付金额失败，未知错误",
                   "网络超时");
}
FailureTerms FailureTerms::UploadPurchasedAmount() {
  return MakeTerms("realname/unknown_error_upload_purchased_amount", "上报支付金额失败，未知错误",
                   "网络超时");
}
FailureTerms FailureTerms::GetGameTime() {
  return MakeTerms("realname/unknown_error_get_game_time", "获取当日累计游戏时间失败，未知错误");
}
FailureTerms FailureTerms::UploadLoginInfo() {
  return MakeTerms("realname/unknown_error_upload_login_info", "上报登录信息失败，未知错误");
}
FailureTerms FailureTerms::SyncNetHolidayConfig() {
  return MakeTerms("realname/unknown_error_sync_net_holiday_config",
                   "获取网络假期配置失败，未知错误", "网络超时");
}

RealNameError RealNameFailure::Map(const std::exception_ptr& error, const FailureTerms& terms) {
  try {
    if (!error) return CatchAll("unknown failure", terms);
    try {
      std::rethrow_exception(error);
    } catch (const qm::TimeoutError&) {
      return Timeout(terms);
    } catch (const ApiException<ErrorResponse>& e) {
      return FromApiException(e, terms);
    }
  } catch (const std::exception& e) {
    return CatchAll(e.what(), terms);
  } catch (...) {
    return CatchAll("unknown exception", terms);
  }
}

std::string RealNameFailure::LogReason(const std::exception_ptr& error) {
  try {
    if (!error) return "unknown failure";
    std::rethrow_exception(error);
  } catch (const ApiException<ErrorResponse>& e) {
    std::string reason = MessageOf(e);
    if (e.StatusCode() == kStatusTransportFailed) {
      reason = Localize("realname/network_exception", "网络连接异常");
    } else if (e.StatusCode() == kStatusNoNetwork) {
      reason = Localize("realname/network_unreachable", "网络连接不可达，请检查是否开启网络连接");
    }
    if (const auto msg = ResponseMsg(e)) reason = *msg;
    if (IsCertificateFailure(e)) reason = "Certificate AuthenticationException";
    return reason;
  } catch (const std::exception& e) {
    return MessageOf(e);
  } catch (...) {
    return "unknown exception";
  }
}

RealNameError RealNameFailure::Timeout(const FailureTerms& terms) {
  return Make(kNetworkTimeout, "NetWork TimeOut",
              Localize("realname/network_timeout", terms.timeoutDefault));
}

std::string RealNameFailure::Localize(const std::string& term, const std::string& defaultText) {
  return Services::Accounts::Localize::Localization::Instance().GetNetLocalization(term,
                                                                                   defaultText);
}

std::string RealNameFailure::Localize(const std::string& term, const std::string& language,
                                      const std::string& defaultText) {
  return Services::Accounts::Localize::Localization::Instance().GetNetLocalization(
      term, std::optional<std::string>(language), defaultText);
}

RealNameError RealNameFailure::NotVerified() {
  return Make(Code(RealNameErrorCode::NotVerified), "Can not play, not verified",
              Localize("antiaddiction/can_not_play_not_verified",
                       "未登录或实名认证未完成，请先登录或完成实名认证后继续游戏"));
}

CanPlayError RealNameFailure::NotVerifiedToPlay(bool strict) {
  auto error = NotVerified().As<CanPlayError>();
  error.NeedAntiAddictionPoller = strict;
  error.JustNotice = !strict;
  return error;
}

RealNameError RealNameFailure::Make(std::int32_t statusCode, std::optional<std::string> rawMessage,
                                    std::optional<std::string> localizationMessage) {
  RealNameError error;
  error.StatusCode = statusCode;
  error.RawMessage = std::move(rawMessage);
  error.LocalizationMessage = std::move(localizationMessage);
  return error;
}

}  // namespace Quillmarsh::RealName::Model
