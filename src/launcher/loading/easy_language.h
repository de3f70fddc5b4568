#pragma once

// The loading screen's own small text table: the engine text resource "Builtin/Language/easy", a
// JSON object from language name ("Chinese", "English") to an object from key to text. The
// launcher's states look their progress lines up here before the SDK and its localization are
// ready. The table and its language are read once per process (a runtime slot).
//
// Main thread only.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/format.h"

namespace Builtin::Runtime {

class EasyLanguage {
 public:
  static constexpr const char* kTablePath = "Builtin/Language/easy";

  // The table's text for `key` in the current language, formatted with `args` ("{0}"); the key
  // itself, unformatted, when the language or the key is missing. Throws `MissingObjectError`
  // when the table resource does not exist.
  template <class... Args>
  static std::string EasyTranslate(std::string_view key, const Args&... args) {
    const qm::text::FormatArg list[] = {qm::text::FormatArg(args)..., qm::text::FormatArg(false)};
    return EasyTranslateList(key, std::span<const qm::text::FormatArg>(list, sizeof...(Args)));
  }
  static std::string EasyTranslateList(std::string_view key,
                                       std::span<const qm::text::FormatArg> args);

  // The per-process state.
  struct State {
    // Taken from the localization package's current language, kept once it is not empty.
    std::string _language;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> _translates;
  };
};

}  // namespace Builtin::Runtime
