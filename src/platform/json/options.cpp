/*
 * Keeps the two lookup tables of `Options`, both keyed by type identity: converters by the
 * converted type, "$type" entries by the declared interface. A lookup that finds nothing gives
 * null.
 */
#include "platform/json/options.h"

namespace qm::json {

const Options::Converter* Options::FindConverter(const std::type_info& type) const {
  if (converters.empty()) return nullptr;
  auto found = converters.find(TypeKey{&type});
  return found == converters.end() ? nullptr : &found->second;
}

const std::vector<Options::TypeEntry>* Options::FindTypes(const std::type_info& interface) const {
  if (types.empty()) return nullptr;
  auto found = types.find(TypeKey{&interface});
  return found == types.end() ? nullptr : &found->second;
}

void Options::AddConverter(const std::type_info& type, Converter converter) {
  converters.insert_or_assign(TypeKey{&type}, std::move(converter));
}

void Options::AddType(const std::type_info& interface, TypeEntry entry) {
  auto& entries = types[TypeKey{&interface}];
  // Names are unique per interface: adding one again replaces its entry in place, while another
  // interface may use the same name.
  for (auto& existing : entries) {
    if (existing.name == entry.name) {
      existing = std::move(entry);
      return;
    }
  }
  entries.push_back(std::move(entry));
}

}  // namespace qm::json
