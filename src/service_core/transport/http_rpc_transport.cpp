#include "service_core/transport/http_rpc_transport.h"

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/crypto/bytes.h"
#include "platform/http/http_errors.h"
#include "platform/text/strings.h"
#include "service_core/transport/dns_connect_step.h"
#include "service_core/transport/rpc_client.h"
#include "service_core/transport/rpc_errors.h"
#include "service_core/transport/safe_dns_resolver.h"
#include "service_core/transport/strict_certificate_check.h"

namespace Quillmarsh::RPC {

using qm::http::HttpClient;
using qm::http::HttpClientOptions;

std::shared_ptr<HttpClient> HttpRPCTransport::MakeClient(const std::string& url, std::string proxy,
                                                         bool useCustomDNS,
                                                         CertificateValidationPolicy certPolicy) {
  HttpClientOptions options;
  options.baseAddress = url;
  options.proxy = proxy.empty() ? RPCClient::GlobalProxy() : std::move(proxy);
  options.decompress = true;
  if (SafeDNSResolver::IsOSSupported()) {
    if (certPolicy == CertificateValidationPolicy::ValidateQuillmarshHosts) {
      options.certificateCheck = RPCClient::GetStrictQuillmarshCertificateValidationCallback();
    } else {
      options.useProcessCertificateCheck = false;
    }
    // The looked-up address goes through the address map too, so a local gateway serves it.
    if (useCustomDNS) options.connectHook = MakeDnsConnectStep();
  } else {
    qm::Log::Info("Turning off custom resolver due to compatibility issues");
  }
  return HttpClient::Create(std::move(options));
}

HttpRPCTransport::HttpRPCTransport(std::string url, std::string proxy, bool useCustomDNS,
                                   CertificateValidationPolicy certPolicy)
    : serverURL(std::move(url)),
      InternalClient(MakeClient(serverURL, std::move(proxy), useCustomDNS, certPolicy)) {}

void HttpRPCTransport::AddHeader(const std::string& key, const std::string& value) {
  InternalClient->AddDefaultHeader(key, value);
}

std::map<std::string, std::string> HttpRPCTransport::CustomHeaders() const {
  std::map<std::string, std::string> headers;
  const auto defaults = InternalClient->DefaultHeaders();
  for (const auto& [name, value] : defaults.Fields()) {
    if (headers.contains(name)) continue;
    headers[name] = qm::text::Join(defaults.GetAll(name), "\n");
  }
  return headers;
}

// In one step: a request that starts meanwhile has the old headers or the new ones, whole. A pair
// that the header store refuses leaves them as they were and reaches the caller.
void HttpRPCTransport::SetCustomHeaders(const std::map<std::string, std::string>& headers) {
  InternalClient->EditDefaultHeaders([&](qm::http::HttpHeaders& defaults) {
    defaults = qm::http::HttpHeaders();
    for (const auto& [name, value] : headers)
      defaults.Add(name, value);
  });
}

std::string HttpRPCTransport::GetServerAddress() const {
  const auto url = qm::http::Url::Parse(serverURL);
  const bool v6 = url.Host().find(':') != std::string::npos;
  std::string address = url.Scheme() + "://" + (v6 ? "[" + url.Host() + "]" : url.Host());
  if (url.HasExplicitPort() && url.Port() != (url.IsHttps() ? 443 : 80)) {
    address += ":" + std::to_string(url.Port());
  }
  return address;
}

// A JSON answer is parsed whole: it is held to what such a reader holds.
qm::Task<RPCTransport::Bytes> HttpRPCTransport::Call(std::string path, std::string payload,
                                                     int timeoutMS) {
  return Send(std::move(path), "application/json", std::move(payload), timeoutMS,
              qm::http::kJsonReplyLimit);
}

qm::Task<RPCTransport::Bytes> HttpRPCTransport::Call(std::string path, Bytes payload,
                                                     int timeoutMS) {
  return Send(std::move(path), "application/octet-stream", qm::crypto::AsText(payload), timeoutMS,
              std::nullopt);
}

qm::Task<RPCTransport::Bytes> HttpRPCTransport::Send(std::string path, std::string contentType,
                                                     std::string payload, int timeout,
                                                     std::optional<std::uint64_t> replyLimit) {
  auto self = std::static_pointer_cast<HttpRPCTransport>(shared_from_this());
  std::optional<qm::CancellationSource> deadline;
  qm::CancellationToken token;
  if (timeout > 0) {
    deadline.emplace();
    deadline->CancelAfter(std::chrono::milliseconds(timeout));
    token = deadline->Token();
  }
  qm::http::HttpRequest request;
  request.method = "POST";
  request.url = std::move(path);
  request.body = std::move(payload);
  request.headers.Add("Content-Type", contentType);
  request.bodyLimit = replyLimit;
  if (self->OverrideHost && !qm::text::IsBlank(*self->OverrideHost)) {
    request.headers.Set("Host", *self->OverrideHost);
  }
  std::optional<qm::http::HttpResponse> response;
  std::exception_ptr failure;
  try {
    response = co_await self->InternalClient->SendAsync(std::move(request), token).ResumeAnywhere();
  } catch (const qm::http::HttpError&) {
    // A failure that the call's own deadline caused is its time-out; cancellations pass as they
    // are.
    if (!token.IsCancellationRequested()) failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  // Callers gunzip and parse the answer where this resumes: work for the pool, not for the one
  // HTTP I/O thread, which would hold every other transfer meanwhile.
  co_await qm::StayOnPool();
  if (failure) std::rethrow_exception(failure);
  if (!response) throw qm::TimeoutError("RPC timeout");
  if (!response->IsSuccessStatus()) {
    throw RPCHttpRequestException(response->statusCode, response->body.value_or(std::string()));
  }
  const auto body = response->body.value_or(std::string());
  co_return Bytes(body.begin(), body.end());
}

}  // namespace Quillmarsh::RPC
