#pragma once

// The holder of the SDK's one shared HTTP client, and the binary and JSON calls over it.
//
// `RPCClient::Builder` collects the options, finds the server address (given, or asked of the
// server-address resolver) and makes the transport; `Build` returns at once, and with a given
// address the transport is ready before it returns. `AsHttpClient` hands the HTTP client to the
// service clients.
//
// Calls may start on any thread. The binary calls come back to the caller's thread when that is
// the main thread (so does the callback form's callback); the JSON call completes on the thread
// that finished it. A failure fails the returned task, never the call itself.

#include <chrono>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/task.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/crypto/bytes.h"
#include "platform/crypto/certificate.h"
#include "platform/http/certificate_check.h"
#include "platform/http/http_client.h"
#include "platform/json/binder.h"
#include "platform/time/time_span.h"
#include "service_core/transport/net_pack.h"
#include "service_core/transport/rpc_transport.h"
#include "service_core/transport/rpc_types.h"

namespace Quillmarsh::RPC {

// An operation id: an integer or an enumeration, sent as a 16-bit code.
template <class T>
concept OperationId = std::is_integral_v<T> || std::is_enum_v<T>;

class RPCClient {
 public:
  using TransportType = RPC::TransportType;
  using CertificateValidationPolicy = RPC::CertificateValidationPolicy;
  // Fills a request frame, or reads an answer frame.
  using ParseParam = std::function<void(NetPack&)>;
  using TransportTask = qm::Task<std::shared_ptr<RPCTransport>>;

  class Builder;

  explicit RPCClient(TransportTask transport) : transport_(std::move(transport)) {}
  explicit RPCClient(std::shared_ptr<RPCTransport> transport)
      : transport_(TransportTask::FromResult(std::move(transport))) {}

  bool IsReady() const;
  // Blocks until the transport is known; rethrows the failure that prevented it.
  void WaitTilReady() const;
  // The transport's server address; null without a transport.
  qm::Task<std::optional<std::string>> GetServerAddress() const;
  // The shared HTTP client, waiting for the transport if needed. `qm::MissingObjectError`
  // without a transport, `qm::InvalidOperationError` for one that is not HTTP.
  std::shared_ptr<qm::http::HttpClient> AsHttpClient() const;
  // Adds a default header once the transport is ready; a failure is only logged.
  void Header(std::string name, std::string value) const;

  // The process-wide check of every client without one of its own becomes the strict check.
  static void InstallGlobalStrictQuillmarshCertificateValidation();
  // The strict check on the settings' pins and domains, made once per runtime.
  static qm::http::CertificateCheck GetStrictQuillmarshCertificateValidationCallback();
  // "https://" + the settings' resolver host + ":" + its port.
  static std::string DefaultResolveURL();
  // Used by every transport made without a proxy of its own; "" for none.
  static std::string GlobalProxy();
  static void SetGlobalProxy(std::string proxy);
  static std::vector<std::string> TrustedRootCertHashes();
  static std::vector<std::string> TrustedIntermediateCertCertHashes();
  static std::vector<std::string> ExpiredTrustedRootCertX3Hashes();

  // Fire and forget: `callback` gets the answer frame, unless the call failed or asked for a new
  // login (both logged).
  template <OperationId T>
  void CallRpc(T rid, ParseParam func, ParseParam callback) const {
    RunCallback(CallRpcIgnoreError(rid, std::move(func)), std::move(callback));
  }
  // The answer frame, or null on any error (logged as "rpc error: ...").
  template <OperationId T>
  qm::Task<std::shared_ptr<NetPack>> CallRpcIgnoreError(T rid, ParseParam func) const {
    return IgnoreError(CallRpc(rid, std::move(func)));
  }
  template <OperationId T>
  qm::Task<std::shared_ptr<NetPack>> CallRpc(T rid, ParseParam func, int timeOutMs) const {
    return SendFrame(transport_, OpCodeOf(rid), std::move(func), timeOutMs);
  }
  template <OperationId T>
  qm::Task<std::shared_ptr<NetPack>> CallRpc(T rid, ParseParam func) const {
    return SendFrame(transport_, OpCodeOf(rid), std::move(func), std::nullopt);
  }

