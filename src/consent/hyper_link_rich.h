#pragma once

// A rich text widget whose <a href=...> and <qmlink=...> spans become clickable links (through
// `QuillmarshRichTextPreprocessor`). A click on a link calls the listener with the link's text
// and its address; a <link=id> tag written directly reports its id as the address. Offered to the
// game module; main thread only.

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/ui/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"

struct HyperlinkInfoRich {
  std::string linkText;
  std::string linkUrl;
};

class HyperLinkRich : public qm::ui::Text, public qm::ui::PointerClickHandler {
 public:
  using Listener = std::function<void(const HyperlinkInfoRich&)>;

  HyperLinkRich();

  // Adds `action` to the click listeners, which a click calls in the order they were added, and
  // makes `camera` the camera of the hit test. The same listener added again stays there once, at
  // its new place: a callable that compares equal, or one of the same type and the same bytes (a
  // function, a lambda that captures only pointers or references). The token removes it.
  template <class F>
  std::uint64_t AddHyperLinkClickListener(F action, qm::ui::Camera* camera) {
    ListenerKey key{&typeid(F), {}, {}, {}};
    if constexpr (std::equality_comparable<F> && std::is_copy_constructible_v<F>) {
      key.same = [action](const ListenerKey& other) {
        const auto* mine = std::any_cast<F>(&other.value);
        return mine && *mine == action;
      };
      key.value = action;
    } else if constexpr (std::is_trivially_copyable_v<F>) {
      key.bytes.assign(reinterpret_cast<const char*>(&action), sizeof(F));
    }
    return AddListener(std::move(key), Listener(std::move(action)), camera);
  }
  void RemoveHyperLinkClickListener(std::uint64_t token);
  bool HasListener() const { return !onHyperLinkClick.empty(); }

  void OnPointerClick(qm::ui::PointerEventData& data) override;
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override;

 private:
  // What tells two listeners apart: their type, by identity (platform/base/type_identity.h), and
  // their value or bytes where those compare.
  struct ListenerKey {
    const std::type_info* type;
    std::string bytes;
    std::function<bool(const ListenerKey&)> same;
    std::any value;
  };
  struct Entry {
    std::uint64_t token = 0;
    ListenerKey key;
    Listener call;
  };
  std::uint64_t AddListener(ListenerKey key, Listener call, qm::ui::Camera* camera);

  std::vector<Entry> onHyperLinkClick;
  std::uint64_t lastToken_ = 0;
  qm::engine::Handle<qm::ui::Camera> rederCamera;
};
