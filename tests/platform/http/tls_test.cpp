#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "http_test_support.h"
#include "platform/http/http_environment.h"

namespace qm::http {
namespace {

// Records what the certificate hook saw, and answers as told.
struct HookProbe {
  std::mutex mutex;
  std::vector<CertificateCheckInfo> seen;
  bool answer = true;

  CertificateCheck Check() {
    return [this](const CertificateCheckInfo& info) {
      std::lock_guard lock(mutex);
      seen.push_back(info);
      return answer;
    };
  }
  std::size_t Calls() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
};

// A refused certificate is a request failure wrapping a TLS authentication failure, one level
// deep, and the server saw no request.
void ExpectRefused(const Task<HttpResponse>& task, const testing::TestServer& server) {
  const auto error = FailureOf(task);
  ASSERT_TRUE(Is<HttpRequestError>(error)) << DescribeException(error);
  EXPECT_EQ(KindOf(error), FailureKind::Trust);
  EXPECT_TRUE(Is<AuthenticationError>(InnerOf(error))) << DescribeException(InnerOf(error));
  EXPECT_EQ(server.RequestCount(), 0u);
}

class TlsTest : public HttpTest {
 protected:
  // A client with no extra anchor: the test CA is unknown to it.
  std::shared_ptr<HttpClient> PlainClient(HttpClientOptions options = {}) {
    options.baseAddress = server.Url();
    return HttpClient::Create(std::move(options));
  }
};

TEST_F(TlsTest, AnUnknownRootIsRefused) {
  server.Reply("GET", "/x", 200, "x");
  ExpectRefused(PlainClient()->GetAsync("/x"), server);
}

TEST_F(TlsTest, PinsAcceptTheirChainAndRefuseOthers) {
  server.Reply("GET", "/x", 200, "x");
  HttpClientOptions pinned;
  pinned.pins = {server.Ca().Sha256()};
  // The pinned root need not be trusted by the store.
  EXPECT_EQ(PlainClient(pinned)->GetAsync("/x").Get().body, "x");
  HttpClientOptions sha1;
  sha1.pins = {[&] {
    auto text = server.Ca().Sha1();
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }()};
  EXPECT_EQ(PlainClient(sha1)->GetAsync("/x").Get().body, "x");
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(TlsTest, PinsAlsoNarrowATrustedChain) {
  server.Reply("GET", "/x", 200, "x");
  HttpClientOptions other;
  other.pins = {testing::TestPki::MakeCa("Another CA").Sha256()};
  ExpectRefused(TrustingClient(other)->GetAsync("/x"), server);
}

TEST_F(TlsTest, TheHookSeesTheBuiltChainEveryErrorAndTheClockAndMayRefuse) {
  server.Reply("GET", "/x", 200, "x");
  HookProbe probe;
  probe.answer = false;
  HttpClientOptions options;
  options.certificateCheck = probe.Check();
  ExpectRefused(PlainClient(options)->GetAsync("/x"), server);
  ASSERT_EQ(probe.Calls(), 1u);
  const auto& info = probe.seen.front();
  EXPECT_EQ(info.host, "127.0.0.1");
  EXPECT_EQ(info.port, server.Port());
  EXPECT_FALSE(info.nameMismatch);
  EXPECT_FALSE(info.noCertificate);
  EXPECT_TRUE(info.chainErrors);
  EXPECT_FALSE(info.standardAccepts);
  EXPECT_EQ(info.verifiedAt, runtime.Clock().UtcNow());
  ASSERT_EQ(info.chain.size(), 2u);
  EXPECT_EQ(info.chain[0].subject, "CN=localhost,O=Quillmarsh Sandbox");
  EXPECT_FALSE(info.chain[0].isCa);
  EXPECT_EQ(info.chain[1].thumbprintSha1, server.Ca().Sha1());
  EXPECT_EQ(info.chain[1].thumbprintSha256, server.Ca().Sha256());
  EXPECT_TRUE(info.chain[1].isCa);
  EXPECT_EQ(info.chain[1].notBefore, testing::CertificateValidity{}.notBefore);
  ASSERT_FALSE(info.chainStatus.empty());
  EXPECT_EQ(info.chainStatus.front().code, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN);
  EXPECT_EQ(info.chainStatus.front().depth, 1);
  EXPECT_EQ(info.chain[1].status.size(), info.chainStatus.size());
}

TEST_F(TlsTest, TheHookMayAcceptAnUnknownRootAndRunsOncePerNewConnection) {
  server.Reply("GET", "/x", 200, "x");
  HookProbe probe;
  HttpClientOptions options;
  options.certificateCheck = probe.Check();
  auto client = PlainClient(options);
  client->GetAsync("/x").Get();
  client->GetAsync("/x").Get();
  EXPECT_EQ(probe.Calls(), 1u);
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST_F(TlsTest, ANameMismatchIsRefusedWhateverTheHookSays) {
  server.Reply("GET", "/x", 200, "x");
  HookProbe probe;
  HttpClientOptions options;
  options.certificateCheck = probe.Check();
  options.addressMap = {{"wrong.test:443", "127.0.0.1:" + std::to_string(server.Port())}};
  ExpectRefused(TrustingClient(options)->GetAsync("https://wrong.test/x"), server);
  ASSERT_EQ(probe.Calls(), 1u);
  EXPECT_TRUE(probe.seen.front().nameMismatch);
  EXPECT_FALSE(probe.seen.front().chainErrors);
}

// A server whose leaf for "127.0.0.1", signed by `ca`, ended with 2019.
testing::TestServer::Options ExpiredLeafUnder(const testing::TestCertificate& ca) {
  testing::TestPki::LeafOptions leafOptions;
  leafOptions.names = {"127.0.0.1"};
  leafOptions.validity.notAfter = std::chrono::sys_days{std::chrono::year{2020} / 1 / 1};
  testing::TestServer::Options serverOptions;
  serverOptions.chain = {testing::TestPki::MakeLeaf(ca, leafOptions), ca};
  return serverOptions;
}

TEST(TlsChainTest, AnExpiredLeafIsRefusedAtTheRuntimeClocksTime) {
  testing::TestRuntime runtime;  // its clock stands at 2026-01-01
  const auto ca = testing::TestPki::MakeCa("Short CA");
  testing::TestServer server(ExpiredLeafUnder(ca));
  server.Reply("GET", "/x", 200, "x");
  HttpClientOptions options;
  options.baseAddress = server.Url();
  options.pins = {ca.Sha256()};  // a pin never excuses a bad link below it
  ExpectRefused(HttpClient::Create(options)->GetAsync("/x"), server);
  // At a time when the leaf was valid the same chain passes.
  runtime.Clock().SetUtc(std::chrono::sys_days{std::chrono::year{2019} / 6 / 1});
  EXPECT_EQ(HttpClient::Create(options)->GetAsync("/x").Get().body, "x");
}

TEST(TlsChainTest, ALeafSignedByAnotherKeyUnderThePinnedNameIsRefused) {
  testing::TestRuntime runtime;
  const auto ca = testing::TestPki::MakeCa("Pinned CA");
  const auto forger = testing::TestPki::MakeCa("Pinned CA");  // same name, other key
  testing::TestPki::LeafOptions leafOptions;
  leafOptions.names = {"127.0.0.1"};
  testing::TestServer::Options serverOptions;
  serverOptions.chain = {testing::TestPki::MakeLeaf(forger, leafOptions), ca};
  testing::TestServer server(serverOptions);
  HttpClientOptions options;
  options.baseAddress = server.Url();
  options.pins = {ca.Sha256()};
  ExpectRefused(HttpClient::Create(options)->GetAsync("/x"), server);
}

TEST(TlsRefusalTest, EachRefusalLogsOneLineNamingTheHostAndTheReason) {
  testing::TestRuntime runtime;  // its clock stands at 2026-01-01
  testing::TestServer server;
  const auto ca = testing::TestPki::MakeCa("Short CA");
  testing::TestServer expired(ExpiredLeafUnder(ca));

  struct Case {
    std::string reason;
    const testing::TestServer& server;
    HttpClientOptions options;
    std::string url;
    std::string host;
  };
  HttpClientOptions pinnedToItsCa;
  pinnedToItsCa.pins = {ca.Sha256()};
  HttpClientOptions misnamed;
  misnamed.caFile = server.CaFile();
  misnamed.addressMap = {{"wrong.test:443", "127.0.0.1:" + std::to_string(server.Port())}};
  HttpClientOptions pinnedElsewhere;
  pinnedElsewhere.caFile = server.CaFile();
  pinnedElsewhere.pins = {testing::TestPki::MakeCa("Another CA").Sha256()};
  const Case cases[] = {
      {"expired", expired, pinnedToItsCa, expired.Url() + "/x", "127.0.0.1"},
      {"name mismatch", server, misnamed, "https://wrong.test/x", "wrong.test"},
      {"unknown authority", server, {}, server.Url() + "/x", "127.0.0.1"},
      {"not pinned", server, pinnedElsewhere, server.Url() + "/x", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    runtime.ClearLines();
    const auto task = HttpClient::Create(c.options)->GetAsync(c.url);
    ExpectRefused(task, c.server);
    EXPECT_EQ(runtime.CountLogged("was refused"), 1);
    EXPECT_TRUE(runtime.Logged("The certificate of " + c.host + " was refused: " + c.reason));
    // The same reason travels with the failure.
    EXPECT_NE(DescribeException(InnerOf(FailureOf(task))).find(c.reason), std::string::npos);
  }
}

// A TLS server that offers only a cipher suite that clients do not offer by default, so that
// every handshake fails before any certificate. One connection at a time.
class NoSharedCipherServer {
 public:
  NoSharedCipherServer() {
    const auto ca = testing::TestPki::MakeCa("Cipher CA");
    testing::TestPki::LeafOptions options;
    options.names = {"127.0.0.1"};
    leaf_ = testing::TestPki::MakeLeaf(ca, options);
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(context_, TLS1_3_VERSION);
    SSL_CTX_set_ciphersuites(context_, "TLS_AES_128_CCM_8_SHA256");
    SSL_CTX_use_certificate(context_, leaf_.cert.get());
    SSL_CTX_use_PrivateKey(context_, leaf_.key.get());
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0) {
      throw std::runtime_error("cipher server: cannot listen");
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;  // the listener was shut down
        SSL* ssl = SSL_new(context_);
        SSL_set_fd(ssl, client);
        SSL_accept(ssl);
        SSL_free(ssl);
        ::close(client);
      }
    });
  }
  ~NoSharedCipherServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }

  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  testing::TestCertificate leaf_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A handshake that fails before any certificate is no trust failure: its kind is `Handshake`, its
// cause is the connection's end or a web failure, never an authentication failure, and one line
// names the host and the cause that the failure carries too.
TEST(TlsHandshakeTest, AFailureBeforeAnyCertificateLogsItsHostAndCauseAndIsNoTrustFailure) {
  testing::TestRuntime runtime;
  NoSharedCipherServer noSharedCipher;
  using Mode = testing::RawServer::Mode;
  testing::RawServer closesAtOnce(Mode::CloseAtOnce);
  testing::RawServer closesAfterHello(Mode::CloseAfterFirstBytes);
  testing::RawServer resets(Mode::ResetAfterFirstBytes);
  testing::RawServer plainText(Mode::AnswerInPlainText);
  const auto tls = [](const testing::RawServer& raw) {
    return "https://127.0.0.1:" + std::to_string(raw.Port());
  };
  struct Case {
    std::string name;
    std::string url;
    std::vector<std::string> causes;  // one of them, in the log line and the failure
    bool connectionEnded;
  };
  const Case cases[] = {
      {"no shared cipher",
       noSharedCipher.Url(),
       {"the server sent the alert \"handshake failure\""},
       false},
      {"plain text", tls(plainText), {"the server's answer is not TLS"}, false},
      // Closed before the hello came, or after, with the hello unread: then the end is a reset.
      {"closed at once",
       tls(closesAtOnce),
       {"the server closed the connection", "the server reset the connection"},
       true},
      {"closed after the hello", tls(closesAfterHello), {"the server closed the connection"}, true},
      {"reset", tls(resets), {"the server reset the connection"}, true},
  };
  auto client = HttpClient::Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.ClearLines();
    const auto task = client->GetAsync(c.url + "/x");
    const auto error = FailureOf(task);
    ASSERT_TRUE(Is<HttpRequestError>(error)) << DescribeException(error);
    EXPECT_EQ(KindOf(error), FailureKind::Handshake) << DescribeException(InnerOf(error));
    EXPECT_FALSE(ChainHolds<AuthenticationError>(error));
    EXPECT_EQ(Is<SocketError>(InnerOf(error)), c.connectionEnded)
        << DescribeException(InnerOf(error));
    EXPECT_EQ(runtime.CountLogged("The TLS handshake"), 1);
    const auto message = DescribeException(InnerOf(error));
    std::optional<std::string> cause;
    for (const auto& candidate : c.causes) {
      if (message.find(candidate) != std::string::npos) cause = candidate;
    }
    ASSERT_TRUE(cause) << message;
    EXPECT_EQ(
        runtime.CountLogged(
            "The TLS handshake with 127.0.0.1 failed before any certificate: " + *cause + " ("),
        1);
    EXPECT_EQ(runtime.CountLogged("was refused"), 0);
  }
}

TEST_F(TlsTest, TheProcessWideCheckAppliesToClientsWithoutTheirOwn) {
  server.Reply("GET", "/x", 200, "x");
  HookProbe probe;
  probe.answer = false;
  runtime.Get().Get<HttpEnvironment>().SetCertificateCheck(probe.Check());
  ExpectRefused(TrustingClient()->GetAsync("/x"), server);
  EXPECT_EQ(probe.Calls(), 1u);
  HttpClientOptions optOut;
  optOut.useProcessCertificateCheck = false;
  EXPECT_EQ(TrustingClient(optOut)->GetAsync("/x").Get().body, "x");
  EXPECT_EQ(probe.Calls(), 1u);
}

class AddressMapTlsTest : public ::testing::Test {
 protected:
  static testing::TestServer::Options GatewayNames() {
    testing::TestServer::Options options;
    options.names = {"gw.corp.test"};
    return options;
  }

