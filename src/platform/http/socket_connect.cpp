/*
 * Turns a host and port into socket addresses: the address map may replace both, then getaddrinfo
 * gives the list, which is copied out before it is freed. A failed lookup and an empty result both
 * throw.
 */
#include "platform/http/socket_connect.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>

#include "platform/http/http_errors.h"

namespace qm::http {

bool IsNumericHost(const std::string& host) {
  // The 16 bytes of an IPv6 address also hold the 4 that the IPv4 attempt writes.
  in6_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

std::vector<SocketAddress> ResolveConnectAddresses(const std::string& host, std::uint16_t port,
                                                   const AddressMap& addressMap) {
  std::string target = host;
  std::uint16_t targetPort = port;
  // Looked up once: a mapped target is not itself mapped again.
  if (const auto mapped = addressMap.Find(host, port)) {
    target = mapped->first;
    targetPort = mapped->second;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  if (IsNumericHost(target)) hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(targetPort);
  if (const int rc = ::getaddrinfo(target.c_str(), service.c_str(), &hints, &found); rc != 0) {
    throw SocketError(FailureKind::Resolve,
                      "Could not resolve " + target + ": " + ::gai_strerror(rc));
  }
  std::vector<SocketAddress> addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  // Tested after the loop, since entries too long for the storage were skipped.
  if (addresses.empty()) throw SocketError(FailureKind::Resolve, "No address for " + target);
  return addresses;
}

}  // namespace qm::http
