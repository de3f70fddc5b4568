#pragma once

// The agreement summary window ("Prefabs/PrivacySumWindow"): one entry for all the agreements
// that the consent asks the player to grant, which opens the Android activity's consent window,
// and one entry for each of the others, which opens that agreement's page in the web view. It is
// filled from the consent manager's agreement document at its first frame after being shown, and
// its close button destroys it. At most one exists at a time. Main thread only.

#include <functional>
#include <optional>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/transform.h"
#include "platform/json/value.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Privacy {

class PrivacySumWindow : public qm::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/PrivacySumWindow";
  static constexpr const char* kEntryPath = "bg/Scroll View/Viewport/Content/item";

  // The live window, made hidden from the template when there is none; null (with an error
  // line) when the template cannot be loaded.
  static PrivacySumWindow* Instance();
  // The live window, or null; makes none.
  static PrivacySumWindow* TryInstance();

  // Moves the window under `parent` (keeping its local placement), sets its canvas's sorting
  // order and shows it; `cb` runs when the player closes it.
  void Show(qm::engine::Transform* parent, int sortingOrder, std::function<void()> cb);

  // The entries' buttons, in order: the grant entry first.
  std::vector<qm::ui::Button*> Entries() const;

  void OnCreated() override;
  void OnStart() override;

 private:
  void Fill();
  void AddReadingEntry(const qm::json::Value& agreement);

  qm::engine::Handle<qm::ui::Text> titleText;
  qm::engine::Handle<qm::ui::Text> unitText;
  qm::engine::Handle<qm::ui::Image> bg;
  qm::engine::Handle<qm::ui::Image> unitBg;
  qm::engine::Handle<qm::ui::Image> closeBtnImage;
  qm::engine::Handle<qm::ui::Button> unitBtn;
  qm::engine::Handle<qm::ui::Button> closeBtn;
  qm::engine::Handle<qm::ui::Canvas> m_Canvas;
  std::function<void()> closeCallback;
  std::optional<qm::json::Object> assetJObject;
  std::vector<qm::json::Value> isAuthorizedList;
  std::vector<qm::json::Value> noAuthorizedList;
  std::vector<qm::engine::Handle<qm::ui::Button>> entries_;
  std::vector<qm::Subscription> clicks_;
};

}  // namespace Quillmarsh::Privacy
