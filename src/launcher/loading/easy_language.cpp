/*
 * Finds a key's text in two nested maps, language then key, held in a runtime slot that the first
 * lookup fills. Each lookup settles the language, loads the table if it is still empty, then
 * formats what it found. A missing language or key is no error: the key itself comes back.
 */
#include "launcher/loading/easy_language.h"

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/localization.h"
#include "platform/files/resources.h"
#include "platform/json/parser.h"
#include "platform/json/value.h"

namespace Builtin::Runtime {
namespace {

void LoadTable(EasyLanguage::State& state) {
  const auto text = qm::files::Resources::Current().ReadText(EasyLanguage::kTablePath);
  if (!text) {
    throw qm::MissingObjectError(std::string("the text resource \"") + EasyLanguage::kTablePath +
                                 "\" does not exist");
  }
  const auto document = qm::json::Parse(*text, EasyLanguage::kTablePath);
  // Read whole before it is kept: a table that fails half-way must not stay half-loaded.
  decltype(state._translates) translates;
  for (const auto& language : document.AsObject()) {
    auto& texts = translates[language.key];
    for (const auto& entry : language.value.AsObject())
      texts[entry.key] = entry.value.AsString();
  }
  // Replaces the shared table in one step, after the last thing that can throw on a malformed
  // document.
  state._translates = std::move(translates);
}

}  // namespace

// `args` holds only the caller's arguments: `EasyTranslate` pads its array with one extra element,
// so that it is never zero-sized, and leaves that element out of the count.
std::string EasyLanguage::EasyTranslateList(std::string_view key,
                                            std::span<const qm::text::FormatArg> args) {
  auto& state = qm::Runtime::Current().Get<State>();
  // An empty answer is not kept as final, so the next lookup asks the localization again.
  if (state._language.empty())
    state._language = qm::engine::Localization::Current().CurrentLanguage();
  // An empty map stands for "not loaded", so after a load that threw, the next lookup tries again.
  if (state._translates.empty()) LoadTable(state);
  const auto language = state._translates.find(state._language);
  if (language == state._translates.end()) return std::string(key);
  const auto text = language->second.find(key);
  if (text == language->second.end()) return std::string(key);
  return qm::text::FormatList(text->second, args);
}

}  // namespace Builtin::Runtime
