#include "platform/json/writer.h"

#include <cmath>

#include "platform/json/errors.h"
#include "platform/json/parser.h"

namespace qm::json {

namespace {

// Length of the UTF-8 sequence that starts at `at`, or 0 when it is not valid UTF-8.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  std::uint32_t point;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
  if (overlong || surrogate || point > 0x10FFFF) return 0;
  return length;
}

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
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
          throw WriteError("text is not valid UTF-8 at byte " + std::to_string(i));
        }
        // Line and paragraph separators end a line in script, where this text may be embedded.
        if (length == 3 && c == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
          out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
        } else {
          out.append(text.substr(i, length));
        }
        i += length;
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
