/*
 * Builds the path and the error texts for `Context`, and throws them as `ShapeError` on reading or
 * `WriteError` on writing.
 */
#include "platform/json/context.h"

#include "platform/json/errors.h"
#include "platform/text/utf.h"

namespace qm::json {

std::string_view Context::ShownKey(std::string_view key) {
  // The limit counts bytes, so a key of 201 bytes is replaced even if it is printable.
  return key.size() <= 200 && text::IsPrintableText(key) ? key : kUnprintableKey;
}

std::string Context::Path() const {
  std::string path;
  for (const auto& step : path_) {
    if (const auto* key = std::get_if<std::string_view>(&step)) {
      // The dot goes only between steps: a key after an index gives "[0].price", a leading key
      // gets none.
      if (!path.empty()) path += '.';
      path += ShownKey(*key);
    } else {
      path += '[' + std::to_string(std::get<std::size_t>(step)) + ']';
    }
  }
  return path;
}

std::string Context::Describe(std::string_view message) const {
  std::string text;
  if (!options_.source.empty()) text += options_.source + ": ";
  if (!recordName_.empty()) {
    text += recordName_;
    text += ": ";
  }
  const std::string path = Path();
  if (!path.empty()) text += "member \"" + path + "\": ";
  text += message;
  return text;
}

void Context::Fail(std::string_view message) const {
  // Both arguments are evaluated before the throw unwinds the `Step` objects, so the path is still
  // complete.
  throw ShapeError(Describe(message), Path());
}

void Context::FailWrite(std::string_view message) const {
  throw WriteError(Describe(message));
}

}  // namespace qm::json
