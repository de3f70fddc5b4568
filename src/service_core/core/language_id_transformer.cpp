#include "service_core/core/language_id_transformer.h"

#include <array>

namespace Quillmarsh::Services::Core::Libs::Localization {

namespace {
constexpr std::array<std::string_view, 17> kIds = {
    "en", "zh-Hans", "zh-Hans", "zh-Hant", "ja",    "ru",    "ko", "es", "pt",
    "fr", "de",      "id",      "pl",      "fa-IR", "ar-EG", "vi", "th"};
}

std::optional<std::string_view> LanguageIdTransformer::ClientLanguageToLanguageId(
    ClientLanguage language) {
  const auto index = static_cast<std::int32_t>(language);
  if (index < 0 || index >= static_cast<std::int32_t>(kIds.size())) return std::nullopt;
  return kIds[static_cast<std::size_t>(index)];
}

std::string_view LanguageIdTransformer::SystemLanguageId(qm::engine::SystemLanguage language) {
  return qm::engine::SystemLanguageCode(language);
}

}  // namespace Quillmarsh::Services::Core::Libs::Localization
