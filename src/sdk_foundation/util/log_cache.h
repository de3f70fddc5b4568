#pragma once

// The local log cache: every console message (text, "\n", stack trace, "\n") is collected in a
// buffer and written by a writer on the pool, once per interval, as one Base64 block appended to
// "mt" in the persistent data folder. A start keeps the previous run's "mt" as "mt_last". The
// writer ends when the size limit would be reached (the batch is dropped, and later messages are
// no longer collected until the next start), on a write error, or when stopped.
//
// A runtime slot behind `LogUtils`. Any thread; the console hook runs on the writing thread and
// only appends under a short lock. Stopping blocks until the writer has ended. Text collected
// but not yet written stays for the next start, and the size counted stays for the process.

#include <cstdint>
#include <memory>
#include <string>

namespace qm {
class Runtime;
}

namespace ZaraDuz::Util {

class LogCache {
 public:
  explicit LogCache(qm::Runtime& runtime);
  ~LogCache();
  LogCache(const LogCache&) = delete;
  LogCache& operator=(const LogCache&) = delete;

  static LogCache& Current();

  void StartCache(std::int32_t cacheIntervalMs, std::int64_t cacheSize);
  // Does nothing when the cache was never started.
  void StopCache();
  void ClearCache();

  bool Enabled() const;
  // Bytes counted against the limit so far in this process.
  std::int64_t CachedSize() const;
  // Device paths of the two files.
  static std::string LogPath();
  static std::string BackupPath();

  // The runtime ends: the writer is cancelled and nobody waits for it.
  void Stop();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace ZaraDuz::Util
