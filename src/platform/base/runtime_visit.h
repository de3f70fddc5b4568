#pragma once

// A visit to the current runtime from a thread that the runtime does not own: an SDK's or Java's
// thread that hands in a report, or any thread that posts to the main thread. A visit is made
// only while a runtime runs and has not begun to end, and never blocks; while one lasts, the
// runtime's end waits before it stops or destroys anything, so that what the visitor reads stays.
// A report that comes once the end has begun gets an empty visit and is dropped.
//
// Keep a visit short: a visitor must not wait for the main thread, which may be ending the
// runtime and waiting for the visit.

namespace qm {

class Runtime;

class RuntimeVisit {
 public:
  RuntimeVisit() noexcept;
  ~RuntimeVisit();
  RuntimeVisit(const RuntimeVisit&) = delete;
  RuntimeVisit& operator=(const RuntimeVisit&) = delete;

  // False when no runtime ran, or the one that ran had begun to end.
  explicit operator bool() const { return runtime_ != nullptr; }
  // The visited runtime; only for a visit that is not empty.
  Runtime& Get() const { return *runtime_; }

 private:
  Runtime* runtime_ = nullptr;
};

}  // namespace qm
