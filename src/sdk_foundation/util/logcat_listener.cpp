#include "sdk_foundation/util/logcat_listener.h"

#include "platform/base/console.h"
#include "platform/java/java_bridge.h"

namespace ZaraDuz::Util {

using qm::java::JavaBridge;
using qm::java::JavaValue;

LogcatListener::LogcatListener() {
  std::weak_ptr<qm::Event<const std::string&>> weak = received_;
  proxy_ = JavaBridge::Current().NewProxy(
      kListenerInterface,
      [weak](std::string_view method, std::span<const JavaValue> args) -> JavaValue {
        if (method != "OnLogReceived" || args.size() != 1) return {};
        if (auto received = weak.lock()) OnLogReceived(received, args[0].As<std::string>());
        return {};
      });
}

LogcatListener::~LogcatListener() {
  try {
    Stop();
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "LogcatListener: stopping the log reader");
  }
  proxy_.Disconnect();
}

void LogcatListener::OnLogReceived(const std::shared_ptr<qm::Event<const std::string&>>& received,
                                   const std::string& log) {
  if (!received->Empty()) received->Raise(log);
}

qm::java::JavaObject LogcatListener::NativeObject() {
  std::lock_guard lock(mutex_);
  if (!nativeObject_) {
    auto& bridge = JavaBridge::Current();
    nativeObject_ = bridge.New(bridge.FindClass(kReaderClass));
  }
  return nativeObject_;
}

bool LogcatListener::canReadFromLogcat() {
  const auto reader = NativeObject();
  return JavaBridge::Current().Call<bool>(reader, "canReadFromLogcat");
}

void LogcatListener::Start(const std::optional<std::string>& arguments) {
  const auto reader = NativeObject();
  JavaBridge::Current().Call(reader, "Start", proxy_.Object(), qm::java::JavaString(arguments));
}

void LogcatListener::Stop() {
  qm::java::JavaObject reader;
  {
    std::lock_guard lock(mutex_);
    reader = nativeObject_;
  }
  if (!reader) return;
  JavaBridge::Current().Call(reader, "Stop");
}

}  // namespace ZaraDuz::Util
