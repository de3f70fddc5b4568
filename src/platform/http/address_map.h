#pragma once

// Where TCP connections really go: "host:port" -> "address:port", such as
// {"gw.example.test:443": "127.0.0.1:8443"}. Only the connection moves; the server name, SNI,
// "Host", the name check and pins stay those of the address asked for. Host names are matched
// without case. Filled before use, then read on any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::http {

class AddressMap {
 public:
  AddressMap() = default;
  // Throws `ArgumentError` naming the entry when a key or value is not "host:port".
  explicit AddressMap(const std::map<std::string, std::string>& entries);

  // Adds or replaces entries; `other`'s win.
  void Merge(const AddressMap& other);

  // The target of host:port, if mapped.
  std::optional<std::pair<std::string, std::uint16_t>> Find(const std::string& host,
                                                            std::uint16_t port) const;
  bool Empty() const { return entries_.empty(); }

  // curl's "host:port:address:port" lines.
  std::vector<std::string> ConnectToLines() const;

  // "host:port" or "[v6]:port" split; throws `ArgumentError` naming `what`.
  static std::pair<std::string, std::uint16_t> SplitHostPort(const std::string& text,
                                                             const std::string& what);

 private:
  std::map<std::pair<std::string, std::uint16_t>, std::pair<std::string, std::uint16_t>> entries_;
};

}  // namespace qm::http
