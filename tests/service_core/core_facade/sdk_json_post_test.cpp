/*
 * Checks how the SDK client posts JSON and turns every outcome into a record with Ok, ErrorCode
 * and Data. Post takes a path and CallFunction a function name, which it places below /functions/.
 * Replies, refusals, time-outs and lost connections all come back through that record, so callers
 * test Ok and do not catch exceptions. The gateway scripts the replies, and the runtime's clock is
 * moved by hand for time-outs.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/http/http_client.h"
#include "platform/json/fields.h"
#include "service_core/core_facade/facade_fixture.h"
#include "service_core/core_facade/quillmarsh_sdk_http_client.h"
#include "support/async_pump.h"

namespace Quillmarsh::Services::Core::testing {
namespace {

struct EchoArgs {
  std::string Name;
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("name", &EchoArgs::Name)).Named("EchoArgs");
};

// Value starts at 0, which is what the failure tests expect to find in Data.
struct EchoReply {
  int Value = 0;
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("value", &EchoReply::Value)).Named("EchoReply");
};

// Names only one code, which shows that codes without a name still pass through.
enum class PostCode : int { None = 0 };

class SdkJsonPostTest : public FacadeTest {
 protected:
  // Built from the gateway's address; the base fixture's gateway already exists when this member
  // is initialised.
  QuillmarshSdkHttpClient sdk{gateway->BaseUrl(), false,
                              RPC::CertificateValidationPolicy::ValidateQuillmarshHosts};
};

TEST_F(SdkJsonPostTest, PostsTheArgumentsAsJsonBelowTheBaseAddress) {
  gateway->Override("POST", "/Foo/Bar", [](const GatewayRequest& request) {
    // Answers 7 only for the exact body, so the value proves the path and the serialized arguments
    // at once; any other body gives an empty object and Value 0.
    return GatewayReply::Json(request.body == R"({"name":"n1"})" ? R"({"value":7})" : "{}");
  });
  gateway->Override("POST", "/functions/f",
                    [](const GatewayRequest&) { return GatewayReply::Json(R"({"value":8})"); });

  // Only a leading "/" is dropped: the path without one keeps its first character.
  for (const std::string path : {"/Foo/Bar", "Foo/Bar"}) {
    const auto result = sdk.Post<EchoReply, int>(path, EchoArgs{"n1"}).Get();
    EXPECT_TRUE(result.Ok) << path;
    EXPECT_EQ(result.ErrorCode, 0) << path;
    EXPECT_EQ(result.Data.Value, 7) << path;
  }
  const auto function = sdk.CallFunction<EchoReply, int>("f", EchoArgs{}).Get();
  EXPECT_TRUE(function.Ok);
  EXPECT_EQ(function.Data.Value, 8);
  EXPECT_EQ(gateway->RequestsTo("/Foo/Bar").size(), 2u);
  // Would hold a request if the first character were cut without looking at it.
  EXPECT_TRUE(gateway->RequestsTo("/oo/Bar").empty());
}

// The gateway's host alone makes the base address: no port, no path, an IPv6 literal bracketed.
TEST_F(SdkJsonPostTest, TheBaseAddressIsTheGatewaysHostInEverySpelling) {
  // Hex digits in an IPv6 literal are lowered, and the scheme is kept as given.
  const std::pair<std::string, std::string> cases[] = {
      {"https://gw.corp.test:8443/api", "https://gw.corp.test/"},
      {"https://[::1]:8443/api", "https://[::1]/"},
      {"https://[2001:DB8::7]/", "https://[2001:db8::7]/"},
      {"http://[::ffff:127.0.0.1]:80/x", "http://[::ffff:127.0.0.1]/"},
      {"https://10.0.0.1:8443/api", "https://10.0.0.1/"},
  };
  for (const auto& [endpoint, base] : cases) {
    QuillmarshSdkHttpClient client(endpoint, false, RPC::CertificateValidationPolicy::Loose);
    EXPECT_EQ(client.Client->AsHttpClient()->BaseAddress()->ToString(), base) << endpoint;
  }
}

TEST_F(SdkJsonPostTest, EveryFailureIsACode) {
  struct Case {
    int status;
    std::string body;
    int code;
  };
  // A 503 gives 10007 even though its body names 42. Otherwise a JSON body decides, with 0 when it
  // has no errorCode, and a body that is not JSON gives 10003.
  const std::vector<Case> cases = {
      {503, R"({"errorCode":42})", 10007},
      {400, R"({"errorCode":42,"message":"m","ok":false})", 42},
      {404, R"({"message":"m"})", 0},
      {400, "<html>", 10003},
      {500, "", 10003},
  };
  for (const auto& c : cases) {
    Reply("/functions/f", c.status, c.body);
    const auto result = sdk.CallFunction<EchoReply, int>("f", EchoArgs{}).Get();
    EXPECT_FALSE(result.Ok) << c.status << " " << c.body;
    EXPECT_EQ(result.ErrorCode, c.code) << c.status << " " << c.body;
    EXPECT_EQ(result.Data.Value, 0);
  }
  // A success whose body is not the reply record is unexpected too.
  Reply("/functions/f", 200, "[1]");
  EXPECT_EQ((sdk.CallFunction<EchoReply, int>("f", EchoArgs{}).Get().ErrorCode), 10003);
  EXPECT_TRUE(runtime.Logged("SdkClient.Post(): "));
}

TEST_F(SdkJsonPostTest, EnumerationCodesAndTheOfflineCase) {
  Reply("/functions/f", 400, R"({"errorCode":3})");
  // 3 has no enumerator; it is carried over by value.
  EXPECT_EQ((sdk.CallFunction<EchoReply, PostCode>("f", EchoArgs{}).Get().ErrorCode),
            static_cast<PostCode>(3));

  SetOffline();
  const auto before = gateway->Requests().size();
  const auto task = sdk.Post<EchoReply, PostCode>("/functions/f", EchoArgs{});
  // Offline is decided before anything is sent: the task is already done on return, and the
  // request count below stays the same.
  ASSERT_TRUE(task.IsDone());
  EXPECT_FALSE(task.Get().Ok);
  EXPECT_EQ(task.Get().ErrorCode, static_cast<PostCode>(10005));
  EXPECT_EQ(gateway->Requests().size(), before);
}

TEST_F(SdkJsonPostTest, TimeOutsAreCancellations) {
  Reply("/functions/slow", 200, R"({"value":1})");
  gateway->Delay("/functions/slow", std::chrono::seconds(60));
  sdk.Client->AsHttpClient()->SetTimeout(std::chrono::seconds(10));
  struct Case {
    qm::TimeSpan ttl;
    std::chrono::seconds step;  // how far the clock moves
    int code;
  };
  // The client's 10 s, or the call's own shorter time-out: both end the wait as a cancellation.
  const std::vector<Case> cases = {{qm::TimeSpan::FromSeconds(15), std::chrono::seconds(10), 10006},
                                   {qm::TimeSpan::FromSeconds(2), std::chrono::seconds(2), 10006}};
  for (const auto& c : cases) {
    const auto before = gateway->Requests().size();
    auto task = sdk.Post<EchoReply, int>("/functions/slow", EchoArgs{}, c.ttl);
    // The request has to be under way before the clock moves, so that the advance counts against
    // its time-out. The real delay of 60 s is not waited for.
    ASSERT_TRUE(gateway->WaitForRequests(before + 1));
    runtime.Clock().Advance(c.step);
    ASSERT_TRUE(qm::testing::PumpUntilDone(task));
    EXPECT_FALSE(task.Get().Ok);
    EXPECT_EQ(task.Get().ErrorCode, c.code);
  }
}

TEST_F(SdkJsonPostTest, AnUnreachableGatewayGivesTheUnexpectedCode) {
  // Stopping the gateway leaves an address where nothing answers, which differs from the offline
  // case: a connection is tried and the code is 10003.
  gateway->Stop();
  const auto result = sdk.CallFunction<EchoReply, int>("f", EchoArgs{}).Get();
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.ErrorCode, 10003);
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::testing
