/*
 * Checks how the exception of a failed call is turned into something to show or log.
 * RealNameFailure::Map gives a status, a raw message and a localized message, with FailureTerms
 * supplying the texts of the operation at hand, while LogReason gives one line and takes no terms.
 * The exceptions are built by hand, so no request is made. The last test covers the starting flags
 * of the can-play records.
 */
#include "realname/core/real_name_failure.h"

#include <gtest/gtest.h>

#include "platform/async/async_errors.h"
#include "platform/http/http_errors.h"
#include "realname/core/real_name_models.h"
#include "service_core/core/api_exception.h"
#include "support/test_runtime.h"

namespace {

using Quillmarsh::RealName::Model::FailureTerms;
using Quillmarsh::RealName::Model::RealNameFailure;
using Quillmarsh::Services::Core::Errors::ApiException;
using Quillmarsh::Services::Core::Errors::ErrorResponse;

// A response of nullopt means that no reply body came, which the rules treat differently from a
// body with text. The inner exception carries the cause, such as a refused certificate.
std::exception_ptr Api(int status, std::optional<std::string> response,
                       std::exception_ptr inner = nullptr) {
  return std::make_exception_ptr(
      ApiException<ErrorResponse>("call failed", status, response, std::nullopt, inner));
}

// The AuthenticationError sits inside an HttpRequestError, which Api then wraps once more, so the
// mapping has to recognise the cause below the outer exception.
std::exception_ptr RefusedCertificate() {
  return std::make_exception_ptr(qm::http::HttpRequestError(
      qm::http::FailureKind::Trust, "send failed",
      std::make_exception_ptr(qm::http::AuthenticationError("certificate refused"))));
}

// For raw and shown, nullopt means that the field must be empty, not that the check is skipped.
struct Case {
  const char* name;
  std::exception_ptr error;
  int status;
  std::optional<std::string> raw;
  std::optional<std::string> shown;
};

TEST(RealNameFailureTest, EachRuleInOrderWithLaterRulesWinning) {
  qm::testing::TestRuntime runtime;
  const auto terms = FailureTerms::GetRealNameInfo();
  // Several rows meet more than one rule. Status -100 alone becomes 30, but with a JSON reply it
  // stays -100 and shows "busy". The certificate row also carries a msg of "x", yet ends as 501
  // because the certificate rule wins. An object without msg keeps its 429 and leaves both texts
  // empty, while an array is no object and becomes 502.
  const Case cases[] = {
      {"time-out", std::make_exception_ptr(qm::TimeoutError("late")), 31, "NetWork TimeOut",
       "网络请求超时"},
      {"no network", Api(-100, std::nullopt), 30, "NETWORK_UNREACHABLE",
       "网络连接不可达，请检查是否开启网络连接"},
      {"no network but a JSON reply", Api(-100, R"({"msg":"busy"})"), -100, "busy", "busy"},
      {"undecodable 200", Api(200, "<html>"), 100, "call failed", "获取实名信息失败，未知错误"},
      {"transport", Api(-1, std::nullopt), 100, "call failed", "网络连接异常"},
      {"server text", Api(500, R"(  {"msg":"x"} )"), 500, "x", "x"},
      {"object without msg", Api(429, R"({"code":1})"), 429, std::nullopt, std::nullopt},
      {"404 passes", Api(404, R"({"msg":"none"})"), 404, "none", "none"},
      {"JSON array", Api(400, R"([{"msg":"x"}])"), 502, "the error reply is not a JSON object",
       "获取实名信息失败，未知错误"},
      {"certificate", Api(-1, R"({"msg":"x"})", RefusedCertificate()), 501,
       "Certificate AuthenticationException", "证书校验失败，请检查系统时间是否设置正确"},
      {"anything else", std::make_exception_ptr(std::runtime_error("boom")), 502, "boom",
       "获取实名信息失败，未知错误"},
  };
  for (const auto& c : cases) {
    const auto error = RealNameFailure::Map(c.error, terms);
    EXPECT_EQ(error.StatusCode, c.status) << c.name;
    EXPECT_EQ(error.RawMessage, c.raw) << c.name;
    EXPECT_EQ(error.LocalizationMessage, c.shown) << c.name;
  }
}

TEST(RealNameFailureTest, OperationsBringTheirOwnCatchAllAndTimeOutTexts) {
  qm::testing::TestRuntime runtime;
  // One operation can have two catch-all texts: an undecodable 200 reply gives the first, an
  // unrelated exception the second.
  EXPECT_EQ(RealNameFailure::Map(Api(200, "x"), FailureTerms::VerifyChina()).LocalizationMessage,
            "设置实名信息失败，未知错误");
  EXPECT_EQ(RealNameFailure::Map(std::make_exception_ptr(std::runtime_error("x")),
                                 FailureTerms::VerifyChina())
                .LocalizationMessage,
            "校验实名信息失败，未知错误");
  // The time-out text also depends on the operation, so these two differ for the same kind of
  // failure.
  EXPECT_EQ(RealNameFailure::Timeout(FailureTerms::GetPurchasedAmount()).LocalizationMessage,
            "网络超时");
  EXPECT_EQ(RealNameFailure::Timeout(FailureTerms::UploadLoginInfo()).LocalizationMessage,
            "网络请求超时");
}

TEST(RealNameFailureTest, ALogReasonNamesTheTransportTheServerTextOrTheCertificate) {
  qm::testing::TestRuntime runtime;
  // The order of precedence resembles Map, with one difference to keep in mind: for a JSON array
  // the reason stays the exception's own "call failed", where Map reports that the reply is not an
  // object.
  const struct {
    const char* name;
    std::exception_ptr error;
    const char* reason;
  } cases[] = {
      {"transport", Api(-1, std::nullopt), "网络连接异常"},
      {"no network", Api(-100, std::nullopt), "网络连接不可达，请检查是否开启网络连接"},
      {"plain status", Api(500, "<html>"), "call failed"},
      {"server text", Api(500, R"({"msg":"x"})"), "x"},
      {"JSON array", Api(400, R"([{"msg":"x"}])"), "call failed"},
      {"certificate", Api(-1, R"({"msg":"x"})", RefusedCertificate()),
       "Certificate AuthenticationException"},
      {"anything else", std::make_exception_ptr(std::runtime_error("boom")), "boom"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RealNameFailure::LogReason(c.error), c.reason) << c.name;
}

TEST(RealNameRecordsTest, FreshCanPlayRecordsCarryTheirFlagDefaults) {
  // The two records start with opposite flags. A fresh error asks for the pop-up and the poller, a
  // fresh result is just a notice, so code that leaves a flag unset gets a different outcome from
  // each.
  const Quillmarsh::RealName::Model::CanPlayError error;
  EXPECT_TRUE(error.NeedShowAntiAddictionPopUp);
  EXPECT_TRUE(error.NeedAntiAddictionPoller);
  EXPECT_FALSE(error.JustNotice);
  const Quillmarsh::RealName::Model::CanPlayResult result;
  EXPECT_FALSE(result.NeedShowAntiAddictionPopUp);
  EXPECT_FALSE(result.NeedAntiAddictionPoller);
  EXPECT_TRUE(result.JustNotice);
}

}  // namespace
