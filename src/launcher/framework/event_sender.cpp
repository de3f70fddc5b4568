#include "launcher/framework/event_sender.h"

#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/base/type_identity.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Builtin::Common::Framework {

namespace {

std::uint32_t NameHash(const std::type_info& type) {
  std::string_view name = type.name();
  // Some compilers mark types local to a module with a leading '*'; the name after it is the
  // one every module agrees on.
  if (!name.empty() && name.front() == '*') name.remove_prefix(1);
  const std::size_t hash = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

// The ids handed out so far, by type identity: a runtime slot, so the game module shares them.
struct EventTypeIds {
  std::mutex mutex;
  std::unordered_map<qm::TypeKey, std::int32_t, qm::TypeKeyHash> ids;
  std::unordered_set<std::int32_t> taken;
};

std::int32_t EventIdOf(const std::type_info& type) {
  auto& table = qm::Slot<EventTypeIds>();
  std::lock_guard lock(table.mutex);
  if (const auto found = table.ids.find(qm::TypeKey{&type}); found != table.ids.end()) {
    return found->second;
  }
  // The id is the name's hash; a second type of that id (one of the same name in an unnamed
  // namespace of another file, or a clash of hashes) takes the next free one.
  std::uint32_t id = NameHash(type);
  while (table.taken.contains(static_cast<std::int32_t>(id)))
    ++id;
  table.ids.emplace(qm::TypeKey{&type}, static_cast<std::int32_t>(id));
  table.taken.insert(static_cast<std::int32_t>(id));
  return static_cast<std::int32_t>(id);
}

EventSender::Slot::Slot() {
  _containers.reserve(1000);
  _postingList.reserve(1000);
}

EventSender::Slot& EventSender::State() {
  return qm::Slot<Slot>();
}

std::int32_t EventSender::CurrentFrame() {
  return static_cast<std::int32_t>(qm::engine::Engine::Current().FrameNumber());
}

void EventSender::ThrowNullMessage() {
  throw qm::ArgumentError("message: a null message has no run-time type to send under");
}

bool EventSender::IsInitialized() {
  return State()._isInitialize;
}

void EventSender::Initialize() {
  auto& state = State();
  if (state._isInitialize) throw qm::InvalidOperationError("EventSender is initialized !");
  auto& driver = qm::engine::GameObject::Create("[EventSender]");
  driver.KeepAcrossLoads();
  driver.AddComponent<EventDriver>();
  state._driver = qm::engine::Handle<qm::engine::GameObject>(driver);
  state._isInitialize = true;
}

void EventSender::Destroy() {
  auto& state = State();
  if (!state._isInitialize) return;
  ClearAll();
  state._isInitialize = false;
  if (auto* driver = state._driver.TryGet()) driver->Destroy();
  state._driver = {};
}

void EventSender::ClearAll() {
  auto& state = State();
  for (auto& [id, container] : state._containers)
    container->Clear();
  state._containers.clear();
  state._postingList.clear();
}

void EventSender::Update() {
  auto& list = State()._postingList;
  const std::int32_t frame = CurrentFrame();
  for (std::size_t i = list.size(); i-- > 0;) {
    // A listener may have cleared the list or delivered more than one entry's worth of posts.
    if (i >= list.size()) {
      i = list.size();
      continue;
    }
    if (list[i]->postFrame() >= frame) continue;
    std::unique_ptr<IPostWrapper> due = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    due->SendMessage();
  }
}

std::size_t EventSender::PendingCount() {
  return State()._postingList.size();
}

}  // namespace Builtin::Common::Framework
