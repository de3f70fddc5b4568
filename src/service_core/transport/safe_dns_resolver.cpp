/*
 * Asks HTTP-DNS for a host's addresses and passes them on only after each has parsed as an IP
 * address; a failure ends as null.
 */
#include "service_core/transport/safe_dns_resolver.h"

#include <arpa/inet.h>

#include "platform/base/console.h"
#include "platform/text/strings.h"
#include "service_core/transport/alipdns_helper.h"

namespace Quillmarsh::RPC {

qm::Task<std::optional<std::vector<std::string>>> SafeDNSResolver::Resolve(std::string domain) {
  try {
    const auto found =
        co_await Alibaba::pdns::AlipdnsHelper::getIPsV4ByHost(std::move(domain)).ResumeAnywhere();
    if (!found || found->empty()) co_return std::nullopt;
    // One bad entry rejects the whole list, not just itself.
    for (const auto& address : *found) {
      if (!IsIPAddress(address)) co_return std::nullopt;
    }
    qm::Log::Info("Get ips:\n" + qm::text::Join(*found, ","));
    co_return *found;
  } catch (...) {
    // Cancelled or failed: the caller falls back to the system's resolver.
    co_return std::nullopt;
  }
}

bool SafeDNSResolver::IsOSSupported() {
  return Alibaba::pdns::AlipdnsHelper::IsSupportedPDNS();
}

bool SafeDNSResolver::IsIPAddress(std::string_view text) {
  if (text.empty()) return false;
  // `inet_pton` needs a terminated string, which a view does not promise.
  const std::string address(text);
  // Sixteen bytes hold an IPv6 address, the larger of the two forms.
  unsigned char buffer[16];
  return inet_pton(AF_INET, address.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

}  // namespace Quillmarsh::RPC
