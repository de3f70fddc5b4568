#pragma once

// The launcher's typed event bus. Listeners register per message type (under the type's id) or
// under any integer event id; a send delivers at once to the listeners of that id, newest first,
// and a post delivers in the first update of a later frame. Messages are `shared_ptr`s, so a
// listener may keep one and answer it later.
//
// Main thread only, no locks: the state (id map, posting list, driver object) is a runtime slot.
// The driver object "[EventSender]" is made by the first post or by `Initialize()`; sending and
// registering do not need it. A listener's exception is not caught: it ends that delivery and
// reaches the caller (for a posted message, the engine's per-frame update, which logs it).

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "launcher/framework/event_listener.h"
#include "launcher/framework/linked_container.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace qm::engine {
class GameObject;
}

namespace Builtin::Common::Framework {

// The id of a message type, told apart by its run-time type identity
// (platform/base/type_identity.h): the hash of its name, the same in the host and in the game
// module, unless another type holds that id already (one of the same name in an unnamed
// namespace of another file), which makes it the next free one. Ids are kept for the runtime.
std::int32_t EventIdOf(const std::type_info& type);
template <class T>
std::int32_t EventIdOf() {
  return EventIdOf(typeid(T));
}

class IPostWrapper {
 public:
  virtual ~IPostWrapper() = default;
  virtual void postFrame(std::int32_t frame) = 0;
  virtual std::int32_t postFrame() const = 0;
  virtual void SendMessage() = 0;
  virtual void OnRelease() = 0;
};

class EventSender {
 public:
  template <class T>
  using LinkedContainer = Framework::LinkedContainer<T>;

  // A posted message.
  template <class T>
  class PostWrapper final : public IPostWrapper {
   public:
    std::shared_ptr<T> message;
    std::int32_t _postFrame = 0;
    std::int32_t eventId = 0;

    void postFrame(std::int32_t frame) override { _postFrame = frame; }
    std::int32_t postFrame() const override { return _postFrame; }
    void SendMessage() override { EventSender::SendMessage<T>(eventId, message); }
    void OnRelease() override {
      _postFrame = 0;
      eventId = 0;
      message.reset();
    }
  };

  // Makes "[EventSender]", kept across scene loads; throws "EventSender is initialized !" when
  // it exists already.
  static void Initialize();
  static bool IsInitialized();
  // When initialized: `ClearAll()`, then the driver object is destroyed.
  static void Destroy();
  // Empties every listener list, then the id map and the posting list.
  static void ClearAll();
  // Delivers the posted messages of earlier frames, newest first; each is taken off the list
  // before it is delivered, so a throwing listener never sees it again.
  static void Update();

  template <class T>
  static void AddListener(const Listener<T>& listener) {
    AddListener<T>(EventIdOf<T>(), listener);
  }
  template <class T>
  static void AddListener(std::int32_t eventId, const Listener<T>& listener) {
    auto& containers = State()._containers;
    auto found = containers.find(eventId);
    if (found == containers.end()) {
      found = containers.emplace(eventId, std::make_unique<LinkedContainer<T>>()).first;
    }
    found->second->AddLast(listener);
  }

  template <class T>
  static void RemoveListener(const Listener<T>& listener) {
    RemoveListener<T>(EventIdOf<T>(), listener);
  }
  template <class T>
  static void RemoveListener(std::int32_t eventId, const Listener<T>& listener) {
    auto& containers = State()._containers;
    const auto found = containers.find(eventId);
    if (found != containers.end()) found->second->Remove(listener);
  }

  // Under the id of the message's run-time type. A null message throws `ArgumentError`.
  template <class T>
  static bool SendMessage(const std::shared_ptr<T>& message) {
    return SendMessage<T>(IdOfMessage(message.get()), message);
  }
  // False when nobody listens under the id.
  template <class T>
  static bool SendMessage(std::int32_t eventId, const std::shared_ptr<T>& message) {
    auto& containers = State()._containers;
    const auto found = containers.find(eventId);
    if (found == containers.end() || found->second->Count() == 0) return false;
    if (dynamic_cast<const LinkedContainer<T>*>(found->second.get())) {
      LinkedContainer<T>::_listeners().Raise(message);
    }
    return true;
  }

  template <class T>
  static void PostMessage(const std::shared_ptr<T>& message) {
    PostMessage<T>(IdOfMessage(message.get()), message);
  }
  template <class T>
  static void PostMessage(std::int32_t eventId, const std::shared_ptr<T>& message) {
    if (!IsInitialized()) Initialize();
    auto wrapper = std::make_unique<PostWrapper<T>>();
    wrapper->message = message;
    wrapper->_postFrame = CurrentFrame();
    wrapper->eventId = eventId;
    State()._postingList.push_back(std::move(wrapper));
  }

  // Posted messages not yet delivered.
  static std::size_t PendingCount();

 private:
  struct Slot {
    Slot();
    bool _isInitialize = false;
    qm::engine::Handle<qm::engine::GameObject> _driver;
    std::unordered_map<std::int32_t, std::unique_ptr<ILinkedContainer>> _containers;
    std::vector<std::unique_ptr<IPostWrapper>> _postingList;
  };
  static Slot& State();
  static std::int32_t CurrentFrame();

  template <class T>
  static std::int32_t IdOfMessage(const T* message) {
    if (!message) ThrowNullMessage();
    return EventIdOf(typeid(*message));
  }
  [[noreturn]] static void ThrowNullMessage();
};

// The component on "[EventSender]": runs `EventSender::Update()` once a frame.
class EventDriver : public qm::engine::Component {
 public:
  void OnUpdate() override { EventSender::Update(); }
};

}  // namespace Builtin::Common::Framework
