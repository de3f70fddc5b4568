/*
 * Parses "host:port" pairs into a lookup table and prints them back as curl lines. `SplitHostPort`
 * lowers the case of hosts and strips IPv6 brackets before anything is stored, so `Find` has to
 * lower its argument too, and `ConnectToLines` has to put the brackets back.
 */
#include "platform/http/address_map.h"

#include <cctype>
#include <charconv>

#include "platform/base/ascii_case.h"
#include "platform/base/errors.h"

namespace qm::http {
namespace {

// A colon inside a host can only come from an IPv6 address, so "::1" becomes "[::1]" and the port
// after it stays distinct.
std::string Bracketed(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

std::pair<std::string, std::uint16_t> AddressMap::SplitHostPort(const std::string& text,
                                                                const std::string& what) {
  // The last colon is the separator, since an IPv6 host has colons of its own: "[::1]:8443" splits
  // into "[::1]" and "8443".
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    throw ArgumentError(what + ": is not host:port");
  }
  std::string host = text.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  const char* begin = text.data() + colon + 1;
  const char* end = text.data() + text.size();
  const auto [last, ec] = std::from_chars(begin, end, port);
  // `last != end` refuses trailing characters as in "443x", the range test refuses "70000", and
  // the empty host catches "[]:80", which passes the first check.
  if (ec != std::errc() || last != end || port == 0 || port > 65535 || host.empty()) {
    throw ArgumentError(what + ": is not host:port");
  }
  return {ToLowerAscii(host), static_cast<std::uint16_t>(port)};
}

AddressMap::AddressMap(const std::map<std::string, std::string>& entries) {
  for (const auto& [from, to] : entries) {
    // Keys that differ only in case fall together here, and the one later in the map's order wins.
    entries_[SplitHostPort(from, "addressMap key \"" + from + "\"")] =
        SplitHostPort(to, "addressMap[" + from + "]");
  }
}

void AddressMap::Merge(const AddressMap& other) {
  for (const auto& [from, to] : other.entries_)
    entries_[from] = to;
}

std::optional<std::pair<std::string, std::uint16_t>> AddressMap::Find(const std::string& host,
                                                                      std::uint16_t port) const {
  const auto found = entries_.find({ToLowerAscii(host), port});
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> AddressMap::ConnectToLines() const {
  std::vector<std::string> lines;
  for (const auto& [from, to] : entries_) {
    lines.push_back(Bracketed(from.first) + ":" + std::to_string(from.second) + ":" +
                    Bracketed(to.first) + ":" + std::to_string(to.second));
  }
  return lines;
}

}  // namespace qm::http
