/*
 * Runs RPCClient against a loopback TLS server that plays both the resolver and the gateway. The
 * fixture installs the settings and trusts the server's CA before a test runs. A test then sets a
 * route, builds a client, starts a call and, for frame calls, pumps the main thread until the task
 * is done. The checks cover both the outcome the caller sees and the request as the server
 * recorded it. Headers, resolved addresses and the global proxy are checked on the client, the
 * transport or a second, plain server.
 */
#include "service_core/transport/rpc_client.h"

#include <httplib.h>

#include <future>

#include "platform/archive/gzip.h"
#include "platform/async/thread_pool.h"
#include "platform/http/http_environment.h"
#include "platform/http/http_errors.h"
#include "service_core/transport/http_rpc_transport.h"
#include "service_core/transport/rpc_errors.h"
#include "support/async_pump.h"
#include "support/tls_server.h"
#include "transport_fixture.h"

namespace Quillmarsh::RPC::testing {
namespace {

using Bytes = ByteBuffer::Bytes;
using qm::testing::PumpUntilDone;
using namespace std::chrono_literals;

struct EchoRequest {
  std::string name;
  static constexpr auto kFields = qm::json::Fields(qm::json::Required("name", &EchoRequest::name));
};
struct EchoReply {
  std::int32_t value = 0;
  static constexpr auto kFields = qm::json::Fields(qm::json::Required("value", &EchoReply::value));
};

std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Builds the frame through NetPack itself and copies only the first Size() bytes, so the result is
// exactly the frame even where the buffer is longer.
Bytes FrameBytes(std::uint16_t opCode, std::int32_t value) {
  NetPack frame(4);
  frame.SetOpCode(opCode);
  frame.WriteInt32(value);
  return Bytes(frame.Buffer().begin(), frame.Buffer().begin() + frame.Size());
}

class RpcClientTest : public TransportTest {
 protected:
  // The server is a member, so its port is already known here. Start has to come first because it
  // installs the settings and the bridge that the runtime's services may read; the CA file then
  // makes the server's certificate verifiable.
  void SetUp() override {
    qm::Settings settings;
    settings.resolverHost = "localhost";
    settings.resolverPort = server.Port();
    Start(std::move(settings));
    runtime.Get().Get<qm::http::HttpEnvironment>().SetCaFile(server.CaFile());
  }

  // The gateway at its IPv4 address, so that calls name the resolver's host.
  std::shared_ptr<RPCClient> Client() {
    return RPCClient::Builder()
        .WithServerOverride("127.0.0.1:" + std::to_string(server.Port()))
        .WithHttpsTransport()
        .Build();
  }

  void Answer(int status, Bytes body) {
    server.Reply("POST", "/client_rpc", status, Text(body), "application/octet-stream");
  }

  qm::testing::TestServer server;
};

TEST_F(RpcClientTest, AFrameIsPostedAndTheAnswerFrameReadOnTheCallersThread) {
  // The answer is a four-byte prefix followed by the gzipped frame. The caller must see opcode 9
  // and value 77, so the client has to take the prefix off and inflate the rest before it reads
  // the frame.
  Bytes answer{0, 0, 0, 0x80};
  const auto packed = qm::archive::GzipCompress(FrameBytes(9, 77));
  answer.insert(answer.end(), packed.begin(), packed.end());
  Answer(200, answer);
  auto client = Client();
  ASSERT_TRUE(client->IsReady());
  auto call = client->CallRpc(0x0102, [](NetPack& frame) { frame.WriteInt32(1); });
  ASSERT_TRUE(PumpUntilDone(call));
  const auto frame = call.Get();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->OpCode(), 9);
  EXPECT_EQ(frame->ReadInt32(), 77);

