#include "service_core/core_facade/quillmarsh_sdk_http_client.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/http/url.h"
#include "service_core/core_facade/native_adapter.h"
#include "service_core/transport/rpc_errors.h"

namespace Quillmarsh::Services::Core {

QuillmarshSdkHttpClient::QuillmarshSdkHttpClient(const std::string& endpoint,
                                                 bool enableCustomDNSResolver,
                                                 RPC::CertificateValidationPolicy policy) {
  const auto url = qm::http::Url::TryParse(endpoint);
  if (!url)
    throw qm::ArgumentError("the gateway endpoint is no absolute URL: \"" + endpoint + "\"");
  RPC::RPCClient::Builder builder;
  // The host alone (no port, no path), as an address writes it: an IPv6 literal in brackets.
  const auto& host = url->Host();
  builder.WithServerOverride(host.find(':') != std::string::npos ? "[" + host + "]" : host);
  // The parser lower-cases the scheme, so "HTTPS://" cannot fall back to plain HTTP.
  if (url->Scheme() == "https") builder.WithHttpsTransport();
  builder.WithCertificateValidationPolicy(policy);
  if (enableCustomDNSResolver) builder.WithSafeDNSResolver(true);
  Client = builder.Build();
}

std::string QuillmarshSdkHttpClient::RelativePath(std::string path) {
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  return path;
}

bool QuillmarshSdkHttpClient::IsOnline() {
  return NativeAdapter().IsNetworkReachability();
}

QuillmarshSdkHttpClient::FailureClass QuillmarshSdkHttpClient::Classify(
    const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const RPC::RPCHttpRequestException& httpFailure) {
    return httpFailure.StatusCode == 503 ? FailureClass::Unavailable : FailureClass::ErrorBody;
  } catch (const qm::OperationCanceledError&) {
    return FailureClass::Cancelled;
  } catch (...) {
    qm::Log::Error("SdkClient.Post(): " + qm::DescribeException(std::current_exception()));
    return FailureClass::Other;
  }
}

void QuillmarshSdkHttpClient::LogUnreadableBody(const std::exception_ptr& failure) {
  qm::Log::Exception(failure);
}

}  // namespace Quillmarsh::Services::Core
