/*
 * Runs IdcheckClient against a sandbox gateway and checks both directions: what the gateway
 * recorded of a request, and the reply or exception that comes back to the caller. A test scripts
 * an answer with Reply, makes the call and waits on its task; a failed task goes through
 * FailureOf, Api and Message to reach the status, the parsed error and the head of the text.
 * GoogleTest builds a new fixture object per test, while calls inside one test share its gateway,
 * so overrides and recorded requests add up there.
 */
#include "realname/core/idcheck_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/device_port.h"
#include "platform/http/http_client.h"
#include "sandbox/gateway/gateway.h"
#include "service_core/core/api_exception.h"
#include "support/engine_fixture.h"

namespace {

using namespace Quillmarsh::Idcheck::V1;
using ApiError = Quillmarsh::Services::Core::Errors::ApiException<
    Quillmarsh::Services::Core::Errors::ErrorResponse>;
using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

class IdcheckClientTest : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so the gateway has already started
  // when its options and address are read. The base URL ends in a surplus "//", yet the recorded
  // target is expected to be "/Idcheck/Validate", so those slashes must not reach the request
  // path.
  IdcheckClientTest() {
    auto options = gateway->ClientOptions();
    http = qm::http::HttpClient::Create(std::move(options));
    http->SetDefaultHeader("Authorization", "Bearer player-1");
    client = std::make_shared<IdcheckClient>(gateway->BaseUrl() + "//", http);
  }

  void Reply(const std::string& path, int status, std::string body) {
    // The lambda captures status and body by value because it answers requests after Reply has
    // returned. The tests call Reply again for the same path and count on the newer answer
    // replacing the older one.
    gateway->Override("*", path, [status, body](const GatewayRequest&) {
      return GatewayReply::Json(body, status);
    });
  }

  // Waits for the task and turns its outcome into a value: the stored exception, or null if the
  // call succeeded. A successful result is dropped.
  template <class T>
  static std::exception_ptr FailureOf(const qm::Task<T>& task) {
    try {
      task.Get();
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }

  // Rethrowing is the way to get from an exception_ptr to a typed exception. The error is returned
  // by copy, so it can be used after the pointer is gone. A null failure marks the test as failed
  // and yields a placeholder with status 0, which lets the caller's checks go on.
  static ApiError Api(const std::exception_ptr& failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const ApiError& e) {
      return e;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not an ApiException: " << e.what();
    }
    ADD_FAILURE() << "no failure";
    return ApiError("none", 0, std::nullopt, std::nullopt);
  }

  // Keeps the text before the first blank line. Without one, find gives npos and substr keeps the
  // whole text.
  static std::string Message(const ApiError& e) {
    const std::string what = e.what();
    return what.substr(0, what.find("\n\n"));
  }

  // Members are built in this order and destroyed in reverse, so the runtime exists before the
  // gateway and outlives the clients.
  qm::testing::EngineRuntime runtime;
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  std::shared_ptr<qm::http::HttpClient> http;
  std::shared_ptr<IdcheckClient> client;
};

TEST_F(IdcheckClientTest, RequestsArePostsWithNullTextsLeftOutAndExactNumbers) {
  Reply("/Idcheck/Validate", 200, R"({"status":"PASS"})");
  const auto reply = client
                         ->ValidateAsync(ValidateRequest{
                             .Idcard = "000000199001010011", .Name = std::nullopt, .Waitms = 0})
                         .Get();
  EXPECT_EQ(reply.Status, ValidateStatus::PASS);
  EXPECT_FALSE(reply.User);
  const auto sent = gateway->RequestsTo("/Idcheck/Validate").at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/Idcheck/Validate");
  // A null Name is left out, but a Waitms of 0 is still sent: omission depends on null, not on
  // zero.
  EXPECT_EQ(sent.body, R"({"idcard":"000000199001010011","waitms":0})");

  // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would send
  // ...992.
  EXPECT_NO_THROW(client->GameTimeReportAsync(GameTimeReportRequest{9007199254740993, "VN"}).Get());
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GameTimeReport").at(0).body,
            R"({"seconds":9007199254740993,"country":"VN"})");

  Reply("/Idcheck/GetIdentity", 404, R"({"error":2,"msg":"none"})");
  // This part looks at the request alone. FailureOf takes in the 404, which would otherwise end
  // the test as an uncaught exception.
  FailureOf(client->GetIdentityAsync());
  const auto lookup = gateway->RequestsTo("/Idcheck/GetIdentity").at(0);
  EXPECT_EQ(lookup.body, "");
  EXPECT_EQ(lookup.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(lookup.Header("Accept"), "application/json");

  // The refusal has to arrive through the task: an exception thrown by ValidateAsync itself would
  // escape before FailureOf is entered. The count staying at 1 shows that nothing was sent.
  const auto refused = FailureOf(client->ValidateAsync(std::nullopt));
  EXPECT_THROW(std::rethrow_exception(refused), qm::ArgumentError);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/Validate").size(), 1u);
}

