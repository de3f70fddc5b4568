/*
 * Keeps header fields in a vector in the order they were added, and finds them by linear scan with
 * names compared regardless of ASCII case. Whatever adds or extends a field goes through Check
 * first, so the list holds no value with a line break or NUL. A refused call throws before the
 * list is changed.
 */
#include "platform/http/http_headers.h"

#include <algorithm>
#include <cctype>

#include "platform/base/ascii_case.h"
#include "platform/base/errors.h"

namespace qm::http {
namespace {

bool IsTokenChar(char c) {
  // The cast is needed because `isalnum` is undefined for negative values, which a plain `char`
  // above 127 can have.
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
  for (const auto& [name, value] : fields)
    Add(name, value);
}

void HttpHeaders::Check(std::string_view name, std::string_view value) {
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) {
    throw ArgumentError("Invalid header name: \"" + std::string(name) + "\"");
  }
  // The length 3 is given because the set itself holds a NUL: taken as a C string it would end
  // after CR and LF, and NUL would pass.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw ArgumentError("The value of header \"" + std::string(name) +
                        "\" holds CR, LF or NUL, which is refused");
  }
}

bool HttpHeaders::NamesEqual(std::string_view a, std::string_view b) {
  return EqualsIgnoreAsciiCase(a, b);
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
  Check(name, value);
  fields_.emplace_back(std::string(name), std::string(value));
}

// Checked before Remove, so a bad value leaves the old fields in place. The new field goes to the
// end, not to the place of the one it replaces.
void HttpHeaders::Set(std::string_view name, std::string_view value) {
  Check(name, value);
  Remove(name);
  fields_.emplace_back(std::string(name), std::string(value));
}

// The parts are joined by one space: "a" extended by "b" reads "a b". Only the addition is
// checked, as the value before it already was.
void HttpHeaders::ExtendLast(std::string_view more) {
  if (fields_.empty()) return;
  Check(fields_.back().first, more);
  fields_.back().second += " ";
  fields_.back().second += more;
}

bool HttpHeaders::Remove(std::string_view name) {
  const auto removed =
      std::erase_if(fields_, [&](const Field& f) { return NamesEqual(f.first, name); });
  return removed > 0;
}

bool HttpHeaders::Contains(std::string_view name) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const Field& f) { return NamesEqual(f.first, name); });
}

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
  for (const auto& f : fields_) {
    if (NamesEqual(f.first, name)) return f.second;
  }
  return std::nullopt;
}

std::optional<std::string> HttpHeaders::GetLast(std::string_view name) const {
  for (auto it = fields_.rbegin(); it != fields_.rend(); ++it) {
    if (NamesEqual(it->first, name)) return it->second;
  }
  return std::nullopt;
}

std::vector<std::string> HttpHeaders::GetAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& f : fields_) {
    if (NamesEqual(f.first, name)) values.push_back(f.second);
  }
  return values;
}

}  // namespace qm::http
