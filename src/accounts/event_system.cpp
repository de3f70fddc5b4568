/*
 * Stores listeners by numeric key in a table held by the current runtime, along with the relay for
 * main-thread broadcasts. Lists are copied and replaced rather than edited, so a broadcast can
 * take a snapshot under the lock and run the handlers after releasing it. Handlers may therefore
 * add or remove listeners themselves without deadlock.
 */
#include "accounts/event_system.h"

#include <string>

#include "platform/base/runtime.h"
#include "platform/base/type_identity.h"

namespace Quillmarsh::Services::Accounts::Utils {

EventSystem::EventTable& EventSystem::Table() {
  return qm::Runtime::Current().Get<EventTable>();
}

std::shared_ptr<IRelay> EventSystem::relay() {
  return Table().Relay();
}

void EventSystem::SetRelay(std::shared_ptr<IRelay> runner) {
  Table().SetRelay(std::move(runner));
}

ListenerToken EventSystem::EventTable::Add(std::uint32_t key, const std::type_info& type,
                                           std::any handler) {
  std::lock_guard lock(mutex_);
  auto& slot = table_[key];
  // A new slot carries the type of void and an empty list, so the signature is compared only once
  // a listener has set it.
  if (!slot.list->empty() && !qm::SameType(*slot.type, type)) {
    throw ListenerException(
        "Attempting to add listener with inconsistent signature for event type " +
        std::to_string(key) + ". Current listeners have type " + slot.type->name() +
        " and listener being added has type " + type.name());
  }
  auto next = std::make_shared<List>(*slot.list);
  // One counter serves all keys and is raised before use, so tokens start at 1 and 0 is never
  // handed out.
  next->push_back({++last_, std::move(handler)});
  slot.type = &type;
  slot.list = std::move(next);
  return last_;
}

void EventSystem::EventTable::Remove(std::uint32_t key, const std::type_info& type,
                                     ListenerToken token) {
  std::lock_guard lock(mutex_);
  const auto found = table_.find(key);
  if (found == table_.end()) {
    throw ListenerException("Attempting to remove listener for type \"" + std::to_string(key) +
                            "\" but Messenger doesn't know about this event type.");
  }
  auto& slot = found->second;
  if (slot.list->empty()) {
    throw ListenerException("Attempting to remove listener with for event type \"" +
                            std::to_string(key) + "\" but current listener is null.");
  }
  if (!qm::SameType(*slot.type, type)) {
    throw ListenerException(
        "Attempting to remove listener with inconsistent signature for event type " +
        std::to_string(key) + ". Current listeners have type " + slot.type->name() +
        " and listener being removed has type " + type.name());
  }
  // Works on a copy because a running broadcast may still be walking the old list; a listener
  // removed meanwhile is still called by that broadcast. A token that isn't in the list removes
  // nothing and raises no error.
  auto next = std::make_shared<List>(*slot.list);
  for (auto it = next->end(); it != next->begin();) {
    --it;
    if (it->token == token) {
      next->erase(it);
      break;
    }
  }
  // Dropping the key with its last listener lets the next one register a different signature, and
  // makes Snapshot return null instead of throwing.
  if (next->empty()) {
    table_.erase(found);
  } else {
    slot.list = std::move(next);
  }
}

std::shared_ptr<const EventSystem::List> EventSystem::EventTable::Snapshot(
    std::uint32_t key, const std::type_info& type) const {
  std::lock_guard lock(mutex_);
  const auto found = table_.find(key);
  if (found == table_.end()) return nullptr;
  if (found->second.list->empty() || !qm::SameType(*found->second.type, type)) {
    throw BroadcastException("Broadcasting message \"" + std::to_string(key) +
                             "\" but listeners have a different signature than the broadcaster.");
  }
  return found->second.list;
}

std::shared_ptr<IRelay> EventSystem::EventTable::Relay() const {
  std::lock_guard lock(mutex_);
  return relay_;
}

void EventSystem::EventTable::SetRelay(std::shared_ptr<IRelay> runner) {
  std::lock_guard lock(mutex_);
  relay_ = std::move(runner);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
