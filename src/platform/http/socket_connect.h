#pragma once

// Opens a connected TCP socket the way the client would: the address map first, then the
// system's resolver, then each address in turn. For connect hooks that want the usual connection
// after their own lookup. It blocks the calling thread; `cancel` ends the wait for the
// connection (the system's resolver cannot be interrupted).

#include <cstdint>
#include <string>

#include "platform/async/cancellation.h"
#include "platform/http/address_map.h"

namespace qm::http {

// The descriptor, owned by the caller. Throws `SocketError` (Resolve or Connect) or
// `RequestCanceledError`.
int ConnectSocket(const std::string& host, std::uint16_t port, const CancellationToken& cancel,
                  const AddressMap& addressMap = {});

}  // namespace qm::http
