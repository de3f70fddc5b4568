/*
 * Turns a frame into a byte post and the reply back into a frame. Both `CallRpc` forms end in the
 * byte `Call` that a derived transport supplies, and its answer goes through `Decompress_`, which
 * uses the first four bytes to choose between inflating, giving null, and taking the bytes as they
 * are.
 */
#include "service_core/transport/rpc_transport.h"

#include <algorithm>

#include "platform/archive/gzip.h"
#include "platform/base/console.h"
#include "platform/http/body_stream.h"
#include "platform/http/http_message.h"
#include "service_core/transport/rpc_errors.h"

namespace Quillmarsh::RPC {

RPCHttpRequestException::RPCHttpRequestException(int statusCode, std::string data)
    : std::runtime_error(qm::http::StatusName(statusCode)),
      StatusCode(statusCode),
      Data(std::move(data)) {}

qm::Task<std::shared_ptr<NetPack>> RPCTransport::CallRpc(std::shared_ptr<NetPack> payload) {
  return CallRpc(std::move(payload), -1);
}

qm::Task<std::shared_ptr<NetPack>> RPCTransport::CallRpc(std::shared_ptr<NetPack> payload,
                                                         int timeOutMs) {
  // This reference keeps the transport alive while the call is suspended, so the object must be
  // owned by a `shared_ptr`.
  auto self = shared_from_this();
  const auto& storage = payload->Buffer();
  // The buffer may be longer than the frame: with 1024 bytes of storage and a size of 60, 60 bytes
  // go out.
  const auto size = std::min<std::size_t>(payload->Size(), storage.size());
  Bytes frame(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(size));
  auto answer = co_await self->Call("client_rpc", std::move(frame), timeOutMs).ResumeAnywhere();
  co_return Decompress_(std::move(answer));
}

std::shared_ptr<NetPack> RPCTransport::Decompress_(Bytes bytes) {
  if (bytes.size() >= 4) {
    const auto flag = static_cast<std::uint32_t>(ByteBuffer::Utility::GetIntFromBuffer(bytes, 0));
    if (flag == Compress_Flag) {
      // Held whole like the answer itself, and to the same bound: a few kilobytes of gzip would
      // otherwise make hundreds of megabytes.
      return std::make_shared<NetPack>(qm::archive::GzipDecompress(
          std::span(bytes).subspan(4), qm::http::BodyStream::kWholeLimit));
    }
    if (flag == ReLogin_Flag) {
      qm::Log::Error("...ReLogin...");
      return nullptr;
    }
  }
  return std::make_shared<NetPack>(std::move(bytes));
}

}  // namespace Quillmarsh::RPC
