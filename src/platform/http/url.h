#pragma once

// An absolute http or https address. Parsing lower-cases the scheme and the host, so that
// "HTTPS://Gw.Example.Test" is TLS to "gw.example.test" and host comparisons (pins, redirects,
// address map) need no case folding. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::http {

class Url {
 public:
  // Throws `ArgumentError` naming the text when it is not an absolute http(s) address.
  static Url Parse(std::string_view text);
  static std::optional<Url> TryParse(std::string_view text);

  // `reference` resolved against this address: absolute, "//host/...", "/path", "?query",
  // "path" and "../" forms. Throws `ArgumentError` when the result is not http(s).
  Url Resolve(std::string_view reference) const;

  const std::string& Scheme() const { return scheme_; }  // "http" or "https"
  const std::string& Host() const { return host_; }      // lower case; IPv6 without brackets
  std::uint16_t Port() const { return port_; }           // the default one when not written
  bool HasExplicitPort() const { return explicitPort_; }
  const std::string& PathAndQuery() const { return pathAndQuery_; }  // starts with "/"
  bool IsHttps() const { return scheme_ == "https"; }

  // "host" or "host:port" as the "Host" header writes it (the port only when not the default).
  std::string Authority() const;
  // "scheme://authority" of the address as parsed; a decision of trust takes `OriginOf`.
  std::string Origin() const;
  // The origin of `text`, for decisions of trust; none when it is not an absolute http(s)
  // address, and none when a browser could read its host otherwise: a backslash, user
  // information ("@"), a "%" or a non-ASCII byte in the authority (blanks and control bytes fail
  // the parse). Requests are sent by `Parse`, which takes such addresses as they are written.
  static std::optional<std::string> OriginOf(std::string_view text);
  std::string ToString() const;

  // `text` as data in an address, such as one path segment or a query value: every byte but
  // letters, digits, "-", ".", "_" and "~" percent-encoded (RFC 3986).
  static std::string Escape(std::string_view text);

  friend bool operator==(const Url&, const Url&) = default;

 private:
  friend class UrlBuilder;

  std::string scheme_;
  std::string userInfo_;
  std::string host_;
  std::uint16_t port_ = 0;
  bool explicitPort_ = false;
  std::string pathAndQuery_;
};

}  // namespace qm::http
