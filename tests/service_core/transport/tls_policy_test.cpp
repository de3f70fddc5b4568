// The certificate policies over real TLS on loopback. The company's gateway "gw.corp.test" and an
// outside host "shop.outside.test" are reached through the address map, so names, SNI and pins
// stay real.

#include <openssl/evp.h>

#include "platform/http/http_environment.h"
#include "platform/http/http_errors.h"
#include "service_core/transport/rpc_client.h"
#include "support/tls_server.h"
#include "transport_fixture.h"

namespace Quillmarsh::RPC::testing {
namespace {

using qm::http::HttpEnvironment;
using qm::http::HttpResponse;
using qm::testing::TestCertificate;
using qm::testing::TestPki;
using qm::testing::TestServer;
using Policy = CertificateValidationPolicy;

constexpr const char* kGateway = "gw.corp.test";
constexpr const char* kOutside = "shop.outside.test";

class TlsPolicyTest : public TransportTest {
 protected:
  // The certificates are members and exist by now, so their hashes can serve as pins. sdkInt is
  // read here, so a derived fixture must change it before calling this.
  void SetUp() override {
    qm::Settings settings;
    settings.trustedRootCertHashes = {ca.Sha1()};
    settings.trustedIntermediateCertHashes = {intermediate.Sha1()};
    Start(std::move(settings), sdkInt);
  }

  TestCertificate Leaf(const TestCertificate& issuer, std::vector<std::string> names,
                       TestPki::LeafOptions options = {}) {
    // The names given here replace any in the options; validity, signer and the CA flag pass
    // through.
    options.names = std::move(names);
    return TestPki::MakeLeaf(issuer, options);
  }

  // The chain is sent as given, leaf first. The server must outlive the tasks that connect to it,
  // so the caller keeps the pointer.
  std::unique_ptr<TestServer> Serve(std::vector<TestCertificate> chain) {
    TestServer::Options options;
    options.chain = std::move(chain);
    auto server = std::make_unique<TestServer>(options);
    server->Reply("GET", "/x", 200, "x");
    return server;
  }

  // A GET of "/x" at `host` through a client of `policy`, connected to `server`, with `trusted`
  // as the trust store's extra anchors.
  qm::Task<HttpResponse> Get(const TestServer& server, const std::string& host, Policy policy,
                             const TestCertificate* trusted = nullptr) {
    auto& environment = runtime.Get().Get<HttpEnvironment>();
    // Sends gw.corp.test:443, for example, to the server's loopback port, while the client goes on
    // using the real name.
    environment.SetAddressMap({{host + ":443", "127.0.0.1:" + std::to_string(server.Port())}});
    std::optional<std::filesystem::path> caFile;
    if (trusted) {
      // Numbered names (0.pem, 1.pem) keep a later anchor from overwriting an earlier file.
      caFile = folder / (std::to_string(files++) + ".pem");
      trusted->WritePem(*caFile);
    }
    // Set even when no anchor is given, so that one trusted by an earlier call doesn't carry over
    // into this one.
    environment.SetCaFile(caFile);
    auto client = RPCClient::Builder()
                      .WithServerOverride(host)
                      .WithHttpsTransport()
                      .WithCertificateValidationPolicy(policy)
                      .Build();
    return client->AsHttpClient()->GetAsync("/x");
  }

  static void ExpectAccepted(const qm::Task<HttpResponse>& task, const TestServer& server,
                             const std::string& what) {
    const auto error = FailureOf(task);
    ASSERT_FALSE(error) << what << ": " << qm::DescribeException(error);
    EXPECT_EQ(task.Get().body, "x") << what;
    // The count covers the server's whole life, so a server can take part in one accepted call
    // only, and refusals on it must be checked before that call.
    EXPECT_EQ(server.RequestCount(), 1u) << what;
  }

  // Refused in the handshake: a request failure wrapping TLS authentication, one level deep.
  static void ExpectRefused(const qm::Task<HttpResponse>& task, const TestServer& server,
                            const std::string& what) {
    const auto error = FailureOf(task);
    ASSERT_TRUE(Is<qm::http::HttpRequestError>(error))
        << what << ": " << qm::DescribeException(error);
    try {
      std::rethrow_exception(error);
    } catch (const qm::http::HttpRequestError& e) {
      EXPECT_TRUE(Is<qm::http::AuthenticationError>(e.Inner())) << what;
    }
    // No request arrived, so the connection was given up before any HTTP was sent.
    EXPECT_EQ(server.RequestCount(), 0u) << what;
  }

