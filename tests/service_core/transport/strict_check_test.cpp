/*
 * Feeds hand-built certificate chains to StrictCertificateCheck and compares its verdicts and log
 * lines, with no TLS or network involved. Element makes one certificate, Info joins certificates
 * and verification errors into the input, and Check holds the pins that the cases refer to. Times
 * hang on one fixed moment, so the results don't depend on the day of the run.
 */
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include "service_core/transport/strict_certificate_check.h"
#include "support/test_runtime.h"

namespace Quillmarsh::RPC {
namespace {

using qm::http::CertificateCheckInfo;
using qm::http::ChainElement;
using qm::http::ChainStatus;
using namespace std::chrono_literals;

const auto kNow = qm::Clock::UtcTime(std::chrono::sys_days{std::chrono::year{2030} / 6 / 1});

// The thumbprint doubles as the subject, so Element("ROOT", true) matches the pin "ROOT" and
// appears in logs as CN=ROOT. The expired flag only moves the end date; a case that wants the
// verifier's error passes it to Info as well.
ChainElement Element(std::string sha1, bool isCa, bool expired = false) {
  ChainElement element;
  // Has to come before the next line, which moves sha1 away.
  element.subject = "CN=" + sha1;
  element.thumbprintSha1 = std::move(sha1);
  element.isCa = isCa;
  element.notBefore = kNow - 24h * 365;
  element.notAfter = expired ? kNow : kNow + 24h * 365;  // the end itself is outside
  return element;
}

// Errors as (code, depth).
CertificateCheckInfo Info(std::string host, std::vector<ChainElement> chain,
                          std::vector<std::pair<int, int>> errors = {}) {
  CertificateCheckInfo info;
  info.host = std::move(host);
  info.verifiedAt = kNow;
  info.chain = std::move(chain);
  for (const auto& [code, depth] : errors)
    info.chainStatus.push_back({code, depth, "error"});
  // Derived from the list so that the two can't disagree. Name mismatch and missing certificate
  // are separate flags, which a test sets itself.
  info.chainErrors = !info.chainStatus.empty();
  return info;
}

// OpenSSL's code for a chain that ends in a self-signed root the trust store doesn't hold.
constexpr int kUnknownRoot = X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
constexpr int kExpired = X509_V_ERR_CERT_HAS_EXPIRED;

StrictCertificateCheck Check() {
  // In order: company domain, echo host, pinned roots, pinned intermediates, and roots that may be
  // expired.
  return StrictCertificateCheck({"corp.test", "echo.corp.test", {"ROOT"}, {"INTER"}, {"OLDROOT"}});
}

TEST(StrictCertificateCheckTest, CompanyHostsAreTheDomainsAndTheirSubdomains) {
  const auto check = Check();
  // A subdomain must be set off by a dot: "xcorp.test" ends in "corp.test" but is a different
  // domain.
  for (const char* host : {"corp.test", "gw.corp.test", "a.b.corp.test", "echo.corp.test"})
    EXPECT_TRUE(check.IsCompanyHost(host)) << host;
  for (const char* host : {"xcorp.test", "corp.test.evil", "", "127.0.0.1", "::1", "test"})
    EXPECT_FALSE(check.IsCompanyHost(host)) << host;
  const StrictCertificateCheck empty({"", "", {}, {}, {}});
  EXPECT_FALSE(empty.IsCompanyHost("corp.test"));
  EXPECT_FALSE(empty.IsCompanyHost(".test"));
}

struct Case {
  const char* name;
  CertificateCheckInfo info;
  bool accepted;
};

TEST(StrictCertificateCheckTest, VerdictsByHostChainAndErrors) {
  qm::testing::TestRuntime runtime;
  const auto leaf = Element("LEAF", false);
  const auto root = Element("ROOT", true);
  const auto other = Element("OTHER", true);
  // This input and the next carry no chain errors, so the flag alone has to cause the refusal.
  auto mismatch = Info("shop.example", {leaf, other});
  mismatch.nameMismatch = true;
  auto missing = Info("gw.corp.test", {});
  missing.noCertificate = true;
  // Error depths index the chain, with the leaf at 0. An outside host passes without errors, or
  // when the only one is the expiry of a listed root. A company host needs a pin as well: with
  // {leaf, ROOT}, an unknown root at depth 1 is forgiven, but a bad signature at depth 0 is not,
  // since the pin would then vouch for a leaf it never signed. A lone certificate is refused even
  // if it is pinned.
  const Case cases[] = {
      {"outside, clean", Info("shop.example", {leaf, other}), true},
      {"outside, name mismatch", mismatch, false},
      {"company, no certificate", missing, false},
      {"outside, unknown root", Info("shop.example", {leaf, other}, {{kUnknownRoot, 1}}), false},
      {"outside, listed expired root",
       Info("shop.example", {leaf, Element("OLDROOT", true, true)}, {{kExpired, 1}}), true},
      {"outside, unlisted expired root",
       Info("shop.example", {leaf, Element("OTHER", true, true)}, {{kExpired, 1}}), false},
      {"outside, expired leaf",
       Info("shop.example", {Element("LEAF", false, true), other}, {{kExpired, 0}}), false},
      {"company, pinned root not in the store",
       Info("gw.corp.test", {leaf, root}, {{kUnknownRoot, 1}}), true},
      {"company, clean but unpinned", Info("gw.corp.test", {leaf, other}), false},
      {"company, forged leaf under the pinned root",
       Info("gw.corp.test", {leaf, root},
            {{X509_V_ERR_CERT_SIGNATURE_FAILURE, 0}, {kUnknownRoot, 1}}),
       false},
      {"company, expired leaf under the pinned root",
       Info("gw.corp.test", {Element("LEAF", false, true), root},
            {{kExpired, 0}, {kUnknownRoot, 1}}),
       false},
      {"company, leaf signed by a non-CA under the pinned root",
       Info("gw.corp.test", {leaf, Element("MIDDLE", false), root},
            {{X509_V_ERR_INVALID_CA, 1}, {kUnknownRoot, 2}}),
       false},
      {"company, pinned intermediate, unknown root",
       Info("gw.corp.test", {leaf, Element("INTER", true), other}, {{kUnknownRoot, 2}}), true},
      {"company, pinned intermediate above a broken link",
       Info("gw.corp.test", {leaf, Element("INTER", true), other},
            {{X509_V_ERR_CERT_SIGNATURE_FAILURE, 0}}),
       false},
      {"company, pinned root above a pinned-but-expired intermediate",
       Info("gw.corp.test", {leaf, Element("INTER", true, true), root}, {{kExpired, 1}}), false},
      {"company, listed expired root over the pinned root",
       Info("gw.corp.test", {leaf, root, Element("OLDROOT", true, true)}, {{kExpired, 2}}), true},
      {"company, one element", Info("gw.corp.test", {root}), false},
      {"company by the echo host", Info("x.echo.corp.test", {leaf, root}), true},
  };
  const auto check = Check();
  for (const auto& c : cases)
    EXPECT_EQ(check(c.info), c.accepted) << c.name;
}

TEST(StrictCertificateCheckTest, RefusalsOfShortChainsSayWhatTheRootWas) {
  qm::testing::TestRuntime runtime;
  const auto check = Check();
  // Two elements give both lines, the root's identity and the count; the single element below
  // gives only the count.
  EXPECT_FALSE(check(Info("gw.corp.test", {Element("LEAF", false), Element("OTHER", true)})));
  EXPECT_TRUE(runtime.Logged("Log: Root Cert(CN=OTHER): OTHER, host: gw.corp.test"));
  EXPECT_TRUE(runtime.Logged("Log: Root Cert:false, ChainElements.Count:2 host: gw.corp.test"));
  // Cleared so that the absence checked below concerns the second refusal only. The parenthesis in
  // "Root Cert(" tells the identity line from "Root Cert:false".
  runtime.ClearLines();
  EXPECT_FALSE(check(Info("gw.corp.test", {Element("ROOT", true)})));
  EXPECT_TRUE(runtime.Logged("Root Cert:false, ChainElements.Count:1 host: gw.corp.test"));
  EXPECT_FALSE(runtime.Logged("Root Cert("));
  runtime.ClearLines();
  // Three elements without the intermediate are refused without a word.
  EXPECT_FALSE(check(Info("gw.corp.test",
                          {Element("LEAF", false), Element("MID", true), Element("OTHER", true)})));
  EXPECT_TRUE(runtime.Lines().empty());
}

}  // namespace
}  // namespace Quillmarsh::RPC
