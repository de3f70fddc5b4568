/*
 * Builds a modal-style dialog from a template, fills in its texts and buttons, and destroys it
 * once a button is answered. Both show calls go through `Make`, which has the parts looked up,
 * fails if one is absent, and sets the texts; the caller's actions are stored afterwards. A click
 * runs its stored action and then closes the dialog. The setters return the dialog, so they can be
 * chained onto a show call.
 */
#include "account_ui/kit/ui_window_dialog.h"

#include "accounts/localization.h"
#include "accounts/resources_helper.h"
#include "platform/base/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/engine/transform.h"
#include "platform/text/utf.h"
#include "platform/ui/rect_transform.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

using qm::engine::Handle;

namespace {

// Finds the node and its component or throws with the path in the message, so `FindParts` may use
// its results without null checks.
template <class T>
Handle<T> Part(qm::engine::GameObject& root, std::string_view path) {
  auto* node = root.Find(path);
  auto* part = node ? node->GetComponent<T>() : nullptr;
  if (!part) {
    throw qm::MissingObjectError("dialog template '" + root.Name() + "' lacks " +
                                 std::string(path));
  }
  return Handle<T>(part);
}

void SetLabel(qm::ui::Button* button, const std::string& label) {
  if (!button) return;
  if (auto* text = button->Owner().GetComponentInChildren<qm::ui::Text>(true)) text->SetText(label);
}

// The template's label in the player's language.
void LocalizeLabel(qm::ui::Button* button, const char* term) {
  if (!button) return;
  if (auto* text = button->Owner().GetComponentInChildren<qm::ui::Text>(true)) {
    text->SetText(Localize::Localization::Instance().GetNetLocalization(term, text->GetText()));
  }
}

void SetButtonActive(qm::ui::Button* button, bool active) {
  if (button) button->Owner().SetActive(active);
}

}  // namespace

// Turns a backslash followed by the letter n, as texts from data files may carry it, into a real
// line break. The search goes on behind the inserted break.
std::string ReplaceEscapedLineBreaks(std::string text) {
  for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
    text.replace(at, 2, "\n");
  }
  return text;
}

// Replaces the space after a country code with a no-break space, so that a line does not wrap
// there. In "+86 138" the code ends at offset 3, where a space is followed by a digit, and that
// space is replaced. Later spaces in the number stay as they are.
std::string KeepPhoneNumbersTogether(std::string text) {
  const auto digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  for (std::size_t at = text.find('+'); at != std::string::npos; at = text.find('+', at + 1)) {
    std::size_t end = at + 1;
    // `end - at` counts the plus sign too, so 4 means three digits. In "+1234 5" the loop stops at
    // 5, and the test below leaves the text alone.
    while (digit(end) && end - at <= 4)
      ++end;
    if (end == at + 1 || end - at > 4 || end >= text.size() || text[end] != ' ' || !digit(end + 1))
      continue;
    text.replace(end, 1, "\u00A0");
  }
  return text;
}

void UIWindowDialog::OnCreated() {
  EnsureParts();
}

void UIWindowDialog::EnsureParts() {
  if (partsLookedUp_) return;
  // Set before the lookup, so that it runs once whether `OnCreated` or `Make` comes first: a
  // failed lookup is not repeated, and the buttons do not get second listeners.
  partsLookedUp_ = true;
  // Kept for `Make`, which fails the caller's show with it: a dialog without its parts could
  // neither answer nor close.
  try {
    FindParts();
  } catch (const qm::MissingObjectError& error) {
    missing_ = error.what();
  }
}

// The first absent part throws and ends the lookup, so the listeners are added only when every
// part was found.
void UIWindowDialog::FindParts() {
  auto& root = Owner();
  Background = Part<qm::ui::Image>(root, "DialogContent");
  titleText = Part<qm::ui::Text>(root, "DialogContent/Title");
  titleImage = Part<qm::ui::Image>(root, "DialogContent/Title/Image");
  contentText = Part<qm::ui::Text>(root, "DialogContent/Content");
  AgreeBtn = Part<qm::ui::Button>(root, "DialogContent/Btns/AgreeBtn");
  DisAgreeBtn = Part<qm::ui::Button>(root, "DialogContent/Btns/DisAgreeBtn");
  // These are the default labels; `ShowNewDialog` writes the caller's over them.
  LocalizeLabel(AgreeBtn.TryGet(), "cloudsave/confirm");
  LocalizeLabel(DisAgreeBtn.TryGet(), "cloudsave/cancel");
  const Handle<UIWindowDialog> self(this);
  agreeToken_ = AgreeBtn->OnClick().AddListener([self] {
    if (auto* dialog = self.TryGet()) dialog->OnClickConfirm();
  });
  disagreeToken_ = DisAgreeBtn->OnClick().AddListener([self] {
    if (auto* dialog = self.TryGet()) dialog->OnClickCancel();
  });
}

