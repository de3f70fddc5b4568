#pragma once

// JSON text to a free value. Any thread.
//
// Strict JSON (RFC 8259): no comments, no trailing commas, nothing but white space after the value
// (a NUL byte included). The text is read as text is (`text::DecodeText`): a leading byte-order
// mark is skipped, a UTF-16 or UTF-32 one chooses that encoding, and bytes that are not UTF-8
// read as U+FFFD; so does a surrogate escape without its other half ("\ud83d" alone). Nesting
// deeper than `kMaxDepth` is refused with a `SyntaxError`, whatever the input's depth, so a
// hostile document cannot exhaust the stack. `source` names the file or message in error texts,
// which say where (line, column, offset in the UTF-8 text) and what kind of fault, and never
// quote the text.

#include <optional>
#include <string_view>

#include "platform/json/value.h"

namespace qm::json {

inline constexpr int kMaxDepth = 256;

// Throws `SyntaxError`, also for empty or blank text.
Value Parse(std::string_view text, std::string_view source = {});
// None for empty or blank text; else as `Parse`.
std::optional<Value> ParseOrAbsent(std::string_view text, std::string_view source = {});

// True for text that, white space around it aside (Unicode's, as `text::Trim` trims), starts with
// "{" and ends with "}" or starts with
// "[" and ends with "]", and parses. False for anything else: null-like, blank, a lone scalar.
bool IsValidJson(std::string_view text);

}  // namespace qm::json