  // `requestObject` as JSON posted to `api`; the answer read as `TResp`. The time-out is the
  // span's whole milliseconds minus one; under 2 ms there is none.
  template <class TReq, class TResp>
  qm::Task<TResp> CallRpc(std::string api, TReq requestObject, qm::TimeSpan timeout) const {
    return CallJson<TReq, TResp>(transport_, std::move(api), std::move(requestObject), timeout);
  }
  template <class TReq, class TResp>
  qm::Task<TResp> CallRpc(std::string api, TReq requestObject) const {
    return CallRpc<TReq, TResp>(std::move(api), std::move(requestObject), qm::TimeSpan::Zero());
  }

  static int JsonTimeoutMs(qm::TimeSpan timeout);

 private:
  template <class T>
  static std::optional<std::uint16_t> OpCodeOf(T rid) {
    if constexpr (std::is_enum_v<T>) {
      return OpCodeOf(static_cast<std::underlying_type_t<T>>(rid));
    } else if constexpr (std::is_same_v<T, bool>) {
      return static_cast<std::uint16_t>(rid);
    } else {
      if (!std::in_range<std::uint16_t>(rid)) return std::nullopt;
      return static_cast<std::uint16_t>(rid);
    }
  }

  static std::shared_ptr<RPCTransport> Require(std::shared_ptr<RPCTransport> transport);
  static qm::Task<std::shared_ptr<NetPack>> SendFrame(TransportTask transport,
                                                      std::optional<std::uint16_t> opCode,
                                                      ParseParam func,
                                                      std::optional<int> timeOutMs);
  static qm::Task<std::shared_ptr<NetPack>> IgnoreError(qm::Task<std::shared_ptr<NetPack>> call);
  static void RunCallback(qm::Task<std::shared_ptr<NetPack>> call, ParseParam callback);
  static std::string TextOf(const RPCTransport::Bytes& bytes) { return qm::crypto::AsText(bytes); }

  template <class TReq, class TResp>
  static qm::Task<TResp> CallJson(TransportTask transport, std::string api, TReq request,
                                  qm::TimeSpan timeout) {
    auto ready = Require(co_await transport.ResumeAnywhere());
    auto json = qm::json::Write(request);
    auto answer = co_await ready->Call(std::move(api), std::move(json), JsonTimeoutMs(timeout))
                      .ResumeAnywhere();
    co_return qm::json::Read<TResp>(TextOf(answer));
  }

  TransportTask transport_;
};

class RPCClient::Builder {
 public:
  Builder& WithServerOverride(std::string url);
  Builder& WithCustomResolveURL(std::string url);
  Builder& WithGame(std::string value);
  // `qm::ArgumentError` when the name is there already.
  Builder& AddHeader(const std::string& name, std::string value);
  Builder& WithTransport(TransportType type);
  Builder& WithHttpTransport() { return WithTransport(TransportType::Http); }
  Builder& WithHttpsTransport() { return WithTransport(TransportType::Https); }
  // Base64 of a gzip stream of a PKCS#12 file. What fails to decode, inflate or load is thrown,
  // and then nothing is added.
  Builder& WithClientCertificates(std::string_view certDataBase64, std::string_view password);
  Builder& WithCertificateValidationPolicy(CertificateValidationPolicy policy);
  Builder& WithSafeDNSResolver(bool safeDns);
  Builder& WithProxy(std::string value);

  // Starts making the transport and returns at once.
  std::shared_ptr<RPCClient> Build() const;

  std::optional<std::string> resolveURL;  // none: `DefaultResolveURL()`
  std::string game;
  std::optional<std::string> serverOverride;
  TransportType transportType = TransportType::Http;
  std::map<std::string, std::string> customHeaders;
  std::vector<std::shared_ptr<const qm::crypto::ClientCertificate>> clientCertificates;
  std::string proxy;
  CertificateValidationPolicy certificateValidationPolicy = CertificateValidationPolicy::Loose;
  bool useSafeDNS = false;

  // host[:port] that splits in at most two parts, a 16-bit port and an IPv4 host.
  static bool IsValidIPv4Endpoint(std::string_view text);
  // The resolver's answer for `game`: as it stands for HTTP; host:(port + 10000, kept to 16
  // bits) for HTTPS. Null on any failure.
  static qm::Task<std::optional<std::string>> ResolveServerAddress(std::string resolveURL,
                                                                   std::string game,
                                                                   TransportType type);

 private:
  static RPCClient::TransportTask MakeTransport(Builder builder);
};

}  // namespace Quillmarsh::RPC
