/*
 * Calls the static methods of a Java resolver class and turns their answers into C++ values. Each
 * settings, query or lookup call makes a `JavaCall`, which attaches the thread where needed, finds
 * the class through `LookUpWrapper` and detaches on scope exit. The class handle and the main
 * thread's id are shared state behind one lock. A missing bridge or class is no error: setters do
 * nothing and the others return a fallback. The lookups that return tasks do their work before
 * returning, so their tasks are already complete.
 */
#include "service_core/transport/android_alipdns_helper.h"

#include <mutex>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/java/java_bridge.h"
#include "platform/json/parser.h"
#include "platform/text/strings.h"

namespace Alibaba::pdns::Android {
namespace {

using qm::java::JavaBridge;
using qm::java::JavaClass;
using qm::java::JavaString;

// Process-wide state of the Java side: the class handle, once found, and the main thread.
struct HelperState {
  // Guards both fields below.
  std::mutex lockObject;
  // Empty until a lookup succeeds. A failed lookup is not remembered, so the next call tries
  // again.
  JavaClass wrapper;
  // While unset, the runtime decides which thread is the main one.
  std::optional<std::thread::id> mainThreadId;
};

HelperState& State() {
  return qm::Runtime::Current().Get<HelperState>();
}

// A recorded id overrides the runtime's own answer: once thread A is recorded, A gives true and
// any other thread false. The id is copied under the lock, and the comparison needs no lock.
bool OnMainThread() {
  auto& state = State();
  std::optional<std::thread::id> recorded;
  {
    std::lock_guard lock(state.lockObject);
    recorded = state.mainThreadId;
  }
  if (recorded) return *recorded == std::this_thread::get_id();
  return qm::Runtime::Current().IsMainThread();
}

// Turns the exception for a missing bridge into a null pointer that callers test.
JavaBridge* TryBridge() {
  try {
    return &JavaBridge::Current();
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "HTTP-DNS: no Java bridge");
    return nullptr;
  }
}

// The lock is held during the search, so threads that arrive together search one after another and
// the later ones find the stored handle. The calling thread should be attached by now, which is
// why `JavaCall` attaches in its constructor.
JavaClass LookUpWrapper(JavaBridge& bridge) {
  auto& state = State();
  std::lock_guard lock(state.lockObject);
  if (state.wrapper) return state.wrapper;
  try {
    auto found = bridge.TryFindClass(AndroidAlipdnsHelper::kWrapperClass);
    // Both the handle and the reference inside it must be there before it is stored, since a
    // stored handle is returned without another search.
    if (found && found.Raw() != nullptr) {
      state.wrapper = found;
      return found;
    }
    qm::Log::Error("HTTP-DNS: the Java class " + std::string(AndroidAlipdnsHelper::kWrapperClass) +
                   " is not there");
  } catch (...) {
    qm::Log::Exception(std::current_exception(),
                       "HTTP-DNS: looking up " + std::string(AndroidAlipdnsHelper::kWrapperClass));
  }
  // The empty handle is what callers test for; the reason has been logged above.
  return {};
}

// One Java call: the thread attached for its length unless it is the main thread or attached
// already, and detached after it only when this call attached it.
class JavaCall {
 public:
  // The main thread is taken to be attached already and gets no attachment. A wrong id given to
  // `SetMainThreadId` would therefore send an unattached thread into Java.
  JavaCall() : bridge_(TryBridge()) {
    if (bridge_ && !OnMainThread()) attachment_.emplace(*bridge_);
  }

  JavaClass Wrapper() { return bridge_ ? LookUpWrapper(*bridge_) : JavaClass(); }
  // Dereferences without a check: use it only after `Wrapper()` has returned a class, which proves
  // that the bridge exists.
  JavaBridge& Bridge() { return *bridge_; }
  // Ends the attachment before the call's result is worked on.
  void Detach() { attachment_.reset(); }

