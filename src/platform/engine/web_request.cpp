#include "platform/engine/web_request.h"

#include <atomic>
#include <fstream>
#include <mutex>

#include "platform/async/cancellation.h"
#include "platform/async/thread_pool.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/files/device_files.h"
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"

namespace qm::engine {
namespace {

// One client for all engine requests, so that connections are kept between them. Requests
// without a time-out still end some day.
struct WebRequestClient {
  std::shared_ptr<http::HttpClient> client = Make();

  static std::shared_ptr<http::HttpClient> Make() {
    http::HttpClientOptions options;
    options.timeout = std::chrono::hours(24);
    // A game module may be loaded into memory this way: well above any module, still a bound.
    options.bodyLimit = std::uint64_t{512} << 20;
    return http::HttpClient::Create(std::move(options));
  }
};

std::string ErrorText(const std::exception_ptr& error) {
  switch (http::KindOf(error)) {
    case http::FailureKind::Resolve:
      return "Cannot resolve destination host";
    case http::FailureKind::Connect:
      return "Cannot connect to destination host";
    case http::FailureKind::Timeout:
      return "Request timeout";
    case http::FailureKind::Trust:
    case http::FailureKind::Handshake:
      return "Unable to complete SSL connection";
    case http::FailureKind::Canceled:
      return "Request aborted";
    case http::FailureKind::Send:
    case http::FailureKind::Receive:
    case http::FailureKind::Closed:
    case http::FailureKind::KeepAlive:
      return "Received no data";
    default:
      return DescribeException(error);
  }
}

std::string StatusError(int status, const std::string& reason) {
  return "HTTP/1.1 " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
}

bool IsFileUrl(const std::string& url) {
  return url.starts_with("file://") || url.starts_with("jar:file://");
}

}  // namespace

struct WebRequest::State {
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> total{0};  // 0: not known
  mutable std::mutex mutex;
  std::string error;
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string finalUrl;                        // empty: the request's own
  CancellationSource cancel;

