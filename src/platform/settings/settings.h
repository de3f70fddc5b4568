#pragma once

// Every host name, URL, certificate pin, key text and IV text of the system, in one record that
// the embedder supplies: the sandbox fills its own values, and the host's `--settings FILE`
// replaces the keys that the file has. The keys and their meaning are listed in
// docs/settings.md. Settings never come from preferences or app parameters.
//
// Install the record before first use with `Settings::Install`; any thread then reads it through
// `Settings::Current()`, which never changes for the life of the runtime. Without an installed
// record, `Current()` gives the defaults.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/fields.h"

namespace qm {

class Runtime;

struct Settings {
  // Launcher gateways and hosts.
  std::string releaseUrl;     // production API gateway, HTTPS
  std::string consoleUrl;     // test API gateway, HTTPS
  std::string releaseMsgUrl;  // production message broker, host only
  std::string consoleMsgUrl;  // test message broker, host only
  std::string localUrl;       // local test server
  std::string localLoadUrl;   // developer file server; its path is "/StreamingAssets/"
  std::string captivePortalUrl;

  // Trust: the company's hosts are accepted by these pins alone.
  std::string companyDomain;  // main domain; empty matches no host
  std::vector<std::string> trustedRootCertHashes;
  std::vector<std::string> trustedIntermediateCertHashes;
  std::vector<std::string> expiredRootCertHashes;
  std::string caFile;  // extra trust anchors (PEM) for hosts outside the pins
  // "host:port" to "address:port": redirects the connection only; names and pins stay real.
  std::map<std::string, std::string> addressMap;

  // Name resolution over HTTPS.
  std::string resolverHost;
  std::int32_t resolverPort = 17233;
  std::string echoHost;  // the service core's test echo host
  std::string httpDnsAccountId;
  std::string httpDnsAccessKeyId;
  std::string httpDnsAccessKeySecret;

  // Key and IV texts of files and messages.
  std::string configKey;  // distribution configuration, 6 characters
  std::string cipherIv;   // the process-wide DES IV, 8 characters
  std::string projectKey = "lumen_vaultbox";
  std::string messageKey;     // page messages' "promote_custom_data", 16 characters
  std::string orderCacheKey;  // "OCahce.txt", 8 characters
  std::string recorderKey = "ledger_chronicles";  // purchase records file
  std::string realNameCacheKey;  // real-name and minors' caches; the first 8 characters are used
  // Read by nothing: the text XOR cipher's position term is fixed. Kept so that settings files
  // that name it still load.
  std::int32_t xorPositionStep = 0;

  // Accounts.
  std::string accountsUrl;         // production accounts endpoint, HTTPS
  std::string accountsTestUrl;     // internal test accounts endpoint, plain HTTP
  std::string internalTestDomain;  // empty matches no host
  // Keyword of an e-mail domain to its webmail page, tried in this order.
  std::vector<std::pair<std::string, std::string>> webmailUrls;
  std::string searchUrl;
  std::string cloudSaveWebUrl;

  // Real-name verification and minors' limits.
  // Identity-check gateways: "https://" and a lower-case host name ending ".com" (both external
  // ones), ".corp" (internal) or ".tech" (test); a trailing "/" is allowed.
  std::string chinaExternalGatewayUrl;
  std::string vietnamExternalGatewayUrl;
  std::string internalGatewayUrl;
  std::string testGatewayUrl;
  std::string svrUrlHost;     // content host of the holiday calendar, path "/game"
  std::string svrUrlDevHost;  // its test host, path "/game-test"

  // Web view, the app and the outside SDKs.
  std::string webViewMessageScheme;
  std::string packageId = "com.quillmarsh.sample";
  std::string versionName = "1.0.0";     // digits and dots; without the dots it fits int32
  std::string crashReporterDebugSwitch;  // names of the two debug switches
  std::string analyticsDebugSwitch;
  std::string consentWrapperClass;  // Java class of the consent SDK's wrapper
  std::string adSdkClass;           // Java class of the ad SDK
  std::int32_t consentDebugGeography = 0;
  std::int32_t adBannerPosition = 0;

