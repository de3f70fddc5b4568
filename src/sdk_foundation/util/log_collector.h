#pragma once

// Collects log lines, from the Java log reader when the device lets it read the system log or
// else from the console, and uploads them in batches to the game's log server: a POST of
// text/plain (gzip from 500 bytes on) with the headers "LOG-ID" and "SESSION-ID". A line that
// arrives while more than 500 wait, or more than 60 s after the last flush, starts a flush. An
// upload tries three times, pausing 339, 452 and 565 ms on the runtime's clock after connection
// failures; lines it cannot deliver are dropped with a console line. Every line stays one line,
// whichever way it came: line breaks and control characters in it are escaped as the console
// escapes them (platform/base/log_line.h).
//
// The game module makes one collector and drives it from one thread. Lines may be added from any
// thread; flushes run one at a time, uploads on the pool, and nothing answers on the caller's
// thread after `Flush` returns. A flush takes the address and session id as they are when it
// starts; while there is no address, lines wait. Destroying the collector stops it (with a last
// flush); uploads in flight finish on their own.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/console.h"
#include "platform/base/event.h"
#include "platform/json/fields.h"

namespace ZaraDuz::Util {

class LogcatListener;

// The log server's answer; `err` 0 means accepted.
struct LogPostResult {
  std::int32_t err = 0;
  std::string msg;

  static constexpr auto kFields = qm::json::Fields(qm::json::Optional("err", &LogPostResult::err),
                                                   qm::json::Optional("msg", &LogPostResult::msg))
                                      .Named("ZaraDuz.Util.LogPostResult");
};

class LogCollector {
 public:
  static constexpr double FLUSH_INTERVAL = 60.0;
  static constexpr std::size_t FLUSH_LINES = 500;

  LogCollector();
  ~LogCollector();
  LogCollector(const LogCollector&) = delete;
  LogCollector& operator=(const LogCollector&) = delete;

  // Stops, then collects for `serverPostURL` and `sessionID`.
  void Start(std::string serverPostURL, std::string sessionID);
  // Stops collecting and flushes what waits; while another flush runs, the waiting lines are
  // sent as soon as it ends.
  void Stop();
  // Adds "[<thread>] <local time> L <text>".
  void Label(std::string_view text);
  // Starts an upload of everything waiting and returns at once; does nothing while another
  // flush runs.
  void Flush();
  // One line from the Java reader. Each line, message and stack trace stays one line: line breaks
  // and control characters in what is handed in are escaped as the console escapes them.
  void ReceivedLog(std::string line);
  // One console message: "[<thread>] <local time> <kind letter> <line>", with the stack trace
  // on the next line unless the message is a plain one.
  void ReceivedNuvraLog(std::string_view line, std::string_view stackTrace, qm::LogKind type);

  // "E" for errors and exceptions, "A", "W", "I" for plain messages, "V" for anything else.
  static std::string_view LogTypeToString(qm::LogKind type);

  std::size_t WaitingLines() const;
  bool IsFlushing() const;
  // Uploads begun so far; the last one's "LOG-ID".
  std::int32_t LastLogId() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::mutex control_;
  std::unique_ptr<LogcatListener> listener_;
  qm::Subscription readerHook_;
  qm::Subscription consoleHook_;
};

}  // namespace ZaraDuz::Util
