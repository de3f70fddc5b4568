#pragma once

// Writes the consent grant state file for the consent windows' agree and refuse clicks. Each
// write replaces the file whole and flushes it, which phone storage may take a while to do, so a
// click only records the state here and a pool worker writes it. Writes keep the clicks' order:
// the state recorded last is the one the file ends with, and `Unwritten` answers it until then.
// A runtime slot: the main thread records and asks, a pool worker writes, and a state still
// waiting when the runtime ends is written by `Stop`.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace Quillmarsh::Privacy {

class GrantStateWriter {
 public:
  GrantStateWriter();

  // Records `isAgree` for the file at `hostPath` and has a worker write it.
  void Save(std::filesystem::path hostPath, bool isAgree);
  // The state last recorded for `hostPath` while its write has not ended; none otherwise.
  std::optional<bool> Unwritten(const std::filesystem::path& hostPath) const;
  // Writes what still waits, on the calling thread.
  void Stop();

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace Quillmarsh::Privacy
