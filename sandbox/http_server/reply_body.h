#pragma once

// Reply bodies of the sandbox's HTTP servers, sent exactly as given: the gateway's and the tests'
// compressed replies must reach the client as packed here, never packed again by the server.
// Any thread.

#include <string>

namespace httplib {
struct Response;
}

namespace qm::sandbox {

enum class Packing {
  Gzip,  // "Content-Encoding: gzip"
  Zlib,  // "Content-Encoding: deflate"
};

// `data` deflated in the framing of `packing`; throws std::runtime_error when zlib refuses.
std::string Pack(const std::string& data, Packing packing);

// Sets `body` as the reply, through a sized provider so that the server sends it as it stands.
void SendBytes(httplib::Response& response, std::string body, const std::string& contentType);

}  // namespace qm::sandbox
