#pragma once

// A report that an SDK or Java hands in on a thread of its own (a start finished, a consent
// form closed, an area check answered) may come after the app's runtime has ended. There is then
// nobody left to act for: `ForeignReport(handler)` wraps a handler given to such a caller so that
// it runs only while a runtime runs, and is dropped quietly otherwise. Nothing escapes into the
// caller's thread: a failure of the handler is logged while the runtime runs, and dropped once
// it has ended. Posting to the main thread (`PostToMainThread`, the dispatcher's
// `ExecuteUpdate`) drops a post without a runtime the same way.

#include <exception>
#include <utility>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace qm {

// Whether a runtime runs and is not ending: what a report from a foreign thread may act on.
inline bool RuntimeRunning() {
  auto* runtime = Runtime::TryCurrent();
  return runtime != nullptr && !runtime->Ending();
}

template <class Handler>
auto ForeignReport(Handler handler, const char* what) {
  return [handler = std::move(handler), what](auto&&... args) {
    if (!RuntimeRunning()) return;
    try {
      handler(std::forward<decltype(args)>(args)...);
    } catch (...) {
      if (RuntimeRunning()) Log::Exception(std::current_exception(), what);
    }
  };
}

}  // namespace qm