  static constexpr auto kFields =
      json::Fields(
          json::NotNull("releaseUrl", &Settings::releaseUrl),
          json::NotNull("consoleUrl", &Settings::consoleUrl),
          json::NotNull("releaseMsgUrl", &Settings::releaseMsgUrl),
          json::NotNull("consoleMsgUrl", &Settings::consoleMsgUrl),
          json::NotNull("localUrl", &Settings::localUrl),
          json::NotNull("localLoadUrl", &Settings::localLoadUrl),
          json::NotNull("captivePortalUrl", &Settings::captivePortalUrl),
          json::NotNull("companyDomain", &Settings::companyDomain),
          json::NotNull("trustedRootCertHashes", &Settings::trustedRootCertHashes),
          json::NotNull("trustedIntermediateCertHashes", &Settings::trustedIntermediateCertHashes),
          json::NotNull("expiredRootCertHashes", &Settings::expiredRootCertHashes),
          json::NotNull("caFile", &Settings::caFile),
          json::NotNull("addressMap", &Settings::addressMap),
          json::NotNull("resolverHost", &Settings::resolverHost),
          json::NotNull("resolverPort", &Settings::resolverPort),
          json::NotNull("echoHost", &Settings::echoHost),
          json::NotNull("httpDnsAccountId", &Settings::httpDnsAccountId),
          json::NotNull("httpDnsAccessKeyId", &Settings::httpDnsAccessKeyId),
          json::NotNull("httpDnsAccessKeySecret", &Settings::httpDnsAccessKeySecret),
          json::NotNull("configKey", &Settings::configKey),
          json::NotNull("cipherIv", &Settings::cipherIv),
          json::NotNull("projectKey", &Settings::projectKey),
          json::NotNull("messageKey", &Settings::messageKey),
          json::NotNull("orderCacheKey", &Settings::orderCacheKey),
          json::NotNull("recorderKey", &Settings::recorderKey),
          json::NotNull("realNameCacheKey", &Settings::realNameCacheKey),
          json::NotNull("xorPositionStep", &Settings::xorPositionStep),
          json::NotNull("accountsUrl", &Settings::accountsUrl),
          json::NotNull("accountsTestUrl", &Settings::accountsTestUrl),
          json::NotNull("internalTestDomain", &Settings::internalTestDomain),
          json::NotNull("webmailUrls", &Settings::webmailUrls),
          json::NotNull("searchUrl", &Settings::searchUrl),
          json::NotNull("cloudSaveWebUrl", &Settings::cloudSaveWebUrl),
          json::NotNull("chinaExternalGatewayUrl", &Settings::chinaExternalGatewayUrl),
          json::NotNull("vietnamExternalGatewayUrl", &Settings::vietnamExternalGatewayUrl),
          json::NotNull("internalGatewayUrl", &Settings::internalGatewayUrl),
          json::NotNull("testGatewayUrl", &Settings::testGatewayUrl),
          json::NotNull("svrUrlHost", &Settings::svrUrlHost),
          json::NotNull("svrUrlDevHost", &Settings::svrUrlDevHost),
          json::NotNull("webViewMessageScheme", &Settings::webViewMessageScheme),
          json::NotNull("packageId", &Settings::packageId),
          json::NotNull("versionName", &Settings::versionName),
          json::NotNull("crashReporterDebugSwitch", &Settings::crashReporterDebugSwitch),
          json::NotNull("analyticsDebugSwitch", &Settings::analyticsDebugSwitch),
          json::NotNull("consentWrapperClass", &Settings::consentWrapperClass),
          json::NotNull("adSdkClass", &Settings::adSdkClass),
          json::NotNull("consentDebugGeography", &Settings::consentDebugGeography),
          json::NotNull("adBannerPosition", &Settings::adBannerPosition))
          .Named("Quillmarsh.Settings")
          .RejectUnknown()
          .ExactKeys();

  // The current runtime's settings; throws `MissingObjectError` without a runtime.
  static const Settings& Current();
  // Makes `settings` the runtime's; throws `InvalidOperationError` when the runtime already has
  // settings (installed, or read through `Current()`).
  static const Settings& Install(Runtime& runtime, Settings settings);

  // The defaults with the keys of the JSON object `text` replaced. `source` names the file in
  // errors: an unknown key, a value of the wrong type or an invalid value throw
  // `json::ShapeError`, text that is not JSON `json::SyntaxError`.
  static Settings FromJson(std::string_view text, std::string_view source = "settings");
  static Settings FromFile(const std::filesystem::path& path);

  // Replaces the keys that the JSON object `text` has, and answers them in order. Nothing
  // changes when it throws.
  std::vector<std::string> Apply(std::string_view text, std::string_view source = "settings");
  std::vector<std::string> ApplyFile(const std::filesystem::path& path);

  // The record as indented JSON, every key included: the form that `FromJson` reads.
  std::string ToJson() const;

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace qm