 private:
  JavaBridge* bridge_;
  // Empty on the main thread and when there is no bridge. Declared after `bridge_`, so the
  // constructor can use the bridge to fill it.
  std::optional<qm::java::ThreadAttachment> attachment_;
};

// `fallback` covers only a missing bridge or class. An exception from the Java call itself is not
// caught here and reaches the caller.
template <class R, class... A>
R CallOr(R fallback, std::string_view method, A&&... args) {
  JavaCall call;
  const auto wrapper = call.Wrapper();
  if (!wrapper) return fallback;
  // The result is built before `call` is destroyed, so the conversion from Java still happens on
  // an attached thread.
  return call.Bridge().CallStatic<R>(wrapper, method, std::forward<A>(args)...);
}

// Without the class the setting is dropped, not kept for later: a setter has to be called again
// once the class can be found.
template <class... A>
void CallVoid(std::string_view method, A&&... args) {
  JavaCall call;
  const auto wrapper = call.Wrapper();
  if (!wrapper) return;
  call.Bridge().CallStatic<void>(wrapper, method, std::forward<A>(args)...);
}

// Keeps two cases apart: null means no bridge or class, while an empty list means that Java gave
// null or no address.
template <class... A>
AddressList Addresses(std::string_view method, A&&... args) {
  JavaCall call;
  const auto wrapper = call.Wrapper();
  if (!wrapper) return std::nullopt;
  const auto answer =
      call.Bridge().CallStatic<JavaString>(wrapper, method, std::forward<A>(args)...);
  return AndroidAlipdnsHelper::SplitAddresses(answer);
}

// Runs `work` now, on this thread, and gives its outcome as a completed task.
template <class T, class F>
qm::Task<T> Completed(F work) {
  // An error is stored in the task, so it shows where the task is awaited and not at the call.
  // `work` has finished when this returns, so the lambdas passed here may capture by reference.
  try {
    return qm::Task<T>::FromResult(work());
  } catch (...) {
    return qm::Task<T>::FromException(std::current_exception());
  }
}

// Null stands for a missing class as well as for a null or empty answer. A text that cannot be
// parsed makes the task fail, unlike in `DetailsOf`.
qm::Task<std::optional<DomainInfo>> DetailOf(std::string_view method, const std::string& url) {
  return Completed<std::optional<DomainInfo>>([&]() -> std::optional<DomainInfo> {
    JavaCall call;
    const auto wrapper = call.Wrapper();
    if (!wrapper) return std::nullopt;
    const auto answer = call.Bridge().CallStatic<JavaString>(wrapper, method, url);
    if (!answer || answer->empty()) return std::nullopt;
    // Parsing needs no Java, so the thread does not stay attached for it.
    call.Detach();
    return DomainInfo::FromJson(qm::json::Parse(*answer, method));
  });
}

qm::Task<std::optional<std::vector<DomainInfo>>> DetailsOf(std::string_view method,
                                                           const std::string& url) {
  using Result = std::optional<std::vector<DomainInfo>>;
  return Completed<Result>([&]() -> Result {
    JavaCall call;
    const auto wrapper = call.Wrapper();
    if (!wrapper) return std::nullopt;
    const auto answer = call.Bridge().CallStatic<JavaString>(wrapper, method, url);
    if (!answer || answer->empty()) return std::nullopt;
    call.Detach();
    std::vector<DomainInfo> records;
    // A parse error ends the loop but keeps the records read so far: if the second of three
    // elements fails, the list holds one. If the whole text is unreadable the list is empty, not
    // null.
    try {
      const auto parsed = qm::json::Parse(*answer, method);
      for (const auto& element : parsed.AsArray())
        records.push_back(DomainInfo::FromJson(element));
    } catch (...) {
      qm::Log::Exception(std::current_exception(), std::string(method));
    }
    return records;
  });
}

}  // namespace

void AndroidAlipdnsHelper::SetMainThreadId(std::thread::id threadId) {
  auto& state = State();
  std::lock_guard lock(state.lockObject);
  state.mainThreadId = threadId;
}

// Records the calling thread, so it must run on the main thread.
void AndroidAlipdnsHelper::InitMainThread() {
  SetMainThreadId(std::this_thread::get_id());
}

