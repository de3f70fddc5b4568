#include "service_core/clients/time_client.h"

#include <future>

#include "pipeline_fixture.h"
#include "platform/archive/gzip.h"
#include "platform/async/thread_pool.h"
#include "platform/crypto/bytes.h"
#include "platform/http/http_errors.h"
#include "platform/json/errors.h"

namespace Quillmarsh::Services::Clients {
namespace {

using ServerTime::V1::TimeClient;
using ServerTime::V1::UtcNowResponse;

class TimeClientTest : public PipelineTest {
 protected:
  std::shared_ptr<TimeClient> Client(std::string baseUrl = "") {
    return std::make_shared<TimeClient>(std::move(baseUrl), http);
  }

  std::shared_ptr<qm::http::HttpClient> http = SharedClient();
};

TEST_F(TimeClientTest, GetsTheReplyWithTheTemplateHeadersAndCompletesOnThePool) {
  // Held, so that the callback is there before the call completes.
  server.Hold("/Time/UtcNow", 200, R"({"time":"1000"})");
  auto task = Client()->UtcNowAsync();
  ASSERT_TRUE(server.WaitForRequests(1));
  std::promise<bool> onPool;
  task.OnCompleted([&] { onPool.set_value(qm::ThreadPool::Current().IsWorkerThread()); });
  server.Release();
  EXPECT_EQ(task.Get().Time, "1000");
  EXPECT_TRUE(onPool.get_future().get());
  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/Time/UtcNow");
  EXPECT_EQ(request.Header("Accept"), "application/json");
  EXPECT_EQ(request.Header("Accept-Encoding"), "gzip");
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_TRUE(request.body.empty());
}

TEST_F(TimeClientTest, TrailingSlashesOfTheBaseUrlAreTrimmed) {
  Reply("/Time/UtcNow", 200, R"({"time":"1"})");
  EXPECT_EQ(Client(server.Url() + "//")->UtcNowAsync().Get().Time, "1");
  auto client = Client();
  client->SetBaseUrl(server.Url() + "/");
  EXPECT_EQ(client->UtcNowAsync().Get().Time, "1");
  for (const auto& request : server.Requests())
    EXPECT_EQ(request.target, "/Time/UtcNow");
}

TEST_F(TimeClientTest, EveryStatusEndsInItsErrorValue) {
  struct Case {
    int status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string messageStart;
    int code;
    std::optional<std::string> response;
  };
  const std::string nullText = "Response was null which was not expected.";
  const std::string undecodable =
      "Could not deserialize the response body stream as Quillmarsh.ServerTime.V1.UtcNowResponse.";
  const std::string undecodableError =
      "Could not deserialize the response body stream as "
      "Quillmarsh.Services.Core.Errors.ErrorResponse.";
  const Case cases[] = {
      {400, R"({"error":7,"msg":"m"})", {{"x-trace-id", "t"}}, "Bad Request", 7, ""},
      {401, R"({"error":8})", {}, "Unauthorized", 8, ""},
      {400, "<html>", {}, undecodableError, 100, ""},
      {400, "null", {}, nullText, 100, ""},
      {200, "null", {}, nullText, 100, ""},
      {200, "", {}, nullText, 100, ""},
      {200, "[1]", {}, undecodable, 100, ""},
      {200, "{", {}, undecodable, 100, ""},
      {429, "", {}, "The HTTP status code of the response was not expected (429).", 33, ""},
      {500, "", {}, "Server Error", 100, ""},
      {500, "oops", {}, "Server Error", 100, "oops"},
      {503,
       "busy",
       {},
       "The HTTP status code of the response was not expected (503).",
       100,
       "busy"},
      {201,
       R"({"time":"1"})",
       {},
       "The HTTP status code of the response was not expected (201).",
       100,
       R"({"time":"1"})"},
      {204,
       "",
       {},
       "The HTTP status code of the response was not expected (204).",
       100,
       std::nullopt},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string path = "/case" + std::to_string(index++);
    Reply(path + "/Time/UtcNow", c.status, c.body, c.headers);
    const auto failure = ApiFailureOf(Client(server.Url() + path)->UtcNowAsync());
    ASSERT_TRUE(failure) << path;
    const std::string what = failure->what();
    EXPECT_EQ(what.rfind(c.messageStart + "\n\nStatus: " + std::to_string(c.status), 0), 0u)
        << path << ": " << what;
    EXPECT_EQ(failure->StatusCode(), c.status) << path;
    EXPECT_EQ(failure->Result().Error, c.code) << path;
    EXPECT_EQ(failure->Response(), c.response) << path;
    EXPECT_TRUE(failure->Headers().has_value()) << path;
  }
}

TEST_F(TimeClientTest, ServerBodyAndRateLimitDetails) {
  Reply("/Time/UtcNow", 400, R"({"error":7,"msg":"m","errordetails":{"k":"v"}})",
        {{"x-trace-id", "t"}});
  auto failure = ApiFailureOf(Client()->UtcNowAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Result().Msg, "m");
  const std::map<std::string, std::string> details{{"k", "v"}, {"TraceId", "t"}};
  EXPECT_EQ(failure->Result().Errordetails, details);

  const std::pair<const char*, const char*> delays[] = {{nullptr, "10"}, {"7", "7"}, {"soon", "0"}};
  int index = 0;
  for (const auto& [header, expected] : delays) {
    const std::string path = "/limited" + std::to_string(index++);
    std::vector<std::pair<std::string, std::string>> headers;
    if (header) headers.emplace_back("Retry-After", header);
    Reply(path + "/Time/UtcNow", 429, "", headers);
    failure = ApiFailureOf(Client(server.Url() + path)->UtcNowAsync());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Result().Errordetails->at("Retry-After"), expected);
  }
}

TEST_F(TimeClientTest, TransportFailuresBecomeLocalCodes) {
  // A certificate that nothing trusts: refused in the handshake, before any request.
  qm::http::HttpClientOptions plain;
  plain.timeout = std::chrono::seconds(10);
  auto untrusting = std::make_shared<TimeClient>(server.Url(), qm::http::HttpClient::Create(plain));
  auto failure = ApiFailureOf(untrusting->UtcNowAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -1);
  EXPECT_EQ(failure->Result().Error, 32);
  EXPECT_EQ(std::string(failure->what()).rfind("Error making api request", 0), 0u);
  EXPECT_TRUE(failure->Inner());
  EXPECT_FALSE(failure->Headers());
  EXPECT_EQ(server.RequestCount(), 0u);

  // Headers that never come: the client's time-out.
  server.Hold("/Time/UtcNow");
  auto held = Client()->UtcNowAsync();
  ASSERT_TRUE(server.WaitForRequests(1));
  runtime.Clock().Advance(std::chrono::seconds(10));
  failure = ApiFailureOf(held);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -1);
  EXPECT_EQ(failure->Result().Error, 31);

