#pragma once

// A rich text widget whose <a href=...> and <qmlink=...> spans become clickable links (through
// `QuillmarshRichTextPreprocessor`). A click on a link calls the listener with the link's text
// and its address; a <link=id> tag written directly reports its id as the address. Offered to the
// game module; main thread only.

#include <functional>
#include <string>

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

  // Makes `action` the click listener (adding the same one again leaves it there once) and
  // `camera` the camera of the hit test.
  void AddHyperLinkClickListener(Listener action, qm::ui::Camera* camera);
  bool HasListener() const { return static_cast<bool>(onHyperLinkClick); }

  void OnPointerClick(qm::ui::PointerEventData& data) override;
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override;

 private:
  Listener onHyperLinkClick;
  qm::engine::Handle<qm::ui::Camera> rederCamera;
};
