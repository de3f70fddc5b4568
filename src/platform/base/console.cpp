/*
 * Carries a log line to the sink and then to the `Logged` handlers, escaped to one line first. The
 * escaping walks the text as UTF-8 once to see whether anything needs it, and a second time only
 * to build the changed text. One mutex guards the sink and the list of nesting depths, and it is
 * not held while the sink or the handlers run.
 */
#include "platform/base/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/errors.h"
#include "platform/base/log_line.h"
#include "platform/base/runtime.h"

namespace qm {
namespace {

// Length of the valid UTF-8 sequence at `at` (1 to 4), or 0 when the lead byte, a continuation,
// or the end of the text makes it invalid; `*bad` then gets the length of the invalid part.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t* out, std::size_t* bad) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0, a second byte below A0 would encode a value that fits two bytes; after ED, one
    // above 9F would encode a surrogate (ED A0 80 is U+D800).
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 90 80 80 is U+10000, the first value that needs four bytes, and F4 8F BF BF is U+10FFFF,
    // the last one there is.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    *bad = 1;
    return 0;
  }
  // Keeps the lead's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Past the end, 0 stands in and fails the range check, so a cut-off sequence is invalid.
    const auto next = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    // Only the bytes before the failing one count as bad: E2 82 41 gives 2, and the 41 is then
    // read again as "A".
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
      *bad = i;
      return 0;
    }
    value = (value << 6) | (next & 0x3F);
  }
  *out = value;
  return length;
}

bool BreaksALine(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void AppendHex(std::string& out, std::string_view prefix, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += prefix;
  // Highest digit first: 0x1b with two digits gives "1" at shift 4, then "b" at shift 0.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kDigits[(value >> shift) & 0xF];
}

// Appends `text` escaped; returns whether anything needed an escape.
bool AppendEscaped(std::string* out, std::string_view text) {
  // With a null `out` the same walk only checks, so both passes agree on what needs an escape.
  bool escaped = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      if (out) *out += text[at];
      ++at;
      continue;
    }
    if (byte < 0x80) {
      if (byte == '\t') {
        if (out) *out += '\t';
      } else {
        escaped = true;
        if (out) {
          if (byte == '\n') {
            *out += "\\n";
          } else if (byte == '\r') {
            *out += "\\r";
          } else {
            AppendHex(*out, "\\x", byte, 2);
          }
        }
      }
      ++at;
      continue;
    }
    char32_t value = 0;
    std::size_t bad = 0;
    const std::size_t length = Utf8Sequence(text, at, &value, &bad);
    if (length == 0) {
      escaped = true;
      for (std::size_t i = 0; i < bad; ++i) {
        if (out) AppendHex(*out, "\\x", static_cast<unsigned char>(text[at + i]), 2);
      }
      at += bad;
    } else if (BreaksALine(value)) {
      escaped = true;
      // The values that reach this are at most U+2029, so four digits hold them.
      if (out) AppendHex(*out, "\\u", value, 4);
      at += length;
    } else {
      if (out) out->append(text.substr(at, length));
      at += length;
    }
  }
  return escaped;
}

void PrintToStandardError(LogKind kind, std::string_view text) {
  const auto name = LogKindName(kind);
  // A `string_view` need not end in a null, so the lengths are passed along.
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

std::string OneLogLine(std::string_view text) {
  if (!AppendEscaped(nullptr, text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  AppendEscaped(&out, text);
  return out;
}

std::string_view LogKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Log:
      return "Log";
    case LogKind::Warning:
      return "Warning";
    case LogKind::Error:
      return "Error";
    case LogKind::Assert:
      return "Assert";
    case LogKind::Exception:
      return "Exception";
  }
  // Reached only by a value outside the enumerators.
  return "Log";
}

Console::Console() : sink_(PrintToStandardError) {}

void Console::SetSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

bool Console::Enter() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  auto it = std::find_if(depth_.begin(), depth_.end(), [&](auto& e) { return e.first == self; });
  if (it == depth_.end()) {
    depth_.emplace_back(self, 1);
    return true;
  }
  // With a limit of 4, a handler that logs from within itself raises `Logged` at depths 1 to 4;
  // the fifth write is refused here.
  if (it->second >= kMaxNesting) return false;
  ++it->second;
  return true;
}

void Console::Leave() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  auto it = std::find_if(depth_.begin(), depth_.end(), [&](auto& e) { return e.first == self; });
  // Erasing at zero keeps the list to threads that are inside a raise now.
  if (it != depth_.end() && --it->second == 0) depth_.erase(it);
}

void Console::Write(LogKind kind, std::string_view rawText, std::string_view rawStackTrace) {
  const std::string text = OneLogLine(rawText);
  Sink sink;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the sink runs unlocked and may itself call `SetSink`.
    sink = sink_;
  }
  if (sink) sink(kind, text);
  // The sink has the line by now, so a write nested too deep is still printed and only its
  // handlers are skipped.
  if (Logged.Empty() || !Enter()) return;
  try {
    // A handler that throws ends the raise, so those subscribed after it miss this line.
    Logged.Raise(text, OneLogLine(rawStackTrace), kind);
  } catch (...) {
    // A handler that throws must not break the writer; report it on standard error only.
    PrintToStandardError(
        LogKind::Exception,
        OneLogLine("a console handler threw: " + DescribeException(std::current_exception())));
  }
  // Reached after a throwing handler too; without it the thread would lose one level of nesting
  // for good.
  Leave();
}

namespace Log {

void Write(LogKind kind, std::string_view text) {
  if (auto* runtime = Runtime::TryCurrent()) {
    runtime->Get<Console>().Write(kind, text);
  } else {
    PrintToStandardError(kind, OneLogLine(text));
  }
}

void Info(std::string_view text) {
  Write(LogKind::Log, text);
}
void Warning(std::string_view text) {
  Write(LogKind::Warning, text);
}
void Error(std::string_view text) {
  Write(LogKind::Error, text);
}
void Assert(std::string_view text) {
  Write(LogKind::Assert, text);
}

void Exception(const std::exception_ptr& error, std::string_view context) {
  std::string text(context);
  if (!text.empty()) text += ": ";
  text += DescribeException(error);
  Write(LogKind::Exception, text);
}

}  // namespace Log

int ThreadNumbers::Current() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  const auto it = std::find(known_.begin(), known_.end(), self);
  // Entries are never removed, so a number stays with its id; a new thread that is given an ended
  // thread's id gets its number as well.
  if (it != known_.end()) return static_cast<int>(it - known_.begin()) + 1;
  known_.push_back(self);
  return static_cast<int>(known_.size());
}

int CurrentThreadNumber() {
  auto* runtime = Runtime::TryCurrent();
  return runtime ? runtime->Get<ThreadNumbers>().Current() : 0;
}

}  // namespace qm