  const auto sent = server.Requests().at(0);
  EXPECT_EQ(sent.path, "/client_rpc");
  EXPECT_EQ(sent.Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(sent.Header("Host"), "localhost");
  // Numbers are little-endian: opcode 0x0102 goes out as 02 01, and the int32 1 that the writer
  // added is the last four bytes, 01 00 00 00.
  EXPECT_EQ(sent.body, Text({0x87, 0x02, 0x01, 0, 0, 0, 0, 0x01, 0, 0, 0}));

  // The callback form answers on the main thread, where the call was made.
  bool onMain = false;
  // Zero stands for "not answered yet", which works because the answer carries 77. The callback
  // sets onMain before read, so onMain is valid once the pump below ends.
  std::int32_t read = 0;
  client->CallRpc(std::uint16_t{5}, nullptr, [&](NetPack& frame) {
    onMain = runtime.Get().IsMainThread();
    read = frame.ReadInt32();
  });
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return read != 0; }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(read, 77);
}

TEST_F(RpcClientTest, ANewLoginAnswerOrAFailureGivesNoFrameAndNoCallback) {
  Answer(200, {0xFF, 0xFF, 0xFF, 0xFF});
  auto client = Client();
  // A new-login answer is not a failure: the task completes normally with a null frame, and only
  // the log tells what happened.
  auto relogin = client->CallRpc(1, nullptr);
  ASSERT_TRUE(PumpUntilDone(relogin));
  EXPECT_EQ(relogin.Get(), nullptr);
  EXPECT_TRUE(runtime.Logged("Error: ...ReLogin..."));

  server.Reply("POST", "/client_rpc", 404, "gone");
  auto failed = client->CallRpc(1, nullptr);
  ASSERT_TRUE(PumpUntilDone(failed));
  // Caught by hand, since the status, the body and the message of the exception are all checked.
  try {
    failed.Get();
    ADD_FAILURE() << "no failure";
  } catch (const RPCHttpRequestException& e) {
    EXPECT_EQ(e.StatusCode, 404);
    EXPECT_EQ(e.Data, "gone");
    EXPECT_EQ(std::string(e.what()), "NotFound");
  }
  int callbacks = 0;
  // The task of this call is dropped, so its end can't be awaited directly; the request count
  // below stands in for it.
  client->CallRpc(1, nullptr, [&](NetPack&) { ++callbacks; });
  auto ignored = client->CallRpcIgnoreError(1, nullptr);
  ASSERT_TRUE(PumpUntilDone(ignored));
  EXPECT_EQ(ignored.Get(), nullptr);
  // Four requests in all: the new-login call, the failed call, the callback call and the ignored
  // one. Draining the main thread afterwards lets a wrongly queued callback run before the zero is
  // checked.
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return server.RequestCount() == 4; }));
  qm::testing::DrainMainThread();
  EXPECT_TRUE(runtime.Logged("Error: rpc error: "));
  EXPECT_EQ(callbacks, 0);
}