  int sdkInt = 33;
  TestCertificate ca = TestPki::MakeCa("Quillmarsh Test CA");
  // A pinned intermediate under a root that is neither pinned nor trusted.
  TestCertificate unpinnedRoot = TestPki::MakeCa("Unpinned Root");
  // Uses unpinnedRoot, so it must be declared after it: members are initialised in order of
  // declaration.
  TestCertificate intermediate = [this] {
    TestPki::LeafOptions options;
    options.names = {"Pinned Intermediate"};
    options.isCa = true;
    return TestPki::MakeLeaf(unpinnedRoot, options);
  }();
  qm::testing::TempFolder folder;
  int files = 0;
};

TEST_F(TlsPolicyTest, TheCertificateTableUnderTheStrictPolicy) {
  const auto otherCa = TestPki::MakeCa("Public CA");
  // A key that belongs to no issuer here. A leaf signed with it still names the real CA as its
  // issuer, but the signature doesn't match that CA's key.
  std::shared_ptr<EVP_PKEY> forgerKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
  TestPki::LeafOptions forged;
  forged.forgedSigner = forgerKey;
  TestPki::LeafOptions expired;
  expired.validity.notBefore = std::chrono::sys_days{std::chrono::year{2000} / 1 / 1};
  expired.validity.notAfter = std::chrono::sys_days{std::chrono::year{2001} / 1 / 1};
  // Left at the defaults, without the isCa that the pinned intermediate sets. The certificate made
  // from it is validly issued by the pinned CA, yet may not issue others.
  TestPki::LeafOptions notCa;
  const auto middle = Leaf(ca, {"middle.corp.test"}, notCa);

  {
    // No anchor is passed, so the trust store doesn't know the root and the pin alone admits the
    // chain.
    const auto server = Serve({Leaf(ca, {kGateway}), ca});
    ExpectAccepted(Get(*server, kGateway, Policy::ValidateQuillmarshHosts), *server, "pinned");
  }
  {
    // Publicly trusted but unpinned: refused for the company, accepted for an outside host.
    const auto server = Serve({Leaf(otherCa, {kGateway, kOutside}), otherCa});
    // Keeps lines of the earlier connection out of the log checks below.
    runtime.ClearLines();
    ExpectRefused(Get(*server, kGateway, Policy::ValidateQuillmarshHosts, &otherCa), *server,
                  "trusted but unpinned");
    EXPECT_TRUE(runtime.Logged("Root Cert(CN=Public CA,O=Quillmarsh Sandbox): " + otherCa.Sha1() +
                               ", host: gw.corp.test"));
    EXPECT_TRUE(runtime.Logged("Root Cert:false, ChainElements.Count:2 host: gw.corp.test"));
    // The same server and certificate as in the refusal above; only the host differs, so the pin
    // rule is what separates the two results.
    ExpectAccepted(Get(*server, kOutside, Policy::ValidateQuillmarshHosts, &otherCa), *server,
                   "outside host, trusted");
  }
  {
    const auto server = Serve({Leaf(intermediate, {kGateway}), intermediate, unpinnedRoot});
    ExpectAccepted(Get(*server, kGateway, Policy::ValidateQuillmarshHosts), *server,
                   "pinned intermediate");
  }
  // Each chain carries one defect in an otherwise pinned setup, so a refusal shows that a pin
  // doesn't excuse that defect.
  const std::pair<const char*, std::vector<TestCertificate>> refused[] = {
      {"forged leaf under the pinned intermediate",
       {Leaf(intermediate, {kGateway}, forged), intermediate, unpinnedRoot}},
      {"forged leaf with the real root appended", {Leaf(ca, {kGateway}, forged), ca}},
      {"expired leaf", {Leaf(ca, {kGateway}, expired), ca}},
      {"wrong name", {Leaf(ca, {"other.corp.test"}), ca}},
      {"signed by a non-CA", {Leaf(middle, {kGateway}), middle, ca}},
  };
  for (const auto& [what, chain] : refused) {
    const auto server = Serve(chain);
    ExpectRefused(Get(*server, kGateway, Policy::ValidateQuillmarshHosts), *server, what);
    // Trusting the root as well changes nothing.
    ExpectRefused(Get(*server, kGateway, Policy::ValidateQuillmarshHosts, &ca), *server, what);
  }
}

TEST_F(TlsPolicyTest, TrustAllAndLooseMeanTheStandardValidation) {
  // The leaf names both hosts, so neither refusal below can come from a name mismatch.
  const auto server = Serve({Leaf(ca, {kGateway, kOutside}), ca});
  // An unknown root is refused whatever the policy says.
  ExpectRefused(Get(*server, kOutside, Policy::TrustAll), *server, "TrustAll, unknown root");
  ExpectRefused(Get(*server, kGateway, Policy::Loose), *server, "Loose, unknown root");
  // Trusted by the store: accepted without pins, the company's host too.
  const auto other = Serve({Leaf(TestPki::MakeCa("x"), {kGateway}), ca});
  // The leaf was issued by another CA, "x". Sending the trusted CA beside it doesn't link the two,
  // so no path to an anchor exists.
  ExpectRefused(Get(*other, kGateway, Policy::TrustAll, &ca), *other, "TrustAll, forged chain");
  ExpectAccepted(Get(*server, kGateway, Policy::TrustAll, &ca), *server, "TrustAll, trusted");
}

class OldAndroidTlsTest : public TlsPolicyTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which builds the Java bridge with this level; set later,
    // the bridge would still report 33.
    sdkInt = 25;
    TlsPolicyTest::SetUp();
  }
};

TEST_F(OldAndroidTlsTest, BelowLevel26ThePolicyGivesWayToTheProcessWideStrictCheck) {
  RPCClient::InstallGlobalStrictQuillmarshCertificateValidation();
  const auto otherCa = TestPki::MakeCa("Public CA");
  const auto unpinned = Serve({Leaf(otherCa, {kGateway}), otherCa});
  // The anchor is in the store, so standard validation would accept this chain; the refusal shows
  // that the strict check decides. The pinned chain below is the reverse: no anchor, which Loose
  // refuses at level 33, yet accepted here.
  ExpectRefused(Get(*unpinned, kGateway, Policy::Loose, &otherCa), *unpinned,
                "Loose at level 25, unpinned");
  EXPECT_TRUE(runtime.Logged("Turning off custom resolver due to compatibility issues"));
  const auto pinned = Serve({Leaf(ca, {kGateway}), ca});
  ExpectAccepted(Get(*pinned, kGateway, Policy::Loose), *pinned, "Loose at level 25, pinned");
}

}  // namespace
}  // namespace Quillmarsh::RPC::testing
