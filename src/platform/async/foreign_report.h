#pragma once

// A report that an SDK or Java hands in on a thread of its own (a start finished, a consent
// form closed, an area check answered) may come while the app's runtime ends or after it has
// ended. There is then nobody left to act for: `ForeignReport(handler)` wraps a handler given to
// such a caller so that it runs inside a visit to the runtime (runtime_visit.h), and is dropped
// quietly when none can be made. A report under way when the end begins runs whole before
// anything of the runtime stops or goes. Nothing escapes into the caller's thread: a failure of
// the handler is logged. Posting to the main thread (`PostToMainThread`, the dispatcher's
// `ExecuteUpdate`) visits the runtime the same way and drops a post without one.

#include <exception>
#include <utility>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/base/runtime_visit.h"

namespace qm {

// Whether a runtime runs and is not ending, at this moment. To act on the runtime from a thread
// that it does not own, hold a `RuntimeVisit` instead: the answer may change right after.
inline bool RuntimeRunning() {
  return static_cast<bool>(RuntimeVisit());
}

template <class Handler>
auto ForeignReport(Handler handler, const char* what) {
  return [handler = std::move(handler), what](auto&&... args) {
    const RuntimeVisit visit;
    if (!visit) return;
    try {
      handler(std::forward<decltype(args)>(args)...);
    } catch (...) {
      Log::Exception(std::current_exception(), what);
    }
  };
}

}  // namespace qm
