#pragma once

// The in-engine consent window ("Prefabs/PrivacyPopWindow"): a title, a body whose agreement
// names link to their pages, and agree and refuse buttons, or, once the player has agreed, close
// and reset buttons. Agree and refuse write the grant state file through the consent manager;
// reset warns, and its second button withdraws consent and quits. Filled from the agreement
// document's "modalConfig" at its first frame after being shown; without a usable one the
// template's texts stay, and the buttons still follow the grant state. At most one exists at a
// time.
// Main thread only.

#include <functional>
#include <optional>

#include "consent/quillmarsh_hyperlink_text.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/transform.h"
#include "platform/json/value.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Privacy {

class PrivacyPopWindow : public qm::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/PrivacyPopWindow";

  // As for the summary window, with its own template.
  static PrivacyPopWindow* Instance();
  static PrivacyPopWindow* TryInstance();

  void Show(qm::engine::Transform* parent, int sortingOrder, std::function<void()> cb);
  void SetHyperLinkColor(qm::ui::Color color);

  QuillmarshHyperlinkText* Content() const { return m_contenText.TryGet(); }
  qm::ui::Button* AgreeButton() const { return m_buttonAgree.TryGet(); }
  qm::ui::Button* RefuseButton() const { return m_buttonRefuse.TryGet(); }
  qm::ui::Button* CancelButton() const { return m_buttonCancel.TryGet(); }
  qm::ui::Button* ResetButton() const { return m_buttonReset.TryGet(); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

 private:
  void Fill();
  void OnAgreeClick();
  void OnRefuseClick();
  void OnCancelClick();
  void OnResetClick();
  void OnHyperlinkTextInfo(const HyperlinkInfo& info);

  qm::engine::Handle<qm::ui::Text> m_titleText;
  qm::engine::Handle<qm::ui::Button> m_buttonAgree;
  qm::engine::Handle<qm::ui::Button> m_buttonRefuse;
  qm::engine::Handle<qm::ui::Button> m_buttonCancel;
  qm::engine::Handle<qm::ui::Button> m_buttonReset;
  qm::engine::Handle<qm::ui::Text> m_buttonAgreeText;
  qm::engine::Handle<qm::ui::Text> m_buttonRefuseText;
  qm::engine::Handle<qm::ui::Text> m_buttonCancelText;
  qm::engine::Handle<qm::ui::Text> m_buttonResetText;
  qm::engine::Handle<QuillmarshHyperlinkText> m_contenText;
  qm::engine::Handle<qm::ui::Canvas> m_Canvas;
  std::optional<qm::json::Object> modalConfigJObject;
  std::optional<qm::json::Object> assetJObject;
  std::function<void()> closeCb;
  std::vector<qm::Subscription> clicks_;
  qm::Subscription linkClick_;
};

}  // namespace Quillmarsh::Privacy
