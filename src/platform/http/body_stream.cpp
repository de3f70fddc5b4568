/*
 * Hands a reply body from the transfer to its reader through a queue of pieces under one mutex.
 * `Offer` appends and wakes `Read`, which drains the queue and asks a paused transfer to resume.
 * After `ReadToEndAsync` the pieces stay queued until the end or a failure, when `DeliverWhole`
 * answers the task. The `Control` callbacks and the task's answer run with the mutex released,
 * since they may come back into the stream.
 */
#include "platform/http/body_stream.h"

#include <cstring>

#include "platform/base/errors.h"
#include "platform/http/http_errors.h"

namespace qm::http {

BodyStream::BodyStream(Control control) : control_(std::move(control)) {}

BodyStream::~BodyStream() {
  bool finished = false;
  {
    std::lock_guard lock(mutex_);
    finished = ended_ || error_;
  }
  if (!finished && control_.abandon) control_.abandon();
}

std::size_t BodyStream::Read(char* data, std::size_t size) {
  if (size == 0) return 0;
  if (std::this_thread::get_id() == control_.ioThread) {
    throw InvalidOperationError(
        "a reply body cannot be read on the HTTP I/O thread, which fills it");
  }
  std::unique_lock lock(mutex_);
  if (whole_) throw InvalidOperationError("the body is being read whole already");
  arrived_.wait(lock, [&] { return !chunks_.empty() || ended_ || error_; });
  // Bytes that arrived before a failure are handed out first; the error is thrown only once the
  // queue is empty, and again on each later call.
  if (chunks_.empty()) {
    if (error_) std::rethrow_exception(error_);
    return 0;
  }
  std::size_t copied = 0;
  while (copied < size && !chunks_.empty()) {
    auto& front = chunks_.front();
    const auto n = std::min(size - copied, front.size() - offset_);
    std::memcpy(data + copied, front.data() + offset_, n);
    copied += n;
    offset_ += n;
    if (offset_ == front.size()) {
      chunks_.pop_front();
      offset_ = 0;
    }
  }
  buffered_ -= copied;
  // Resuming waits until less than half the limit is left, 524,288 bytes, so the transfer does not
  // stop and start around the full mark. Clearing `paused_` gives one `resume` for each pause.
  const bool resume = paused_ && buffered_ < kBufferLimit / 2;
  if (resume) paused_ = false;
  lock.unlock();
  if (resume && control_.resume) control_.resume();
  return copied;
}

std::string BodyStream::ReadToEnd(std::size_t limit) {
  std::string all;
  char buffer[64 * 1024];
  while (const auto n = Read(buffer, sizeof buffer)) {
    // Tested before the append, so `all` never outgrows `limit`; a body of exactly `limit` bytes
    // passes.
    if (all.size() + n > limit) std::rethrow_exception(BodyTooLargeError(limit));
    all.append(buffer, n);
  }
  return all;
}

bool BodyStream::Watch(std::string_view piece) {
  try {
    // The caller holds the mutex. The piece that would cross the limit is neither counted nor
    // shown to the watcher. This throw and the watcher's own both land in `error_` below.
    if (watched_ + piece.size() > how_.limit) std::rethrow_exception(BodyTooLargeError(how_.limit));
    watched_ += piece.size();
    if (how_.watch) how_.watch(piece);
    return true;
  } catch (...) {
    error_ = std::current_exception();
    return false;
  }
}

Task<std::string> BodyStream::ReadToEndAsync(WholeRead how) {
  std::unique_lock lock(mutex_);
  if (whole_) throw InvalidOperationError("the body is being read whole already");
  whole_.emplace();
  how_ = std::move(how);
  auto task = whole_->Task();
  // A whole read ignores `kBufferLimit`, so a transfer paused on a full buffer must be restarted,
  // or the end would never come.
  const bool resume = paused_;
  paused_ = false;
  // What came before the read began, counted and shown as it will be held.
  bool failed = false;
  for (std::size_t i = 0; i < chunks_.size() && !error_; ++i) {
    // `offset_` skips what `Read` already took from the first piece, so the limit counts only the
    // rest of the body.
    failed = !Watch(std::string_view(chunks_[i]).substr(i == 0 ? offset_ : 0));
  }
  const bool abandon = failed && !ended_;
  // With the outcome already known, `End` and `Fail` return early from now on, so the task has to
  // be answered here. `DeliverWhole` releases the lock itself, hence the ownership test after it.
  if (ended_ || error_) DeliverWhole(lock);
  if (lock.owns_lock()) lock.unlock();
  if (abandon) {
    if (control_.abandon) control_.abandon();
  } else if (resume && control_.resume) {
    control_.resume();
  }
  return task;
}

BodyStream::Offered BodyStream::Offer(const char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  if (error_) return Offered::Refused;
  // The test looks at what is already queued, so the last piece may overshoot: at 1,048,575 bytes
  // a piece of 16,384 is still taken.
  if (!whole_ && buffered_ >= kBufferLimit) {
    paused_ = true;
    return Offered::Full;
  }
  if (whole_ && !Watch(std::string_view(data, size))) {
    DeliverWhole(lock);
    return Offered::Refused;
  }
  chunks_.emplace_back(data, size);
  buffered_ += size;
  lock.unlock();
  arrived_.notify_all();
  return Offered::Taken;
}

void BodyStream::End() {
  std::unique_lock lock(mutex_);
  // The first outcome stands. This also keeps the task from being answered twice when a failed
  // `Watch` has already delivered its error.
  if (ended_ || error_) return;
  ended_ = true;
  if (whole_) {
    DeliverWhole(lock);
    return;
  }
  lock.unlock();
  arrived_.notify_all();
}

void BodyStream::Fail(std::exception_ptr error) {
  std::unique_lock lock(mutex_);
  if (ended_ || error_) return;
  error_ = std::move(error);
  if (whole_) {
    DeliverWhole(lock);
    return;
  }
  lock.unlock();
  arrived_.notify_all();
}

// Answers the whole-body task outside the lock: its continuations may run here.
void BodyStream::DeliverWhole(std::unique_lock<std::mutex>& lock) {
  // The source, and below it the error or the text, are taken into locals under the lock, so no
  // member is touched here after the unlock.
  auto source = *whole_;
  if (error_) {
    auto error = error_;
    lock.unlock();
    // Rethrowing reveals the type behind the pointer, so that a cancellation ends the task as
    // canceled and not as failed.
    try {
      std::rethrow_exception(error);
    } catch (const OperationCanceledError&) {
      source.TrySetCanceled(error);
    } catch (...) {
      source.TrySetException(error);
    }
    return;
  }
  std::string all;
  all.reserve(buffered_);
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    all.append(chunks_[i], i == 0 ? offset_ : 0);
  }
  chunks_.clear();
  offset_ = 0;
  buffered_ = 0;
  lock.unlock();
  source.TrySetResult(std::move(all));
}

}  // namespace qm::http
