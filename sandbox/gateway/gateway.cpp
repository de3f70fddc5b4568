#include "sandbox/gateway/gateway.h"

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/settings/settings.h"
#include "sandbox/gateway/gateway_services.h"
#include "sandbox/http_server/reply_body.h"

namespace qm::sandbox {
namespace {

// A file sent in pieces as the client reads it; never held whole.
void SetFileBody(httplib::Response& response, const std::filesystem::path& file,
                 const std::string& contentType) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
  if (error || !*in) {
    response.status = 404;
    response.set_content("no such file", "text/plain");
    return;
  }
  response.set_content_provider(static_cast<size_t>(size), contentType,
                                [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                  char piece[64 * 1024];
                                  in->seekg(static_cast<std::streamoff>(offset));
                                  const auto want = std::min(length, sizeof piece);
                                  in->read(piece, static_cast<std::streamsize>(want));
                                  const auto got = in->gcount();
                                  return got > 0 && sink.write(piece, static_cast<size_t>(got));
                                });
}

}  // namespace

std::optional<std::string> GatewayRequest::Header(const std::string& name) const {
  return FindHeader(headers, name);
}

std::optional<std::string> GatewayRequest::BearerToken() const {
  const auto value = Header("Authorization");
  constexpr std::string_view kScheme = "Bearer ";
  if (!value || value->rfind(kScheme, 0) != 0) return std::nullopt;
  return value->substr(kScheme.size());
}

GatewayReply GatewayReply::Error(int status, int code, const std::string& message) {
  return Json(nlohmann::ordered_json{{"error", code}, {"msg", message}}.dump(), status);
}

std::shared_ptr<Gateway> Gateway::Start(Options options) {
  std::shared_ptr<Gateway> gateway(new Gateway(std::move(options)));
  if (gateway->options_.services) AddGatewayServices(*gateway);
  return gateway;
}

Gateway::Gateway(Options options) : options_(std::move(options)) {
  ca_ = Pki::MakeCa("Quillmarsh Sandbox CA");
  std::vector<std::string> names{options_.host};
  names.insert(names.end(), options_.extraNames.begin(), options_.extraNames.end());
  Pki::LeafOptions leafOptions;
  leafOptions.names = names;
  leaf_ = Pki::MakeLeaf(ca_, std::move(leafOptions));

  std::filesystem::path folder = options_.folder;
  if (folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-gateway-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("gateway: no temp folder");
    ownFolder_ = folder = pattern;
  }
  std::filesystem::create_directories(folder);
  caFile_ = folder / "gateway-ca.pem";
  ca_.WritePem(caFile_);

  server_ = std::make_unique<LoopbackServer>(
      LoopbackServer::Options{.name = "gateway", .chain = {leaf_, ca_}},
      [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
      });
}

Gateway::~Gateway() {
  Stop();
}

void Gateway::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (server_) server_->Stop();
  if (!ownFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(ownFolder_, ignored);
  }
}

std::filesystem::path Gateway::DataFolder() const {
  return options_.dataFolder.empty() ? caFile_.parent_path() : options_.dataFolder;
}

void Gateway::ShowMessage(const std::string& line) const {
  if (options_.showMessage) options_.showMessage(line);
}

http::HttpClientOptions Gateway::ClientOptions() const {
  http::HttpClientOptions options;
  options.baseAddress = BaseUrl() + "/";
  options.addressMap = AddressMap();
  options.caFile = caFile_;
  options.pins = {CaSha1()};
  options.timeout = std::chrono::seconds(10);
  return options;
}

std::map<std::string, std::string> Gateway::AddressMap() const {
  std::map<std::string, std::string> map;
  const std::string to = "127.0.0.1:" + std::to_string(Port());
  map[options_.host + ":443"] = to;
  for (const auto& name : options_.extraNames)
    map[name + ":443"] = to;
  return map;
}

void Gateway::FillSettings(Settings& settings) const {
  settings.companyDomain = options_.companyDomain;
  const std::string pin = CaSha1();
  if (std::find(settings.trustedRootCertHashes.begin(), settings.trustedRootCertHashes.end(),
                pin) == settings.trustedRootCertHashes.end()) {
    settings.trustedRootCertHashes.push_back(pin);
  }
  settings.caFile = caFile_.string();
  for (const auto& [from, to] : AddressMap())
    settings.addressMap[from] = to;
}

void Gateway::Handle(const std::string& method, const std::string& path, GatewayHandler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = std::move(handler);
}

void Gateway::Override(const std::string& method, const std::string& path, GatewayHandler handler) {
  std::lock_guard lock(mutex_);
  overrides_[{method, path}] = std::move(handler);
}

void Gateway::ClearOverrides() {
  std::lock_guard lock(mutex_);
  overrides_.clear();
  delays_.clear();
}

void Gateway::Delay(const std::string& path, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delays_[path] = delay;
}

void Gateway::SetDocument(const std::string& name, std::string json) {
  std::lock_guard lock(mutex_);
  documents_[name] = std::move(json);
}

std::string Gateway::Document(const std::string& name, const std::string& fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = documents_.find(name);
  return found == documents_.end() ? fallback : found->second;
}

std::int64_t Gateway::NowMilliseconds() const {
  if (options_.nowMilliseconds) return options_.nowMilliseconds();
  // The gateway stands for another machine: its clock is the wall clock, not the app's.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<GatewayRequest> Gateway::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<GatewayRequest> Gateway::RequestsTo(const std::string& path) const {
  std::vector<GatewayRequest> matching;
  for (auto& request : Requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

bool Gateway::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void Gateway::Dispatch(const httplib::Request& request, httplib::Response& response) {
  GatewayRequest record;
  record.method = request.method;
  record.path = request.path;
  record.target = request.target;
  record.headers = ClientHeaders(request);
  record.body = request.body;

  GatewayHandler handler;
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(record);
    const auto find = [&](const auto& table) -> const GatewayHandler* {
      for (const auto& key :
           {std::pair{request.method, request.path}, std::pair{std::string("*"), request.path}}) {
        if (const auto found = table.find(key); found != table.end()) return &found->second;
      }
      return nullptr;
    };
    if (const auto* found = find(overrides_)) {
      handler = *found;
    } else if (const auto* service = find(routes_)) {
      handler = *service;
    }
    if (const auto found = delays_.find(request.path); found != delays_.end())
      delay = found->second;
  }
  changed_.notify_all();

  if (delay.count() > 0) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, delay, [&] { return stopping_; });
  }
  GatewayReply reply;
  if (!handler) {
    reply = GatewayReply::Error(404, 2, "no such service: " + request.path);
  } else {
    try {
      reply = handler(record);
    } catch (const std::exception& e) {
      reply = GatewayReply::Error(500, 100, e.what());
    }
  }
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers)
    response.set_header(name, value);
  if (reply.gzip) {
    response.set_header("Content-Encoding", "gzip");
    reply.body = Pack(reply.body, Packing::Gzip);
  }
  if (!reply.file.empty()) {
    SetFileBody(response, reply.file, reply.contentType);
    return;
  }
  SendBytes(response, std::move(reply.body), reply.contentType);
}

}  // namespace qm::sandbox
