#include "launcher/hotfix/loader.h"

#include <cstddef>
#include <span>
#include <utility>

#include "launcher/framework/debugger.h"
#include "launcher/hotfix/path_helper.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/engine/web_request.h"
#include "platform/http/url.h"
#include "platform/loader/module_loader.h"

namespace Builtin::Runtime::Util {

using Builtin::Common::PathHelper;
using Builtin::Log::Debugger;

namespace {

constexpr const char* kRefused =
    "code is loaded only from local files, the app's packed files, loopback or HTTPS";

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (!host.starts_with("127.")) return false;
  int parts = 1;
  for (char c : host) {
    if (c == '.') {
      ++parts;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return parts == 4;
}

// The label a module goes by: its file's name, without the query.
std::string LabelOf(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFileUrl(const std::string& url) {
  return url.starts_with("file://") || url.starts_with("jar:file://");
}

// What a worker makes of a finished request: the module image checked and written to its memory
// file, or why there is none.
struct Fetched {
  std::string failure;
  std::shared_ptr<qm::loader::PreparedModule> prepared;
};

Fetched PrepareFrom(const qm::engine::WebRequest& request, const std::string& url) {
  if (request.Failed()) return {request.Error(), nullptr};
  if (!Loader::IsTrustedCodeUrl(request.FinalUrl())) {
    return {std::string(kRefused) + " (redirected to " + request.FinalUrl() + ")", nullptr};
  }
  try {
    const auto bytes = request.Bytes();
    return {"", qm::loader::ModuleLoader::Prepare(
                    std::as_bytes(std::span(bytes.data(), bytes.size())), LabelOf(url))};
  } catch (...) {
    return {qm::DescribeException(std::current_exception()), nullptr};
  }
}

}  // namespace

bool Loader::IsTrustedCodeUrl(const std::string& url) {
  if (url.starts_with("file://") || url.starts_with("jar:file://")) return true;
  if (url.starts_with("https://")) return true;  // the request checks the certificate
  if (!url.starts_with("http://")) return false;
  try {
    return IsLoopbackHost(qm::http::Url::Parse(url).Host());
  } catch (...) {
    return false;
  }
}

qm::engine::Routine Loader::LoadFromPath(std::string path, ModuleCallback callback,
                                         std::function<void()> failCallback) {
  const std::string url = PathHelper::PathToUrl(std::move(path));
  Debugger::Info("LoadFromPath url: " + url, "I");
  std::string failure;
  std::shared_ptr<qm::loader::Module> module;
  if (!IsTrustedCodeUrl(url)) {
    failure = kRefused;
  } else {
    auto request = qm::engine::WebRequest::Get(url);
    qm::Task<Fetched> fetched;
    if (IsFileUrl(url)) {
      // A file is read and its image prepared in one go on a worker: one wait, as for the read
      // alone.
      fetched = qm::RunOnPool([request, url] {
        request->SendBlocking();
        return PrepareFrom(*request, url);
      });
    } else {
      request->Send();
      co_await request;
      fetched = qm::RunOnPool([request, url] { return PrepareFrom(*request, url); });
    }
    const auto outcome = co_await fetched;
    failure = outcome.failure;
    if (outcome.prepared) {
      // Here, not on the worker: loading runs the module's static constructors.
      try {
        module = qm::loader::ModuleLoader::Current().Open(*outcome.prepared);
      } catch (...) {
        failure = qm::DescribeException(std::current_exception());
      }
    }
  }
  if (!module) {
    Debugger::Error("[BuiltinEntry] LoadFromPath request url: " + url + " fail: " + failure, "E");
    if (failCallback) failCallback();
    co_return;
  }
  if (callback) callback(std::move(module));
}

void Loader::LoadFromPathSync(std::string path, BytesCallback callback,
                              std::function<void()> failCallback) {
  const std::string url = PathHelper::PathToUrl(std::move(path));
  Debugger::Info("LoadFromPathSync url: " + url, "I");
  auto request = qm::engine::WebRequest::Get(url);
  request->SendBlocking();
  if (!request->Failed()) {
    if (callback) callback(request->Bytes());
    return;
  }
  Debugger::Error(
      "[BuiltinEntry] LoadFromPathSync 请求失败 url: " + url + " 原因: " + request->Error(), "E");
  if (failCallback) failCallback();
}

}  // namespace Builtin::Runtime::Util
