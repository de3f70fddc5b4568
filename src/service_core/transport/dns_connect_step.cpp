/*
 * The hook first passes over hosts with nothing to look up, then hands the rest to a coroutine
 * that draws one address from the resolver's list.
 */
#include "service_core/transport/dns_connect_step.h"

#include "platform/text/random.h"
#include "service_core/transport/safe_dns_resolver.h"

namespace Quillmarsh::RPC {
namespace {

qm::Task<std::optional<std::string>> PickAddress(std::string host) {
  const auto addresses = co_await SafeDNSResolver::Resolve(std::move(host)).ResumeAnywhere();
  if (!addresses || addresses->empty()) co_return std::nullopt;
  // The check above keeps the divisor from being 0. With 3 addresses, a draw of 7 gives index 1.
  const auto index = static_cast<std::size_t>(qm::Random::Current().NextInt(0, INT32_MAX) %
                                              static_cast<std::int64_t>(addresses->size()));
  co_return (*addresses)[index];
}

}  // namespace

qm::http::ConnectHook MakeDnsConnectStep() {
  return [](const std::string& host, std::uint16_t,
            const qm::CancellationToken&) -> qm::Task<std::optional<std::string>> {
    if (host.empty() || SafeDNSResolver::IsIPAddress(host)) {
      return qm::Task<std::optional<std::string>>::FromResult(std::nullopt);
    }
    // The coroutine takes the host by value, so the lookup does not depend on the caller's string
    // staying alive.
    return PickAddress(host);
  };
}

}  // namespace Quillmarsh::RPC
