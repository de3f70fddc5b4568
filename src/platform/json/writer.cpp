/*
 * Turns a Value into JSON text by walking it recursively and appending to one string. Arrays and
 * objects share the same comma, line and bracket steps, so compact and indented output differ only
 * in the white space. Nesting that is too deep and numbers that are not finite raise WriteError,
 * and what was appended before the throw stays in the caller's string.
 */
#include "platform/json/writer.h"

#include <cmath>

#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/text/utf.h"

namespace qm::json {

namespace {

void AppendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
          break;
        }
        // Text that is not UTF-8 is written as it reads: each invalid sequence as U+FFFD.
        const std::size_t start = i;
        // The call moves i past the whole sequence, which is why this branch continues and skips
        // the ++i below.
        const char32_t point = text::NextCodePoint(text, &i);
        if (point == 0x2028 || point == 0x2029) {
          // Line and paragraph separators end a line in script, where this text may be embedded.
          out += point == 0x2028 ? "\\u2028" : "\\u2029";
        } else if (point == text::kReplacementCharacter) {
          text::AppendUtf8(out, point);
        } else {
          out.append(text.substr(start, i - start));
        }
        continue;
    }
    ++i;
  }
  out += '"';
}

class Writer {
 public:
  Writer(std::string& out, Format format, Nulls nulls)
      : out_(out), format_(format), nulls_(nulls) {}

  void WriteValue(const Value& value, int depth) {
    // The root has depth 0, so a value may sit inside kMaxDepth containers. The limit also bounds
    // the recursion.
    if (depth > kMaxDepth) {
      throw WriteError("JSON nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    switch (value.GetKind()) {
      case Kind::Null:
        out_ += "null";
        break;
      case Kind::Bool:
        out_ += value.AsBool() ? "true" : "false";
        break;
      case Kind::Int:
      case Kind::UInt:
        out_ += value.NumberText();
        break;
      case Kind::Double:
        // Tested before NumberText, which would otherwise supply "NaN" or "Infinity".
        if (!std::isfinite(value.AsDouble())) {
          throw WriteError("JSON has no form for a number that is not finite");
        }
        out_ += value.NumberText();
        break;
      case Kind::String:
        AppendQuoted(out_, value.AsString());
        break;
      case Kind::Array:
        WriteArray(value.AsArray(), depth);
        break;
      case Kind::Object:
        WriteObject(value.AsObject(), depth);
        break;
    }
  }

 private:
  void WriteArray(const Array& array, int depth) {
    out_ += '[';
    bool first = true;
    for (const Value& element : array) {
      Separate(first, depth + 1);
      WriteValue(element, depth + 1);
    }
    Close(first, depth, ']');
  }

  void WriteObject(const Object& object, int depth) {
    out_ += '{';
    bool first = true;
    for (const Member& member : object) {
      // Skipped before Separate, so no stray comma appears, and an object with nothing but nulls
      // becomes {}. Nulls in arrays stay, as dropping them would shift the other elements.
      if (nulls_ == Nulls::Omit && member.value.IsNull()) continue;
      Separate(first, depth + 1);
      AppendQuoted(out_, member.key);
      out_ += format_ == Format::Indented ? ": " : ":";
      WriteValue(member.value, depth + 1);
    }
    Close(first, depth, '}');
  }

  void Separate(bool& first, int depth) {
    if (!first) out_ += ',';
    first = false;
    NewLine(depth);
  }

  void Close(bool empty, int depth, char bracket) {
    // The argument is the caller's first flag, still true when nothing was written, so empty
    // containers stay on one line as [] or {}. Otherwise the bracket lines up with the container's
    // own depth, one level less than its elements.
    if (!empty) NewLine(depth);
    out_ += bracket;
  }

  void NewLine(int depth) {
    if (format_ != Format::Indented) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  std::string& out_;
  Format format_;
  Nulls nulls_;
};

}  // namespace

// Appends to out without clearing it, so text already there is kept.
void WriteTo(std::string& out, const Value& value, Format format, Nulls nulls) {
  Writer(out, format, nulls).WriteValue(value, 0);
}

std::string Write(const Value& value, Format format, Nulls nulls) {
  std::string out;
  WriteTo(out, value, format, nulls);
  return out;
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

}  // namespace qm::json
