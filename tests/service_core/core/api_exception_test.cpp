#include "service_core/core/api_exception.h"

#include <gtest/gtest.h>

#include "platform/async/async_errors.h"
#include "platform/http/http_errors.h"

namespace Quillmarsh::Services::Core::Errors {
namespace {

namespace http = qm::http;
using Exception = ApiException<ErrorResponse>;

std::exception_ptr Wrap(std::exception_ptr inner) {
  return std::make_exception_ptr(
      http::HttpRequestError(http::FailureKind::Other, "send failed", std::move(inner)));
}

template <class E, class... A>
std::exception_ptr Make(A&&... args) {
  return std::make_exception_ptr(E(std::forward<A>(args)...));
}

TEST(ApiExceptionTest, TransportFailuresGetTheirLocalCodes) {
  struct Case {
    const char* name;
    std::exception_ptr cause;
    int code;
  };
  const Case cases[] = {
      {"no cause", nullptr, 100},
      {"refused certificate", Wrap(Make<http::AuthenticationError>("refused")), 32},
      {"socket", Wrap(Make<http::SocketError>(http::FailureKind::Connect, "refused", 111)), 30},
      {"request failure without a cause", Wrap(nullptr), 30},
      {"web trust", Make<http::WebError>(http::FailureKind::Trust, "trust"), 32},
      {"web time-out", Make<http::WebError>(http::FailureKind::Timeout, "slow"), 31},
      {"web other", Make<http::WebError>(http::FailureKind::Protocol, "odd"), 30},
      {"request failure around a web time-out",
       Wrap(Make<http::WebError>(http::FailureKind::Timeout, "slow")), 31},
      {"cancellation", Make<http::RequestCanceledError>(), 31},
      {"client time-out", Make<http::HttpTimeoutError>("timed out"), 31},
      {"task time-out", Make<qm::TimeoutError>(), 31},
      // Only one level is looked through: the inner request failure is not a web failure.
      {"request failure around a request failure around trust",
       Wrap(Wrap(Make<http::AuthenticationError>("refused"))), 30},
      {"anything else", Make<std::runtime_error>("odd"), 100},
  };
  for (const auto& c : cases) {
    const Exception e("Error making api request", kStatusTransportFailed, std::nullopt,
                      std::nullopt, c.cause);
    EXPECT_EQ(e.Result().Error, c.code) << c.name;
    EXPECT_EQ(e.Result().Msg, "Internal server error, status code: -1") << c.name;
    EXPECT_EQ(e.Inner(), c.cause) << c.name;
  }
}

TEST(ApiExceptionTest, RetryAfterOfARateLimitedReply) {
  struct Case {
    std::vector<std::string> values;  // empty: no header
    const char* expected;
  };
  const Case cases[] = {
      {{}, "10"},      {{"7"}, "7"}, {{"3", "8"}, "8"}, {{" -2 "}, "-2"},
      {{"soon"}, "0"}, {{""}, "0"},  {{"+4"}, "4"},     {{"+-4"}, "0"},
  };
  for (const auto& c : cases) {
    HeaderMap headers;
    if (!c.values.empty()) headers["Retry-After"] = c.values;
    const Exception e("The HTTP status code of the response was not expected (429).", 429, "",
                      headers);
    EXPECT_EQ(e.Result().Error, 33);
    EXPECT_EQ(e.Result().Errordetails->at("Retry-After"), c.expected);
  }
}

TEST(ApiExceptionTest, NoNetworkHasNoResponseAndAnEmptyTraceId) {
  const Exception e("Network Unreachable", kStatusNoNetwork, std::nullopt, std::nullopt);
  EXPECT_EQ(e.Result().Error, 30);
  EXPECT_EQ(e.Result().Msg, "Internal server error, status code: -100");
  EXPECT_FALSE(e.Result().Errordetails->contains("Response"));
  EXPECT_EQ(e.Result().Errordetails->at("TraceId"), "");
  EXPECT_EQ(std::string(e.what()), "Network Unreachable\n\nStatus: -100\nResponse: \n(null)");
  EXPECT_FALSE(e.Headers().has_value());
}

TEST(ApiExceptionTest, MessageCutsTheResponseAt512Utf16UnitsWhileResponseKeepsItAll) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "é";  // 2 bytes, 1 unit each
  for (int i = 0; i < 300; ++i)
    text += "x";
  const Exception e("Server Error", 500, text, HeaderMap{{"x-trace-id", {"t1", "t2"}}});
  const std::string message = e.what();
  const std::string prefix = "Server Error\n\nStatus: 500\nResponse: \n";
  ASSERT_EQ(message.rfind(prefix, 0), 0u);
  std::string expected;
  for (int i = 0; i < 300; ++i)
    expected += "é";
  for (int i = 0; i < 212; ++i)
    expected += "x";
  EXPECT_EQ(message.substr(prefix.size()), expected);
  EXPECT_EQ(*e.Response(), text);
  EXPECT_EQ(e.Result().Errordetails->at("Response"), text);
  EXPECT_EQ(e.Result().Errordetails->at("TraceId"), "t1");
  EXPECT_EQ(e.Result().Error, 100);
  EXPECT_EQ(e.ToString(), "HTTP Response: \n\n" + text + "\n\n" + message);
}

TEST(ApiExceptionTest, ServerBodyKeepsItsCodeAndGainsTraceIdOnly) {
  ErrorResponse body;
  body.Error = 7;
  body.Msg = "bad input";
  const Exception e("Bad Request", 400, "", HeaderMap{{"X-Trace-Id", {"other case"}}}, body);
  EXPECT_EQ(e.Result().Error, 7);
  EXPECT_EQ(e.Result().Msg, "bad input");
  const std::map<std::string, std::string> details{{"TraceId", ""}};
  EXPECT_EQ(e.Result().Errordetails, details);
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::Errors
