/*
 * Static front of the Java DNS resolver: nearly every operation goes straight to
 * `AndroidAlipdnsHelper` on the calling thread. Two do work of their own. The API level check
 * attaches the thread to the Java VM if needed, reads the level and undoes its own attachment, and
 * `IsSupportedPDNS` keeps the first answer. `getIPsV4ByHost` hands its lookup to
 * `NoMainThreadRunner`, so the caller does not wait for the Java call.
 */
#include "service_core/transport/alipdns_helper.h"

#include "platform/async/lazy.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/java/java_bridge.h"
#include "service_core/transport/no_main_thread_runner.h"

namespace Alibaba::pdns {
namespace {

using Android::AndroidAlipdnsHelper;

// The API level check, made by the first reader; the others wait for it.
struct OsSupport {
  // The check turns a failed read into false, so a failure on the first read also stays the answer
  // for as long as this state lives.
  qm::Lazy<bool> supported{[] { return AlipdnsHelper::GetOsVersionIsSupported(); }};
};

std::string ThreadNumber() {
  return std::to_string(qm::CurrentThreadNumber());
}

}  // namespace

bool AlipdnsHelper::IsSupportedPDNS() {
  return qm::Runtime::Current().Get<OsSupport>().supported.Value();
}

bool AlipdnsHelper::GetOsVersionIsSupported() {
  // Declared outside the `try` because the detach after it needs both the bridge and the flag.
  // `bridge` is assigned before `attached` can become true, so the detach never meets a null
  // pointer.
  qm::java::JavaBridge* bridge = nullptr;
  bool attached = false;
  bool supported = false;
  try {
    bridge = &qm::java::JavaBridge::Current();
    // True only when this very call attached the thread. On the main thread, or on one attached
    // earlier, it is false, and the attachment is left to whoever made it.
    attached = AndroidAlipdnsHelper::TryAttachToJvm();
    const auto version = bridge->FindClass("android.os.Build$VERSION");
    // Level 25 (Android 7.1) gives false, level 26 (Android 8.0) gives true.
    supported = bridge->GetStatic<std::int32_t>(version, "SDK_INT") > 25;
  } catch (...) {
    // The error may come after the attach, so it is caught here and control still reaches the
    // detach below.
    supported = false;
  }
  // What the check attached is detached again: a native thread that ends while attached brings
  // the Java VM down, and the first read may come from a pool or I/O thread.
  if (attached) {
    // A failed detach is logged and leaves the answer as it was read.
    try {
      bridge->DetachCurrentThread();
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "HTTP-DNS: detaching after the API level check");
    }
  }
  return supported;
}

// The recorded thread is the one that Java calls treat as attached already, so it must be the real
// main thread.
void AlipdnsHelper::SetMainThreadId(std::thread::id threadId) {
  AndroidAlipdnsHelper::SetMainThreadId(threadId);
}

void AlipdnsHelper::setAccountId(const std::string& accountId) {
  AndroidAlipdnsHelper::setAccountId(accountId);
}
void AlipdnsHelper::setTimeout(std::int32_t) {}

