#pragma once

// A free JSON value: null, Boolean, exact signed or unsigned 64-bit integer, double, string,
// array, or object whose members keep their insertion order. Values are plain data: copy them,
// compare them, hand them to any thread; one value is not safe to change from two threads at once.
//
// A number read from text keeps its spelling, so that prices and other decimals are never bent
// through a binary float: `NumberText()` gives it back as written.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm::json {

class Value;
struct Member;

enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };

// "null", "Boolean", "integer", "integer", "number", "string", "array", "object": for messages.
std::string_view KindName(Kind kind);

using Array = std::vector<Value>;

// Members in insertion order. Setting a key that exists replaces its value in place.
class Object {
 public:
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  Object();
  Object(std::initializer_list<Member> members);
  Object(const Object&);
  Object(Object&&) noexcept;
  Object& operator=(const Object&);
  Object& operator=(Object&&) noexcept;
  ~Object();

  std::size_t Size() const;
  bool Empty() const;

  // The member of exactly this key, or null.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  // Exactly this key, else the first that equals it ignoring ASCII case.
  const Value* FindIgnoreCase(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The member's value; throws `MissingObjectError` naming the key when there is none.
  const Value& At(std::string_view key) const;

  Value& Set(std::string key, Value value);
  // The member's value, appended as null when missing.
  Value& operator[](std::string_view key);
  bool Remove(std::string_view key);
  void Reserve(std::size_t count);

  // Appends without looking for the key, for builders that add many members: `Set` looks first,
  // which costs the square of the size. Call `RemoveRepeatedKeys` when done.
  void Append(std::string key, Value value);
  // A repeated key keeps its first place and takes its last value.
  void RemoveRepeatedKeys();

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Member> members_;
};

class Value {
 public:
  Value() = default;
  // Out of line, so that each file that handles values does not instantiate the storage anew.
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  Value(std::nullptr_t) {}
  Value(bool value);
  Value(int value);
  Value(long value);
  Value(long long value);
  Value(unsigned value);
  Value(unsigned long value);
  Value(unsigned long long value);
  Value(double value);
  Value(const char* value);
  Value(std::string value);
  Value(std::string_view value);
  Value(Array value);
  Value(Object value);

  // A number kept with the text it was written as (the parser makes these). Text that is not a
  // JSON number is dropped, and the number is written in its shortest form.
  static Value Number(double value, std::string text);

  Kind GetKind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  bool IsInteger() const { return GetKind() == Kind::Int || GetKind() == Kind::UInt; }
  bool IsNumber() const { return IsInteger() || GetKind() == Kind::Double; }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  // Typed reads throw `ShapeError` when the value is of another kind or out of range.
  bool AsBool() const;
  std::int64_t AsInt64() const;
  std::uint64_t AsUInt64() const;
  double AsDouble() const;
  const std::string& AsString() const;
  const Array& AsArray() const;
  Array& AsArray();
  const Object& AsObject() const;
  Object& AsObject();

  // A number's text: as written when it was parsed, else the shortest exact form.
  std::string NumberText() const;

  // The text of a value: a string's content bare, null as "", anything else as JSON text
  // (objects and arrays indented).
  std::string Text() const;
  // The same, but none for null.
  std::optional<std::string> TextOrNull() const;

  // Object member of this key, or null when this is no object or has no such member.
  const Value* Find(std::string_view key) const;
  // A nested member by dotted path with indices, as "data.items[0].id"; null when any step is
  // missing or of the wrong kind.
  const Value* FindPath(std::string_view path) const;

  // Object member, made (and this value made an object, when null) on first use.
  Value& operator[](std::string_view key);
  // Object member; throws `MissingObjectError` when missing, `ShapeError` when this is no object.
  const Value& operator[](std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  struct Real {
    double value;
    std::string text;  // as written in the source; empty for values made in code
    friend bool operator==(const Real& a, const Real& b) { return a.value == b.value; }
  };

  void SetUnsigned(std::uint64_t value);
  [[noreturn]] void ThrowKind(std::string_view wanted) const;

  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, Real, std::string, Array, Object>
      data_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

inline std::size_t Object::Size() const {
  return members_.size();
}
inline bool Object::Empty() const {
  return members_.empty();
}

}  // namespace qm::json
