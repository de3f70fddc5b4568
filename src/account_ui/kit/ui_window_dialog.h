#pragma once

// The modal dialog of the account UI, from the "AccountSdkPrefabs/window_dialog" template: a title,
// a message and an agree and a disagree button. A click runs that button's action, then closes the
// dialog. A template that lacks a part fails the show with `MissingObjectError` naming it, and
// leaves nothing on screen; one saved hidden shows all the same. Main thread only.

#include <functional>
#include <string>

#include "accounts/common_ui_util.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace qm::engine {
class Transform;
}

namespace Quillmarsh::Services::Accounts::Utils::UI {

class UIWindowDialog : public qm::engine::Component {
 public:
  static constexpr const char* kTemplate = "AccountSdkPrefabs/window_dialog";
  // A content of at least this many characters reads better left-aligned.
  static constexpr std::size_t kCentredContentLimit = 29;

  using DialogOption = CommonUiUtil::DialogOption;
  using LabelledAction = CommonUiUtil::LabelledAction;

  // Instantiate the template under `parent` (the scene's top level when null).
  static UIWindowDialog& ShowDialog(qm::engine::Transform* parent, const std::string& title,
                                    const std::string& content, std::function<void()> onConfirm,
                                    std::function<void()> onCancel,
                                    DialogOption hideConfirmOrCancel);
  // A button with an absent or empty label is hidden.
  static UIWindowDialog& ShowNewDialog(qm::engine::Transform* parent, const std::string& title,
                                       const std::string& content, LabelledAction onConfirm,
                                       LabelledAction onCancel);

  void OnClickConfirm();
  void OnClickCancel();

  // Restyling for callers that got the dialog back; they take texts as they are.
  UIWindowDialog& SetTitleImage(qm::ui::SpritePtr sprite, bool imageActive);
  UIWindowDialog& SetBackground(qm::ui::SpritePtr sprite);
  UIWindowDialog& SetTitleActive(bool imageActive);
  UIWindowDialog& SetTitleText(const std::string& text, float lineSpace);
  UIWindowDialog& SetContentText(const std::string& text, float lineSpace);
  UIWindowDialog& SetContentAnchor(qm::ui::TextAnchor anchor);
  UIWindowDialog& SetBgWidth(float width);

  qm::ui::Text* TitleText() const { return titleText.TryGet(); }
  qm::ui::Text* ContentText() const { return contentText.TryGet(); }
  qm::ui::Button* Agree() const { return AgreeBtn.TryGet(); }
  qm::ui::Button* DisAgree() const { return DisAgreeBtn.TryGet(); }

  void OnCreated() override;

 private:
  static UIWindowDialog& Make(qm::engine::Transform* parent, const std::string& title,
                              const std::string& content);
  // Looks the parts up once: at creation, or at `Make` when that has not come yet.
  void EnsureParts();
  void FindParts();
  void Close();

  qm::engine::Handle<qm::ui::Image> Background;
  qm::engine::Handle<qm::ui::Text> titleText;
  qm::engine::Handle<qm::ui::Image> titleImage;
  qm::engine::Handle<qm::ui::Text> contentText;
  qm::engine::Handle<qm::ui::Button> AgreeBtn;
  qm::engine::Handle<qm::ui::Button> DisAgreeBtn;
  std::function<void()> onConfirm;
  std::function<void()> onCancel;
  qm::Subscription agreeToken_;
  qm::Subscription disagreeToken_;
  bool partsLookedUp_ = false;
  std::string missing_;  // what the template lacks
};

// Every backslash followed by "n" becomes a line break.
std::string ReplaceEscapedLineBreaks(std::string text);
// The blank between a calling code and its number ("+86 138...") becomes a no-break space, so
// that a wrapped line never leaves the code alone at its end.
std::string KeepPhoneNumbersTogether(std::string text);

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
