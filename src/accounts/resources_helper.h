#pragma once

// The one place through which the account UI loads its templates by resource path. It forwards
// to an injected loader, so a host can replace the engine's loading; the accounts bootstrap
// injects `ConcreteResources`, which reads the engine's templates. Main thread.

#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/base/errors.h"
#include "platform/engine/game_object.h"

namespace Quillmarsh::Services::Accounts::Utils {

class IResources {
 public:
  virtual ~IResources() = default;
  // The template at `resPath`, or null when there is none.
  virtual qm::engine::GameObject* LoadObject(std::string_view resPath) = 0;

  // The asset at `resPath` when it is a `T` (a template's object, or a component of its root);
  // null when nothing is there or it is of another type.
  template <class T>
  T* Load(std::string_view resPath) {
    auto* object = LoadObject(resPath);
    if (!object) return nullptr;
    if constexpr (std::is_same_v<T, qm::engine::GameObject>) {
      return object;
    } else if constexpr (std::is_base_of_v<qm::engine::Component, T>) {
      return object->GetComponent<T>();
    } else {
      return nullptr;
    }
  }
};

class ConcreteResources : public IResources {
 public:
  qm::engine::GameObject* LoadObject(std::string_view resPath) override;
};

class ResourcesHelper {
 public:
  static ResourcesHelper& Instance();
  void Inject(std::shared_ptr<IResources> resources) { resources_ = std::move(resources); }

  // Needs an injected loader (`MissingObjectError` otherwise).
  template <class T>
  T* Load(std::string_view resPath) {
    if (!resources_) throw qm::MissingObjectError("ResourcesHelper: no loader is injected");
    return resources_->template Load<T>(resPath);
  }
  // An instance of the template at `resPath` under `parent` (the scene's top level when null);
  // `MissingObjectError` naming the path when the loader has none.
  qm::engine::GameObject& Instantiate(std::string_view resPath,
                                      qm::engine::GameObject* parent = nullptr);

 private:
  std::shared_ptr<IResources> resources_;
};

}  // namespace Quillmarsh::Services::Accounts::Utils
