#pragma once

// UTF-8 <-> UTF-16 for strings crossing to Java. Java's own "modified UTF-8" encodes characters
// outside the basic plane as two three-byte surrogates, which is not UTF-8 and breaks emoji, so
// strings cross as UTF-16 instead. Malformed input on either side becomes U+FFFD. Any thread.

#include <string>
#include <string_view>

namespace qm::java {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qm::java
