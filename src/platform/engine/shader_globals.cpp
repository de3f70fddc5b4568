/*
 * Keeps named floats and vectors in two separate maps, so one name can hold a value of each kind
 * without conflict.
 */
#include "platform/engine/shader_globals.h"

#include "platform/base/runtime.h"

namespace qm::engine {

ShaderGlobals& ShaderGlobals::Current() {
  return Slot<ShaderGlobals>();
}

void ShaderGlobals::SetFloat(std::string_view name, float value) {
  // The map compares string views directly, so a std::string is built only when the name is first
  // set.
  if (auto found = floats_.find(name); found != floats_.end()) {
    found->second = value;
  } else {
    floats_.emplace(std::string(name), value);
  }
}

float ShaderGlobals::GetFloat(std::string_view name) const {
  return FindFloat(name).value_or(0.0f);
}

// Unlike GetFloat, this tells a value that was never set from one set to 0.
std::optional<float> ShaderGlobals::FindFloat(std::string_view name) const {
  auto found = floats_.find(name);
  if (found == floats_.end()) return std::nullopt;
  return found->second;
}

void ShaderGlobals::SetVector(std::string_view name, Vector4 value) {
  if (auto found = vectors_.find(name); found != vectors_.end()) {
    found->second = value;
  } else {
    vectors_.emplace(std::string(name), value);
  }
}

Vector4 ShaderGlobals::GetVector(std::string_view name) const {
  auto found = vectors_.find(name);
  return found == vectors_.end() ? Vector4{} : found->second;
}

}  // namespace qm::engine
