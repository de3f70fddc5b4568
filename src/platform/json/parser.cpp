#include "platform/json/parser.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/base/errors.h"
#include "platform/json/errors.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"

namespace qm::json {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view SkipByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

bool IsBlankText(std::string_view text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

[[noreturn]] void ThrowSyntax(std::string_view text, std::size_t offset, std::string_view source,
                              std::string_view reason) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::string message = source.empty() ? std::string("JSON") : std::string(source);
  message += ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  message += reason;
  throw SyntaxError(message, offset, line, column);
}

// Finds the first point where brackets nest deeper than the cap, before any parser recurses or
// allocates for them. Strings are skipped, escapes included.
std::optional<std::size_t> FindTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// JSON text is read as text is read: a UTF-16 or UTF-32 byte-order mark chooses the encoding, and
// invalid bytes read as U+FFFD. None for UTF-8 text (with or without its mark), which is parsed as
// it stands, so that offsets in errors count its own bytes.
std::optional<std::string> AsUtf8(std::string_view text) {
  const std::string_view body = SkipByteOrderMark(text);
  const bool otherMark = body.starts_with("\xFF\xFE") || body.starts_with("\xFE\xFF") ||
                         body.starts_with(std::string_view("\0\0\xFE\xFF", 4));
  if (!otherMark && text::IsValidUtf8(body)) return std::nullopt;
  return text::DecodeText(text);
}

// The four hex digits of an escape's code unit at `at`, if there are four.
std::optional<unsigned> HexUnit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// A surrogate escape without its other half ("\ud83d" alone, or a second half alone) reads as
// U+FFFD, as text decoders read a lone surrogate, instead of failing the whole text. The escape
// keeps its length, so the offsets that errors give stay true. None when nothing changes.
std::optional<std::string> WithLoneSurrogatesReplaced(std::string_view text) {
  std::optional<std::string> out;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString || c == '"') {
      inString = inString ? false : c == '"';
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) continue;
    if (text[i + 1] != 'u') {
      ++i;  // a two-character escape, "\\" and "\"" included
      continue;
    }
    const auto unit = HexUnit(text, i + 2);
    if (!unit || *unit < 0xD800 || *unit > 0xDFFF) continue;
    if (*unit < 0xDC00 && i + 8 <= text.size() && text.substr(i + 6, 2) == "\\u") {
      const auto low = HexUnit(text, i + 8);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        i += 11;  // a whole pair
        continue;
      }
    }
    if (!out) out.emplace(text);
    out->replace(i + 2, 4, "fffd");
    i += 5;
  }
  return out;
}

