#pragma once

// Host names to IPv4 addresses through HTTP-DNS, for the transport's connect step. Never fails:
// when HTTP-DNS has no answer, the caller uses the system's resolver. Any thread; the lookup
// completes on the HTTP-DNS runner's thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/task.h"

namespace Quillmarsh::RPC {

class SafeDNSResolver {
 public:
  // The host's addresses in the resolver's order, or null when it gave none or anything failed
  // (an address that does not parse included).
  static qm::Task<std::optional<std::vector<std::string>>> Resolve(std::string domain);
  // HTTP-DNS can be used here: Android API level 26 and later.
  static bool IsOSSupported();
  // Non-empty and an IPv4 or IPv6 address.
  static bool IsIPAddress(std::string_view text);
};

}  // namespace Quillmarsh::RPC
