#include "sandbox/http_server/reply_body.h"

#include <httplib.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace qm::sandbox {

std::string Pack(const std::string& data, Packing packing) {
  const int windowBits = packing == Packing::Gzip ? 15 + 16 : 15;
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("reply body: compression failed");
  }
  std::string out(compressBound(static_cast<uLong>(data.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

void SendBytes(httplib::Response& response, std::string body, const std::string& contentType) {
  if (body.empty()) {
    // The server asks a provider for zero bytes without end: an empty body is set directly.
    response.set_content("", contentType);
    return;
  }
  auto shared = std::make_shared<std::string>(std::move(body));
  response.set_content_provider(shared->size(), contentType,
                                [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                                  return sink.write(shared->data() + offset, length);
                                });
}

}  // namespace qm::sandbox