  std::string Mapped() const { return "127.0.0.1:" + std::to_string(server.Port()); }

  testing::TestRuntime runtime;
  testing::TestServer server{GatewayNames()};
};

TEST_F(AddressMapTlsTest, ReachesARealNameWithItsChecksIntact) {
  server.Reply("GET", "/api", 200, "gateway");
  // Through the process-wide map, as the settings give it.
  auto& environment = runtime.Get().Get<HttpEnvironment>();
  environment.SetAddressMap({{"gw.corp.test:443", Mapped()}});
  environment.SetCaFile(server.CaFile());
  HookProbe probe;
  HttpClientOptions options;
  options.certificateCheck = probe.Check();
  const auto response = HttpClient::Create(options)->GetAsync("HTTPS://GW.Corp.Test/api").Get();
  EXPECT_EQ(response.body, "gateway");
  EXPECT_EQ(response.url.Host(), "gw.corp.test");
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Host"), "gw.corp.test");
  ASSERT_EQ(probe.Calls(), 1u);
  EXPECT_EQ(probe.seen[0].host, "gw.corp.test");
  EXPECT_EQ(probe.seen[0].port, 443);
  EXPECT_TRUE(probe.seen[0].standardAccepts);
}

// A connect hook whose answers the test gives: it records each question and hands out a task
// that the test completes.
struct ConnectProbe {
  struct Question {
    std::string host;
    std::uint16_t port = 0;
    CancellationToken cancel;
    TaskCompletionSource<std::optional<std::string>> answer;
  };
  std::mutex mutex;
  std::condition_variable asked;
  std::vector<std::shared_ptr<Question>> questions;

