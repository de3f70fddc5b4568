/*
 * Collects console messages in a memory buffer, which a pool coroutine empties at intervals and
 * appends to the log file as Base64. `StartCache` moves the previous log to the backup path,
 * subscribes to the console and launches the writer; `StopCache` cancels the writer and waits for
 * its completion signal. `logLock` guards the buffer and `stateLock` the handles used to start and
 * stop. The writer holds the shared `Core` strongly and the console hook holds it weakly.
 */
#include "sdk_foundation/util/log_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/async/cancellation.h"
#include "platform/async/delay.h"
#include "platform/async/sync.h"
#include "platform/async/task.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/crypto/encoding.h"
#include "platform/engine/device_port.h"
#include "platform/files/device_files.h"
#include "platform/text/utf.h"

namespace ZaraDuz::Util {
namespace fs = std::filesystem;

// Kept apart from `LogCache` so that the writer can finish its round after the `LogCache` object
// is gone.
struct LogCache::Core {
  // The buffer of console messages, and whether the writer ended at the limit.
  std::mutex logLock;
  std::string logStr;
  bool limitReached = false;

  // Atomic because `StartCache` may set the limit and the interval while the writer runs; it loads
  // them afresh in each round.
  std::atomic<std::int64_t> maxLogSize{10485760};
  std::atomic<std::int32_t> cacheInterval{0};
  std::atomic<std::int64_t> hasCacheCount{0};

  // Start and stop.
  mutable std::mutex stateLock;
  bool enabled = false;
  std::shared_ptr<qm::CancellationSource> cts;
  std::shared_ptr<qm::ManualResetSignal> done;
  qm::Subscription hook;

  // The console hands in the message and the stack trace as one line each.
  void HandleLog(const std::string& logString, const std::string& stackTrace) {
    auto* runtime = qm::Runtime::TryCurrent();
    if (!runtime || runtime->Ending()) return;
    std::lock_guard lock(logLock);
    // After the limit no writer empties the buffer, so further text is dropped to keep it from
    // growing.
    if (limitReached) return;
    logStr += logString;
    logStr += '\n';
    logStr += stackTrace;
    logStr += '\n';
  }
};

namespace {

// Sets the completion signal when the writer's frame ends, however it ends.
struct SignalOnExit {
  std::shared_ptr<qm::ManualResetSignal> done;
  ~SignalOnExit() { done->Set(); }
};

// `strerror` may share one buffer between threads; the writer runs on any pool worker.
std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

void AppendText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string() + ": " + ErrorText(errno));
  std::size_t written = 0;
  while (written < text.size()) {
    const auto n = ::write(fd, text.data() + written, text.size() - written);
    // An interrupted write is simply tried again. A partial one advances `written`, and the loop
    // sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Taken before the close, which may overwrite `errno`.
      const std::string reason = ErrorText(errno);
      ::close(fd);
      throw std::runtime_error("cannot write " + file.string() + ": " + reason);
    }
    written += static_cast<std::size_t>(n);
  }
  // Some write errors surface only at the close, so its result counts as well.
  if (::close(fd) != 0) throw std::runtime_error("cannot close " + file.string());
}

fs::path HostPath(const std::string& devicePath) {
  return qm::files::DeviceFiles::Current().ToHost(devicePath);
}

qm::Task<void> WriteLogToFile(std::shared_ptr<LogCache::Core> core,
                              std::shared_ptr<qm::CancellationSource> cts,
                              std::shared_ptr<qm::ManualResetSignal> done, fs::path logFile) {
  // Made before the first suspension, so each way out of the coroutine, an exception included,
  // sets the signal. Without it `StopCache` would wait forever.
  SignalOnExit signal{std::move(done)};
  const auto token = cts->Token();
  co_await qm::SwitchToPool();
  while (!token.IsCancellationRequested()) {
    std::string batch;
    {
      std::lock_guard lock(core->logLock);
      // The swap takes the whole buffer at once, so logging threads are held up only briefly and
      // the file is written with no lock held.
      batch.swap(core->logStr);
    }
    // Counts two bytes per UTF-16 unit, not bytes on disk: 100 ASCII characters count as 200,
    // though their Base64 takes 136. The limit and `CachedSize` use this measure.
    const auto n = static_cast<std::int64_t>(2 * qm::text::Utf16Length(batch));
    const auto counted = core->hasCacheCount.load();
    const auto limit = core->maxLogSize.load();
    // The batch that would reach the limit is not written: with 10485000 counted, a limit of
    // 10485760 and a batch of 800, the sum is 10485800 and the writer ends.
    if (counted + n >= limit) {
      {
        std::lock_guard lock(core->logLock);
        // Set before the message below is logged, so `HandleLog` drops that message. The lock is
        // released first because `HandleLog` takes it too.
        core->limitReached = true;
      }
      cts->Cancel();
      qm::Log::Info("[MT] Has Cache Limit.hasCacheCount:" + std::to_string(counted) +
                    "log.Length:" + std::to_string(n) + "MAX_LOG_SIZE:" + std::to_string(limit));
      co_return;
    }
    if (n >= 1) {
      try {
        AppendText(logFile, qm::crypto::ToBase64(qm::crypto::AsBytes(batch)));
        // Added only after the append succeeded, so a failed batch is not counted.
        core->hasCacheCount += n;
      } catch (const std::exception& error) {
        qm::Log::Warning(std::string("[MT] Write operation cancelled.") + error.what());
        co_return;
      }
    }
    // An interval of 0 would spin a worker; one millisecond keeps the loop polite.
    const auto interval = std::max<std::int32_t>(core->cacheInterval.load(), 1);
    bool canceled = false;
    try {
      // Passing the token lets a cancel cut the wait short, so `StopCache` need not sit out a long
      // interval.
      co_await qm::Delay(std::chrono::milliseconds(interval), token);
    } catch (const qm::OperationCanceledError&) {
      canceled = true;
    }
    if (canceled) {
      qm::Log::Warning("[MT] Waiting cancelled.");
      co_return;
    }
    // The delay may resume on another thread; the file work of the next round belongs on the pool.
    co_await qm::SwitchToPool();
  }
}

}  // namespace

