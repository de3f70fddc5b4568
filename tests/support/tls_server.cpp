/*
 * Answers HTTP requests on loopback from a table of handlers and records what arrives, and
 * separately runs a bare socket listener that breaks connections in chosen ways. `Dispatch`
 * records each request and picks its handler under `mutex_`, then runs the handler without the
 * lock. Handlers that withhold an answer sleep in `WaitForRelease`, which compares the shared
 * release counter with a baseline kept per thread, until `Release` or `Stop` wakes them. The raw
 * listener serves one connection at a time on its own thread, and a byte in a pipe tells that
 * thread to end.
 */
#include "support/tls_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "sandbox/http_server/reply_body.h"
#include "support/test_runtime.h"

namespace qm::testing {

using sandbox::Pack;
using sandbox::Packing;
using sandbox::SendBytes;

// --- recorded requests ---

std::string RecordedRequest::Header(const std::string& name) const {
  // A header with an empty value reads the same as a missing one here; `HasHeader` tells them
  // apart.
  return sandbox::FindHeader(headers, name).value_or("");
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  return sandbox::FindHeader(headers, name).has_value();
}

// --- server ---

TestServer::TestServer(Options options)
    : options_(std::move(options)), folder_(std::make_unique<TempFolder>()) {
  // Made even when the caller brings a chain. `Ca()` then has no part in what the server sends,
  // since that chain existed before this CA did.
  ca_ = TestPki::MakeCa("Quillmarsh Test CA");
  caFile_ = folder_->Path() / "test-ca.pem";
  ca_.WritePem(caFile_);
  if (!options_.chain.empty()) {
    chain_ = options_.chain;
  } else {
    std::vector<std::string> names{"localhost", "127.0.0.1"};
    names.insert(names.end(), options_.names.begin(), options_.names.end());
    TestPki::LeafOptions leaf;
    leaf.names = names;
    chain_ = {TestPki::MakeLeaf(ca_, leaf), ca_};
  }
  // Created last: its threads may call `Dispatch`, which uses the routes, the mutex and the
  // records.
  server_ = std::make_unique<sandbox::LoopbackServer>(
      sandbox::LoopbackServer::Options{
          .name = "test server",
          .chain = options_.tls ? chain_ : std::vector<TestCertificate>{},
          .answerOptions = true,
          .keepAliveSeconds = options_.keepAliveSeconds},
      [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
      });
}

TestServer::~TestServer() {
  // The mutex, the condition variable and the routes are declared after `server_`, so they are
  // destroyed before it. Stopping here ends the serving while handlers can still use them.
  Stop();
}

void TestServer::Stop() {
  {
    // Waiting handlers are told to give up before the server is stopped; otherwise one could keep
    // its thread asleep for a release that no longer comes.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (server_) server_->Stop();
}

std::string TestServer::Url(const std::string& host) const {
  return std::string(options_.tls ? "https://" : "http://") + host + ":" + std::to_string(Port());
}

void TestServer::Route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[{method, path}] = std::move(handler);
}

void TestServer::RouteOnly(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  // `Dispatch` prefers an exact method to "*", so an older {"GET", path} entry would win over the
  // new one. Erasing and adding under one lock leaves no moment at which the path has no route.
  std::erase_if(routes_, [&](const auto& route) { return route.first.second == path; });
  routes_[{"*", path}] = std::move(handler);
}

void TestServer::Fallback(Handler handler) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(handler);
}

void TestServer::Reply(const std::string& method, const std::string& path, int status,
                       std::string body, std::string contentType,
                       std::vector<std::pair<std::string, std::string>> headers) {
  Route(method, path, [=](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    for (const auto& [name, value] : headers)
      response.set_header(name, value);
    SendBytes(response, body, contentType);
  });
}

void TestServer::ReplyGzip(const std::string& path, const std::string& body,
                           std::string contentType) {
  // Packed once, when the route is set; each request then sends the same bytes.
  const std::string packed = Pack(body, Packing::Gzip);
  Route("*", path, [=](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    SendBytes(response, packed, contentType);
  });
}

void TestServer::ReplyDeflate(const std::string& path, const std::string& body,
                              std::string contentType) {
  const std::string packed = Pack(body, Packing::Zlib);
  Route("*", path, [=](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "deflate");
    SendBytes(response, packed, contentType);
  });
}

void TestServer::Redirect(const std::string& path, const std::string& location, int status) {
  Route("*", path, [=](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_header("Location", location);
  });
}

void TestServer::Large(const std::string& path, std::uint64_t size) {
  Route("GET", path, [size](const httplib::Request&, httplib::Response& response) {
    // httplib calls the provider again with the next offset until `size` bytes are out. A body of
    // 100000 bytes goes out as 65536 and then 34464, and `offset + i` keeps the pattern running
    // across blocks: index 0 gives 7, index 8 gives 255, index 9 wraps to 30.
    response.set_content_provider(size, "application/octet-stream",
                                  [](size_t offset, size_t length, httplib::DataSink& sink) {
                                    char block[64 * 1024];
                                    const size_t n = std::min(length, sizeof block);
                                    for (size_t i = 0; i < n; ++i)
                                      block[i] = static_cast<char>(PatternByte(offset + i));
                                    return sink.write(block, n);
                                  });
  });
}