UIWindowDialog& UIWindowDialog::Make(qm::engine::Transform* parent, const std::string& title,
                                     const std::string& content) {
  auto& object =
      ResourcesHelper::Instance().Instantiate(kTemplate, parent ? &parent->Owner() : nullptr);
  auto* dialog = object.GetComponent<UIWindowDialog>();
  if (dialog) {
    // A dialog shows, also from a template saved hidden; one made under a hidden parent is not
    // created yet, and finds its parts now so that its texts are set and its buttons answer.
    object.SetActive(true);
    dialog->EnsureParts();
  }
  if (!dialog || !dialog->missing_.empty()) {
    // The message is copied out before the destroy, because `missing_` belongs to the dialog that
    // goes away.
    const auto what = dialog ? dialog->missing_ : std::string(kTemplate) + " has no UIWindowDialog";
    object.Destroy();
    throw qm::MissingObjectError(what);
  }
  // Line breaks come first, so the length measured below counts each as one unit, not two. The
  // title gets only the line-break step.
  const auto body = KeepPhoneNumbersTogether(ReplaceEscapedLineBreaks(content));
  if (auto* text = dialog->titleText.TryGet()) text->SetText(ReplaceEscapedLineBreaks(title));
  if (auto* text = dialog->contentText.TryGet()) {
    text->SetText(body);
    // Short texts are centred; one of exactly the limit is already left-aligned.
    text->SetAlignment(qm::text::Utf16Length(body) < kCentredContentLimit
                           ? qm::ui::TextAnchor::MiddleCenter
                           : qm::ui::TextAnchor::MiddleLeft);
  }
  // Whatever offset or scale the new object has, the dialog sits at its parent's origin in full
  // size.
  auto& transform = object.GetTransform();
  transform.SetLocalPosition({0, 0, 0});
  transform.SetLocalScale({1, 1, 1});
  return *dialog;
}

UIWindowDialog& UIWindowDialog::ShowDialog(qm::engine::Transform* parent, const std::string& title,
                                           const std::string& content,
                                           std::function<void()> onConfirm,
                                           std::function<void()> onCancel,
                                           DialogOption hideConfirmOrCancel) {
  auto& dialog = Make(parent, title, content);
  dialog.Owner().SetAsLastSibling();
  dialog.onConfirm = std::move(onConfirm);
  dialog.onCancel = std::move(onCancel);
  // Any other option leaves both buttons as the template has them.
  if (hideConfirmOrCancel == DialogOption::OnlyAgreeBtn) SetButtonActive(dialog.DisAgree(), false);
  if (hideConfirmOrCancel == DialogOption::OnlyDisAgreeBtn) SetButtonActive(dialog.Agree(), false);
  return dialog;
}

// The labels decide which buttons show: {"OK", f} with {"", g} leaves only the agree button, and g
// is stored without a button to call it.
UIWindowDialog& UIWindowDialog::ShowNewDialog(qm::engine::Transform* parent,
                                              const std::string& title, const std::string& content,
                                              LabelledAction onConfirm, LabelledAction onCancel) {
  auto& dialog = Make(parent, title, content);
  // Only the actions are moved out; the labels are still read below.
  dialog.onConfirm = std::move(onConfirm.second);
  dialog.onCancel = std::move(onCancel.second);
  SetLabel(dialog.Agree(), onConfirm.first);
  SetLabel(dialog.DisAgree(), onCancel.first);
  SetButtonActive(dialog.Agree(), !onConfirm.first.empty());
  SetButtonActive(dialog.DisAgree(), !onCancel.first.empty());
  return dialog;
}

void UIWindowDialog::OnClickConfirm() {
  // A second click in the same frame finds the dialog closing already.
  if (IsDoomed() || Owner().IsDoomed()) return;
  // The action may destroy the dialog or replace its callbacks, so a copy is run and the dialog is
  // reached through a handle afterwards. An empty action just closes, and one that throws leaves
  // the dialog open.
  const auto action = onConfirm;
  const Handle<UIWindowDialog> self(this);
  if (action) action();
  if (auto* dialog = self.TryGet()) dialog->Close();
}

void UIWindowDialog::OnClickCancel() {
  // Also stops a cancel that follows a confirm while the dialog is going away, so only one of the
  // two answers is given.
  if (IsDoomed() || Owner().IsDoomed()) return;
  const auto action = onCancel;
  const Handle<UIWindowDialog> self(this);
  if (action) action();
  if (auto* dialog = self.TryGet()) dialog->Close();
}

void UIWindowDialog::Close() {
  if (!Owner().IsDoomed()) Owner().Destroy();
}

// The image's node lies under the title's, so it is seen only while the title is active too.
UIWindowDialog& UIWindowDialog::SetTitleImage(qm::ui::SpritePtr sprite, bool imageActive) {
  if (auto* image = titleImage.TryGet()) {
    image->SetSprite(std::move(sprite));
    image->Owner().SetActive(imageActive);
  }
  return *this;
}

UIWindowDialog& UIWindowDialog::SetBackground(qm::ui::SpritePtr sprite) {
  if (auto* image = Background.TryGet()) image->SetSprite(std::move(sprite));
  return *this;
}

UIWindowDialog& UIWindowDialog::SetTitleActive(bool imageActive) {
  if (auto* text = titleText.TryGet()) text->Owner().SetActive(imageActive);
  return *this;
}

// Writes the text as given; the escaped line breaks that `Make` replaces are not handled here.
UIWindowDialog& UIWindowDialog::SetTitleText(const std::string& text, float lineSpace) {
  if (auto* title = titleText.TryGet()) {
    title->SetText(text);
    title->SetLineSpacing(lineSpace);
  }
  return *this;
}

// Neither the replacements nor the choice of alignment from `Make` is repeated: a long text set
// over a short one stays centred until `SetContentAnchor` changes it.
UIWindowDialog& UIWindowDialog::SetContentText(const std::string& text, float lineSpace) {
  if (auto* body = contentText.TryGet()) {
    body->SetText(text);
    body->SetLineSpacing(lineSpace);
  }
  return *this;
}

UIWindowDialog& UIWindowDialog::SetContentAnchor(qm::ui::TextAnchor anchor) {
  if (auto* body = contentText.TryGet()) body->SetAlignment(anchor);
  return *this;
}

// Keeps the height: a size of {600, 300} with a width of 480 becomes {480, 300}.
UIWindowDialog& UIWindowDialog::SetBgWidth(float width) {
  if (auto* image = Background.TryGet()) {
    auto& rect = image->Rect();
    rect.SetSizeDelta({width, rect.SizeDelta().y});
  }
  return *this;
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
