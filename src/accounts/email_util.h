#pragma once

// The web address to open for the mailbox of an e-mail address: a provider's webmail page, found
// by a keyword of the domain (settings `webmailUrls`, tried in order), else a web search for the
// domain (`searchUrl`). Pure; any thread.

#include <string>
#include <string_view>

namespace Quillmarsh::Services::Accounts::Utils {

struct EmailUtil {
  static std::string GetEmailMainUrl(std::string_view confirmEmail);
  // RFC 3986 percent-encoding of everything but unreserved characters.
  static std::string EscapeDataString(std::string_view text);
};

}  // namespace Quillmarsh::Services::Accounts::Utils