namespace {

// The release count when the request now being served on this thread was recorded. The server
// serves each request, its handler and its body on one thread.
std::uint64_t& ReleasesWhenRecorded() {
  thread_local std::uint64_t releases = 0;
  return releases;
}

}  // namespace

// Any change of the counter ends the wait: with a baseline of 2, a `Release` that made it 3 before
// the handler got here lets it through at once. Several releases during one wait count as one,
// because the baseline then moves to the current value. Stopping wins over a release and gives
// false.
bool TestServer::WaitForRelease() {
  std::unique_lock lock(mutex_);
  // The baseline is taken when the request was recorded, not when its handler starts to wait:
  // a test that sees the request and releases it at once must not lose that release.
  const auto seen = ReleasesWhenRecorded();
  changed_.wait(lock, [&] { return releases_ != seen || stopping_; });
  // A later wait of the same request waits for the next release.
  ReleasesWhenRecorded() = releases_;
  return !stopping_;
}

void TestServer::Hold(const std::string& path, int status, std::string body) {
  RouteOnly(path, [=, this](const httplib::Request&, httplib::Response& response) {
    // The result is not needed: when the server stops, the handler also goes on to fill in its
    // answer and so gives its thread back.
    WaitForRelease();
    response.status = status;
    SendBytes(response, body, "text/plain");
  });
}

void TestServer::StallBody(const std::string& path, std::string firstPart, std::string rest) {
  Trickle(path, {std::move(firstPart), std::move(rest)});
}

void TestServer::Trickle(const std::string& path, std::vector<std::string> parts) {
  // The total is declared up front as the body length, so the client knows that more is to come
  // while a part is withheld.
  std::size_t size = 0;
  for (const auto& part : parts)
    size += part.size();
  RouteOnly(path, [=, this](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        size, "text/plain", [=, this](size_t offset, size_t, httplib::DataSink& sink) {
          // The provider keeps no state, so it finds the current part from `offset` each time.
          // With parts "ab", "cde", "f", offset 2 gives index 1 and start 2: a part boundary, so
          // it waits, then writes "cde". Offset 3 lies inside that part and would write "de"
          // without waiting. Empty parts are stepped over, but an empty first part still makes the
          // second one wait, with only the headers sent.
          std::size_t start = 0;
          std::size_t index = 0;
          while (index < parts.size() && start + parts[index].size() <= offset)
            start += parts[index++].size();
          if (index == parts.size()) return false;
          if (index > 0 && offset == start && !WaitForRelease()) return false;
          const auto& part = parts[index];
          return sink.write(part.data() + (offset - start), part.size() - (offset - start));
        });
  });
}

void TestServer::CutBody(const std::string& path, std::string firstPart, std::size_t declaredSize) {
  Route("*", path, [=](const httplib::Request&, httplib::Response& response) {
    // With 100 bytes declared and "abc" as the first part, the call at offset 0 writes 3 bytes and
    // the call at offset 3 refuses, leaving the client 97 bytes short.
    response.set_content_provider(declaredSize, "application/octet-stream",
                                  [=](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset > 0) return false;  // ends the connection
                                    return sink.write(firstPart.data(), firstPart.size());
                                  });
  });
}

void TestServer::Release() {
  {
    std::lock_guard lock(mutex_);
    // A counter rather than a flag: it frees those waiting now and needs no reset before a later
    // request can wait.
    ++releases_;
  }
  changed_.notify_all();
}

void TestServer::Dispatch(const httplib::Request& request, httplib::Response& response) {
  RecordedRequest record;
  record.method = request.method;
  record.target = request.target;
  record.path = request.path;
  record.headers = sandbox::ClientHeaders(request);
  record.body = request.body;
  // Requests on one kept-alive connection share the client's port, so the set behind
  // `ConnectionCount` grows once for them.
  record.connection = request.remote_addr + ":" + std::to_string(request.remote_port);
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    connections_.insert(record.connection);
    requests_.push_back(record);
    // Taken under the same lock that publishes the record, so a test that has seen the request can
    // only release it after this baseline.
    ReleasesWhenRecorded() = releases_;
    // Exact method first, then "*", then a HEAD request falls back to the GET route of the same
    // path.
    auto found = routes_.find({request.method, request.path});
    if (found == routes_.end()) found = routes_.find({"*", request.path});
    if (found == routes_.end() && request.method == "HEAD")
      found = routes_.find({"GET", request.path});
    if (found != routes_.end()) {
      // Copied, so that it can run after the lock is dropped even if the route is replaced
      // meanwhile. `WaitForRelease` takes `mutex_` itself and would deadlock if the handler ran
      // under it.
      handler = found->second;
    } else {
      handler = fallback_;
    }
  }
  // Announced before the handler runs, so `WaitForRequests` can return while the answer is still
  // withheld.
  changed_.notify_all();
  if (handler) {
    handler(request, response);
  } else {
    response.status = 404;
    SendBytes(response, "no route", "text/plain");
  }
}

