#pragma once

// The SDK's client languages and their language ids (for "Accept-Language"), and the engine's
// system languages with theirs. Constant tables; any thread.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/device_port.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Core::Libs::Localization {

enum class ClientLanguage : std::int32_t {
  English = 0,
  Chinese = 1,
  ChineseSimplified = 2,
  ChineseTraditional = 3,
  Japanese = 4,
  Russian = 5,
  Korean = 6,
  Spanish = 7,
  Portuguese = 8,
  French = 9,
  German = 10,
  Indonesian = 11,
  Polish = 12,
  FarsiIran = 13,
  ArabicEgypt = 14,
  Vietnamese = 15,
  Thai = 16,
};
QM_ENUM_NAMES(ClientLanguage, English, Chinese, ChineseSimplified, ChineseTraditional, Japanese,
              Russian, Korean, Spanish, Portuguese, French, German, Indonesian, Polish, FarsiIran,
              ArabicEgypt, Vietnamese, Thai)

class LanguageIdTransformer {
 public:
  // "en", "zh-Hans", "fa-IR", ...; absent for a value outside the enumeration.
  static std::optional<std::string_view> ClientLanguageToLanguageId(ClientLanguage language);
  // "af" ... "vi", "zh-CHS", "zh-CHT", "unknown": the engine's own table.
  static std::string_view SystemLanguageId(qm::engine::SystemLanguage language);
};

}  // namespace Quillmarsh::Services::Core::Libs::Localization