void AlipdnsHelper::setAccessKeyId(const Text& accessKeyId) {
  AndroidAlipdnsHelper::setAccessKeyId(accessKeyId);
}
void AlipdnsHelper::setAccesskeySecret(const Text& secret) {
  AndroidAlipdnsHelper::setAccesskeySecret(secret);
}
void AlipdnsHelper::setCacheEnable(bool enable) {
  AndroidAlipdnsHelper::setCacheEnable(enable);
}
void AlipdnsHelper::setSchedulePrefetchEnable(bool enable) {
  AndroidAlipdnsHelper::setSchedulePrefetchEnable(enable);
}
void AlipdnsHelper::setSpeedTestEnable(bool enable) {
  AndroidAlipdnsHelper::setSpeedTestEnable(enable);
}
void AlipdnsHelper::setCacheCountLimit(std::int32_t limit) {
  AndroidAlipdnsHelper::setCacheCountLimit(limit);
}
void AlipdnsHelper::setShortEnable(bool enable) {
  AndroidAlipdnsHelper::setShortEnable(enable);
}
// Ends in the same Java setter as `setEnableIPv6` below, so the later of the two calls decides.
void AlipdnsHelper::setIpv6Enable(bool enable) {
  AndroidAlipdnsHelper::setIpv6Enable(enable);
}
void AlipdnsHelper::setMaxCacheTTL(std::int32_t ttl) {
  AndroidAlipdnsHelper::setMaxCacheTTL(ttl);
}
void AlipdnsHelper::setScheme(std::int32_t scheme) {
  AndroidAlipdnsHelper::setScheme(scheme);
}
void AlipdnsHelper::setPreloadDomains(const std::vector<std::string>& hosts) {
  AndroidAlipdnsHelper::setPreloadDomains(hosts);
}
void AlipdnsHelper::setPreloadDomainsV4(const std::vector<std::string>& hosts) {
  AndroidAlipdnsHelper::setPreloadDomainsV4(hosts);
}
void AlipdnsHelper::setPreloadDomainsV6(const std::vector<std::string>& hosts) {
  AndroidAlipdnsHelper::setPreloadDomainsV6(hosts);
}
void AlipdnsHelper::setIspEnable(bool enable) {
  AndroidAlipdnsHelper::setIspEnable(enable);
}
void AlipdnsHelper::setSpeedPort(std::int32_t port) {
  AndroidAlipdnsHelper::setSpeedPort(port);
}
void AlipdnsHelper::setMaxNegativeCache(std::int32_t count) {
  AndroidAlipdnsHelper::setMaxNegativeCache(count);
}
void AlipdnsHelper::setEnableLogger(bool enable) {
  AndroidAlipdnsHelper::setEnableLogger(enable);
}
void AlipdnsHelper::setEnableIPv6(bool enable) {
  AndroidAlipdnsHelper::setEnableIPv6(enable);
}
void AlipdnsHelper::setMinTtlCache(std::int32_t ttl) {
  AndroidAlipdnsHelper::setMinTtlCache(ttl);
}

// Without the Java class the text getters give null, except `getRequestReportInfo`, which gives an
// empty text; the flags give false and the numbers 0.
Text AlipdnsHelper::getAccessKeySecret() {
  return AndroidAlipdnsHelper::getAccessKeySecret();
}
Text AlipdnsHelper::getAccessKeyId() {
  return AndroidAlipdnsHelper::getAccessKeyId();
}
Text AlipdnsHelper::getSchemaType() {
  return AndroidAlipdnsHelper::getSchemaType();
}
Text AlipdnsHelper::getAccountId() {
  return AndroidAlipdnsHelper::getAccountId();
}
Text AlipdnsHelper::getRequestReportInfo() {
  return AndroidAlipdnsHelper::getRequestReportInfo();
}
bool AlipdnsHelper::isEnableSpeedTest() {
  return AndroidAlipdnsHelper::isEnableSpeedTest();
}
bool AlipdnsHelper::ispEnable() {
  return AndroidAlipdnsHelper::ispEnable();
}
bool AlipdnsHelper::getEnableCache() {
  return AndroidAlipdnsHelper::getEnableCache();
}
bool AlipdnsHelper::iSEnableShort() {
  return AndroidAlipdnsHelper::iSEnableShort();
}
bool AlipdnsHelper::isEnableIPv6() {
  return AndroidAlipdnsHelper::isEnableIPv6();
}
bool AlipdnsHelper::isEnableSchedulePrefetch() {
  return AndroidAlipdnsHelper::isEnableSchedulePrefetch();
}
std::int32_t AlipdnsHelper::getMaxNegativeCache() {
  return AndroidAlipdnsHelper::getMaxNegativeCache();
}
std::int32_t AlipdnsHelper::getMaxTtlCache() {
  return AndroidAlipdnsHelper::getMaxTtlCache();
}
std::int32_t AlipdnsHelper::getSpeedPort() {
  return AndroidAlipdnsHelper::getSpeedPort();
}

