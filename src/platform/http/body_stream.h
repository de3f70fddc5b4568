#pragma once

// The body of a reply that completed at its headers. The client's I/O thread writes into it; one
// reader takes the bytes out in order. Only a bounded amount is buffered: when the reader falls
// behind, the transfer pauses until it catches up, so a large body never sits in memory whole.
//
// `Read` and `ReadToEnd` block, so they must not run on the I/O thread or the main thread; from a
// coroutine use `ReadToEndAsync`, which answers on the I/O thread. A failure of the transfer
// after the headers (time-out, cut connection) is thrown by the reads. Dropping the stream before
// the end cancels the transfer.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/async/task.h"

namespace qm::http {

class BodyStream {
 public:
  // What the transfer side offers the stream: ask for more once the reader caught up, and abandon
  // the transfer. Both may be called from any thread and after the transfer ended.
  struct Control {
    std::function<void()> resume;
    std::function<void()> abandon;
    std::thread::id ioThread;  // the blocking reads refuse to run there
  };

  static constexpr std::size_t kBufferLimit = 1 << 20;

  explicit BodyStream(Control control);
  ~BodyStream();
  BodyStream(const BodyStream&) = delete;
  BodyStream& operator=(const BodyStream&) = delete;

  // Up to `size` bytes; waits for at least one; 0 at the end of the body.
  std::size_t Read(char* data, std::size_t size);
  std::string ReadToEnd();
  // The rest of the body, answered on the I/O thread when it has all come.
  Task<std::string> ReadToEndAsync();

  // Transfer side, on the I/O thread. `Offer` answers false when the buffer is full: the caller
  // pauses and offers the same bytes again after `resume`.
  bool Offer(const char* data, std::size_t size);
  void End();
  void Fail(std::exception_ptr error);

 private:
  void DeliverWhole(std::unique_lock<std::mutex>& lock);

  Control control_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> chunks_;
  std::size_t offset_ = 0;  // read position in chunks_.front()
  std::size_t buffered_ = 0;
  bool ended_ = false;
  bool paused_ = false;
  std::exception_ptr error_;
  // Set by `ReadToEndAsync`: everything is kept and the task is answered at the end.
  std::optional<TaskCompletionSource<std::string>> whole_;
};

}  // namespace qm::http