TEST_F(RpcClientTest, WhatCannotBeSentFailsTheTaskAndSendsNothing) {
  auto client = Client();
  // An opcode has 16 bits, so 70000 is above the limit of 65535; cut down, it would go out as
  // 70000 - 65536 = 4464. Nothing is pumped before IsFaulted is read, so these tasks must already
  // have failed when CallRpc returns.
  const auto tooLarge = client->CallRpc(70000, nullptr);
  const auto negative = client->CallRpc(-1, nullptr);
  const auto broken =
      client->CallRpc(1, [](NetPack&) { throw std::runtime_error("cannot write the body"); });
  for (const auto* task : {&tooLarge, &negative, &broken})
    EXPECT_TRUE(task->IsFaulted());
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(RpcClientTest, ATimedCallEndsWhenItsTimeRunsOut) {
  // With the route held, no answer can end the call, only the deadline. The request must have
  // arrived before the clock moves, so that an exchange in flight is what gets cancelled.
  server.Hold("/client_rpc");
  auto client = Client();
  auto call = client->CallRpc(1, nullptr, 500);
  ASSERT_TRUE(server.WaitForRequests(1));
  runtime.Clock().Advance(500ms);
  ASSERT_TRUE(PumpUntilDone(call));
  // The deadline cancels the exchange, and a cancellation passes as it is.
  EXPECT_TRUE(call.IsCanceled());
  server.Release();
}

TEST_F(RpcClientTest, JsonCallsPostTheRecordAndReadTheReply) {
  server.Reply("POST", "/functions/echo", 200, R"({"value":5})", "application/json");
  auto client = Client();
  const auto reply = client->CallRpc<EchoRequest, EchoReply>("functions/echo", {"n"},
                                                             qm::TimeSpan::FromSeconds(5));
  EXPECT_EQ(reply.Get().value, 5);
  const auto sent = server.Requests().at(0);
  EXPECT_EQ(sent.body, R"({"name":"n"})");
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");

  // The answer is parsed on the pool, not on the HTTP I/O thread that received it.
  server.Hold("/functions/echo", 200, R"({"value":5})");
  auto held = client->CallRpc<EchoRequest, EchoReply>("functions/echo", {"n"});
  // The count includes the first echo call, so the held request is the second.
  ASSERT_TRUE(server.WaitForRequests(2));
  auto onPool = std::make_shared<std::promise<bool>>();
  // Registered while the server still holds the reply, so the continuation runs where the task
  // completes; added after completion, it could run on the test's own thread. The promise is
  // shared so that it lives as long as the continuation.
  held.OnCompleted([onPool] { onPool->set_value(qm::ThreadPool::Current().IsWorkerThread()); });
  server.Release();
  ASSERT_TRUE(PumpUntilDone(held));
  EXPECT_EQ(held.Get().value, 5);
  EXPECT_TRUE(onPool->get_future().get());

  server.Reply("POST", "/functions/bad", 200, "[", "application/json");
  EXPECT_TRUE(Is<qm::json::SyntaxError>(
      FailureOf(client->CallRpc<EchoRequest, EchoReply>("functions/bad", {"n"}))));
  // The reply is parsed whole, so it is held to the bound of a JSON reply, after inflation.
  server.ReplyGzip("/functions/large",
                   R"({"value":5,"pad":")" + std::string(qm::http::kJsonReplyLimit, ' ') + "\"}");
  // The padding compresses to very little, so only the inflated body, the limit plus the JSON
  // around it, is too large.
  const auto large = FailureOf(client->CallRpc<EchoRequest, EchoReply>("functions/large", {"n"}));
  EXPECT_EQ(qm::http::KindOf(large), qm::http::FailureKind::TooLarge)
      << qm::DescribeException(large);

  // The timeout is one millisecond less than the span: 5 s gives 5000 - 1 = 4999, 1 ms gives 0 and
  // zero gives -1.
  const std::pair<qm::TimeSpan, int> spans[] = {{qm::TimeSpan::Zero(), -1},
                                                {qm::TimeSpan::FromMilliseconds(1), 0},
                                                {qm::TimeSpan::FromMilliseconds(2), 1},
                                                {qm::TimeSpan::FromSeconds(5), 4999}};
  for (const auto& [span, milliseconds] : spans)
    EXPECT_EQ(RPCClient::JsonTimeoutMs(span), milliseconds);
}