  void Succeed(int code, std::string bytes) {
    std::lock_guard lock(mutex);
    if (done) return;
    status = code;
    body = std::move(bytes);
    received = body.size();
    done = true;
  }
  void Fail(std::string reason, int code = 0) {
    std::lock_guard lock(mutex);
    if (done) return;
    error = std::move(reason);
    status = code;
    done = true;
  }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_shared<WebRequest>(std::move(url));
}

WebRequest::WebRequest(std::string url) : url_(std::move(url)), state_(std::make_shared<State>()) {}

void WebRequest::SetTimeout(double seconds) {
  if (seconds < 0) throw ArgumentError("a web request's time-out must not be negative");
  if (seconds == 0) {
    timeout_.reset();
  } else {
    timeout_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
  }
}

void WebRequest::SetHeader(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SaveToFile(std::filesystem::path file) {
  saveTo_ = std::move(file);
}

void WebRequest::Send() {
  if (sent_) throw InvalidOperationError("a web request is sent once");
  sent_ = true;
  if (IsFileUrl(url_)) {
    StartFile(false);
  } else {
    StartHttp(false);
  }
}

void WebRequest::SendBlocking() {
  if (sent_) throw InvalidOperationError("a web request is sent once");
  sent_ = true;
  if (IsFileUrl(url_)) {
    StartFile(true);
  } else {
    StartHttp(true);
  }
}

void WebRequest::StartHttp(bool blocking) {
  auto state = state_;
  if (!url_.starts_with("http://") && !url_.starts_with("https://")) {
    state->Fail("Unsupported protocol in '" + url_ + "'");
    return;
  }
  auto client = Runtime::Current().Get<WebRequestClient>().client;
  auto progress = [state](std::uint64_t received, std::optional<std::uint64_t> total) {
    state->received = received;
    if (total) state->total = *total;
  };
  auto onFailure = [state](std::exception_ptr error) {
    if (http::KindOf(error) == http::FailureKind::Status) {
      // A download with a failure status: the status says what went wrong.
      try {
        std::rethrow_exception(error);
      } catch (const http::HttpRequestError& failure) {
        const int code = failure.StatusCode().value_or(0);
        state->Fail(StatusError(code, http::StatusName(code)), code);
        return;
      } catch (...) {
      }
    }
    state->Fail(ErrorText(error));
  };
  auto onResponse = [state](http::HttpResponse response) {
    {
      std::lock_guard lock(state->mutex);
      state->finalUrl = response.url.ToString();
      for (const auto& [name, value] : response.headers.Fields()) {
        std::string lower = name;
        for (char& c : lower)
          c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        state->headers.emplace(lower, value);
      }
    }
    if (!response.IsSuccessStatus()) {
      state->Fail(StatusError(response.statusCode, response.reasonPhrase), response.statusCode);
      return;
    }
    state->Succeed(response.statusCode, response.body.value_or(std::string()));
  };

  if (saveTo_) {
    auto task = client->DownloadAsync(url_, *saveTo_, progress, state->cancel.Token(), timeout_);
    auto finish = [state, task, onFailure, onResponse] {
      if (task.IsSucceeded()) {
        auto response = task.Get();
        response.body.reset();
        const auto received = state->received.load();
        onResponse(std::move(response));
        state->received = received;
      } else {
        onFailure(task.Exception());
      }
    };
    if (blocking) {
      task.Wait();
      finish();
    } else {
      task.OnCompleted(finish);
    }
    return;
  }

  http::HttpRequest request;
  request.url = url_;
  request.timeout = timeout_;
  request.progress = progress;
  for (const auto& [name, value] : headers_)
    request.headers.Add(name, value);
  if (blocking) {
    try {
      onResponse(client->Send(std::move(request), state->cancel.Token()));
    } catch (...) {
      onFailure(std::current_exception());
    }
    return;
  }
  client->Start(std::move(request), state->cancel.Token(), onResponse, onFailure);
}

void WebRequest::StartFile(bool blocking) {
  auto state = state_;
  std::filesystem::path hostPath;
  try {
    hostPath = files::DeviceFiles::Current().ToHost(url_);
  } catch (...) {
    state->Fail(DescribeException(std::current_exception()));
    return;
  }
  auto read = [state, hostPath, url = url_, saveTo = saveTo_] {
    std::error_code failure;
    const auto size = std::filesystem::file_size(hostPath, failure);
    if (failure || !std::filesystem::is_regular_file(hostPath)) {
      state->Fail("Cannot read '" + url + "': no such file");
      return;
    }
    state->total = size;
    if (saveTo) {
      auto partial = *saveTo;
      partial += ".part";
      std::filesystem::copy_file(hostPath, partial,
                                 std::filesystem::copy_options::overwrite_existing, failure);
      if (!failure) std::filesystem::rename(partial, *saveTo, failure);
      if (failure) {
        std::filesystem::remove(partial, failure);
        state->Fail("Cannot save '" + url + "' to " + saveTo->string());
        return;
      }
      state->Succeed(200, {});
      state->received = size;
      return;
    }
    std::ifstream in(hostPath, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
      state->Fail("Cannot read '" + url + "'");
      return;
    }
    state->Succeed(200, std::move(bytes));
  };
  if (blocking) {
    read();
  } else {
    // Packed files may be large: never read them on the main thread.
    Runtime::Current().Get<ThreadPool>().Post(read);
  }
}

bool WebRequest::IsDone() const {
  return state_->done.load();
}

float WebRequest::Progress() const {
  if (state_->done) return 1.0f;
  const auto total = state_->total.load();
  if (total == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(state_->received.load()) /
                            static_cast<double>(total));
}

std::string WebRequest::Error() const {
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

std::string WebRequest::FinalUrl() const {
  std::lock_guard lock(state_->mutex);
  return state_->finalUrl.empty() ? url_ : state_->finalUrl;
}

bool WebRequest::IsHttpError() const {
  std::lock_guard lock(state_->mutex);
  return state_->status >= 400;
}

int WebRequest::StatusCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::optional<std::string> WebRequest::Header(const std::string& name) const {
  std::string lower = name;
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  std::lock_guard lock(state_->mutex);
  auto found = state_->headers.find(lower);
  if (found == state_->headers.end()) return std::nullopt;
  return found->second;
}

std::vector<std::uint8_t> WebRequest::Bytes() const {
  std::lock_guard lock(state_->mutex);
  return {state_->body.begin(), state_->body.end()};
}

std::string WebRequest::Text() const {
  std::lock_guard lock(state_->mutex);
  return state_->body;
}

std::uint64_t WebRequest::ReceivedBytes() const {
  return state_->received.load();
}

void WebRequest::Release() {
  state_->cancel.Cancel();
  state_->Fail("Request aborted");
  std::lock_guard lock(state_->mutex);
  state_->body.clear();
  state_->body.shrink_to_fit();
}

}  // namespace qm::engine
