/*
 * Checks JSON text that arrives in pieces and throws `SyntaxError` at the first byte its grammar
 * does not allow, without building values or keeping the text. `Feed` hands each byte to `Step`, a
 * state machine whose progress lives in the object, so a piece may end anywhere, even inside an
 * escape or a number. `open_` holds the brackets still open and decides what may follow a value.
 * Text that merely stops short raises nothing here.
 */
#include "platform/json/prefix_check.h"

#include "platform/json/errors.h"
#include "platform/json/parser.h"

namespace qm::json {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr std::string_view kMark = "\xEF\xBB\xBF";
// The length is explicit because a view built from the bare literal would stop at its first NUL
// and be empty.
constexpr std::string_view kUtf32BeMark{"\0\0\xFE\xFF", 4};

}  // namespace

void PrefixCheck::Feed(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (state_ == State::Unchecked) {
      // The rest of the piece is only counted; line numbers stay where they were.
      fed_ += piece.size() - i;
      return;
    }
    const char c = piece[i];
    // `Step` returns false when the byte ended something without belonging to it, and the new
    // state must judge it again. In "[12,", the comma ends the number, then is taken as the
    // separator in `After`.
    while (!Step(c)) {
    }
    // Counted only after `Step`, so that during a refusal `fed_` is the offset of the offending
    // byte.
    ++fed_;
    if (c == '\n') {
      ++line_;
      lineStart_ = fed_;
    }
  }
}

void PrefixCheck::Refuse(std::string_view why) const {
  throw SyntaxError(source_ + ": line " + std::to_string(line_) + ", column " +
                        std::to_string(fed_ - lineStart_ + 1) + ": " + std::string(why),
                    fed_, line_, fed_ - lineStart_ + 1);
}

void PrefixCheck::EndValue() {
  state_ = State::After;
}

