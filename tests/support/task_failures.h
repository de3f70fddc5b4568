#pragma once

// Reading how a task failed: the failure itself, whether it is of a type, and a copy of it as the
// type a test expects (with a test failure when it succeeded or failed otherwise). Call them once
// the task is done; they do not wait. Any thread.

#include <gtest/gtest.h>

#include <exception>
#include <memory>

#include "platform/async/task.h"

namespace qm::testing {

// The failure of a task, or null after success.
template <class T>
std::exception_ptr FailureOf(const Task<T>& task) {
  try {
    task.Get();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

template <class E>
bool Is(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The `E` a task failed with; null, and a test failure, when it succeeded or failed otherwise.
template <class E, class T>
std::shared_ptr<const E> FailureAs(const Task<T>& task) {
  const auto failure = FailureOf(task);
  if (!failure) {
    ADD_FAILURE() << "the call succeeded";
    return nullptr;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const E& e) {
    return std::make_shared<E>(e);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failed with another exception: " << e.what();
  }
  return nullptr;
}

}  // namespace qm::testing
