#include "launcher/framework/event_sender.h"

#include <functional>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Builtin::Common::Framework {

std::int32_t EventIdOf(const std::type_info& type) {
  std::string_view name = type.name();
  // Some compilers mark types local to a module with a leading '*'; the name after it is the
  // one every module agrees on.
  if (!name.empty() && name.front() == '*') name.remove_prefix(1);
  const std::size_t hash = std::hash<std::string_view>{}(name);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(hash ^ (hash >> 32)));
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