// True means that this call made the attachment and the caller must detach. False covers the main
// thread, a thread attached before, a missing bridge and a failed attach, none of which leaves
// anything to undo.
bool AndroidAlipdnsHelper::TryAttachToJvm() {
  if (OnMainThread()) return false;
  auto* bridge = TryBridge();
  if (!bridge || bridge->IsCurrentThreadAttached()) return false;
  try {
    return bridge->AttachCurrentThread() == 0;
  } catch (...) {
    return false;
  }
}

// Attaches nothing, unlike `JavaCall`, so the thread must already be attached.
JavaClass AndroidAlipdnsHelper::getAliDnsWrapper() {
  auto* bridge = TryBridge();
  return bridge ? LookUpWrapper(*bridge) : JavaClass();
}

DomainInfo AndroidAlipdnsHelper::GetDomainInfoByJObject(const qm::json::Value& value) {
  return DomainInfo::FromJson(value);
}

// Empty pieces are dropped, so "a;;b;" gives "a" and "b". A null answer gives an empty list.
std::vector<std::string> AndroidAlipdnsHelper::SplitAddresses(const Text& answer) {
  std::vector<std::string> addresses;
  if (!answer) return addresses;
  for (auto& piece : qm::text::Split(*answer, ";")) {
    if (!piece.empty()) addresses.push_back(std::move(piece));
  }
  return addresses;
}

// The counterpart of `SplitAddresses` for host lists: "a" and "b" become "a;b", and an empty list
// an empty text.
std::string AndroidAlipdnsHelper::JoinHosts(const std::vector<std::string>& hosts) {
  return qm::text::Join(hosts, ";");
}

// --- settings ---

void AndroidAlipdnsHelper::setAccountId(const std::string&) {
  // The Java class takes the cloud account from its own configuration: neither the id nor the
  // activity is passed. The lookups only report what is missing.
  JavaCall call;
  // Also guards `Bridge()` below, which needs an existing bridge.
  if (!call.Wrapper()) return;
  qm::java::JavaObject activity;
  try {
    activity = call.Bridge().CurrentActivity();
  } catch (...) {
    qm::Log::Info("nuvraPlayer is null");
    return;
  }
  if (!activity) qm::Log::Info("joActivity is null");
}

