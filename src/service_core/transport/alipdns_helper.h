#pragma once

// HTTP-DNS: host names resolved by the company's Java resolver instead of the system's. The
// transport asks `IsSupportedPDNS` once when it is made and `getIPsV4ByHost` for each new
// connection; the rest is offered to the game module (the resolver's settings, cached lookups,
// IPv6, lookups with details, preloading).
//
// `getIPsV4ByHost` may be called from any thread: the lookups run one at a time, in order, on
// the runner's thread, and its task completes there. Every other operation runs on the calling
// thread (see `AndroidAlipdnsHelper`, where each one is described).

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "service_core/transport/android_alipdns_helper.h"

namespace Alibaba::pdns {

using Android::AddressList;
using Android::Text;

class AlipdnsHelper {
 public:
  // True on Android API level 26 and later; read once, then kept for the runtime's life.
  static bool IsSupportedPDNS();
  // The same check, made anew: "SDK_INT" of "android.os.Build$VERSION" above 25. Any error is
  // false. A thread that the check attached is detached again.
  static bool GetOsVersionIsSupported();
  static void SetMainThreadId(std::thread::id threadId);

  // Reports only what is missing: the Java class takes its account from its own configuration.
  static void setAccountId(const std::string& accountId);
  // Lookups have no time-out of their own: this does nothing.
  static void setTimeout(std::int32_t timeout);

  static void setAccessKeyId(const Text& accessKeyId);
  static void setAccesskeySecret(const Text& secret);
  static void setCacheEnable(bool enable);
  static void setSchedulePrefetchEnable(bool enable);
  static void setSpeedTestEnable(bool enable);
  static void setCacheCountLimit(std::int32_t limit);
  static void setShortEnable(bool enable);
  static void setIpv6Enable(bool enable);
  static void setMaxCacheTTL(std::int32_t ttl);
  // 1 is "https"; anything else "http".
  static void setScheme(std::int32_t scheme);
  static void setPreloadDomains(const std::vector<std::string>& hosts);
  static void setPreloadDomainsV4(const std::vector<std::string>& hosts);
  static void setPreloadDomainsV6(const std::vector<std::string>& hosts);
  static void setIspEnable(bool enable);
  static void setSpeedPort(std::int32_t port);
  static void setMaxNegativeCache(std::int32_t count);
  static void setEnableLogger(bool enable);
  static void setEnableIPv6(bool enable);
  static void setMinTtlCache(std::int32_t ttl);

  static Text getAccessKeySecret();
  static Text getAccessKeyId();
  static Text getSchemaType();
  static Text getAccountId();
  static Text getRequestReportInfo();
  static bool isEnableSpeedTest();
  static bool ispEnable();
  static bool getEnableCache();
  static bool iSEnableShort();
  static bool isEnableIPv6();
  static bool isEnableSchedulePrefetch();
  static std::int32_t getMaxNegativeCache();
  static std::int32_t getMaxTtlCache();
  static std::int32_t getSpeedPort();

  static AddressList getIpsByCacheWithDomain(const std::string& host, bool expiredIPEnabled);
  static AddressList getIpv4ByCacheWithDomain(const std::string& host, bool expiredIPEnabled);
  static AddressList getIpv6ByCacheWithDomain(const std::string& host, bool expiredIPEnabled);
  static qm::Task<AddressList> getIpsByHost(std::string hostName);
  // On the runner's thread; null without the class or on a Java error, empty for a null answer.
  // Cancelled when the runner stops first.
  static qm::Task<AddressList> getIPsV4ByHost(std::string hostName);
  static qm::Task<AddressList> getIPsV6ByHost(std::string hostName);
  static qm::Task<Text> getIPV4ByHost(std::string hostName);
  static qm::Task<Text> getIPV6ByHost(std::string hostName);
  static qm::Task<std::optional<DomainInfo>> getIPV4DInfoByUrl(std::string url);
  static qm::Task<std::optional<DomainInfo>> getIPV6DInfoByUrl(std::string url);
  static qm::Task<std::optional<std::vector<DomainInfo>>> getIPsV4DInfoByUrl(std::string url);
  static qm::Task<std::optional<std::vector<DomainInfo>>> getIPsV6DInfoByUrl(std::string url);
};

}  // namespace Alibaba::pdns
