#pragma once

// The HTTP client of the SDK's own transfers (log uploads and file downloads): one per runtime,
// so that requests to one server share kept connections. It follows redirects and decodes gzip.
// A runtime slot; any thread.

#include <memory>

namespace qm {
class Runtime;
}
namespace qm::http {
class HttpClient;
}

namespace ZaraDuz::Util {

class TransferClient {
 public:
  explicit TransferClient(qm::Runtime& runtime);

  static std::shared_ptr<qm::http::HttpClient> Shared();

 private:
  std::shared_ptr<qm::http::HttpClient> client_;
};

}  // namespace ZaraDuz::Util