TEST_F(RpcClientTest, TheResolverGivesTheAddressAndTheHttpsPortIsTenThousandHigher) {
  std::string answer;
  std::string game;
  server.Route("GET", "/addr", [&](const httplib::Request& request, httplib::Response& response) {
    game = request.get_param_value("game");
    response.set_content(answer, "text/plain");
  });
  // Sets the answer before the client is built, so the resolver route replies with this text.
  const auto resolve = [&](std::string reply, TransportType type) {
    answer = std::move(reply);
    return RPCClient::Builder().WithGame("g1").WithTransport(type).Build();
  };
  const auto address = [](const std::shared_ptr<RPCClient>& client) {
    return client->GetServerAddress().Get();
  };
  const auto port = server.Port();
  // The resolver must give the port minus 10000 for the client to land on the real one: 45000 is
  // announced as 35000. A lower port would make that negative.
  ASSERT_GE(port, 10000);
  auto https = resolve("127.0.0.1:" + std::to_string(port - 10000), TransportType::Https);
  EXPECT_EQ(address(https), "https://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(game, "g1");
  EXPECT_TRUE(https->IsReady());
  // The sum is kept in 16 bits: 60000 + 10000 = 70000, which wraps to 4464. Plain HTTP, on the
  // next line, uses the port unchanged.
  EXPECT_EQ(address(resolve("10.0.0.1:60000", TransportType::Https)), "https://10.0.0.1:4464");
  EXPECT_EQ(address(resolve("10.0.0.1:7000", TransportType::Http)), "http://10.0.0.1:7000");

  // An answer that can't be split into host and port leaves the client without an address.
  // AsHttpClient then throws at once, while CallRpc carries the same error in its task.
  const auto none = resolve("no colon", TransportType::Https);
  EXPECT_EQ(address(none), std::nullopt);
  EXPECT_FALSE(none->IsReady());
  EXPECT_THROW(none->AsHttpClient(), qm::MissingObjectError);
  EXPECT_TRUE(Is<qm::MissingObjectError>(FailureOf(none->CallRpc(1, nullptr))));
}

TEST_F(RpcClientTest, TheBuilderSetsHeadersAndDropsTheGatewaysPort) {
  RPCClient::Builder builder;
  builder.AddHeader("x-a", "1");
  // A repeated name is refused, not overwritten: the client built below still sends "1".
  EXPECT_THROW(builder.AddHeader("x-a", "2"), qm::ArgumentError);
  EXPECT_THROW(builder.WithClientCertificates("not base64!", "pw"), std::exception);
  EXPECT_TRUE(builder.clientCertificates.empty());
  auto client = builder.WithServerOverride("gw.corp.test").WithHttpsTransport().Build();
  EXPECT_EQ(client->GetServerAddress().Get(), "https://gw.corp.test");
  auto http = client->AsHttpClient();
  EXPECT_EQ(http->BaseAddress()->ToString(), "https://gw.corp.test/");
  EXPECT_EQ(http->DefaultHeaders().Get("x-a"), "1");
  // The HTTP client was fetched before this call and still shows the new header, so both work on
  // the same one.
  client->Header("x-b", "2");
  EXPECT_EQ(http->DefaultHeaders().Get("x-b"), "2");
}

}  // namespace
}  // namespace Quillmarsh::RPC::testing

namespace Quillmarsh::RPC::testing {
namespace {

TEST_F(RpcClientTest, CustomHeadersAreReadJoinedAndWrittenWhole) {
  auto transport = std::make_shared<HttpRPCTransport>("https://gw.corp.test/", "", false,
                                                      CertificateValidationPolicy::Loose);
  transport->AddHeader("x-a", "1");
  // Unlike the builder, the transport accepts a repeated name and joins the values with a newline.
  transport->AddHeader("x-a", "2");
  transport->AddHeader("x-b", "3");
  EXPECT_EQ(transport->CustomHeaders(),
            (std::map<std::string, std::string>{{"x-a", "1\n2"}, {"x-b", "3"}}));
  // Replaces the whole set: x-a and x-b are gone afterwards.
  transport->SetCustomHeaders({{"x-c", "4"}});
  EXPECT_EQ(transport->CustomHeaders(), (std::map<std::string, std::string>{{"x-c", "4"}}));
  // Written in one step: a refused value leaves every header as it was.
  EXPECT_THROW(transport->SetCustomHeaders({{"x-d", "5"}, {"x-e", "bad\r\nInjected: 1"}}),
               qm::ArgumentError);
  EXPECT_EQ(transport->CustomHeaders(), (std::map<std::string, std::string>{{"x-c", "4"}}));
  EXPECT_EQ(RPCClient(transport).AsHttpClient(), transport->InternalClient);
}

TEST_F(RpcClientTest, TransportsWithoutAProxyOfTheirOwnTakeTheGlobalOne) {
  qm::testing::TestServer::Options plain;
  plain.tls = false;
  qm::testing::TestServer proxy(plain);
  std::string target;
  proxy.Fallback([&](const httplib::Request& request, httplib::Response& response) {
    // A request sent through a proxy names the full URL, so the recorded target proves the route
    // taken. The proxy answers every path itself, and gw.corp.test is never contacted.
    target = request.target;
    response.set_content("proxied", "text/plain");
  });
  RPCClient::SetGlobalProxy(proxy.Url());
  auto client = RPCClient::Builder().WithServerOverride("gw.corp.test").Build();
  EXPECT_EQ(client->AsHttpClient()->GetAsync("/x").Get().body, "proxied");
  EXPECT_EQ(target, "http://gw.corp.test/x");
}

}  // namespace
}  // namespace Quillmarsh::RPC::testing