std::vector<RecordedRequest> TestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t TestServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::size_t TestServer::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

bool TestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// --- raw server ---

RawServer::RawServer(Mode mode) : mode_(mode) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, which lets the system choose a free one; `getsockname` below reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("raw server: cannot listen");
  }
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

RawServer::~RawServer() {
  // Nothing reads this byte, so the pipe stays readable and each later `poll` on the thread sees
  // it, however deep in a connection it is.
  char byte = 0;
  (void)!::write(wake_[1], &byte, 1);
  // After the join no other thread touches `open_` or the descriptors, so they can be closed
  // without the lock.
  thread_.join();
  for (int fd : open_)
    ::close(fd);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::string RawServer::Url(const std::string& host) const {
  return "http://" + host + ":" + std::to_string(port_);
}

std::size_t RawServer::Accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

bool RawServer::WaitForAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
}

std::size_t RawServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool RawServer::WaitReadable(int client) {
  for (;;) {
    pollfd waitFor[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waitFor, 2, -1) < 0) continue;
    // A stop wins even when the client has data too. A client that hung up also counts as
    // readable; the `read` that follows then reports the end.
    return !waitFor[1].revents;
  }
}

// Collects bytes until the head and its declared body are in. Bytes beyond that are dropped with
// `data`, so the client has to await the reply before it sends its next request.
bool RawServer::ReadRequest(int client) {
  std::string data;
  char buffer[4096];
  std::size_t headEnd = std::string::npos;
  std::size_t wanted = 0;
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        // Only the head is searched, in lower case, so the field matches in any case and body text
        // cannot pass for it. The 17 skips "\r\ncontent-length:"; with a head of 40 bytes and a
        // length of 5, `wanted` is 40 + 4 + 5 = 49. Without the field the body counts as empty.
        std::string head = data.substr(0, headEnd);
        for (auto& c : head)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto field = head.find("\r\ncontent-length:");
        const auto length =
            field == std::string::npos ? 0 : std::strtoull(head.c_str() + field + 17, nullptr, 10);
        wanted = headEnd + 4 + length;
      }
    }
    if (headEnd != std::string::npos && data.size() >= wanted) break;
    if (!WaitReadable(client)) return false;
    const auto n = ::read(client, buffer, sizeof buffer);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mutex_);
    ++requests_;
  }
  changed_.notify_all();
  return true;
}

void RawServer::Run() {
  for (;;) {
    pollfd entries[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0) continue;
    if (entries[1].revents) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard lock(mutex_);
      // Counted before the mode acts, so a waiting test may wake before the connection is closed.
      ++accepted_;
    }
    changed_.notify_all();
    switch (mode_) {
      case Mode::CloseAtOnce:
        ::close(client);
        continue;
      case Mode::DropSecondRequest: {
        static constexpr std::string_view kOk =
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: text/plain\r\n\r\nok";
        // Whether the second request arrives whole, the client leaves or a stop comes, the
        // connection is closed; after a stop, the outer loop then sees the pipe and returns.
        if (ReadRequest(client)) {
          (void)!::write(client, kOk.data(), kOk.size());
          ReadRequest(client);
        }
        ::close(client);
        continue;
      }
      case Mode::CloseAfterFirstBytes:
      case Mode::ResetAfterFirstBytes:
      case Mode::AnswerInPlainText: {
        char buffer[4096];
        if (WaitReadable(client) && ::read(client, buffer, sizeof buffer) > 0) {
          if (mode_ == Mode::ResetAfterFirstBytes) {
            // A zero linger makes `close` send a reset instead of an orderly end.
            const linger now{.l_onoff = 1, .l_linger = 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
          } else if (mode_ == Mode::AnswerInPlainText) {
            static constexpr std::string_view kPlain =
                "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::write(client, kPlain.data(), kPlain.size());
          }
        }
        ::close(client);
        continue;
      }
      default:
        break;
    }
    // Reads up to the end of the request head.
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd waitFor[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(waitFor, 2, -1) < 0) continue;
      if (waitFor[1].revents) {
        ::close(client);
        // This client is not in `open_` yet, so it is closed here; the destructor would not find
        // it.
        return;
      }
      const auto n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    if (mode_ == Mode::CloseAfterRequest) {
      ::close(client);
    } else {
      // Kept open until the destructor: closing it would show the client an end of stream instead
      // of silence.
      std::lock_guard lock(mutex_);
      open_.push_back(client);
    }
  }
}

}  // namespace qm::testing