// What kind of fault the library found, without its excerpt of the text: a file cut inside a
// token must not write the token into the log. The library's text reads "[json.exception...]
// parse error at line L, column C: syntax error while parsing value - invalid literal; last
// read: '...'; expected ...", or "[json.exception.out_of_range.406] number overflow parsing
// '...'".
std::string Reason(const nlohmann::detail::exception& ex, const std::string& lastToken) {
  if (ex.id == 406) return "number out of range";
  std::string_view what = ex.what();
  if (what.starts_with("[json.exception.")) {
    const std::size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  if (what.starts_with("parse error")) {
    const std::size_t colon = what.find(": ");
    if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
  }
  std::string reason(what);
  constexpr std::string_view kExcerpt = "; last read: '";
  const std::size_t excerpt = reason.find(kExcerpt);
  if (excerpt != std::string::npos) {
    const std::string quoted = std::string(kExcerpt) + lastToken + "'";
    if (reason.compare(excerpt, quoted.size(), quoted) == 0) {
      reason.erase(excerpt, quoted.size());
    } else {
      const std::size_t expected = reason.find("; expected ", excerpt);
      reason.erase(excerpt, expected == std::string::npos ? std::string::npos : expected - excerpt);
    }
  }
  return reason;
}

// Builds a `Value` from the parser's events; the parser itself keeps its own stack on the heap.
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value result;
  std::string error;
  std::size_t errorOffset = 0;

  bool null() override { return Put(Value()); }
  bool boolean(bool value) override { return Put(Value(value)); }
  bool number_integer(number_integer_t value) override {
    return Put(Value(static_cast<long long>(value)));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Put(Value(static_cast<unsigned long long>(value)));
  }
  bool number_float(number_float_t value, const string_t& text) override {
    return Put(Value::Number(value, text));
  }
  bool string(string_t& value) override { return Put(Value(std::move(value))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(Value(Object())); }
  bool key(string_t& value) override {
    key_ = std::move(value);
    return true;
  }
  bool end_object() override {
    // A repeated key keeps its first place and takes the last value.
    stack_.back()->AsObject().RemoveRepeatedKeys();
    return Close();
  }
  bool start_array(std::size_t) override { return Open(Value(Array())); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& ex) override {
    error = Reason(ex, lastToken);
    errorOffset = position > 0 ? position - 1 : 0;
    return false;
  }

 private:
  bool Put(Value value) {
    if (stack_.empty()) {
      result = std::move(value);
      return true;
    }
    Value& container = *stack_.back();
    if (container.IsArray()) {
      container.AsArray().push_back(std::move(value));
    } else {
      container.AsObject().Append(std::move(key_), std::move(value));
    }
    return true;
  }

  bool Open(Value container) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return false;
    Value* placed;
    if (stack_.empty()) {
      result = std::move(container);
      placed = &result;
    } else {
      Value& parent = *stack_.back();
      if (parent.IsArray()) {
        parent.AsArray().push_back(std::move(container));
        placed = &parent.AsArray().back();
      } else {
        parent.AsObject().Append(std::move(key_), std::move(container));
        placed = &(parent.AsObject().end() - 1)->value;
      }
    }
    stack_.push_back(placed);
    return true;
  }

  bool Close() {
    stack_.pop_back();
    return true;
  }

  // Pointers into the tree: each points at the last element of its parent, which no later
  // insertion moves, because insertions go only into the innermost open container.
  std::vector<Value*> stack_;
  std::string key_;
};

}  // namespace

Value Parse(std::string_view raw, std::string_view source) {
  const auto decoded = AsUtf8(raw);
  const std::string_view text = decoded ? std::string_view(*decoded) : raw;
  const auto replaced = WithLoneSurrogatesReplaced(SkipByteOrderMark(text));
  const std::string_view body = replaced ? std::string_view(*replaced) : SkipByteOrderMark(text);
  const std::size_t skipped = text.size() - body.size();
  if (IsBlankText(body)) ThrowSyntax(text, text.size(), source, "the text is empty");
  if (auto deep = FindTooDeep(body)) {
    ThrowSyntax(text, skipped + *deep, source,
                "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  Builder builder;
  const bool parsed = nlohmann::json::sax_parse(body.begin(), body.end(), &builder,
                                                nlohmann::json::input_format_t::json,
                                                /*strict=*/true, /*ignore_comments=*/false);
  // The library takes a NUL byte for the end of the text. Outside a string (where it is refused
  // as an unescaped control character) a NUL is a syntax error: where the library stopped at one,
  // or after a value that it took for the whole text.
  if (!parsed) {
    if (builder.error.empty()) builder.error = "the text is not JSON";
    if (builder.errorOffset < body.size() && body[builder.errorOffset] == '\0') {
      builder.error = "unexpected NUL byte";
    }
    ThrowSyntax(text, skipped + builder.errorOffset, source, builder.error);
  }
  if (const std::size_t nul = body.find('\0'); nul != std::string_view::npos) {
    ThrowSyntax(text, skipped + nul, source, "a NUL byte after the value");
  }
  return std::move(builder.result);
}

std::optional<Value> ParseOrAbsent(std::string_view raw, std::string_view source) {
  const auto decoded = AsUtf8(raw);
  const std::string_view text = decoded ? std::string_view(*decoded) : raw;
  if (IsBlankText(SkipByteOrderMark(text))) return std::nullopt;
  return Parse(text, source);
}

bool IsValidJson(std::string_view text) {
  const std::string_view trimmed = text::Trim(text);
  if (trimmed.size() < 2) return false;
  const char open = trimmed.front();
  const char close = trimmed.back();
  if (!((open == '{' && close == '}') || (open == '[' && close == ']'))) return false;
  try {
    Parse(trimmed);
    return true;
  } catch (const SyntaxError&) {
    return false;
  }
}

}  // namespace qm::json