  // The caller's cancellation before the headers.
  qm::CancellationSource cancel;
  auto canceled = Client()->UtcNowAsync(cancel.Token());
  ASSERT_TRUE(server.WaitForRequests(2));
  cancel.Cancel();
  failure = ApiFailureOf(canceled);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Result().Error, 31);
  server.Release();

  // Nobody listening.
  const auto address = server.Url();
  server.Stop();
  failure = ApiFailureOf(Client(address)->UtcNowAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -1);
  EXPECT_EQ(failure->Result().Error, 30);
}

TEST_F(TimeClientTest, NoNetworkFailsAtOnceAndSendsNothing) {
  Reply("/Time/UtcNow", 200, R"({"time":"1"})");
  SetOffline();
  const auto failure = ApiFailureOf(Client()->UtcNowAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -100);
  EXPECT_EQ(failure->Result().Error, 30);
  EXPECT_FALSE(failure->Inner());
  EXPECT_EQ(std::string(failure->what()).rfind("Network Unreachable", 0), 0u);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(TimeClientTest, GzipRepliesDecodeOnceAndBrokenOnesFailWithoutHanging) {
  server.ReplyGzip("/Time/UtcNow", R"({"time":"42"})");
  EXPECT_EQ(Client()->UtcNowAsync().Get().Time, "42");

  server.Reply("GET", "/broken/Time/UtcNow", 200, "not gzip at all", "application/json",
               {{"Content-Encoding", "gzip"}});
  const auto failure = FailureOf(Client(server.Url() + "/broken")->UtcNowAsync());
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), std::exception);
}

