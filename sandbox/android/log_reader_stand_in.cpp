#include "sandbox/android/log_reader_stand_in.h"

namespace qm::sandbox {

using java::JavaObject;
using java::JavaValue;

namespace {

// An argument, or the error Java gives for a call of another shape.
const JavaValue& Arg(const FakeJavaCall& call, std::size_t index) {
  if (index >= call.args.size()) {
    throw java::JavaException("java.lang.NoSuchMethodError", call.className + "." + call.member);
  }
  return call.args[index];
}

}  // namespace

LogReaderStandIn::LogReaderStandIn(FakeJavaBridge& bridge, bool canRead) : bridge_(bridge) {
  state_->canRead = canRead;
  auto state = state_;
  bridge.DefineClass("com.quillmarsh.logcollector.LogCollector")
      .Method("canReadFromLogcat", Reads(state, &State::canRead))
      .Method("Start",
              [state](FakeJavaCall& call) -> JavaValue {
                std::lock_guard lock(state->mutex);
                state->listener = Arg(call, 0).As<JavaObject>();
                state->arguments = Arg(call, 1).As<java::JavaString>();
                ++state->starts;
                return {};
              })
      .Method("Stop", [state](FakeJavaCall&) -> JavaValue {
        std::lock_guard lock(state->mutex);
        state->listener = JavaObject();
        ++state->stops;
        return {};
      });
}

bool LogReaderStandIn::Emit(const std::string& line) {
  JavaObject listener;
  {
    std::lock_guard lock(state_->mutex);
    listener = state_->listener;
  }
  if (!listener) return false;
  bridge_.CallFromJava(listener, "OnLogReceived", {JavaValue(line)});
  return true;
}

}  // namespace qm::sandbox
