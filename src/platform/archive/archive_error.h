#pragma once

// The error of the archive layer. The message names the archive and, where one is at fault, the
// entry. Thrown and caught on any thread.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qm::archive {

enum class ArchiveErrorKind {
  Damaged,        // not an archive or stream of the expected form, cut short, or a wrong checksum
  UnsafeEntry,    // an entry that would be written outside its folder
  WrongPassword,  // an encrypted entry without its password, or with a wrong one
  TooLarge,       // more data than the caller allows
  Io,             // a file that could not be read or written
  Cancelled,      // the caller asked to stop
};

class ArchiveError : public std::runtime_error {
 public:
  ArchiveError(ArchiveErrorKind kind, const std::string& what)
      : std::runtime_error(what), kind_(kind) {}
  ArchiveErrorKind Kind() const { return kind_; }

 private:
  ArchiveErrorKind kind_;
};

}  // namespace qm::archive