// A client whose HTTP client does not inflate: the reader's own rule for "Content-Encoding".
TEST_F(TimeClientTest, ReaderGunzipsOnlyWhenTheLastEncodingIsExactlyGzip) {
  qm::http::HttpClientOptions noInflation;
  noInflation.decompress = false;
  auto raw = SharedClient(noInflation);
  const std::string packed = [] {
    const std::string text = R"({"time":"7"})";
    return qm::crypto::AsText(qm::archive::GzipCompress(qm::crypto::AsBytes(text)));
  }();
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"gzip"}, true}, {{"br", "gzip"}, true}, {{"gzip", "br"}, false}, {{"GZIP"}, false}};
  int index = 0;
  for (const auto& [codings, gunzipped] : cases) {
    const std::string path = "/coded" + std::to_string(index++);
    server.Route("GET", path + "/Time/UtcNow",
                 [=](const httplib::Request&, httplib::Response& response) {
                   for (const auto& coding : codings)
                     response.headers.emplace("Content-Encoding", coding);
                   // A type the test server does not compress again.
                   response.set_content(packed, "application/octet-stream");
                 });
    auto task = std::make_shared<TimeClient>(server.Url() + path, raw)->UtcNowAsync();
    if (gunzipped) {
      const auto failure = FailureOf(task);
      EXPECT_FALSE(failure) << path << ": " << qm::DescribeException(failure);
      if (!failure) EXPECT_EQ(task.Get().Time, "7") << path;
    } else {
      const auto failure = ApiFailureOf(task);
      ASSERT_TRUE(failure) << path;
      EXPECT_EQ(failure->Result().Error, 100) << path;
    }
  }
}

// A reply is held to `kReplyLimit` bytes after inflation: a larger reply record fails as unreadable
// (code 100, the reply's status kept), an error text that large is left out, and a reply within
// the limit still reads.
TEST_F(TimeClientTest, RepliesAreHeldOnlyToTheLimit) {
  const auto json = [](std::size_t size) {
    return R"({"time":")" + std::string(size, '7') + "\"}";
  };
  qm::http::HttpClientOptions noInflation;
  noInflation.decompress = false;
  auto raw = SharedClient(noInflation);
  server.ReplyGzip("/bomb/Time/UtcNow", json(64u << 20));  // about 64 KiB of gzip
  Reply("/large/Time/UtcNow", 200, json(kReplyLimit));
  Reply("/server/Time/UtcNow", 500, json(kReplyLimit));
  Reply("/fits/Time/UtcNow", 200, json(kReplyLimit - 64));
  struct Case {
    std::string path;
    std::shared_ptr<qm::http::HttpClient> client;
  };
  const Case refused[] = {{"/bomb", http}, {"/bomb", raw}, {"/large", http}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    const auto failure =
        ApiFailureOf(std::make_shared<TimeClient>(server.Url() + c.path, c.client)->UtcNowAsync());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Result().Error, 100);
    EXPECT_EQ(failure->StatusCode(), 200);
    EXPECT_EQ(std::string(failure->what())
                  .rfind("Could not deserialize the response body stream as "
                         "Quillmarsh.ServerTime.V1.UtcNowResponse.",
                         0),
              0u);
    EXPECT_NE(qm::DescribeException(failure->Inner()).find("larger than 4194304 bytes"),
              std::string::npos)
        << qm::DescribeException(failure->Inner());
  }
  const auto server500 = ApiFailureOf(Client(server.Url() + "/server")->UtcNowAsync());
  ASSERT_TRUE(server500);
  EXPECT_EQ(server500->StatusCode(), 500);
  EXPECT_EQ(server500->Response(), "");
  EXPECT_EQ(Client(server.Url() + "/fits")->UtcNowAsync().Get().Time->size(), kReplyLimit - 64);
}

// A reply that is not JSON from its first bytes fails as unreadable when they come, not when the
// body ends or the time-out runs out; the rest of such a body is never waited for.
TEST_F(TimeClientTest, AReplyThatIsNotJsonFailsAtItsFirstBytes) {
  for (const std::string first : {"<html><body>", "\x1f\x8b\x08", R"({"time":"1" 2)"}) {
    SCOPED_TRACE(first);
    server.StallBody("/Time/UtcNow", first, "</body></html>");
    auto task = Client()->UtcNowAsync();
    std::promise<void> done;
    task.OnCompleted([&] { done.set_value(); });
    const bool early =
        done.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    server.Release();
    task.Wait();
    EXPECT_TRUE(early);
    const auto failure = ApiFailureOf(task);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Result().Error, 100);
    EXPECT_EQ(failure->StatusCode(), 200);
  }
}

TEST_F(TimeClientTest, ClientsMustBeOwnedBySharedPointers) {
  TimeClient loose("", http);
  EXPECT_THROW(loose.UtcNowAsync().Get(), qm::InvalidOperationError);
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
