#pragma once

// An ordered, multi-valued list of header fields. Names keep the spelling they were given (reply
// headers keep the server's), lookups ignore case. Values holding CR, LF or NUL are refused, so a
// value can never smuggle a second header or a second request. Not locked: one owner at a time.
// Plain values without a lock: one owner at a time.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::http {

class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields);

  // Appends one field. Throws `ArgumentError` naming the header for a bad name or value.
  void Add(std::string_view name, std::string_view value);
  // Replaces every field of that name by one.
  void Set(std::string_view name, std::string_view value);
  // Continues the value of the last field (a folded line of a reply); nothing when empty.
  void ExtendLast(std::string_view more);
  // Removes every field of that name; false when there was none.
  bool Remove(std::string_view name);

  bool Contains(std::string_view name) const;
  // The first value of the name.
  std::optional<std::string> Get(std::string_view name) const;
  // The last value of the name ("Retry-After" takes the last one given).
  std::optional<std::string> GetLast(std::string_view name) const;
  std::vector<std::string> GetAll(std::string_view name) const;

  const std::vector<Field>& Fields() const { return fields_; }
  bool Empty() const { return fields_.empty(); }
  std::size_t Size() const { return fields_.size(); }

  // Throws `ArgumentError` unless `name` is a token and `value` holds no CR, LF or NUL.
  static void Check(std::string_view name, std::string_view value);
  static bool NamesEqual(std::string_view a, std::string_view b);

 private:
  std::vector<Field> fields_;
};

}  // namespace qm::http
