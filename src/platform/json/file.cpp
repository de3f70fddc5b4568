/*
 * Reads a whole file into memory and parses it, handing the path on so that syntax errors name the
 * file.
 */
#include "platform/json/file.h"

#include <fstream>
#include <sstream>

#include "platform/base/errors.h"

namespace qm::json {

std::string ReadTextFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw MissingObjectError("no file " + path.string());
  }
  // Binary mode keeps line endings untranslated, so error offsets count the bytes on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("cannot open " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return std::move(text).str();
}

Value ParseFile(const std::filesystem::path& path) {
  return Parse(ReadTextFile(path), path.string());
}

}  // namespace qm::json
