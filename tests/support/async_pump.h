#pragma once

// Test helpers for asynchronous code: run the main thread's queue until a task is done, with a
// generous real-time limit for work that other threads finish.

#include <chrono>
#include <functional>

#include "platform/async/task.h"

namespace qm::testing {

// Runs the main-thread queue until `done()` holds; false when `limit` of real time passes first.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

template <class T>
bool PumpUntilDone(const Task<T>& task,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return PumpUntil([&] { return task.IsDone(); }, limit);
}

// Runs the main-thread queue until it is empty (work may queue more work); returns how many ran.
std::size_t DrainMainThread();

}  // namespace qm::testing
