#include "platform/settings/settings.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>

#include "platform/base/runtime.h"
#include "platform/json/file.h"

namespace qm {

namespace {

// The version code is the version name without its dots, read as a 32-bit integer.
bool IsVersionName(std::string_view name) {
  std::string digits;
  for (char c : name) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return false;
    digits.push_back(c);
  }
  std::int32_t code = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  return !digits.empty() && error == std::errc{} && end == digits.data() + digits.size();
}

// The identity-check switch tells a gateway's tier by the end of its address, so the address is
// "https://" and a host name that ends with the tier's suffix, a trailing "/" aside. With a port,
// a path, a query or user information the address could end otherwise, and with capitals the
// suffix would not match: the client would then stay on the first region's gateway for good.
bool IsGatewayAddress(std::string_view url, std::string_view suffix) {
  while (url.ends_with('/'))
    url.remove_suffix(1);
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return false;
  const std::string_view host = url.substr(kScheme.size());
  if (host.size() <= suffix.size() || !host.ends_with(suffix) || host.front() == '.') return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

// Throws `json::ShapeError` for values that the rest of the system cannot use.
void Check(const Settings& settings, std::string_view source) {
  const auto fail = [&](std::string_view key, const std::string& message) {
    throw json::ShapeError(std::string(source) + ": Quillmarsh.Settings: member \"" +
                               std::string(key) + "\": " + message,
                           std::string(key));
  };
  if (settings.resolverPort < 1 || settings.resolverPort > 65535) {
    fail("resolverPort", "is not a port (1 to 65535)");
  }
  if (!IsVersionName(settings.versionName)) {
    fail("versionName", "is not digits and dots whose digits fit a 32-bit integer");
  }
  const std::pair<std::string_view, const std::string*> gateways[] = {
      {"chinaExternalGatewayUrl", &settings.chinaExternalGatewayUrl},
      {"vietnamExternalGatewayUrl", &settings.vietnamExternalGatewayUrl},
      {"internalGatewayUrl", &settings.internalGatewayUrl},
      {"testGatewayUrl", &settings.testGatewayUrl},
  };
  const std::string_view suffixes[] = {".com", ".com", ".corp", ".tech"};
  for (std::size_t i = 0; i < std::size(gateways); ++i) {
    const std::string& url = *gateways[i].second;
    if (!url.empty() && !IsGatewayAddress(url, suffixes[i])) {
      fail(gateways[i].first, "is not \"https://\" and a lower-case host name ending \"" +
                                  std::string(suffixes[i]) +
                                  "\" (no port, path, query or user information)");
    }
  }
}

}  // namespace

const Settings& Settings::Current() {
  return Runtime::Current().Get<Settings>();
}

const Settings& Settings::Install(Runtime& runtime, Settings settings) {
  return runtime.Set<Settings>(std::make_unique<Settings>(std::move(settings)));
}

Settings Settings::FromJson(std::string_view text, std::string_view source) {
  Settings settings;
  settings.Apply(text, source);
  return settings;
}

Settings Settings::FromFile(const std::filesystem::path& path) {
  Settings settings;
  settings.ApplyFile(path);
  return settings;
}

std::vector<std::string> Settings::Apply(std::string_view text, std::string_view source) {
  const json::Value value = json::Parse(text, source);
  json::Options options{.source = std::string(source)};
  Settings changed = *this;
  json::FromValueInto(value, changed, options);
  Check(changed, source);
  *this = std::move(changed);
  std::vector<std::string> keys;
  for (const auto& member : value.AsObject())
    keys.push_back(member.key);
  return keys;
}

std::vector<std::string> Settings::ApplyFile(const std::filesystem::path& path) {
  return Apply(json::ReadTextFile(path), path.string());
}

std::string Settings::ToJson() const {
  return json::Write(*this, {.format = json::Format::Indented});
}

}  // namespace qm
