// HTTP-DNS picks the address of real connections: the gateway's name is looked up through the
// Java stand-in, whose loopback answers the address map sends to one of two TLS servers.

#include "platform/http/http_environment.h"
#include "platform/http/http_errors.h"
#include "platform/text/random.h"
#include "sandbox/android_dns/fake_http_dns.h"
#include "service_core/transport/no_main_thread_runner.h"
#include "service_core/transport/rpc_client.h"
#include "support/tls_server.h"
#include "transport_fixture.h"

namespace Quillmarsh::RPC::testing {
namespace {

using qm::sandbox::FakeHttpDns;
using qm::testing::TestPki;
using qm::testing::TestServer;
using namespace std::chrono_literals;

constexpr const char* kGateway = "gw.corp.test";

class DnsConnectTest : public TransportTest {
 protected:
  void SetUp() override {
    // A fixed seed makes the random choice between the two addresses repeat from run to run.
    runtime.Get().Set<qm::Random>(std::make_unique<qm::Random>(7));
    qm::Settings settings;
    settings.trustedRootCertHashes = {ca.Sha1()};
    Start(std::move(settings));
    dns = std::make_unique<FakeHttpDns>(*bridge);
    dns->SetAddresses(kGateway, {"127.0.0.2", "127.0.0.3"});
  }
  void TearDown() override { dns.reset(); }  // lets a silent lookup go before the runtime ends

  // The leaf carries the gateway's name and is signed by the pinned CA. A connection that lands on
  // a loopback port can therefore still pass the check for the company host.
  std::unique_ptr<TestServer> Serve() {
    TestServer::Options options;
    TestPki::LeafOptions leaf;
    leaf.names = {kGateway};
    options.chain = {TestPki::MakeLeaf(ca, leaf), ca};
    auto server = std::make_unique<TestServer>(options);
    server->Reply("GET", "/x", 200, "x");
    return server;
  }

  static std::string Loopback(const TestServer& server) {
    return "127.0.0.1:" + std::to_string(server.Port());
  }

  void Map(std::map<std::string, std::string> entries) {
    runtime.Get().Get<qm::http::HttpEnvironment>().SetAddressMap(entries);
  }

  // A new client starts without open connections, so its first request has to connect and thus
  // look the name up.
  std::shared_ptr<qm::http::HttpClient> Client(std::string host = kGateway) {
    return RPCClient::Builder()
        .WithServerOverride(std::move(host))
        .WithHttpsTransport()
        .WithCertificateValidationPolicy(CertificateValidationPolicy::ValidateQuillmarshHosts)
        .WithSafeDNSResolver(true)
        .Build()
        ->AsHttpClient();
  }

  qm::testing::TestCertificate ca = TestPki::MakeCa("Quillmarsh Test CA");
  std::unique_ptr<FakeHttpDns> dns;
};

TEST_F(DnsConnectTest, NewConnectionsGoToTheLookedUpAddressesPickedAtRandom) {
  const auto a = Serve();
  const auto b = Serve();
  // The keys are the looked-up addresses with the HTTPS default port, so a connection made by name
  // would not match either entry.
  Map({{"127.0.0.2:443", Loopback(*a)}, {"127.0.0.3:443", Loopback(*b)}});
  std::shared_ptr<qm::http::HttpClient> client;
  for (int i = 0; i < 12; ++i) {
    client = Client();
    EXPECT_EQ(client->GetAsync("/x").Get().body, "x");
  }
  // One lookup per new client, and the two servers share the 12 requests between them; each must
  // get at least one, which would fail if the first address were always taken.
  EXPECT_EQ(dns->Lookups(kGateway), 12u);
  EXPECT_EQ(a->RequestCount() + b->RequestCount(), 12u);
  EXPECT_GT(a->RequestCount(), 0u);
  EXPECT_GT(b->RequestCount(), 0u);
  EXPECT_TRUE(runtime.Logged("Get ips:\\n127.0.0.2,127.0.0.3"));
  // The server saw the real name.
  EXPECT_EQ((a->RequestCount() ? a : b)->Requests().front().Header("Host"), kGateway);
  // A kept connection needs no lookup.
  client->GetAsync("/x").Get();
  EXPECT_EQ(dns->Lookups(kGateway), 12u);
}

TEST_F(DnsConnectTest, WithoutAnAnswerTheUsualResolutionIsUsed) {
  const auto fallback = Serve();
  // This time the name itself is mapped, so requests reach the server by ordinary resolution and
  // not by a looked-up address.
  Map({{std::string(kGateway) + ":443", Loopback(*fallback)}});
  const FakeHttpDns::Mode modes[] = {FakeHttpDns::Mode::Null, FakeHttpDns::Mode::Fail};
  for (const auto mode : modes) {
    dns->SetMode(mode);
    EXPECT_EQ(Client()->GetAsync("/x").Get().body, "x");
  }
  dns->SetMode(FakeHttpDns::Mode::Answer);
  // An answer that does not parse as an address counts as no answer.
  dns->SetAddresses(kGateway, {"not an address"});
  EXPECT_EQ(Client()->GetAsync("/x").Get().body, "x");
  // Null, failure and unusable text make three requests and three lookups. The last case below
  // adds a request but no lookup, as the runner no longer takes work.
  EXPECT_EQ(fallback->RequestCount(), 3u);
  EXPECT_EQ(dns->Lookups(kGateway), 3u);

  // Nor when the lookup runner has stopped: its lookups end cancelled at once.
  AliPDNS::NoMainThreadRunner::Instance().Stop();
  EXPECT_EQ(Client()->GetAsync("/x").Get().body, "x");
  EXPECT_EQ(dns->Lookups(kGateway), 3u);
}

TEST_F(DnsConnectTest, AnAddressIsNotLookedUp) {
  TestServer server;
  server.Reply("GET", "/x", 200, "x");
  runtime.Get().Get<qm::http::HttpEnvironment>().SetCaFile(server.CaFile());
  auto client = RPCClient::Builder()
                    .WithServerOverride(Loopback(server))
                    .WithHttpsTransport()
                    .WithCertificateValidationPolicy(CertificateValidationPolicy::Loose)
                    .WithSafeDNSResolver(true)
                    .Build();
  EXPECT_EQ(client->AsHttpClient()->GetAsync("/x").Get().body, "x");
  EXPECT_EQ(dns->TotalLookups(), 0u);
}

TEST_F(DnsConnectTest, TheRequestTimeOutEndsTheWaitForASilentLookup) {
  dns->SetMode(FakeHttpDns::Mode::Silent);
  auto client = Client();
  client->SetTimeout(10s);
  const auto request = client->GetAsync("/x");
  // The clock may move only once the lookup has begun, so that the time-out falls into the wait
  // for DNS.
  ASSERT_TRUE(dns->WaitForLookups(1));
  // The runtime's clock is moved by hand to exactly the time-out, so the test does not sleep for
  // ten seconds.
  runtime.Clock().Advance(10s);
  request.Wait();
  EXPECT_TRUE(Is<qm::http::HttpTimeoutError>(FailureOf(request)))
      << qm::DescribeException(FailureOf(request));
}

}  // namespace
}  // namespace Quillmarsh::RPC::testing
