#include "sdk_foundation/util/log_collector.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "platform/archive/gzip.h"
#include "platform/async/delay.h"
#include "platform/async/task.h"
#include "platform/base/log_line.h"
#include "platform/base/runtime.h"
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "platform/json/binder.h"
#include "platform/text/strings.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/util/logcat_listener.h"
#include "sdk_foundation/util/transfer_client.h"

namespace ZaraDuz::Util {
namespace {

constexpr int kAttempts = 3;
constexpr int kPauseStepMs = 113;
constexpr std::size_t kGzipFrom = 500;

struct Target {
  std::string url;
  std::string session;
};

std::string LinePrefix() {
  return "[" + std::to_string(qm::CurrentThreadNumber()) + "] " +
         qm::DateTime::Now().ToSortableString() + " ";
}

// The message and its stack trace are one line each, whoever hands them in.
std::string ConsoleLine(std::string_view line, std::string_view stackTrace, qm::LogKind type) {
  auto text =
      LinePrefix() + std::string(LogCollector::LogTypeToString(type)) + " " + qm::OneLogLine(line);
  if (type != qm::LogKind::Log && !stackTrace.empty()) {
    text += "\n";
    text += qm::OneLogLine(stackTrace);
  }
  return text;
}

// Failures of the connection itself, worth another attempt after a pause.
bool IsRetryableTransport(qm::http::FailureKind kind) {
  using qm::http::FailureKind;
  return kind == FailureKind::Resolve || kind == FailureKind::Connect ||
         kind == FailureKind::Receive || kind == FailureKind::Send || kind == FailureKind::Closed ||
         kind == FailureKind::KeepAlive;
}

bool IsTransportFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const qm::http::ChainedFailure&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

struct LogCollector::Core {
  mutable std::mutex linesLock;
  std::deque<std::string> logLines;

  std::atomic<std::int64_t> lastFlushTicks{qm::DateTime::Now().Ticks()};
  std::atomic<std::int32_t> logId{0};
  std::atomic<int> isFlushing{0};

  std::mutex targetLock;
  Target target;
  // Lines that a stop took while another flush ran, with the address they belong to.
  std::vector<std::pair<Target, std::vector<std::string>>> pendingFinals;

  std::size_t Count() const {
    std::lock_guard lock(linesLock);
    return logLines.size();
  }

  static void Add(const std::shared_ptr<Core>& self, std::string line) {
    std::size_t waiting = 0;
    {
      std::lock_guard lock(self->linesLock);
      self->logLines.push_back(std::move(line));
      waiting = self->logLines.size();
    }
    const auto since = qm::DateTime::Now().Ticks() - self->lastFlushTicks.load();
    constexpr auto kIntervalTicks = static_cast<std::int64_t>(FLUSH_INTERVAL * 10'000'000);
    if (since > kIntervalTicks || waiting > FLUSH_LINES) Flush(self, false);
  }

  // Takes every waiting line.
  std::vector<std::string> TakeLines() {
    std::lock_guard lock(linesLock);
    std::vector<std::string> lines;
    lines.reserve(logLines.size());
    while (!logLines.empty()) {
      lines.push_back(std::move(logLines.front()));
      logLines.pop_front();
    }
    return lines;
  }

  Target CurrentTarget() {
    std::lock_guard lock(targetLock);
    return target;
  }

  static void Flush(const std::shared_ptr<Core>& self, bool final) {
    if (self->isFlushing.exchange(1) == 1) {
      if (!final) return;
      // A stop while another flush runs: its lines are set aside with their address, and go
      // out as soon as that flush ends.
      auto owed = self->CurrentTarget();
      if (owed.url.empty()) return;
      auto lines = self->TakeLines();
      if (!lines.empty()) {
        std::lock_guard lock(self->targetLock);
        self->pendingFinals.push_back({std::move(owed), std::move(lines)});
      }
      // The running flush may have ended meanwhile without seeing them.
      if (self->isFlushing.exchange(1) == 1) return;
    }
    self->lastFlushTicks = qm::DateTime::Now().Ticks();
    Target target;
    std::vector<std::string> lines;
    bool owed = false;
    {
      std::lock_guard lock(self->targetLock);
      if (!self->pendingFinals.empty()) {
        target = std::move(self->pendingFinals.front().first);
        lines = std::move(self->pendingFinals.front().second);
        self->pendingFinals.erase(self->pendingFinals.begin());
        owed = true;
      } else {
        target = self->target;
      }
    }
    // Without an address the lines wait.
    if (!owed && !target.url.empty()) lines = self->TakeLines();
    if (lines.empty()) {
      Release(self);
      return;
    }
    auto upload = PostLogTextToServer(self, std::move(lines), std::move(target));
    upload.Detach("log upload");
    upload.OnCompleted([self] { Release(self); });
  }

  // Ends a flush; lines that a stop set aside meanwhile get their own.
  static void Release(const std::shared_ptr<Core>& self) {
    self->isFlushing.store(0);
    bool again = false;
    {
      std::lock_guard lock(self->targetLock);
      again = !self->pendingFinals.empty();
    }
    if (again) Flush(self, false);
  }

