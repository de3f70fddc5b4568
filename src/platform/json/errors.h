#pragma once

// What reading and writing JSON throws. Any thread.
//
// `SyntaxError`: the text is not JSON (malformed, truncated, too deep).
// `ShapeError`: the text is JSON, but not of the shape that the reader asked for (a missing
// required member, a string where a number belongs, an unknown key in a strict record).
// `WriteError`: a value cannot be written (a null required member, a non-finite number).
// Messages name the source (a file, when there is one) and the path of the member.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qm::json {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SyntaxError : public Error {
 public:
  SyntaxError(const std::string& message, std::size_t offset, std::size_t line, std::size_t column)
      : Error(message), offset_(offset), line_(line), column_(column) {}

  // Where the fault was found: byte offset, and line and column counted from 1.
  std::size_t Offset() const { return offset_; }
  std::size_t Line() const { return line_; }
  std::size_t Column() const { return column_; }

 private:
  std::size_t offset_;
  std::size_t line_;
  std::size_t column_;
};

class ShapeError : public Error {
 public:
  ShapeError(const std::string& message, std::string path)
      : Error(message), path_(std::move(path)) {}

  // The member that did not fit, as "items[2].price"; empty for the document itself.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class WriteError : public Error {
 public:
  using Error::Error;
};

}  // namespace qm::json
