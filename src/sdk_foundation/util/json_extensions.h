#pragma once

// A strict validity test for JSON text: an object or an array (blanks around it aside) that
// parses. A lone string, number or literal is not valid here. Any thread.

#include <string_view>

#include "platform/json/parser.h"

namespace ZaraDuz::Extension {

struct JsonExtensions {
  static bool IsValidJson(std::string_view jsonString) { return qm::json::IsValidJson(jsonString); }
};

}  // namespace ZaraDuz::Extension
