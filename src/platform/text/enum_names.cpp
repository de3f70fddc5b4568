/*
 * Forwards the trimming and case-blind comparison behind `ParseEnum`, whose header does not
 * include the string helpers.
 */
#include "platform/text/enum_names.h"

#include "platform/text/strings.h"

namespace qm::detail {

std::string_view TrimForEnum(std::string_view text) {
  return text::Trim(text);
}

bool EqualsIgnoreCaseForEnum(std::string_view a, std::string_view b) {
  return text::EqualsIgnoreCase(a, b);
}

}  // namespace qm::detail
