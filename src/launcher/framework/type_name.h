#pragma once

// Full dotted type names for logs and registries: the C++ name with "::" written as ".", so a
// class declared in `namespace Builtin::Runtime::FsmNode` is "Builtin.Runtime.FsmNode.FsmInit".
// The namespaces of the launcher's types are declared to give exactly these names. The same
// answer comes from a static type and from the dynamic type of an object, also across the game
// module's boundary. Any thread.

#include <string>
#include <typeinfo>

namespace Builtin::Common::Framework {

std::string DottedTypeName(const std::type_info& type);

template <class T>
std::string TypeNameOf() {
  return DottedTypeName(typeid(T));
}

}  // namespace Builtin::Common::Framework
