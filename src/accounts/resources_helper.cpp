#include "accounts/resources_helper.h"

#include "platform/base/runtime.h"
#include "platform/engine/templates.h"

namespace Quillmarsh::Services::Accounts::Utils {

qm::engine::GameObject* ConcreteResources::LoadObject(std::string_view resPath) {
  return qm::engine::Templates::Current().Find(resPath);
}

ResourcesHelper& ResourcesHelper::Instance() {
  return qm::Runtime::Current().Get<ResourcesHelper>();
}

}  // namespace Quillmarsh::Services::Accounts::Utils
