#include "sandbox/android_dns/fake_http_dns.h"

#include "platform/java/java_exception.h"

namespace qm::sandbox {
namespace {

using java::JavaString;
using java::JavaValue;

enum class Family { V4, V6, Both };

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += ";";
    text += part;
  }
  return text;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The host of "scheme://host[:port][/path]", or the text itself.
std::string HostOfUrl(const std::string& url) {
  auto start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const auto end = url.find_first_of(":/?", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

FakeHttpDns::FakeHttpDns(FakeJavaBridge& bridge) {
  auto state = state_;
  auto& type = bridge.DefineClass(kClassName);

  // Waits as the mode says and answers the host's addresses, or null.
  const auto lookUp = [state](const std::string& host, Family family) -> JavaString {
    std::unique_lock lock(state->mutex);
    ++state->lookups[host];
    ++state->total;
    state->changed.notify_all();
    if (state->mode == Mode::Silent) {
      state->changed.wait(lock, [&] { return state->released || state->ending; });
    }
    if (state->mode == Mode::Null) return std::nullopt;
    if (state->mode == Mode::Fail) {
      lock.unlock();
      throw java::JavaException("java.net.UnknownHostException", host + ": lookup failed");
    }
    std::vector<std::string> v4{"127.0.0.1"};
    std::vector<std::string> v6{"::1"};
    if (const auto found = state->table.find(host); found != state->table.end()) {
      v4 = found->second.first;
      v6 = found->second.second;
    }
    std::vector<std::string> addresses;
    if (family != Family::V6) addresses.insert(addresses.end(), v4.begin(), v4.end());
    if (family != Family::V4) addresses.insert(addresses.end(), v6.begin(), v6.end());
    return Join(addresses);
  };
  const auto hostArg = [](FakeJavaCall& call) {
    return call.args.empty() ? std::string() : call.args[0].As<std::string>();
  };

  const auto list = [&](const char* name, Family family) {
    type.Static(name, [lookUp, hostArg, family](FakeJavaCall& call) -> JavaValue {
      return lookUp(hostArg(call), family);
    });
  };
  list("getIpsByCacheWithDomain", Family::Both);
  list("getIpv4ByCacheWithDomain", Family::V4);
  list("getIpv6ByCacheWithDomain", Family::V6);
  list("getIpsByHost", Family::Both);
  list("getIPsV4ByHost", Family::V4);
  list("getIPsV6ByHost", Family::V6);

  const auto single = [&](const char* name, Family family) {
    type.Static(name, [lookUp, hostArg, family](FakeJavaCall& call) -> JavaValue {
      const auto answer = lookUp(hostArg(call), family);
      if (!answer) return JavaValue(std::nullopt);
      return answer->substr(0, answer->find(';'));
    });
  };
  single("getIPV4ByHost", Family::V4);
  single("getIPV6ByHost", Family::V6);

  // Records with details: one per address, as JSON text.
  const auto detail = [&](const char* name, Family family, bool array) {
    type.Static(name, [lookUp, hostArg, family, array](FakeJavaCall& call) -> JavaValue {
      const auto url = hostArg(call);
      const auto host = HostOfUrl(url);
      const auto answer = lookUp(host, family);
      if (!answer) return JavaValue(std::nullopt);
      const auto record = [&](const std::string& address) {
        return "{\"id\":\"1\",\"url\":" + Quote(url) + ",\"host\":" + Quote(host) +
               ",\"data\":" + Quote(address) +
               ",\"startTime\":\"0\",\"stopTime\":\"1\",\"code\":\"200\"}";
      };
      std::vector<std::string> records;
      std::size_t at = 0;
      while (at <= answer->size() && !answer->empty()) {
        const auto end = answer->find(';', at);
        records.push_back(record(answer->substr(at, end - at)));
        if (end == std::string::npos) break;
        at = end + 1;
      }
      if (!array) return records.empty() ? std::string() : records.front();
      std::string text = "[";
      for (std::size_t i = 0; i < records.size(); ++i)
        text += (i ? "," : "") + records[i];
      return text + "]";
    });
  };
  detail("getIPV4DInfoByUrl", Family::V4, false);
  detail("getIPV6DInfoByUrl", Family::V6, false);
  detail("getIPsV4DInfoByUrl", Family::V4, true);
  detail("getIPsV6DInfoByUrl", Family::V6, true);

  for (const char* name :
       {"setAccessKeyId", "setAccessKeySecret", "setEnableCache", "setEnableSchedulePrefetch",
        "setEnableSpeedTest", "setMaxCacheSize", "setEnableShort", "setEnableIPv6",
        "setMaxTtlCache", "setSchemaType", "preLoadDomains", "setIspEnable", "setSpeedPort",
        "setMaxNegativeCache", "setEnableLogger", "setMinTtlCache"}) {
    type.Static(name, [state, key = std::string(name)](FakeJavaCall& call) -> JavaValue {
      std::lock_guard lock(state->mutex);
      state->settings[key] = std::vector<JavaValue>(call.args.begin(), call.args.end());
      return {};
    });
  }
  // Each query answers the setting it reads, or the zero of its type.
  const std::pair<const char*, const char*> queries[] = {
      {"getAccessKeyId", "setAccessKeyId"},
      {"getAccessKeySecret", "setAccessKeySecret"},
      {"getSchemaType", "setSchemaType"},
      {"getAccountId", ""},
      {"getRequestReportInfo", ""},
      {"isEnableSpeedTest", "setEnableSpeedTest"},
      {"ispEnable", "setIspEnable"},
      {"getEnableCache", "setEnableCache"},
      {"iSEnableShort", "setEnableShort"},
      {"isEnableIPv6", "setEnableIPv6"},
      {"isEnableSchedulePrefetch", "setEnableSchedulePrefetch"},
      {"getMaxNegativeCache", "setMaxNegativeCache"},
      {"getMaxTtlCache", "setMaxTtlCache"},
      {"getSpeedPort", "setSpeedPort"},
      {"getMinTtlCache", "setMinTtlCache"},
  };
  for (const auto& [query, setting] : queries) {
    type.Static(query, [state, key = std::string(setting)](FakeJavaCall&) -> JavaValue {
      std::lock_guard lock(state->mutex);
      const auto found = state->settings.find(key);
      if (found == state->settings.end() || found->second.empty()) return {};
      return found->second.back();
    });
  }
}

FakeHttpDns::~FakeHttpDns() {
  {
    std::lock_guard lock(state_->mutex);
    state_->ending = true;
  }
  state_->changed.notify_all();
}

void FakeHttpDns::SetAddresses(const std::string& host, std::vector<std::string> v4,
                               std::vector<std::string> v6) {
  std::lock_guard lock(state_->mutex);
  state_->table[host] = {std::move(v4), std::move(v6)};
}

void FakeHttpDns::SetMode(Mode mode) {
  std::lock_guard lock(state_->mutex);
  state_->mode = mode;
  state_->released = false;
}

void FakeHttpDns::Release() {
  {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
  }
  state_->changed.notify_all();
}

std::size_t FakeHttpDns::Lookups(const std::string& host) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->lookups.find(host);
  return found == state_->lookups.end() ? 0 : found->second;
}

std::size_t FakeHttpDns::TotalLookups() const {
  std::lock_guard lock(state_->mutex);
  return state_->total;
}

bool FakeHttpDns::WaitForLookups(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->total >= count; });
}

std::optional<std::vector<java::JavaValue>> FakeHttpDns::Setting(
    const std::string& javaMethod) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->settings.find(javaMethod);
  if (found == state_->settings.end()) return std::nullopt;
  return found->second;
}

}  // namespace qm::sandbox