  ConnectHook Hook() {
    return [this](const std::string& host, std::uint16_t port, const CancellationToken& cancel) {
      auto question = std::make_shared<Question>(Question{host, port, cancel, {}});
      {
        std::lock_guard lock(mutex);
        questions.push_back(question);
      }
      asked.notify_all();
      return question->answer.Task();
    };
  }
  // The `count`th question, once asked.
  std::shared_ptr<Question> Await(std::size_t count) {
    std::unique_lock lock(mutex);
    if (!asked.wait_for(lock, std::chrono::seconds(20),
                        [&] { return questions.size() >= count; })) {
      return nullptr;
    }
    return questions[count - 1];
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return questions.size();
  }
};

TEST_F(AddressMapTlsTest, TheConnectHooksAnswerTakesTheHostsPlaceForEachNewConnection) {
  server.Reply("GET", "/api", 200, "hooked");
  // Each answer goes through the address map like a host: an address, a name that the system
  // resolves ("localhost", whose IPv6 address, if it comes first, finds no server, so the next
  // is tried), and none, which leaves the host itself.
  const std::string port = std::to_string(server.Port());
  const std::map<std::string, std::string> map = {{"10.9.8.7:443", Mapped()},
                                                  {"relay.corp.test:443", "localhost:" + port},
                                                  {"gw.corp.test:443", Mapped()}};
  const std::optional<std::string> answers[] = {"10.9.8.7", "relay.corp.test", std::nullopt};
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.value_or("none"));
    ConnectProbe probe;
    HttpClientOptions options;
    options.caFile = server.CaFile();
    options.addressMap = map;
    options.connectHook = probe.Hook();
    auto client = HttpClient::Create(options);
    const auto first = client->GetAsync("https://gw.corp.test/api");
    const auto question = probe.Await(1);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->host, "gw.corp.test");
    EXPECT_EQ(question->port, 443);
    question->answer.SetResult(answer);
    EXPECT_EQ(first.Get().body, "hooked");
    // A kept connection asks nothing.
    EXPECT_EQ(client->GetAsync("https://gw.corp.test/api").Get().newConnections, 0);
    EXPECT_EQ(probe.Count(), 1u);
  }
  EXPECT_EQ(server.Requests().back().Header("Host"), "gw.corp.test");
}

