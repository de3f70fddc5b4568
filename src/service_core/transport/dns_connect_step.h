#pragma once

// The connect step of the shared client when HTTP-DNS is on: each new connection's host is looked
// up through HTTP-DNS and one of its addresses picked at random (the runtime's `qm::Random`), and
// the connection goes there, through the address map like any other. An IP literal is not looked
// up; with no answer the client connects as usual, through the system's resolver. The server
// name, "Host", the name check and pins stay the host's.
//
// The lookup runs on the HTTP-DNS runner's thread while the HTTP I/O thread goes on; the
// request's time-out or cancellation ends the request without waiting for it, since the lookup
// has no time-out of its own.

#include "platform/http/http_engine.h"

namespace Quillmarsh::RPC {

qm::http::ConnectHook MakeDnsConnectStep();

}  // namespace Quillmarsh::RPC
