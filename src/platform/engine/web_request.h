#pragma once

// The engine's web request: a GET of an "http://" or "https://" address, of a device file
// ("file://..."), or of a file packed into the app ("jar:file://..." below the streaming-assets
// path). It reports a done flag, progress from 0 to 1, an error text (an HTTP error status is an
// error too), the status, the reply headers and the bytes; or it saves the body to a file instead
// of keeping it, for downloads too large for memory.
//
// Made and read on any thread; `Send` answers on the HTTP I/O thread or a pool thread, so a
// routine waits with `co_await request` (it polls `IsDone()` once a frame). `SendBlocking` waits
// on the calling thread and needs no frame loop; it must not be called on the HTTP I/O thread.
// The request keeps only shared state, so dropping it mid-flight is safe; `Release` also cancels.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::engine {

class WebRequest {
 public:
  // A GET of `url`; nothing is sent before `Send`.
  static std::shared_ptr<WebRequest> Get(std::string url);

  const std::string& Url() const { return url_; }
  // Seconds; 0 (the default) waits without limit. Set before `Send`.
  void SetTimeout(double seconds);
  void SetHeader(std::string name, std::string value);
  // Streams the body into `file` (a host path) through a temporary sibling, renamed once the whole
  // body came with a success status; the bytes are then not kept.
  void SaveToFile(std::filesystem::path file);

  void Send();
  void SendBlocking();

  bool IsDone() const;
  float Progress() const;
  // Empty while running and after success; else the reason, such as "HTTP/1.1 404 Not Found",
  // "Cannot resolve destination host", "Cannot connect to destination host", "Request timeout",
  // "Unable to complete SSL connection" or a file read's reason.
  std::string Error() const;
  bool Failed() const { return !Error().empty(); }
  bool IsHttpError() const;
  int StatusCode() const;
  std::optional<std::string> Header(const std::string& name) const;
  // The address that answered, after any redirects; `Url()` until then and for files.
  std::string FinalUrl() const;
  std::vector<std::uint8_t> Bytes() const;
  std::string Text() const;
  std::uint64_t ReceivedBytes() const;

  // Cancels a request in flight and drops what it received; it then reads as done with the
  // error "Request aborted".
  void Release();

  struct State;
  explicit WebRequest(std::string url);

 private:
  void StartHttp(bool blocking);
  void StartFile(bool blocking);

  std::string url_;
  std::shared_ptr<State> state_;
  std::optional<std::chrono::nanoseconds> timeout_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<std::filesystem::path> saveTo_;
  bool sent_ = false;
};

}  // namespace qm::engine