bool PrefixCheck::Step(char c) {
  switch (state_) {
    case State::Mark:
      if (fed_ == 0 && (c == '\xFF' || c == '\xFE')) {
        state_ = State::Unchecked;  // UTF-16, or UTF-32 LE: another reader's work
        return true;
      }
      if (wideAt_ < 4 && c == kUtf32BeMark[wideAt_] && static_cast<int>(fed_) == wideAt_) {
        ++wideAt_;
        if (wideAt_ == 4) state_ = State::Unchecked;  // UTF-32 BE
        return true;
      }
      // One to three bytes of the mark matched and this one did not. Those bytes are already
      // consumed and cannot start a value, so there is nothing to fall back to.
      if (wideAt_ > 0) Refuse("a byte-order mark cut short");
      if (markAt_ < 3 && c == kMark[markAt_] && static_cast<int>(fed_) == markAt_) {
        ++markAt_;
        if (markAt_ == 3) state_ = State::Value;
        return true;
      }
      if (markAt_ > 0) Refuse("a byte-order mark cut short");
      state_ = State::Value;
      return false;
    case State::Value:
    case State::ValueOrEnd:
      if (IsBlank(c)) return true;
      if (state_ == State::ValueOrEnd && c == ']') {
        open_.pop_back();
        EndValue();
        return true;
      }
      switch (c) {
        case '{':
        case '[':
          // Checked before the push, so `kMaxDepth` open brackets pass and one more is refused,
          // the same cap that `Parse` applies.
          if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) Refuse("nested too deep");
          open_.push_back(c);
          state_ = c == '{' ? State::KeyOrEnd : State::ValueOrEnd;
          return true;
        case '"':
          keyString_ = false;
          state_ = State::String;
          return true;
        case '-':
          state_ = State::Minus;
          return true;
        case '0':
          state_ = State::Zero;
          return true;
        case 't':
          literal_ = "true";
          break;
        case 'f':
          literal_ = "false";
          break;
        case 'n':
          literal_ = "null";
          break;
        default:
          if (IsDigit(c)) {
            state_ = State::Integer;
            return true;
          }
          Refuse("no JSON value starts here");
      }
      // The first letter chose the literal and is already consumed, so matching goes on from the
      // second.
      literalAt_ = 1;
      state_ = State::Literal;
      return true;
    case State::Key:
    case State::KeyOrEnd:
      if (IsBlank(c)) return true;
      if (c == '"') {
        keyString_ = true;
        state_ = State::String;
        return true;
      }
      if (state_ == State::KeyOrEnd && c == '}') {
        open_.pop_back();
        EndValue();
        return true;
      }
      Refuse("a key must come here");
    case State::Colon:
      if (IsBlank(c)) return true;
      if (c != ':') Refuse("':' must follow a key");
      state_ = State::Value;
      return true;
    case State::After:
      if (IsBlank(c)) return true;
      if (open_.empty()) Refuse("text after the value");
      if (c == ',') {
        // `Key` and `Value`, not their `OrEnd` forms: after a comma a closing bracket is refused,
        // so "[1,]" fails while "[]" passes.
        state_ = open_.back() == '{' ? State::Key : State::Value;
        return true;
      }
      if (c == (open_.back() == '{' ? '}' : ']')) {
        open_.pop_back();
        EndValue();
        return true;
      }
      Refuse("',' or the end of the container must come here");
    case State::String:
      if (c == '\\') {
        state_ = State::Escape;
      } else if (c == '"') {
        // A closing quote looks the same for keys and values; the flag set at the opening quote
        // tells whether a colon must follow.
        if (keyString_) {
          state_ = State::Colon;
        } else {
          EndValue();
        }
      }
      return true;
    case State::Escape:
      if (c == 'u') {
        hexLeft_ = 4;
        state_ = State::Hex;
        return true;
      }
      if (c != '"' && c != '\\' && c != '/' && c != 'b' && c != 'f' && c != 'n' && c != 'r' &&
          c != 't') {
        Refuse("not an escape");
      }
      state_ = State::String;
      return true;
    case State::Hex:
      if (!IsHex(c)) Refuse("not a hexadecimal digit of an escape");
      if (--hexLeft_ == 0) state_ = State::String;
      return true;
    case State::Literal:
      if (c != literal_[literalAt_]) Refuse("not a JSON literal");
      if (++literalAt_ == literal_.size()) EndValue();
      return true;
    case State::Minus:
      if (c == '0') {
        state_ = State::Zero;
      } else if (IsDigit(c)) {
        state_ = State::Integer;
      } else {
        Refuse("a digit must follow '-'");
      }
      return true;
    case State::Zero:
    case State::Integer:
      if (state_ == State::Integer && IsDigit(c)) return true;
      if (c == '.') {
        state_ = State::Point;
        return true;
      }
      if (c == 'e' || c == 'E') {
        state_ = State::Exponent;
        return true;
      }
      // Only `Zero` gets here with a digit, since `Integer` took its own above: "01" is refused,
      // "10" is not.
      if (IsDigit(c)) Refuse("a number may not start with 0");
      EndValue();
      return false;
    case State::Point:
      if (!IsDigit(c)) Refuse("a digit must follow '.'");
      state_ = State::Fraction;
      return true;
    case State::Fraction:
      if (IsDigit(c)) return true;
      if (c == 'e' || c == 'E') {
        state_ = State::Exponent;
        return true;
      }
      EndValue();
      return false;
    case State::Exponent:
      if (c == '+' || c == '-') {
        state_ = State::ExponentSign;
        return true;
      }
      // The sign is optional: "1e5" shares the digit check below, and "1e+-5" fails there because
      // a second sign is no digit.
      [[fallthrough]];
    case State::ExponentSign:
      if (!IsDigit(c)) Refuse("a digit must follow the exponent");
      state_ = State::ExponentDigits;
      return true;
    case State::ExponentDigits:
      if (IsDigit(c)) return true;
      EndValue();
      return false;
    case State::Unchecked:
      return true;
  }
  return true;
}

}  // namespace qm::json