TEST_F(IdcheckClientTest, StatusesAndDecodingByTheRulesOfTheService) {
  Reply("/Idcheck/GetIdentity", 404, R"({"error":2,"msg":"none"})");
  auto e = Api(FailureOf(client->GetIdentityAsync()));
  EXPECT_EQ(Message(e), "用户不存在或用户身份证号为空");
  EXPECT_EQ(e.StatusCode(), 404);
  EXPECT_EQ(e.Result().Msg, "none");

  // The same 404 reply has a text of its own for GetIdentity but is an unexpected status for
  // Validate, which gives the generic message and keeps the raw body under "Response".
  Reply("/Idcheck/Validate", 404, R"({"error":2,"msg":"none"})");
  e = Api(FailureOf(client->ValidateAsync(ValidateRequest{})));
  EXPECT_EQ(Message(e), "The HTTP status code of the response was not expected (404).");
  EXPECT_EQ(e.Result().Errordetails->at("Response"), R"({"error":2,"msg":"none"})");

  Reply("/Idcheck/Validate", 400, R"({"error":7,"msg":"x"})");
  e = Api(FailureOf(client->ValidateAsync(ValidateRequest{})));
  EXPECT_EQ(Message(e), "参数错误");
  EXPECT_EQ(e.Result().Error, 7);

  Reply("/Idcheck/GetPurchasedAmount", 500, R"({"msg":"down"})");
  e = Api(FailureOf(client->GetPurchasedAmountAsync()));
  EXPECT_EQ(Message(e), "服务器内部错误");
  EXPECT_EQ(e.Result().Errordetails->at("Response"), R"({"msg":"down"})");

  // An empty body and a literal null share one message, while a null or unknown enum value is a
  // decoding failure. The status stays 200 in these cases, because that is what the server sent.
  const struct {
    const char* body;
    const char* message;
  } decodes[] = {
      {"", "Response was null which was not expected."},
      {"null", "Response was null which was not expected."},
      {R"({"status":null})",
       "Could not deserialize the response body stream as "
       "Quillmarsh.Idcheck.V1.ValidateResponse."},
      {R"({"status":"MAYBE"})",
       "Could not deserialize the response body stream as "
       "Quillmarsh.Idcheck.V1.ValidateResponse."},
  };
  for (const auto& c : decodes) {
    Reply("/Idcheck/Validate", 200, c.body);
    e = Api(FailureOf(client->ValidateAsync(ValidateRequest{})));
    EXPECT_EQ(Message(e), c.message) << c.body;
    EXPECT_EQ(e.StatusCode(), 200) << c.body;
  }
  // An absent status is not the same as a null one: "{}" decodes to UNKNOWN, whereas
  // {"status":null} fails above.
  Reply("/Idcheck/Validate", 200, "{}");
  EXPECT_EQ(client->ValidateAsync(ValidateRequest{}).Get().Status, ValidateStatus::UNKNOWN);

  Reply(
      "/Idcheck/GetIdentity", 200,
      R"({"user":{"name":"n","gender":"g","birthday":1,"city":"c","status":"PASS","changes":1}})");
  e = Api(FailureOf(client->GetIdentityAsync()));
  EXPECT_EQ(Message(e),
            "Could not deserialize the response body stream as "
            "Quillmarsh.Idcheck.V1.GetIdentityResponse.");
}

TEST_F(IdcheckClientTest, TheIdentityKeepsMembersItDoesNotName) {
  Reply("/Idcheck/GetIdentityVN", 200,
        R"({"user":{"userName":"u","fullName":"f","address":"a","email":"e","phoneNumber":"p",)"
        R"("identifyNumber":"i","birthday":5,"deviceRegister":"d","registrationTime":6,"ip":"x",)"
        R"("tier":"gold"}})");
  // The reply has no member for AgreeTermTime, which therefore reads as 0, and "tier" has no field
  // of its own, so it must turn up in AdditionalProperties.
  const auto reply = client->GetIdentityVNAsync().Get();
  ASSERT_TRUE(reply.User);
  EXPECT_EQ(reply.User->AgreeTermTime, 0);
  EXPECT_EQ(reply.User->Birthday, 5);
  ASSERT_TRUE(reply.User->AdditionalProperties.Find("tier"));
  EXPECT_EQ(reply.User->AdditionalProperties.Find("tier")->AsString(), "gold");
}

TEST_F(IdcheckClientTest, WithoutNetworkTheCallIsStillMadeAndOnlyItsFailureIsReclassified) {
  auto& device = static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current());
  device.SetReachability(qm::engine::NetworkReachability::NotReachable);
  // The device already reports no network, yet the call gets its answer: reachability must not
  // block a request up front.
  Reply("/Idcheck/GetGameTime", 200, R"({"seconds":7000})");
  EXPECT_EQ(client->GetGameTimeAsync(GetGameTimeRequest{"VN"}).Get().Seconds, 7000);

  // Port 1 is expected to refuse the connection. The same failure is then reported twice, as -100
  // with error 30 while the device is NotReachable and as -1 once it is on a LocalNetwork, so
  // reachability only picks the classification.
  client->SetBaseUrl("https://127.0.0.1:1");
  auto e = Api(FailureOf(client->SessionHeartBeatAsync(SessionHeartBeatRequest{"42", "d"})));
  EXPECT_EQ(e.StatusCode(), -100);
  EXPECT_EQ(Message(e), "Network Unreachable");
  EXPECT_EQ(e.Result().Error, 30);

  device.SetReachability(qm::engine::NetworkReachability::LocalNetwork);
  e = Api(FailureOf(client->SessionHeartBeatAsync(SessionHeartBeatRequest{"42", "d"})));
  EXPECT_EQ(e.StatusCode(), -1);
  EXPECT_EQ(Message(e), "Error making api request");
}

}  // namespace