// The cache lookups call Java directly and return a plain list: null when the Java class is not
// there, empty when Java answers null.
AddressList AlipdnsHelper::getIpsByCacheWithDomain(const std::string& host, bool expiredIPEnabled) {
  return AndroidAlipdnsHelper::getIpsByCacheWithDomain(host, expiredIPEnabled);
}
AddressList AlipdnsHelper::getIpv4ByCacheWithDomain(const std::string& host,
                                                    bool expiredIPEnabled) {
  return AndroidAlipdnsHelper::getIpv4ByCacheWithDomain(host, expiredIPEnabled);
}
AddressList AlipdnsHelper::getIpv6ByCacheWithDomain(const std::string& host,
                                                    bool expiredIPEnabled) {
  return AndroidAlipdnsHelper::getIpv6ByCacheWithDomain(host, expiredIPEnabled);
}

// The returned task is already complete: the Java call runs before this returns and blocks the
// caller for its length. That is also why passing the local `hostName` by reference is enough.
qm::Task<AddressList> AlipdnsHelper::getIpsByHost(std::string hostName) {
  return AndroidAlipdnsHelper::getIpsByHost(hostName);
}

qm::Task<AddressList> AlipdnsHelper::getIPsV4ByHost(std::string hostName) {
  auto& runner = AliPDNS::NoMainThreadRunner::Instance();
  // Runs before every hand-over, so `Init` has to accept repeated calls.
  runner.Init();
  // Logged on the caller's thread; the line inside the lambda logs the thread that does the
  // lookup, so the log shows the change of thread.
  qm::Log::Info("getIPsV4ByHost 线程ID" + ThreadNumber());
  // The name is moved into the lambda because this function can return before the lookup starts.
  return runner.RunAsync([hostName = std::move(hostName)] {
    qm::Log::Info("线程ID" + ThreadNumber());
    // This overload catches its own errors, so a failed Java call arrives as a null list, not as a
    // failed task.
    return AndroidAlipdnsHelper::getIPsV4ByHost(hostName);
  });
}

// Unlike the IPv4 list lookup above, this runs at once on the calling thread.
qm::Task<AddressList> AlipdnsHelper::getIPsV6ByHost(std::string hostName) {
  return AndroidAlipdnsHelper::getIPsV6ByHost(hostName);
}
// Easily confused with `getIPsV4ByHost`: this one returns Java's answer as one text, without
// splitting it at ";".
qm::Task<Text> AlipdnsHelper::getIPV4ByHost(std::string hostName) {
  return AndroidAlipdnsHelper::getIPV4ByHost(hostName);
}
qm::Task<Text> AlipdnsHelper::getIPV6ByHost(std::string hostName) {
  return AndroidAlipdnsHelper::getIPV6ByHost(hostName);
}
qm::Task<std::optional<DomainInfo>> AlipdnsHelper::getIPV4DInfoByUrl(std::string url) {
  return AndroidAlipdnsHelper::getIPV4DInfoByUrl(url);
}
qm::Task<std::optional<DomainInfo>> AlipdnsHelper::getIPV6DInfoByUrl(std::string url) {
  return AndroidAlipdnsHelper::getIPV6DInfoByUrl(url);
}
// Null means that there was no answer; an answer that could not be parsed gives an empty or
// shortened list.
qm::Task<std::optional<std::vector<DomainInfo>>> AlipdnsHelper::getIPsV4DInfoByUrl(
    std::string url) {
  return AndroidAlipdnsHelper::getIPsV4DInfoByUrl(url);
}
qm::Task<std::optional<std::vector<DomainInfo>>> AlipdnsHelper::getIPsV6DInfoByUrl(
    std::string url) {
  return AndroidAlipdnsHelper::getIPsV6DInfoByUrl(url);
}

}  // namespace Alibaba::pdns
