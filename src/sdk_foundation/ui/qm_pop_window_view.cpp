/*
 * Runs one pop-up window from creation to close. `OnCreated` finds the widgets and hooks up both
 * buttons, `Init` then supplies texts, callbacks and type, and `OnStart` arranges the buttons by
 * that type, so `Init` has to run before the first frame. Either button ends in `Clicked`, which
 * runs the matching callback and destroys the window.
 */
#include "sdk_foundation/ui/qm_pop_window_view.h"

#include "platform/base/errors.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"

namespace Quillmarsh::Common::UI {

using qm::engine::Handle;

namespace {

// Fails loudly when the path or the component on it is missing, so a window that got through
// `OnCreated` has found all its parts.
template <class T>
Handle<T> Part(qm::engine::GameObject& root, const char* path) {
  auto* object = root.Find(path);
  auto* part = object ? object->GetComponent<T>() : nullptr;
  if (!part) {
    throw qm::MissingObjectError("pop-up window template '" + root.Name() + "' lacks " + path);
  }
  return Handle<T>(part);
}

void SetText(const Handle<qm::ui::Text>& text, const std::string& value) {
  if (auto* widget = text.TryGet()) widget->SetText(value);
}

}  // namespace

void QMPopWindowView::OnCreated() {
  auto& root = Owner();
  m_titletext = Part<qm::ui::Text>(root, "title");
  m_content = Part<qm::ui::Text>(root, "content/Text");
  m_confirmBtn = Part<qm::ui::Button>(root, "content/confirmButton");
  m_confirmText = Part<qm::ui::Text>(root, "content/confirmButton/Text");
  m_cancelBtn = Part<qm::ui::Button>(root, "content/cancelButton");
  m_cancelText = Part<qm::ui::Text>(root, "content/cancelButton/Text");
  // The listeners hold a handle instead of `this`, so a click that arrives after the view is gone
  // does nothing.
  const Handle<QMPopWindowView> self(this);
  confirmToken_ = m_confirmBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->Clicked(true);
  });
  cancelToken_ = m_cancelBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->Clicked(false);
  });
}

void QMPopWindowView::OnStart() {
  if (type_ != PopWindowType::SingleOption) return;
  if (auto* cancel = m_cancelBtn.TryGet()) cancel->Owner().SetActive(false);
  if (auto* confirm = m_confirmBtn.TryGet()) {
    if (auto* rect = qm::ui::RectOf(confirm->Owner())) {
      // With the pivot at the left edge, x = -135 makes the 270 wide button span -135 to 135. The
      // template's y is kept.
      rect->SetAnchoredPosition({kSingleButtonX, rect->AnchoredPosition().y});
    }
  }
}

void QMPopWindowView::Init(const std::string& title, const std::string& content,
                           const std::string& confirmText, const std::string& cancelText,
                           PopWindowType type, std::function<void()> confirmCallbcak,
                           std::function<void()> cancelCallback) {
  SetTitle(title);
  SetContent(content);
  SetButton(confirmText, cancelText);
  m_oncConfirmClick = std::move(confirmCallbcak);
  m_onCancelClick = std::move(cancelCallback);
  type_ = type;
}

void QMPopWindowView::SetTitle(const std::string& title) {
  SetText(m_titletext, title);
}

void QMPopWindowView::SetContent(const std::string& content) {
  SetText(m_content, content);
}

void QMPopWindowView::SetButton(const std::string& confirmText, const std::string& cancelText) {
  SetText(m_confirmText, confirmText);
  SetText(m_cancelText, cancelText);
}

void QMPopWindowView::Close() {
  Owner().Destroy();
}

void QMPopWindowView::Clicked(bool confirm) {
  // A second press in the same frame finds the window closing already.
  if (IsDoomed() || Owner().IsDoomed()) return;
  // A copy, because the callback may destroy this view or call `Init` again, which would replace
  // the stored function while it runs.
  const auto callback = confirm ? m_oncConfirmClick : m_onCancelClick;
  const Handle<QMPopWindowView> self(this);
  if (callback) callback();
  // Members can't be relied on after the callback, so the view is looked up again; a window the
  // callback has already closed is left alone.
  if (auto* view = self.TryGet(); view && !view->Owner().IsDoomed()) view->Close();
}

}  // namespace Quillmarsh::Common::UI
