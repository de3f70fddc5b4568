#pragma once

// The body of a reply that completed at its headers. The client's I/O thread writes into it; one
// reader takes the bytes out in order. Only a bounded amount is buffered: when the reader falls
// behind, the transfer pauses until it catches up, so a large body never sits in memory whole.
// A whole read holds the body, so it has a limit of its own (`WholeRead::limit`): a body that
// passes it fails the read with kind `TooLarge` as soon as it does, and the transfer ends.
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
#include <string_view>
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
  // What a whole read holds unless its reader says otherwise.
  static constexpr std::size_t kWholeLimit = std::size_t{32} << 20;

  struct WholeRead {
    std::size_t limit = kWholeLimit;  // bytes of the (decoded) body
    // Sees each piece of the body in order, as it comes (on the I/O thread) or, for what came
    // before the read began, on the thread that begins it; under the stream's lock, so it must
    // not call the stream. What it throws fails the read and ends the transfer.
    std::function<void(std::string_view)> watch;
  };

  // What `Offer` did with the bytes.
  enum class Offered {
    Taken,
    Full,     // not taken: pause, and offer them again after `resume`
    Refused,  // not taken, and the read has failed: end the transfer
  };

  explicit BodyStream(Control control);
  ~BodyStream();
  BodyStream(const BodyStream&) = delete;
  BodyStream& operator=(const BodyStream&) = delete;

  // Up to `size` bytes; waits for at least one; 0 at the end of the body.
  std::size_t Read(char* data, std::size_t size);
  // The rest of the body; throws `HttpRequestError` of kind `TooLarge` once it passes `limit`.
  std::string ReadToEnd(std::size_t limit = kWholeLimit);
  // The rest of the body, answered on the I/O thread when it has all come.
  Task<std::string> ReadToEndAsync(WholeRead how);
  Task<std::string> ReadToEndAsync() { return ReadToEndAsync(WholeRead()); }

  // Transfer side, on the I/O thread.
  Offered Offer(const char* data, std::size_t size);
  void End();
  void Fail(std::exception_ptr error);

 private:
  void DeliverWhole(std::unique_lock<std::mutex>& lock);
  // Shows the whole read `piece` and counts it against the limit; false when the read has failed.
  bool Watch(std::string_view piece);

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
  WholeRead how_;
  std::size_t watched_ = 0;  // bytes shown to the whole read
};

}  // namespace qm::http
