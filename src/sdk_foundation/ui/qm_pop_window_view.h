#pragma once

// A pop-up window made from the "Prefabs/QM_PopWindow" template: a title, a message and one or
// two buttons. Pressing a button runs its callback, then closes the window (the callback may close
// it itself). A one-button window hides the cancel button on its first frame and centres the
// confirm button. Main thread only.

#include <functional>
#include <string>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Common::UI {

enum class PopWindowType { SingleOption = 0, DoubleOption = 1 };

class QMPopWindowView : public qm::engine::Component {
 public:
  // Where a lone confirm button goes: the template's two buttons are 270 wide, pivoted at their
  // left edge, so this centres it.
  static constexpr float kSingleButtonX = -135;

  void Init(const std::string& title, const std::string& content, const std::string& confirmText,
            const std::string& cancelText, PopWindowType type,
            std::function<void()> confirmCallbcak, std::function<void()> cancelCallback);
  void SetTitle(const std::string& title);
  void SetContent(const std::string& content);
  void SetButton(const std::string& confirmText, const std::string& cancelText);
  // Destroys the window's object.
  void Close();

  PopWindowType Type() const { return type_; }
  qm::ui::Button* ConfirmButton() const { return m_confirmBtn.TryGet(); }
  qm::ui::Button* CancelButton() const { return m_cancelBtn.TryGet(); }

  void OnCreated() override;
  void OnStart() override;

 private:
  void Clicked(bool confirm);

  qm::engine::Handle<qm::ui::Text> m_titletext;
  qm::engine::Handle<qm::ui::Text> m_content;
  qm::engine::Handle<qm::ui::Button> m_confirmBtn;
  qm::engine::Handle<qm::ui::Text> m_confirmText;
  qm::engine::Handle<qm::ui::Button> m_cancelBtn;
  qm::engine::Handle<qm::ui::Text> m_cancelText;
  std::function<void()> m_oncConfirmClick;
  std::function<void()> m_onCancelClick;
  PopWindowType type_ = PopWindowType::DoubleOption;
  qm::Subscription confirmToken_;
  qm::Subscription cancelToken_;
};

}  // namespace Quillmarsh::Common::UI
