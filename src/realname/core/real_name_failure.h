#pragma once

// The one mapping from a failed identity-check call to the common error shape. Every policy that
// calls the identity-check service wraps the call in a time-out and hands whatever failed here,
// with the terms of its own operation. Any thread; the texts are looked up through the
// localization facade, which answers with the default text until one is installed.

#include <exception>
#include <optional>
#include <string>

#include "realname/core/real_name_models.h"

namespace Quillmarsh::RealName::Model {

// The operation's own texts.
struct FailureTerms {
  // Rule of the catch-all: any failure that is not an HTTP status, and a 200 reply that did not
  // decode (unless `decodeTerm` is given).
  std::string catchAllTerm;
  std::string catchAllDefault;
  // A 200 reply that did not decode, when the operation names it apart.
  std::optional<std::string> decodeTerm;
  std::optional<std::string> decodeDefault;
  // The default text of "realname/network_timeout".
  std::string timeoutDefault = "网络请求超时";

  // The terms of each operation.
  static FailureTerms GetRealNameInfo();
  static FailureTerms VerifyChina();
  static FailureTerms VerifyVietnam();
  static FailureTerms GetPurchasedAmount();
  static FailureTerms UploadPurchasedAmount();
  static FailureTerms GetGameTime();
  static FailureTerms UploadLoginInfo();
  static FailureTerms SyncNetHolidayConfig();
};

struct RealNameFailure {
  // `error` is the failure of the call (a time-out, an `ApiException<ErrorResponse>` or anything
  // else).
  static RealNameError Map(const std::exception_ptr& error, const FailureTerms& terms);

  // Why a call failed, for a log line: the transport and no-network texts, else the exception's
  // message; the "msg" of a JSON object in the "Response" detail, or the refused certificate, wins.
  static std::string LogReason(const std::exception_ptr& error);

  // The time-out record alone (31).
  static RealNameError Timeout(const FailureTerms& terms);

  // The text of a term, with its default.
  static std::string Localize(const std::string& term, const std::string& defaultText);
  // The same in a named language ("Vietnamese").
  static std::string Localize(const std::string& term, const std::string& language,
                              const std::string& defaultText);

  // 1016: nobody is signed in, or the account's identity is not verified.
  static RealNameError NotVerified();
  // The same as a can-play refusal: the dialog, and the poller in strict mode, else a notice.
  static CanPlayError NotVerifiedToPlay(bool strict);

  // A record of a code that is raised outside the mapping.
  static RealNameError Make(std::int32_t statusCode, std::optional<std::string> rawMessage,
                            std::optional<std::string> localizationMessage);
};

}  // namespace Quillmarsh::RealName::Model
