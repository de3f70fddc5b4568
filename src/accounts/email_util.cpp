#include "accounts/email_util.h"

#include "platform/settings/settings.h"

namespace Quillmarsh::Services::Accounts::Utils {

std::string EmailUtil::GetEmailMainUrl(std::string_view confirmEmail) {
  const auto at = confirmEmail.rfind('@');
  const std::size_t start = at == std::string_view::npos ? 0 : at + 1;
  auto domain = confirmEmail.substr(start);
  const auto dot = domain.rfind('.');
  if (dot != std::string_view::npos && dot > 0) domain = domain.substr(0, dot);
  const auto& settings = qm::Settings::Current();
  for (const auto& [key, url] : settings.webmailUrls) {
    if (domain.find(key) != std::string_view::npos) return url;
  }
  // Typed text never reaches the search address unencoded.
  return settings.searchUrl + "/s?wd=" + EscapeDataString(domain);
}

std::string EmailUtil::EscapeDataString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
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

}  // namespace Quillmarsh::Services::Accounts::Utils
