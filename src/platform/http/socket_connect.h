#pragma once

// Where a TCP connection to host:port goes, found the way the client finds it: the address map
// first, then an address as it stands, else the system's resolver. For the engine's connect
// hook, whose answer then takes the place of the host.

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/address_map.h"

namespace qm::http {

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// True for an IPv4 or IPv6 address, which is found without the resolver.
bool IsNumericHost(const std::string& host);

// The addresses in the resolver's order; never empty. A name blocks the calling thread in the
// system's resolver, which cannot be interrupted. Throws `SocketError` (Resolve).
std::vector<SocketAddress> ResolveConnectAddresses(const std::string& host, std::uint16_t port,
                                                   const AddressMap& addressMap = {});

}  // namespace qm::http
