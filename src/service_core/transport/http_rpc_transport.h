#pragma once

// The HTTP transport: owns the shared HTTP client of the SDK and decides how it reaches the
// servers. On Android API level 26 and later the client gets its own certificate check by policy
// (pins for `ValidateQuillmarshHosts`, the standard validation otherwise) and, when asked, the
// HTTP-DNS connect step. Below that, or when the level cannot be read, policy and HTTP-DNS are
// ignored and the process-wide check applies, which the bootstrap sets to the strict one.
// Replies are decompressed by the client.
//
// Made once; any thread may call it. Answers complete on the HTTP I/O thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/http/http_client.h"
#include "service_core/transport/rpc_transport.h"
#include "service_core/transport/rpc_types.h"

namespace Quillmarsh::RPC {

class HttpRPCTransport : public RPCTransport {
 public:
  // `url` is "http(s)://address/"; an empty `proxy` takes `RPCClient::GlobalProxy()`. Throws
  // `qm::ArgumentError` for a bad address.
  HttpRPCTransport(std::string url, std::string proxy, bool useCustomDNS,
                   CertificateValidationPolicy certPolicy);

  void AddHeader(const std::string& key, const std::string& value);
  // Each default header with its values joined by "\n".
  std::map<std::string, std::string> CustomHeaders() const;
  // Replaces every default header.
  void SetCustomHeaders(const std::map<std::string, std::string>& headers);

  qm::Task<Bytes> Call(std::string path, std::string payload, int timeoutMS) override;
  qm::Task<Bytes> Call(std::string path, Bytes payload, int timeoutMS) override;
  // Scheme, "://", host, and ":" + port when it is not the scheme's.
  std::string GetServerAddress() const override;

  const std::string serverURL;
  const std::shared_ptr<qm::http::HttpClient> InternalClient;
  // Sent as "Host" by the binary and JSON calls (never by the service clients).
  std::optional<std::string> OverrideHost;
  std::vector<std::shared_ptr<const qm::crypto::ClientCertificate>> ClientCertificates;

 private:
  static std::shared_ptr<qm::http::HttpClient> MakeClient(const std::string& url, std::string proxy,
                                                          bool useCustomDNS,
                                                          CertificateValidationPolicy certPolicy);
  // `replyLimit` replaces the client's limit of the answer it holds.
  qm::Task<Bytes> Send(std::string path, std::string contentType, std::string payload, int timeout,
                       std::optional<std::uint64_t> replyLimit);
};

}  // namespace Quillmarsh::RPC