  static qm::Task<void> PostLogTextToServer(std::shared_ptr<Core> self,
                                            std::vector<std::string> lines, Target target) {
    co_await qm::SwitchToPool();
    std::string body = qm::text::Join(lines, "\n");
    const bool compressed = body.size() >= kGzipFrom;
    if (compressed) {
      body = qm::crypto::AsText(
          qm::archive::GzipCompress(qm::crypto::AsBytes(body), qm::archive::kFastest));
    }
    const auto logId = std::to_string(++self->logId);
    const auto client = TransferClient::Shared();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      const int remaining = kAttempts - attempt;
      std::exception_ptr failure;
      try {
        qm::http::HttpRequest request;
        request.method = "POST";
        request.url = target.url;
        request.headers.Add("Content-Type", "text/plain");
        request.headers.Add("LOG-ID", logId);
        request.headers.Add("SESSION-ID", target.session);
        if (compressed) request.headers.Add("Content-Encoding", "gzip");
        request.body = body;
        request.bodyLimit = qm::http::kJsonReplyLimit;  // the reply is parsed whole
        const auto response = co_await client->SendAsync(std::move(request));
        // An error status drops the lines, as any failure that is not the connection's.
        if (!response.IsSuccessStatus()) co_return;
        const auto result = qm::json::ReadOrAbsent<LogPostResult>(response.body.value_or(""),
                                                                  {.source = "log server reply"});
        if (!result) continue;
        if (result->err != 0) {
          qm::Log::Info("failed post to log server, err " + std::to_string(result->err) + ": " +
                        result->msg);
        }
        co_return;
      } catch (...) {
        failure = std::current_exception();
      }
      // An answer too large to hold does not read, as one that is not JSON.
      const auto kind = qm::http::KindOf(failure);
      if (IsTransportFailure(failure) && kind != qm::http::FailureKind::TooLarge) {
        if (!IsRetryableTransport(kind)) co_return;
      } else {
        qm::Log::Exception(failure, "log upload");
      }
      co_await qm::Delay(std::chrono::milliseconds((5 - remaining) * kPauseStepMs));
    }
    qm::Log::Info("Failed to upload log " + logId + " to " + target.url + "/" + target.session +
                  ", log Lost");
  }
};

LogCollector::LogCollector() : core_(std::make_shared<Core>()) {}

LogCollector::~LogCollector() {
  try {
    Stop();
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "LogCollector: stopping");
  }
}

void LogCollector::Start(std::string serverPostURL, std::string sessionID) {
  Stop();
  std::lock_guard control(control_);
  {
    std::lock_guard lock(core_->targetLock);
    core_->target = {std::move(serverPostURL), std::move(sessionID)};
  }
  std::weak_ptr<Core> weak = core_;
  bool canRead = false;
  try {
    if (!listener_) listener_ = std::make_unique<LogcatListener>();
    canRead = listener_->canReadFromLogcat();
    if (canRead) {
      readerHook_.Reset();
      readerHook_ =
          listener_->logMessageReceivedThreaded().Subscribe([weak](const std::string& line) {
            if (auto core = weak.lock()) Core::Add(core, qm::OneLogLine(line));
          });
      listener_->Start(std::nullopt);
    }
  } catch (...) {
    // Without the Java reader (a desk without Java, a build without the class), the console
    // serves.
    readerHook_.Reset();
    canRead = false;
    qm::Log::Warning("LogCollector: the Java log reader is not available (" +
                     qm::DescribeException(std::current_exception()) +
                     "); collecting the console instead");
  }
  if (!canRead) {
    consoleHook_.Reset();
    consoleHook_ = qm::Slot<qm::Console>().Logged.Subscribe(
        [weak](const std::string& text, const std::string& stackTrace, qm::LogKind kind) {
          if (auto core = weak.lock()) Core::Add(core, ConsoleLine(text, stackTrace, kind));
        });
  }
}

void LogCollector::Stop() {
  {
    std::lock_guard control(control_);
    if (listener_) {
      try {
        listener_->Stop();
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "LogCollector: stopping the log reader");
      }
      readerHook_.Reset();
    }
    consoleHook_.Reset();
  }
  Core::Flush(core_, true);
}

void LogCollector::Label(std::string_view text) {
  Core::Add(core_, LinePrefix() + "L " + qm::OneLogLine(text));
}

void LogCollector::Flush() {
  Core::Flush(core_, false);
}

void LogCollector::ReceivedLog(std::string line) {
  Core::Add(core_, qm::OneLogLine(line));
}

void LogCollector::ReceivedNuvraLog(std::string_view line, std::string_view stackTrace,
                                    qm::LogKind type) {
  Core::Add(core_, ConsoleLine(line, stackTrace, type));
}

std::string_view LogCollector::LogTypeToString(qm::LogKind type) {
  switch (type) {
    case qm::LogKind::Error:
      return "E";
    case qm::LogKind::Assert:
      return "A";
    case qm::LogKind::Warning:
      return "W";
    case qm::LogKind::Log:
      return "I";
    case qm::LogKind::Exception:
      return "E";
  }
  return "V";
}

std::size_t LogCollector::WaitingLines() const {
  return core_->Count();
}

bool LogCollector::IsFlushing() const {
  return core_->isFlushing.load() != 0;
}

std::int32_t LogCollector::LastLogId() const {
  return core_->logId;
}

}  // namespace ZaraDuz::Util
