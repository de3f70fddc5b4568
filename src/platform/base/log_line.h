#pragma once

// Log lines are one line each, whoever writes them: text from outside (pages, servers, files,
// Java) cannot start a line of its own. The console passes every message and stack trace through
// `OneLogLine` before its sink and its `Logged` handlers see them, and the log collector does the
// same with lines handed in from elsewhere.
//
// Line breaks and other control characters (C0 but tab, DEL, C1, U+2028 and U+2029) are shown
// escaped ("\n", "\r", "\x1b", "\u0085"), and each byte of an invalid UTF-8 sequence as "\xNN".
// Tabs stay: they break no line, and tab-separated text reads as it came. A backslash is not
// escaped, so text that needs no escape comes back as it is and escaping twice changes nothing.
// Any thread.

#include <string>
#include <string_view>

namespace qm {

std::string OneLogLine(std::string_view text);

}  // namespace qm
