#include "service_core/transport/dns_connect_step.h"

#include "platform/async/sync.h"
#include "platform/http/http_errors.h"
#include "platform/http/socket_connect.h"
#include "platform/text/random.h"
#include "service_core/transport/safe_dns_resolver.h"

namespace Quillmarsh::RPC {
namespace {

using qm::http::RequestCanceledError;

std::optional<std::vector<std::string>> LookUp(const std::string& host,
                                               const qm::CancellationToken& cancel) {
  auto lookup = SafeDNSResolver::Resolve(host);
  auto done = std::make_shared<qm::ManualResetSignal>();
  lookup.OnCompleted([done] { done->Set(); });
  done->Wait(cancel);
  return lookup.Get();
}

}  // namespace

qm::http::ConnectHook MakeDnsConnectStep(qm::http::AddressMap addressMap) {
  return [addressMap = std::move(addressMap)](
             const std::string& host, std::uint16_t port,
             const qm::CancellationToken& cancel) -> std::optional<int> {
    try {
      if (host.empty() || SafeDNSResolver::IsIPAddress(host)) return std::nullopt;
      const auto addresses = LookUp(host, cancel);
      if (!addresses) return std::nullopt;
      const auto index = static_cast<std::size_t>(qm::Random::Current().NextInt(0, INT32_MAX) %
                                                  static_cast<std::int64_t>(addresses->size()));
      return qm::http::ConnectSocket((*addresses)[index], port, cancel, addressMap);
    } catch (const qm::OperationCanceledError&) {
      throw;
    } catch (...) {
      if (!cancel.IsCancellationRequested()) throw;
      throw RequestCanceledError("The operation was canceled.", qm::http::FailureKind::Canceled,
                                 std::current_exception());
    }
  };
}

}  // namespace Quillmarsh::RPC
