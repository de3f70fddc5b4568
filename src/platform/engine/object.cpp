#include "platform/engine/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/engine/engine.h"
#include "platform/engine/handle.h"

namespace qm::engine {

Object::Object() : instanceId_(Engine::Current().NextInstanceId()) {}

std::string Object::TypeName() const {
  return DemangledName(typeid(*this));
}

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

void ThrowDestroyed(const char* typeName) {
  int status = 0;
  char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : typeName;
  std::free(readable);
  throw MissingObjectError("The object of type " + name +
                           " has been destroyed but is still being accessed.");
}

}  // namespace qm::engine
