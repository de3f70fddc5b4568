#pragma once

// What carries calls to the server: an HTTP POST of a payload to a path, answered by the whole
// body of a 2xx reply. The binary call posts a frame to "client_rpc" and reads the answer as a
// frame, gunzipped first when its first four bytes are the compression flag; an answer flagged
// for a new login gives no frame.
//
// Any thread may call; answers complete on pool or I/O threads, never back on the caller's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "service_core/transport/net_pack.h"

namespace Quillmarsh::RPC {

class RPCTransport : public std::enable_shared_from_this<RPCTransport> {
 public:
  using Bytes = std::vector<std::uint8_t>;

  static constexpr std::uint32_t Compress_Flag = 0x80000000u;
  static constexpr std::uint32_t ReLogin_Flag = 0xFFFFFFFFu;

  virtual ~RPCTransport() = default;

  // `payload` as "application/json" UTF-8; a `timeoutMS` of 0 or less means none of its own.
  virtual qm::Task<Bytes> Call(std::string path, std::string payload, int timeoutMS) = 0;
  // `payload` as "application/octet-stream".
  virtual qm::Task<Bytes> Call(std::string path, Bytes payload, int timeoutMS) = 0;
  virtual std::string GetServerAddress() const = 0;

  // The frame's header and body, posted to "client_rpc"; null for a re-login answer.
  qm::Task<std::shared_ptr<NetPack>> CallRpc(std::shared_ptr<NetPack> payload);
  qm::Task<std::shared_ptr<NetPack>> CallRpc(std::shared_ptr<NetPack> payload, int timeOutMs);

  // The frame an answer holds; null (and "...ReLogin..." logged) for the re-login flag. Bad gzip
  // after the compression flag, or gzip that inflates beyond what an answer holds
  // (`qm::http::BodyStream::kWholeLimit`), throws `qm::archive::ArchiveError`.
  static std::shared_ptr<NetPack> Decompress_(Bytes bytes);
};

}  // namespace Quillmarsh::RPC
