#include "platform/http/url.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <vector>

#include "platform/base/ascii_case.h"
#include "platform/base/errors.h"

namespace qm::http {
namespace {

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The scheme of `text` when it starts with "scheme:", else empty.
std::string_view SchemeOf(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(text[i])) return {};
  }
  return text.substr(0, colon);
}

// Removes "." and ".." segments of a path.
std::string RemoveDotSegments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  const bool absolute = !path.empty() && path[0] == '/';
  if (absolute) pos = 1;
  bool trailingSlash = false;
  while (pos <= path.size()) {
    auto end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const auto segment = path.substr(pos, end - pos);
    trailingSlash = false;
    if (segment == ".") {
      trailingSlash = true;
    } else if (segment == "..") {
      if (!out.empty()) out.pop_back();
      trailingSlash = true;
    } else {
      out.push_back(segment);
    }
    pos = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  if (trailingSlash && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

// An IPv6 address as a bracketed host writes it, with an optional zone ("%25" and a name) after
// it: "[accounts.example.test]" or "[:]" is no address, and a reader that takes the brackets off
// would go to a host that no other reader sees there.
bool IsIpv6Literal(std::string_view text) {
  const auto address = text.substr(0, text.find('%'));
  if (address.find(':') == std::string_view::npos) return false;
  in6_addr parsed{};
  return inet_pton(AF_INET6, std::string(address).c_str(), &parsed) == 1;
}

std::optional<Url> Fail(std::string* why, std::string message) {
  if (why) *why = std::move(message);
  return std::nullopt;
}

}  // namespace

// Parsed by hand: curl's parser keeps the host's case, and the rules here are few.
class UrlBuilder {
 public:
  static std::optional<Url> Build(std::string_view text, std::string* why) {
    Url url;
    for (char c : text) {
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
        return Fail(why, "control character or blank");
      }
    }
    const auto scheme = SchemeOf(text);
    if (scheme.empty()) return Fail(why, "no scheme");
    url.scheme_ = ToLowerAscii(scheme);
    if (url.scheme_ != "http" && url.scheme_ != "https") return Fail(why, "scheme");
    auto rest = text.substr(scheme.size() + 1);
    if (!rest.starts_with("//")) return Fail(why, "no host");
    rest.remove_prefix(2);
    auto authorityEnd = rest.find_first_of("/?#");
    if (authorityEnd == std::string_view::npos) authorityEnd = rest.size();
    auto authority = rest.substr(0, authorityEnd);
    auto tail = rest.substr(authorityEnd);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      url.userInfo_ = std::string(authority.substr(0, at));
      authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (authority.starts_with("[")) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return Fail(why, "IPv6 host");
      if (!IsIpv6Literal(authority.substr(1, close - 1))) return Fail(why, "IPv6 host");
      url.host_ = ToLowerAscii(authority.substr(1, close - 1));
      auto after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return Fail(why, "after IPv6 host");
        portText = after.substr(1);
      }
    } else {
      const auto colon = authority.rfind(':');
      if (colon != std::string_view::npos) {
        portText = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
      }
      url.host_ = ToLowerAscii(authority);
      // An IPv6 literal comes in brackets: "https://::1/" names no host.
      if (url.host_.find(':') != std::string::npos) return Fail(why, "host");
    }
    if (url.host_.empty()) return Fail(why, "empty host");
    url.port_ = url.scheme_ == "https" ? 443 : 80;
    if (!portText.empty()) {
      unsigned value = 0;
      const auto [end, ec] =
          std::from_chars(portText.data(), portText.data() + portText.size(), value);
      if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 ||
          value > 65535) {
        return Fail(why, "port");
      }
      url.port_ = static_cast<std::uint16_t>(value);
      url.explicitPort_ = true;
    }
    if (const auto hash = tail.find('#'); hash != std::string_view::npos)
      tail = tail.substr(0, hash);
    std::string_view path = tail;
    std::string_view query;
    if (const auto q = tail.find('?'); q != std::string_view::npos) {
      path = tail.substr(0, q);
      query = tail.substr(q);
    }
    url.pathAndQuery_ =
        (path.empty() ? std::string("/") : RemoveDotSegments(path)) + std::string(query);
    return url;
  }

  static std::string Join(const Url& url, std::string_view pathAndQuery) {
    std::string text = url.scheme_ + "://";
    if (!url.userInfo_.empty()) text += url.userInfo_ + "@";
    text += url.host_.find(':') != std::string::npos ? "[" + url.host_ + "]" : url.host_;
    if (url.explicitPort_) text += ":" + std::to_string(url.port_);
    return text + std::string(pathAndQuery);
  }
};

Url Url::Parse(std::string_view text) {
  std::string why;
  auto url = UrlBuilder::Build(text, &why);
  if (!url) {
    // The text is not quoted: an address may carry a token in its query.
    throw ArgumentError("Not an http or https address (" + why + ")");
  }
  return *url;
}

std::optional<Url> Url::TryParse(std::string_view text) {
  return UrlBuilder::Build(text, nullptr);
}

Url Url::Resolve(std::string_view reference) const {
  if (!SchemeOf(reference).empty()) return Parse(reference);
  if (const auto hash = reference.find('#'); hash != std::string_view::npos) {
    reference = reference.substr(0, hash);
  }
  if (reference.starts_with("//")) return Parse(scheme_ + ":" + std::string(reference));
  const auto q = pathAndQuery_.find('?');
  const std::string path = pathAndQuery_.substr(0, q);
  std::string target;
  if (reference.empty()) {
    target = pathAndQuery_;
  } else if (reference[0] == '?') {
    target = path + std::string(reference);
  } else if (reference[0] == '/') {
    target = std::string(reference);
  } else {
    target = path.substr(0, path.rfind('/') + 1) + std::string(reference);
  }
  return Parse(UrlBuilder::Join(*this, target));
}

std::string Url::Authority() const {
  std::string text = host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  if (explicitPort_ && port_ != (IsHttps() ? 443 : 80)) text += ":" + std::to_string(port_);
  return text;
}

std::string Url::Origin() const {
  return scheme_ + "://" + Authority();
}

// A browser ends an http(s) authority at a backslash too, drops user information, and decodes "%"
// and maps non-ASCII text in a host: where such a byte stands in the authority, the host that this
// parser reads may not be the page that a web view shows, so the address has no origin at all.
std::optional<std::string> Url::OriginOf(std::string_view text) {
  auto url = TryParse(text);
  if (!url) return std::nullopt;
  auto authority = text.substr(text.find(':') + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  for (const char c : authority) {
    if (c == '\\' || c == '@' || c == '%' || static_cast<unsigned char>(c) >= 0x80) {
      return std::nullopt;
    }
  }
  return url->Origin();
}

std::string Url::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Url::ToString() const {
  return UrlBuilder::Join(*this, pathAndQuery_);
}

}  // namespace qm::http
