#pragma once

// Global shader values by name: what every material reads unless it sets its own. The UI layer
// reads them when it draws. A runtime slot (`ShaderGlobals::Current()`); main thread only.
// Setting a value that exists already allocates nothing, so a per-frame setter costs no heap.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/vectors.h"

namespace qm::engine {

class ShaderGlobals {
 public:
  static ShaderGlobals& Current();

  void SetFloat(std::string_view name, float value);
  // The value, or 0 when never set.
  float GetFloat(std::string_view name) const;
  std::optional<float> FindFloat(std::string_view name) const;
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetVector(std::string_view name, Vector4 value);
  Vector4 GetVector(std::string_view name) const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
};

}  // namespace qm::engine