void AndroidAlipdnsHelper::setAccessKeyId(const Text& accessKeyId) {
  CallVoid("setAccessKeyId", accessKeyId);
}
// The Java name is spelled with a capital "K", unlike this method's. The strings in these calls
// pick the Java method at run time, so a misspelling is not noticed when compiling.
void AndroidAlipdnsHelper::setAccesskeySecret(const Text& secret) {
  CallVoid("setAccessKeySecret", secret);
}
void AndroidAlipdnsHelper::setCacheEnable(bool enable) {
  CallVoid("setEnableCache", enable);
}
void AndroidAlipdnsHelper::setSchedulePrefetchEnable(bool enable) {
  CallVoid("setEnableSchedulePrefetch", enable);
}
void AndroidAlipdnsHelper::setSpeedTestEnable(bool enable) {
  CallVoid("setEnableSpeedTest", enable);
}
void AndroidAlipdnsHelper::setCacheCountLimit(std::int32_t limit) {
  CallVoid("setMaxCacheSize", limit);
}
void AndroidAlipdnsHelper::setShortEnable(bool enable) {
  CallVoid("setEnableShort", enable);
}
// Several settings have two names here: this and `setEnableIPv6` reach the same Java method, as do
// `setCacheEnable` and `setEnableCache`, or `setMaxCacheTTL` and `setMaxTtlCache`. The last call
// decides.
void AndroidAlipdnsHelper::setIpv6Enable(bool enable) {
  CallVoid("setEnableIPv6", enable);
}
void AndroidAlipdnsHelper::setMaxCacheTTL(std::int32_t ttl) {
  CallVoid("setMaxTtlCache", ttl);
}
void AndroidAlipdnsHelper::setScheme(std::int32_t scheme) {
  CallVoid("setSchemaType", std::string(scheme == 1 ? HTTPS : HTTP));
}
void AndroidAlipdnsHelper::setPreloadDomains(const std::vector<std::string>& hosts) {
  CallVoid("preLoadDomains", JoinHosts(hosts));
}
// Same Java method name as the plain preload, but with the record type as an added first argument.
// An empty host list is still sent, as an empty text.
void AndroidAlipdnsHelper::setPreloadDomainsV4(const std::vector<std::string>& hosts) {
  CallVoid("preLoadDomains", std::string(QTYPE_IPV4), JoinHosts(hosts));
}
void AndroidAlipdnsHelper::setPreloadDomainsV6(const std::vector<std::string>& hosts) {
  CallVoid("preLoadDomains", std::string(QTYPE_IPV6), JoinHosts(hosts));
}
void AndroidAlipdnsHelper::setIspEnable(bool enable) {
  CallVoid("setIspEnable", enable);
}
void AndroidAlipdnsHelper::setSpeedPort(std::int32_t port) {
  CallVoid("setSpeedPort", port);
}
void AndroidAlipdnsHelper::setMaxNegativeCache(std::int32_t count) {
  CallVoid("setMaxNegativeCache", count);
}
void AndroidAlipdnsHelper::setEnableLogger(bool enable) {
  CallVoid("setEnableLogger", enable);
}
void AndroidAlipdnsHelper::setEnableIPv6(bool enable) {
  CallVoid("setEnableIPv6", enable);
}
void AndroidAlipdnsHelper::setMinTtlCache(std::int32_t ttl) {
  CallVoid("setMinTtlCache", ttl);
}
void AndroidAlipdnsHelper::setEnableSpeedTest(bool enable) {
  CallVoid("setEnableSpeedTest", enable);
}
void AndroidAlipdnsHelper::setEnableCache(bool enable) {
  CallVoid("setEnableCache", enable);
}
void AndroidAlipdnsHelper::setEnableShort(bool enable) {
  CallVoid("setEnableShort", enable);
}
void AndroidAlipdnsHelper::setMaxTtlCache(std::int32_t ttl) {
  CallVoid("setMaxTtlCache", ttl);
}
void AndroidAlipdnsHelper::setEnableSchedulePrefetch(bool enable) {
  CallVoid("setEnableSchedulePrefetch", enable);
}
// Passes any non-empty text on as it is; null and empty become `HTTP`. `setScheme` can send only
// the two constants.
void AndroidAlipdnsHelper::setSchemaType(const Text& scheme) {
  CallVoid("setSchemaType", scheme && !scheme->empty() ? *scheme : std::string(HTTP));
}

// --- queries ---

Text AndroidAlipdnsHelper::getAccessKeySecret() {
  return CallOr<JavaString>(std::nullopt, "getAccessKeySecret");
}
Text AndroidAlipdnsHelper::getAccessKeyId() {
  return CallOr<JavaString>(std::nullopt, "getAccessKeyId");
}
Text AndroidAlipdnsHelper::getSchemaType() {
  return CallOr<JavaString>(std::nullopt, "getSchemaType");
}
Text AndroidAlipdnsHelper::getAccountId() {
  return CallOr<JavaString>(std::nullopt, "getAccountId");
}
// The fallback is an empty text, but a null that Java itself returns stays null.
Text AndroidAlipdnsHelper::getRequestReportInfo() {
  return CallOr<JavaString>(std::string(), "getRequestReportInfo");
}
// False is also the fallback, so it does not prove that the setting is off; the same goes for the
// other flags.
bool AndroidAlipdnsHelper::isEnableSpeedTest() {
  return CallOr<bool>(false, "isEnableSpeedTest");
}
bool AndroidAlipdnsHelper::ispEnable() {
  return CallOr<bool>(false, "ispEnable");
}
bool AndroidAlipdnsHelper::getEnableCache() {
  return CallOr<bool>(false, "getEnableCache");
}
bool AndroidAlipdnsHelper::iSEnableShort() {
  return CallOr<bool>(false, "iSEnableShort");
}
bool AndroidAlipdnsHelper::isEnableIPv6() {
  return CallOr<bool>(false, "isEnableIPv6");
}
bool AndroidAlipdnsHelper::isEnableSchedulePrefetch() {
  return CallOr<bool>(false, "isEnableSchedulePrefetch");
}
// As with the flags, 0 can mean that the class was not found.
std::int32_t AndroidAlipdnsHelper::getMaxNegativeCache() {
  return CallOr<std::int32_t>(0, "getMaxNegativeCache");
}
std::int32_t AndroidAlipdnsHelper::getMaxTtlCache() {
  return CallOr<std::int32_t>(0, "getMaxTtlCache");
}
std::int32_t AndroidAlipdnsHelper::getSpeedPort() {
  return CallOr<std::int32_t>(0, "getSpeedPort");
}
std::int32_t AndroidAlipdnsHelper::getMinTtlCache() {
  return CallOr<std::int32_t>(0, "getMinTtlCache");
}

