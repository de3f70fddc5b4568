#pragma once

// The consent step's own error texts, by number, in Chinese, English and Vietnamese, picked by
// the device's two-letter language with English for any other. The table is made once, on first
// use, and kept for the runtime's life. Any thread.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Quillmarsh::Common::Utils {

struct TextNode {
  std::string zh;
  std::string en;
  std::string vi;
};

class LocalizeManager {
 public:
  static constexpr std::string_view DefaultLanguage = "en";

  LocalizeManager();
  static LocalizeManager& Instance();

  // "" with an error line for an unknown id; English, with a line, for another language.
  std::string GetLocalTextById(std::int32_t id) const;
  std::string GetGameLanguage() const;
  std::string GetLocalArea() const;

 private:
  std::map<std::int32_t, TextNode> m_content;
};

}  // namespace Quillmarsh::Common::Utils
