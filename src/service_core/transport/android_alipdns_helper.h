#pragma once

// The Android side of HTTP-DNS: each operation is one static call on the Java class
// "com.quillmarsh.sdk.wrapper.AlipdnsWrapper" through the runtime's Java bridge. A thread other
// than the main thread is attached to the VM around each call and detached after it, when this
// call attached it.
//
// When the class is not there (or no bridge is), no call is made: settings do nothing, queries
// answer their defaults and lookups answer null; the class is looked up again next time. Every
// operation runs on the calling thread; the task-returning ones are complete when they return,
// and an error faults the task instead of being thrown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/async/task.h"
#include "platform/java/java_value.h"
#include "service_core/transport/domain_info.h"

namespace qm::json {
class Value;
}

namespace Alibaba::pdns::Android {

using Text = std::optional<std::string>;
using AddressList = std::optional<std::vector<std::string>>;

class AndroidAlipdnsHelper {
 public:
  static constexpr std::string_view kWrapperClass = "com.quillmarsh.sdk.wrapper.AlipdnsWrapper";
  static constexpr std::string_view HTTP = "http";
  static constexpr std::string_view HTTPS = "https";
  static constexpr std::string_view QTYPE_IPV4 = "1";
  static constexpr std::string_view QTYPE_IPV6 = "28";

  // The main thread is never attached or detached here. Until one is recorded, the runtime's
  // main thread counts.
  static void SetMainThreadId(std::thread::id threadId);
  static void InitMainThread();
  // True when this call attached the thread (never on the main thread).
  static bool TryAttachToJvm();
  // The class, or a null class (logged) when it is not there.
  static qm::java::JavaClass getAliDnsWrapper();
  static DomainInfo GetDomainInfoByJObject(const qm::json::Value& value);

  // Settings.
  static void setAccountId(const std::string& accountId);
  static void setAccessKeyId(const Text& accessKeyId);
  static void setAccesskeySecret(const Text& secret);
  static void setCacheEnable(bool enable);
  static void setSchedulePrefetchEnable(bool enable);
  static void setSpeedTestEnable(bool enable);
  static void setCacheCountLimit(std::int32_t limit);
  static void setShortEnable(bool enable);
  static void setIpv6Enable(bool enable);
  static void setMaxCacheTTL(std::int32_t ttl);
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
  // Under the Java method's own names.
  static void setEnableSpeedTest(bool enable);
  static void setEnableCache(bool enable);
  static void setEnableShort(bool enable);
  static void setMaxTtlCache(std::int32_t ttl);
  static void setEnableSchedulePrefetch(bool enable);
  // "http" for a null or empty text.
  static void setSchemaType(const Text& scheme);

  // Queries.
  static Text getAccessKeySecret();
  static Text getAccessKeyId();
  static Text getSchemaType();
  static Text getAccountId();
  static Text getRequestReportInfo();  // "" without the class
  static bool isEnableSpeedTest();
  static bool ispEnable();
  static bool getEnableCache();
  static bool iSEnableShort();
  static bool isEnableIPv6();
  static bool isEnableSchedulePrefetch();
  static std::int32_t getMaxNegativeCache();
  static std::int32_t getMaxTtlCache();
  static std::int32_t getSpeedPort();
  static std::int32_t getMinTtlCache();

  // Lookups. A Java error is thrown (or faults the task), except for `getIPsV4ByHost`, which
  // logs it and answers null; a null Java answer is an empty list.
  static AddressList getIpsByCacheWithDomain(const std::string& host, bool expiredIPEnabled);
  static AddressList getIpv4ByCacheWithDomain(const std::string& host, bool expiredIPEnabled);
  static AddressList getIpv6ByCacheWithDomain(const std::string& host, bool expiredIPEnabled);
  static qm::Task<AddressList> getIpsByHost(const std::string& hostName);
  static AddressList getIPsV4ByHost(const std::string& hostName);
  static qm::Task<AddressList> getIPsV6ByHost(const std::string& hostName);
  static qm::Task<Text> getIPV4ByHost(const std::string& hostName);
  static qm::Task<Text> getIPV6ByHost(const std::string& hostName);
  static qm::Task<std::optional<DomainInfo>> getIPV4DInfoByUrl(const std::string& url);
  static qm::Task<std::optional<DomainInfo>> getIPV6DInfoByUrl(const std::string& url);
  static qm::Task<std::optional<std::vector<DomainInfo>>> getIPsV4DInfoByUrl(
      const std::string& url);
  static qm::Task<std::optional<std::vector<DomainInfo>>> getIPsV6DInfoByUrl(
      const std::string& url);

  // ";"-separated addresses, empty pieces dropped.
  static std::vector<std::string> SplitAddresses(const Text& answer);
  // The hosts with ";" between them.
  static std::string JoinHosts(const std::vector<std::string>& hosts);
};

}  // namespace Alibaba::pdns::Android
