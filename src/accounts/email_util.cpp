/*
 * Reduces an address to the core of its domain, then picks a configured page or builds a search
 * from it.
 */
#include "accounts/email_util.h"

#include "platform/http/url.h"
#include "platform/settings/settings.h"

namespace Quillmarsh::Services::Accounts::Utils {

// For the domain mail.example.com the last label is cut, leaving mail.example. Text without an at
// sign is treated as a domain, and a leading dot alone cuts nothing.
std::string EmailUtil::GetEmailMainUrl(std::string_view confirmEmail) {
  const auto at = confirmEmail.rfind('@');
  const std::size_t start = at == std::string_view::npos ? 0 : at + 1;
  auto domain = confirmEmail.substr(start);
  const auto dot = domain.rfind('.');
  if (dot != std::string_view::npos && dot > 0) domain = domain.substr(0, dot);
  const auto& settings = qm::Settings::Current();
  // The key may match anywhere in the domain and the first hit wins, so a key contained in a
  // longer one must come after it.
  for (const auto& [key, url] : settings.webmailUrls) {
    if (domain.find(key) != std::string_view::npos) return url;
  }
  // Typed text never reaches the search address unencoded.
  return settings.searchUrl + "/s?wd=" + EscapeDataString(domain);
}

std::string EmailUtil::EscapeDataString(std::string_view text) {
  return qm::http::Url::Escape(text);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