// --- lookups ---

AddressList AndroidAlipdnsHelper::getIpsByCacheWithDomain(const std::string& host,
                                                          bool expiredIPEnabled) {
  // No task and no catch here: a Java error reaches the caller directly.
  return Addresses("getIpsByCacheWithDomain", host, expiredIPEnabled);
}
AddressList AndroidAlipdnsHelper::getIpv4ByCacheWithDomain(const std::string& host,
                                                           bool expiredIPEnabled) {
  return Addresses("getIpv4ByCacheWithDomain", host, expiredIPEnabled);
}
AddressList AndroidAlipdnsHelper::getIpv6ByCacheWithDomain(const std::string& host,
                                                           bool expiredIPEnabled) {
  return Addresses("getIpv6ByCacheWithDomain", host, expiredIPEnabled);
}

// Blocks the calling thread for the whole Java call; a Java error becomes a failed task.
qm::Task<AddressList> AndroidAlipdnsHelper::getIpsByHost(const std::string& hostName) {
  return Completed<AddressList>([&] { return Addresses("getIpsByHost", hostName); });
}

// Returns a plain list, because `AlipdnsHelper` already runs it on the runner's thread and makes
// the task there.
AddressList AndroidAlipdnsHelper::getIPsV4ByHost(const std::string& hostName) {
  try {
    return Addresses("getIPsV4ByHost", hostName);
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "getIPsV4ByHost");
    // A failed call looks like a missing class to the caller: both are null, and only the log
    // tells them apart.
    return std::nullopt;
  }
}

// Unlike the IPv4 version, a Java error is passed on in the task and not turned into null.
qm::Task<AddressList> AndroidAlipdnsHelper::getIPsV6ByHost(const std::string& hostName) {
  return Completed<AddressList>([&] { return Addresses("getIPsV6ByHost", hostName); });
}

// The answer stays one unsplit text; null means no class or a null from Java.
qm::Task<Text> AndroidAlipdnsHelper::getIPV4ByHost(const std::string& hostName) {
  return Completed<Text>(
      [&] { return CallOr<JavaString>(std::nullopt, "getIPV4ByHost", hostName); });
}

qm::Task<Text> AndroidAlipdnsHelper::getIPV6ByHost(const std::string& hostName) {
  return Completed<Text>(
      [&] { return CallOr<JavaString>(std::nullopt, "getIPV6ByHost", hostName); });
}

qm::Task<std::optional<DomainInfo>> AndroidAlipdnsHelper::getIPV4DInfoByUrl(
    const std::string& url) {
  return DetailOf("getIPV4DInfoByUrl", url);
}
qm::Task<std::optional<DomainInfo>> AndroidAlipdnsHelper::getIPV6DInfoByUrl(
    const std::string& url) {
  return DetailOf("getIPV6DInfoByUrl", url);
}
// The list forms tolerate unreadable answers, while the single forms above fail their task.
qm::Task<std::optional<std::vector<DomainInfo>>> AndroidAlipdnsHelper::getIPsV4DInfoByUrl(
    const std::string& url) {
  return DetailsOf("getIPsV4DInfoByUrl", url);
}
qm::Task<std::optional<std::vector<DomainInfo>>> AndroidAlipdnsHelper::getIPsV6DInfoByUrl(
    const std::string& url) {
  return DetailsOf("getIPsV6DInfoByUrl", url);
}

}  // namespace Alibaba::pdns::Android
