#pragma once

// The date picker's listener: a proxy for "android.app.DatePickerDialog$OnDateSetListener".
// Java calls `onDateSet` on its UI thread; the chosen date (months from 1) reaches the action on
// the main thread, at most once: the action is cleared when it has run, and `Dispose` clears it
// without running it.
//
// Made on the caller's thread; the Java object stays valid for as long as Java keeps it.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/java/java_proxy.h"
#include "platform/time/date_time.h"

namespace ZaraDuz::Util {

class DateCallback {
 public:
  static constexpr const char* kInterface = "android.app.DatePickerDialog$OnDateSetListener";
  using Action = std::function<void(qm::DateTime date)>;

  // Throws `MissingObjectError` without a Java bridge.
  explicit DateCallback(Action onDateSet);
  ~DateCallback();
  DateCallback(const DateCallback&) = delete;
  DateCallback& operator=(const DateCallback&) = delete;

  // What the dialog calls, on the Java UI thread; `monthOfYear` counts from 0.
  void onDateSet(int year, int monthOfYear, int dayOfMonth);
  void Dispose();
  bool HasAction() const;

  const qm::java::JavaObject& Object() const { return proxy_.Object(); }

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  qm::java::JavaProxy proxy_;
};

}  // namespace ZaraDuz::Util
