#pragma once

// The failure of a call whose answer came with a status other than 2xx. Its message is the
// status's name ("NotFound"), or the number for a status without one.
// Thrown and caught on any thread.

#include <stdexcept>
#include <string>

namespace Quillmarsh::RPC {

class RPCHttpRequestException : public std::runtime_error {
 public:
  RPCHttpRequestException(int statusCode, std::string data);

  int StatusCode;
  std::string Data;  // the answer's body
};

}  // namespace Quillmarsh::RPC
