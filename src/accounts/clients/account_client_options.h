#pragma once

// What the two account-service clients share: the serializer settings hook (64-bit integers
// written as strings), the process hook that logs each reply's status, "Accept" on operations
// without a reply, and transport failures while reading a body wrapped like those of the send, so
// that the shared client's time-out ends a stalled body as -1 with code 31.

#include "service_core/clients/service_client.h"

namespace Quillmarsh::Services::UserAuthService {

Clients::ClientOptions AccountClientOptions();

}  // namespace Quillmarsh::Services::UserAuthService
