#include "platform/engine/messages.h"

#include "platform/async/main_thread.h"
#include "platform/base/console.h"
#include "platform/engine/engine.h"
#include "platform/engine/type_registry.h"

namespace qm::engine {

int SendMessage(std::string_view path, std::string_view method, std::optional<std::string> text) {
  auto& engine = Engine::Current();
  GameObject* target = engine.Find(path);
  if (!target) {
    Log::Warning("SendMessage " + std::string(method) + ": no object at '" + std::string(path) +
                 "'");
    return 0;
  }
  auto& registry = TypeRegistry::Current();
  const std::string argument = text.value_or(std::string());
  int delivered = 0;
  Handle<GameObject> alive(*target);
  for (Component* component : target->Components()) {
    if (!alive) break;  // a receiver may tear the object down
    Handle<Component> receiver(*component);
    const TypeInfo* type = registry.Describe(*component);
    const MessageInfo* message = type ? type->FindMessage(method) : nullptr;
    if (!message || component->IsDoomed()) continue;
    ++delivered;
    try {
      message->call(receiver.Get(), argument);
    } catch (...) {
      Log::Exception(std::current_exception(),
                     "message " + std::string(method) + " to '" + std::string(path) + "'");
    }
  }
  if (delivered == 0) {
    Log::Warning("SendMessage " + std::string(method) + " has no receiver on '" +
                 std::string(path) + "'");
  }
  return delivered;
}

void PostMessage(std::string path, std::string method, std::optional<std::string> text) {
  PostToMainThread(
      [path = std::move(path), method = std::move(method), text = std::move(text)]() mutable {
        SendMessage(path, method, std::move(text));
      });
}

}  // namespace qm::engine
