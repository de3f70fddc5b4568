/*
 * Carries a date chosen in a Java dialog from Java's thread to an action on the main thread. The
 * Java proxy refers to the shared `Core` weakly and a posted call holds it strongly, so a pending
 * call outlives the `DateCallback`. The posted call and `Dispose` both go through `Take`, and
 * whichever comes first leaves nothing for the other.
 */
#include "sdk_foundation/util/date_callback.h"

#include "platform/async/main_thread.h"
#include "platform/base/console.h"
#include "platform/java/java_bridge.h"

namespace ZaraDuz::Util {

struct DateCallback::Core {
  mutable std::mutex mutex;
  Action action;

  // Empties the action under the lock but returns it to run outside, so the action may itself call
  // `Dispose` or `HasAction` without deadlock.
  Action Take() {
    std::lock_guard lock(mutex);
    return std::exchange(action, nullptr);
  }

  static void OnDateSet(const std::shared_ptr<Core>& self, int year, int monthOfYear,
                        int dayOfMonth) {
    qm::PostToMainThread([self, year, monthOfYear, dayOfMonth] {
      qm::Log::Info("[MT] onDateSet Executed on main thread");
      // Taken when the posted call runs, not when it is posted, so a `Dispose` in between still
      // cancels. Java's month 0 becomes 1, January.
      if (auto action = self->Take()) action(qm::DateTime(year, monthOfYear + 1, dayOfMonth));
    });
  }
};

DateCallback::DateCallback(Action onDateSet) : core_(std::make_shared<Core>()) {
  core_->action = std::move(onDateSet);
  std::weak_ptr<Core> weak = core_;
  proxy_ = qm::java::JavaBridge::Current().NewProxy(
      kInterface,
      [weak](std::string_view method,
             std::span<const qm::java::JavaValue> args) -> qm::java::JavaValue {
        // onDateSet(DatePicker view, int year, int month, int dayOfMonth)
        if (method != "onDateSet" || args.size() != 4) return {};
        // Once the owner is gone, a late call from Java finds no core and is ignored.
        if (auto core = weak.lock()) {
          Core::OnDateSet(core, args[1].As<std::int32_t>(), args[2].As<std::int32_t>(),
                          args[3].As<std::int32_t>());
        }
        return {};
      });
}

DateCallback::~DateCallback() = default;

void DateCallback::onDateSet(int year, int monthOfYear, int dayOfMonth) {
  Core::OnDateSet(core_, year, monthOfYear, dayOfMonth);
}

void DateCallback::Dispose() {
  core_->Take();
}

bool DateCallback::HasAction() const {
  std::lock_guard lock(core_->mutex);
  return static_cast<bool>(core_->action);
}

}  // namespace ZaraDuz::Util
