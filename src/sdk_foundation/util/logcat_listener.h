#pragma once

// The Java log reader's listener: a proxy for "com.quillmarsh.logcollector.LogListener" that
// hands each line the reader delivers to `logMessageReceivedThreaded`, on the reader's thread.
// The reader itself, "com.quillmarsh.logcollector.LogCollector", is made on first need.
//
// Made and driven by one owner thread (the log collector's); the Java calls answer on it.
// Destroying the listener stops the reader and releases it; later deliveries reach nothing.
// Java failures (a missing class included) are thrown as `JavaException`.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/event.h"
#include "platform/java/java_proxy.h"
#include "platform/java/java_value.h"

namespace ZaraDuz::Util {

class LogcatListener {
 public:
  static constexpr const char* kListenerInterface = "com.quillmarsh.logcollector.LogListener";
  static constexpr const char* kReaderClass = "com.quillmarsh.logcollector.LogCollector";

  // Registers the proxy. Throws `MissingObjectError` without a Java bridge.
  LogcatListener();
  ~LogcatListener();
  LogcatListener(const LogcatListener&) = delete;
  LogcatListener& operator=(const LogcatListener&) = delete;

  bool canReadFromLogcat();
  void Start(const std::optional<std::string>& arguments);
  // Does nothing before the reader was made.
  void Stop();

  // One line, on the Java reader's thread.
  qm::Event<const std::string&>& logMessageReceivedThreaded() { return *received_; }

  // What the proxy does when Java calls `OnLogReceived`.
  static void OnLogReceived(const std::shared_ptr<qm::Event<const std::string&>>& received,
                            const std::string& log);

 private:
  qm::java::JavaObject NativeObject();

  std::shared_ptr<qm::Event<const std::string&>> received_ =
      std::make_shared<qm::Event<const std::string&>>();
  qm::java::JavaProxy proxy_;
  std::mutex mutex_;
  qm::java::JavaObject nativeObject_;
};

}  // namespace ZaraDuz::Util