TEST_F(AddressMapTlsTest, WhileTheConnectHookWorksOtherRequestsGoOn) {
  server.Reply("GET", "/api", 200, "gateway");
  ConnectProbe probe;
  HttpClientOptions hooked;
  hooked.caFile = server.CaFile();
  hooked.addressMap = {{"10.9.8.7:443", Mapped()}};
  hooked.connectHook = probe.Hook();
  const auto waiting = HttpClient::Create(hooked)->GetAsync("https://gw.corp.test/api");
  const auto question = probe.Await(1);
  ASSERT_TRUE(question);

  HttpClientOptions plain;
  plain.caFile = server.CaFile();
  plain.addressMap = {{"gw.corp.test:443", Mapped()}};
  EXPECT_EQ(HttpClient::Create(plain)->GetAsync("https://gw.corp.test/api").Get().body, "gateway");
  EXPECT_FALSE(waiting.IsDone());

  question->answer.SetResult(std::string("10.9.8.7"));
  EXPECT_EQ(waiting.Get().body, "gateway");
}

TEST_F(AddressMapTlsTest, AFailedConnectHookIsTheCauseOfAConnectFailure) {
  // A hook whose task fails, and one that throws before it has a task.
  const ConnectHook hooks[] = {
      [](const std::string&, std::uint16_t, const CancellationToken&) {
        return Task<std::optional<std::string>>::FromException(
            std::make_exception_ptr(std::runtime_error("no address from the lookup service")));
      },
      [](const std::string&, std::uint16_t,
         const CancellationToken&) -> Task<std::optional<std::string>> {
        throw std::runtime_error("no address from the lookup service");
      },
  };
  for (const auto& hook : hooks) {
    HttpClientOptions options;
    options.connectHook = hook;
    const auto error = FailureOf(HttpClient::Create(options)->GetAsync("https://gw.corp.test/"));
    ASSERT_TRUE(Is<HttpRequestError>(error)) << DescribeException(error);
    EXPECT_EQ(KindOf(error), FailureKind::Connect);
    EXPECT_EQ(DescribeException(InnerOf(error)), "no address from the lookup service");
  }
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(AddressMapTlsTest, TheTimeOutEndsTheRequestWithoutWaitingForTheConnectHook) {
  ConnectProbe probe;
  HttpClientOptions options;
  options.timeout = std::chrono::seconds(10);
  options.connectHook = probe.Hook();
  auto task = HttpClient::Create(options)->GetAsync("https://gw.corp.test/");
  const auto question = probe.Await(1);
  ASSERT_TRUE(question);
  runtime.Clock().Advance(std::chrono::seconds(10));
  const auto error = FailureOf(task);
  EXPECT_TRUE(Is<HttpTimeoutError>(error)) << DescribeException(error);
  EXPECT_TRUE(question->cancel.IsCancellationRequested());
  // A late answer finds the request over.
  question->answer.SetResult(std::string("10.9.8.7"));
}

TEST(HttpRuntimeEndTest, EndingTheRuntimeEndsARequestWhoseConnectHookNeverAnswers) {
  Task<HttpResponse> task;
  ConnectProbe probe;
  {
    testing::TestRuntime runtime;
    HttpClientOptions options;
    options.connectHook = probe.Hook();
    task = HttpClient::Create(options)->GetAsync("https://gw.corp.test/");
    ASSERT_TRUE(probe.Await(1));
  }
  EXPECT_TRUE(task.IsCanceled());
}

TEST(HttpFailureTest, TellsTheKindsOfTransportFailureApart) {
  testing::TestRuntime runtime;
  std::uint16_t closedPort = 0;
  {
    testing::RawServer gone(testing::RawServer::Mode::CloseAtOnce);
    closedPort = gone.Port();
  }
  testing::RawServer closing(testing::RawServer::Mode::CloseAfterRequest);
  struct Case {
    std::string url;
    FailureKind kind;
  };
  const Case cases[] = {
      {"http://no-such-host.invalid/", FailureKind::Resolve},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", FailureKind::Connect},
      {closing.Url() + "/", FailureKind::Closed},
  };
  auto client = HttpClient::Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto task = client->GetAsync(c.url);
    const auto error = FailureOf(task);
    ASSERT_TRUE(Is<HttpRequestError>(error)) << DescribeException(error);
    EXPECT_EQ(KindOf(error), c.kind) << DescribeException(InnerOf(error));
    EXPECT_TRUE(Is<SocketError>(InnerOf(error)));
  }
}

TEST(HttpFailureTest, ASilentServerTimesOut) {
  testing::TestRuntime runtime;
  testing::RawServer silent(testing::RawServer::Mode::Silent);
  auto client = HttpClient::Create();
  client->SetTimeout(std::chrono::seconds(10));
  auto task = client->GetAsync(silent.Url() + "/");
  runtime.Clock().Advance(std::chrono::seconds(9));
  EXPECT_FALSE(task.IsDone());
  runtime.Clock().Advance(std::chrono::seconds(1));
  EXPECT_EQ(KindOf(FailureOf(task)), FailureKind::Timeout);
}

}  // namespace
}  // namespace qm::http
