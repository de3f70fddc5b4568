/*
 * Makes a transport in the background from a builder's settings and sends binary frames over it.
 * The client holds the transport as a task, so it can be used before the server's address is
 * known: calls await that task, then pass its result through `Require()`, which turns a null
 * transport into an error. The global proxy and the strict certificate check are shared by the
 * clients of a runtime and sit behind one mutex.
 */
#include "service_core/transport/rpc_client.h"

#include <arpa/inet.h>

#include <mutex>

#include "platform/archive/gzip.h"
#include "platform/base/runtime.h"
#include "platform/crypto/encoding.h"
#include "platform/http/http_environment.h"
#include "platform/settings/settings.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "service_core/transport/http_rpc_transport.h"
#include "service_core/transport/strict_certificate_check.h"

namespace Quillmarsh::RPC {
namespace {

// The process-wide values of the client: the global proxy and the strict check.
struct ClientGlobals {
  // Guards both fields below; hold it for reads as well as writes.
  std::mutex mutex;
  std::string globalProxy;
  qm::http::CertificateCheck strictCheck;
};

ClientGlobals& Globals() {
  return qm::Runtime::Current().Get<ClientGlobals>();
}

}  // namespace

// --- RPCClient ---

bool RPCClient::IsReady() const {
  // Success is tested first, so the result is not asked of a task that is still running or has
  // failed. A task that succeeded with a null transport, because no address was found, does not
  // count as ready.
  return transport_.IsSucceeded() && transport_.Get() != nullptr;
}

void RPCClient::WaitTilReady() const {
  // The result is dropped, so a null transport passes here too; `IsReady()` tells the two apart.
  transport_.Get();
}

qm::Task<std::optional<std::string>> RPCClient::GetServerAddress() const {
  // After the await only this copy is used, so the client itself may be gone by then.
  auto transport = transport_;
  auto ready = co_await transport.ResumeAnywhere();
  if (!ready) co_return std::nullopt;
  co_return ready->GetServerAddress();
}

std::shared_ptr<qm::http::HttpClient> RPCClient::AsHttpClient() const {
  // `Require()` runs before the cast, so a missing transport and one of another kind give
  // different errors.
  auto http = std::dynamic_pointer_cast<HttpRPCTransport>(Require(transport_.Get()));
  if (!http) throw qm::InvalidOperationError("The RPC client's transport is not HTTP.");
  return http->InternalClient;
}

void RPCClient::Header(std::string name, std::string value) const {
  // The lambda captures nothing and takes its values as parameters. The coroutine keeps its
  // parameters across the await, whereas captures would die with the closure at the end of this
  // statement. The caller does not wait, so a failure ends in the detached task and not here.
  [](TransportTask transport, std::string name,
     std::string value) -> qm::Task<void> {
    auto http = std::dynamic_pointer_cast<HttpRPCTransport>(co_await transport.ResumeAnywhere());
    if (!http) throw qm::InvalidOperationError("setting header not supported");
    http->AddHeader(name, value);
  }(transport_, std::move(name), std::move(value))
                               .Detach("RPCClient.Header");
}

void RPCClient::InstallGlobalStrictQuillmarshCertificateValidation() {
  qm::Runtime::Current().Get<qm::http::HttpEnvironment>().SetCertificateCheck(
      GetStrictQuillmarshCertificateValidationCallback());
}

qm::http::CertificateCheck RPCClient::GetStrictQuillmarshCertificateValidationCallback() {
  auto& globals = Globals();
  std::lock_guard lock(globals.mutex);
  // Made on the first call, with the pins the settings hold at that moment; later calls return the
  // same check. The lock is held throughout, so two first callers cannot each make one.
  if (!globals.strictCheck) {
    globals.strictCheck =
        StrictCertificateCheck(CertificatePins::FromSettings(qm::Settings::Current()));
  }
  return globals.strictCheck;
}

std::string RPCClient::DefaultResolveURL() {
  const auto& settings = qm::Settings::Current();
  return "https://" + settings.resolverHost + ":" + std::to_string(settings.resolverPort);
}

std::string RPCClient::GlobalProxy() {
  auto& globals = Globals();
  std::lock_guard lock(globals.mutex);
  return globals.globalProxy;
}

// `HttpRPCTransport` reads this while it makes its client, and only if it was given no proxy of
// its own. A change therefore reaches transports made afterwards, not existing ones.
void RPCClient::SetGlobalProxy(std::string proxy) {
  auto& globals = Globals();
  std::lock_guard lock(globals.mutex);
  globals.globalProxy = std::move(proxy);
}

std::vector<std::string> RPCClient::TrustedRootCertHashes() {
  return qm::Settings::Current().trustedRootCertHashes;
}
std::vector<std::string> RPCClient::TrustedIntermediateCertCertHashes() {
  return qm::Settings::Current().trustedIntermediateCertHashes;
}
std::vector<std::string> RPCClient::ExpiredTrustedRootCertX3Hashes() {
  return qm::Settings::Current().expiredRootCertHashes;
}

int RPCClient::JsonTimeoutMs(qm::TimeSpan timeout) {
  // One millisecond less than the span, worked out in 64 bits so that the limits below can be
  // applied before narrowing. 5 seconds gives 4999, zero gives -1, 30 days gives INT32_MAX, and
  // longer negative spans stay at -1.
  const std::int64_t milliseconds = timeout.Ticks() / qm::TimeSpan::kTicksPerMillisecond - 1;
  if (milliseconds > INT32_MAX) return INT32_MAX;
  if (milliseconds < -1) return -1;
  return static_cast<int>(milliseconds);
}

std::shared_ptr<RPCTransport> RPCClient::Require(std::shared_ptr<RPCTransport> transport) {
  if (!transport) {
    throw qm::MissingObjectError("The RPC client has no transport: no server address was found.");
  }
  return transport;
}

qm::Task<std::shared_ptr<NetPack>> RPCClient::SendFrame(TransportTask transport,
                                                        std::optional<std::uint16_t> opCode,
                                                        ParseParam func,
                                                        std::optional<int> timeOutMs) {
  // A null code stands for an id that did not fit. It is refused before a frame is made, and the
  // error reaches the caller through the task.
  if (!opCode) throw qm::ArgumentError("RPC: the operation id does not fit 16 bits");
  auto frame = std::make_shared<NetPack>(std::uint16_t{128});
  frame->SetOpCode(*opCode);
  // The parameters are written before the transport is awaited, so an exception from `func` ends
  // the call with nothing sent. Without a `func` the body stays empty.
  if (func) func(*frame);
  // Plain awaits: a call made on the main thread comes back to it.
  auto ready = Require(co_await transport);
  if (timeOutMs) co_return co_await ready->CallRpc(frame, *timeOutMs);
  co_return co_await ready->CallRpc(frame);
}

// Any failure of the call is logged and becomes a null frame, so whoever awaits this must test for
// null.
qm::Task<std::shared_ptr<NetPack>> RPCClient::IgnoreError(qm::Task<std::shared_ptr<NetPack>> call) {
  try {
    co_return co_await call;
  } catch (...) {
    qm::Log::Error("rpc error: " + qm::DescribeException(std::current_exception()));
  }
  co_return nullptr;
}

void RPCClient::RunCallback(qm::Task<std::shared_ptr<NetPack>> call, ParseParam callback) {
  [](qm::Task<std::shared_ptr<NetPack>> call,
     ParseParam callback) -> qm::Task<void> {
    // A failed call is not caught here and goes to the detached task, while an exception from the
    // callback is logged below. A null frame, as `IgnoreError()` gives, ends this without running
    // the callback.
    auto frame = co_await call;
    if (!callback || !frame) co_return;
    try {
      callback(*frame);
    } catch (...) {
      qm::Log::Error("rpc callback error: " + qm::DescribeException(std::current_exception()));
    }
  }(std::move(call), std::move(callback))
                                 .Detach("RPCClient.CallRpc");
}

// --- Builder ---

RPCClient::Builder& RPCClient::Builder::WithServerOverride(std::string url) {
  serverOverride = std::move(url);
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithCustomResolveURL(std::string url) {
  resolveURL = std::move(url);
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithGame(std::string value) {
  game = std::move(value);
  return *this;
}

RPCClient::Builder& RPCClient::Builder::AddHeader(const std::string& name, std::string value) {
  // `emplace` leaves an existing entry alone, so a repeated name throws and the first value stays.
  if (!customHeaders.emplace(name, std::move(value)).second) {
    throw qm::ArgumentError("An item with the same key has already been added. Key: " + name);
  }
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithTransport(TransportType type) {
  transportType = type;
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithClientCertificates(std::string_view certDataBase64,
                                                               std::string_view password) {
  // The text is unpacked in layers: Base64, then gzip, then PKCS#12 opened with the password. Each
  // call adds one more certificate, and `MakeTransport()` hands them over only for transports
  // other than `Http`.
  const auto packed = qm::crypto::FromBase64(certDataBase64);
  const auto pkcs12 = qm::archive::GzipDecompress(packed);
  clientCertificates.push_back(std::make_shared<const qm::crypto::ClientCertificate>(
      qm::crypto::ClientCertificate::FromPkcs12(pkcs12, password)));
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithCertificateValidationPolicy(
    CertificateValidationPolicy policy) {
  certificateValidationPolicy = policy;
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithSafeDNSResolver(bool safeDns) {
  useSafeDNS = safeDns;
  return *this;
}

RPCClient::Builder& RPCClient::Builder::WithProxy(std::string value) {
  proxy = std::move(value);
  return *this;
}

std::shared_ptr<RPCClient> RPCClient::Builder::Build() const {
  // The builder is copied into the coroutine, so it may be changed, reused or destroyed after
  // this. The client is returned without waiting for the address lookup.
  return std::make_shared<RPCClient>(MakeTransport(*this));
}

bool RPCClient::Builder::IsValidIPv4Endpoint(std::string_view text) {
  if (qm::text::IsBlank(text)) return false;
  const auto parts = qm::text::Split(text, ":");
  // The port is optional, but a second colon is refused, which rules out IPv6 text.
  if (parts.size() > 2) return false;
  if (parts.size() == 2) {
    const auto port = qm::text::ParseInt32(parts[1]);
    if (!port || *port < 0 || *port > 65535) return false;
  }
  unsigned char buffer[4];
  // `inet_pton` takes only four dotted decimal numbers, so host names and short forms such as
  // "10.1" are refused.
  return inet_pton(AF_INET, parts[0].c_str(), buffer) == 1;
}

qm::Task<std::optional<std::string>> RPCClient::Builder::ResolveServerAddress(
    std::string resolveURL, std::string game, TransportType type) {
  std::string text;
  try {
    auto client = qm::http::HttpClient::Create({});
    const auto response =
        co_await client->GetAsync(resolveURL + "/addr?game=" + game).ResumeAnywhere();
    if (!response.IsSuccessStatus()) co_return std::nullopt;
    text = response.body.value_or(std::string());
  } catch (...) {
    co_return std::nullopt;
  }
  // The answer is used as it came, with its own port; `MakeTransport()` deals with a blank one.
  if (type == TransportType::Http) co_return text;
  // The colon test also guarantees that `parts[1]` exists below.
  if (qm::text::IsBlank(text) || text.find(':') == std::string::npos) co_return std::nullopt;
  const auto parts = qm::text::Split(text, ":");
  const auto port = qm::text::ParseInt32(parts[1]);
  if (!port || *port < 0 || *port > 65535) co_return std::nullopt;
  const auto httpsPort = static_cast<std::uint16_t>(*port + 10000);
  co_return parts[0] + ":" + std::to_string(httpsPort);
}

RPCClient::TransportTask RPCClient::Builder::MakeTransport(Builder builder) {
  // Needed even with a server override, which skips the lookup, because the resolver's host may
  // become the "Host" header below.
  const std::string resolver = builder.resolveURL.value_or(DefaultResolveURL());
  std::optional<std::string> address = builder.serverOverride;
  if (!address) {
    address = co_await ResolveServerAddress(resolver, builder.game, builder.transportType)
                  .ResumeAnywhere();
  }
  // No address is not an exception here: the task succeeds with null, and `Require()` throws when
  // the transport is used.
  if (!address || qm::text::IsBlank(*address)) co_return nullptr;
  std::shared_ptr<HttpRPCTransport> transport;
  if (builder.transportType == TransportType::Http) {
    transport =
        std::make_shared<HttpRPCTransport>("http://" + *address + "/", builder.proxy,
                                           builder.useSafeDNS, builder.certificateValidationPolicy);
  } else {
    transport =
        std::make_shared<HttpRPCTransport>("https://" + *address + "/", builder.proxy,
                                           builder.useSafeDNS, builder.certificateValidationPolicy);
    transport->ClientCertificates = builder.clientCertificates;
    // An address stands in for the resolver's host, which the server's certificate names. Without
    // a usable resolver address there is no name to send.
    if (IsValidIPv4Endpoint(*address)) {
      // Only the host is taken, without scheme or port. If the URL does not parse, the override
      // stays unset and `Send()` adds no "Host" of its own.
      if (const auto url = qm::http::Url::TryParse(resolver)) transport->OverrideHost = url->Host();
    }
  }
  // Set before the transport is returned, so no call can go out without these headers. A pair the
  // header store refuses faults the task.
  transport->SetCustomHeaders(builder.customHeaders);
  co_return transport;
}

}  // namespace Quillmarsh::RPC
