#include "accounts/resources_helper.h"

#include <string>

#include "platform/base/runtime.h"
#include "platform/engine/templates.h"

namespace Quillmarsh::Services::Accounts::Utils {

qm::engine::GameObject* ConcreteResources::LoadObject(std::string_view resPath) {
  return qm::engine::Templates::Current().Find(resPath);
}

ResourcesHelper& ResourcesHelper::Instance() {
  return qm::Runtime::Current().Get<ResourcesHelper>();
}

qm::engine::GameObject& ResourcesHelper::Instantiate(std::string_view resPath,
                                                     qm::engine::GameObject* parent) {
  auto* stored = Load<qm::engine::GameObject>(resPath);
  if (!stored) throw qm::MissingObjectError("no template at '" + std::string(resPath) + "'");
  return qm::engine::Instantiate(*stored, parent);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