LogCache::LogCache(qm::Runtime&) : core_(std::make_shared<Core>()) {}

LogCache::~LogCache() {
  Stop();
}

LogCache& LogCache::Current() {
  return qm::Slot<LogCache>();
}

std::string LogCache::LogPath() {
  return qm::engine::PersistentDataPath() + "/mt";
}

std::string LogCache::BackupPath() {
  return qm::engine::PersistentDataPath() + "/mt_last";
}

void LogCache::StartCache(std::int32_t cacheIntervalMs, std::int64_t cacheSize) {
  // Stored before the check for a running cache, so a second call still changes the interval and
  // the limit of the current writer.
  core_->cacheInterval = cacheIntervalMs;
  core_->maxLogSize = cacheSize;
  std::unique_lock lock(core_->stateLock);
  if (core_->enabled) {
    lock.unlock();
    qm::Log::Info("[MT] LogCache Has Enabled");
    return;
  }
  core_->enabled = true;
  auto done = std::make_shared<qm::ManualResetSignal>();
  // Published before the steps that may throw, so that `StopCache` finds a signal even after a
  // failed start.
  core_->done = done;
  try {
    const auto logFile = HostPath(LogPath());
    const auto backupFile = HostPath(BackupPath());
    if (fs::exists(logFile)) {
      // Only one earlier log is kept: the old backup goes, and the last log takes its place.
      fs::remove(backupFile);
      fs::rename(logFile, backupFile);
    }
    {
      std::lock_guard buffer(core_->logLock);
      // Reopens the buffer before the hook is attached; otherwise messages after an earlier limit
      // would still be dropped.
      core_->limitReached = false;
    }
    // The hook is stored inside `Core`, so a strong capture would keep `Core` alive through
    // itself.
    std::weak_ptr<Core> weak = core_;
    core_->hook = qm::Slot<qm::Console>().Logged.Subscribe(
        [weak](const std::string& text, const std::string& stackTrace, qm::LogKind) {
          if (auto core = weak.lock()) core->HandleLog(text, stackTrace);
        });
    core_->cts = std::make_shared<qm::CancellationSource>();
    // The writer gets its own references to the source and the signal, so a later start that
    // replaces the fields in `Core` does not affect it.
    WriteLogToFile(core_, core_->cts, done, logFile).Detach("log cache writer");
  } catch (...) {
    // No writer runs: whoever stops the cache must not wait for one.
    done->Set();
    lock.unlock();
    qm::Log::Exception(std::current_exception(), "[MT] StartLogCache");
  }
}

// Copies the handles under the lock and waits outside it, so `Enabled` and other callers are not
// blocked meanwhile. The signal stays set once the writer ends, so a repeated call returns at
// once.
void LogCache::StopCache() {
  std::shared_ptr<qm::CancellationSource> cts;
  std::shared_ptr<qm::ManualResetSignal> done;
  qm::Subscription hook;
  {
    std::lock_guard lock(core_->stateLock);
    if (!core_->done) return;
    cts = core_->cts;
    done = core_->done;
    hook = std::move(core_->hook);
    core_->enabled = false;
  }
  if (cts) cts->Cancel();
  hook.Reset();
  done->Wait();
}

void LogCache::ClearCache() {
  // The writer must have ended before the files go, because its next append would create the log
  // anew.
  StopCache();
  std::shared_ptr<qm::ManualResetSignal> done;
  {
    std::lock_guard lock(core_->stateLock);
    done = core_->done;
  }
  if (done) done->Wait();
  try {
    for (const auto& path : {LogPath(), BackupPath()}) {
      const auto file = HostPath(path);
      if (fs::exists(file)) fs::remove(file);
    }
  } catch (const std::exception& error) {
    qm::Log::Warning(std::string("Exception occurred when trying to clear log cache: ") +
                     error.what());
  }
}

bool LogCache::Enabled() const {
  std::lock_guard lock(core_->stateLock);
  return core_->enabled;
}

std::int64_t LogCache::CachedSize() const {
  return core_->hasCacheCount;
}

// Used by the destructor: cancels the writer without waiting for it, unlike `StopCache`.
void LogCache::Stop() {
  std::shared_ptr<qm::CancellationSource> cts;
  qm::Subscription hook;
  {
    std::lock_guard lock(core_->stateLock);
    cts = core_->cts;
    hook = std::move(core_->hook);
  }
  hook.Reset();
  if (cts) cts->Cancel();
}

}  // namespace ZaraDuz::Util
