#pragma once

// Watches a JSON text as it arrives in pieces and throws at the first byte after which no JSON
// text can follow, so that a reader refuses a reply that is not JSON from its first bytes instead
// of holding it to its end. It checks the grammar only (structure, literals, numbers, escapes),
// never what a string holds, and counts nothing it does not need: a text it passes may still
// fail the parser, at its end. A UTF-8 byte-order mark is skipped as the parser skips it; a text
// that starts with a UTF-16 or UTF-32 one is not looked at. One owner at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::json {

class PrefixCheck {
 public:
  // Throws `SyntaxError` naming `source` and the byte's offset in the whole text.
  explicit PrefixCheck(std::string source = "JSON") : source_(std::move(source)) {}

  void Feed(std::string_view piece);
  std::uint64_t Fed() const { return fed_; }

 private:
  enum class State : std::uint8_t {
    Mark,          // the first bytes: a byte-order mark may come
    Value,         // a value must come
    ValueOrEnd,    // after '[': a value or ']'
    Key,           // after ',' in an object: a key
    KeyOrEnd,      // after '{': a key or '}'
    Colon,         // after a key
    After,         // after a value: ',' or the container's end, or only blanks at the top
    String,        // inside a string (a key or a value)
    Escape,        // after '\' in a string
    Hex,           // inside "\u" and its four digits
    Literal,       // inside true, false or null
    Minus,         // after a number's '-'
    Zero,          // a number's leading 0
    Integer,       // a number's other digits
    Point,         // after '.'
    Fraction,      // the digits after '.'
    Exponent,      // after 'e'
    ExponentSign,  // after the exponent's sign
    ExponentDigits,
    Unchecked,  // a UTF-16 or UTF-32 text: nothing is looked at
  };

  // One byte; false when the byte ended a number or a literal and must be looked at again.
  bool Step(char c);
  void EndValue();
  [[noreturn]] void Refuse(std::string_view why) const;

  std::string source_;
  State state_ = State::Mark;
  std::vector<char> open_;  // '{' or '[' of each container the text is in
  bool keyString_ = false;  // the string is a key
  std::string_view literal_;
  std::size_t literalAt_ = 0;
  int hexLeft_ = 0;
  int markAt_ = 0;  // bytes of a UTF-8 byte-order mark seen
  int wideAt_ = 0;  // bytes of a UTF-32 BE byte-order mark seen
  std::uint64_t fed_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t lineStart_ = 0;  // offset of the line's first byte
};

}  // namespace qm::json
