#pragma once

// Registers the UI layer's components with the engine's type registry (names, bases, described
// properties, message operations) and the names of the enumerations that templates write. Called
// once by the composition root, or by a test, before templates are loaded; calling it again does
// no harm. Main thread.

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace qm::engine {
class TypeRegistry;
}

namespace qm::ui {

void RegisterUiTypes(engine::TypeRegistry& registry);

// Names of the enumerations used as properties, by their C++ type; values are 0, 1, 2, ...
class EnumNames {
 public:
  // By type identity (platform/base/type_identity.h).
  void Add(const std::type_info& type, std::vector<std::string> names);
  // Null when the type has no table.
  const std::vector<std::string>* Find(const std::type_info& type) const;

 private:
  std::vector<std::pair<const std::type_info*, std::vector<std::string>>> tables_;
};

}  // namespace qm::ui
