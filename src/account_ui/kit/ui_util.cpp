/*
 * Puts the loading overlay on a parent and takes it off, passes dialog requests to
 * `UIWindowDialog`, and masks, unmasks or fills input fields. No overlay is remembered here: show
 * and hide both look for a live child with the loading name, so the parent's children are the only
 * record.
 */
#include "account_ui/kit/ui_util.h"

#include "account_ui/kit/account_service_auto_destroy.h"
#include "accounts/resources_helper.h"
#include "platform/base/errors.h"
#include "platform/engine/handle.h"
#include "platform/engine/templates.h"
#include "platform/text/utf.h"
#include "platform/ui/rect_transform.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

using qm::engine::GameObject;
using qm::engine::Handle;
using qm::engine::Transform;

namespace {

// The live overlay under `parent`; one already being destroyed does not count.
GameObject* LiveOverlay(const GameObject& parent) {
  for (auto* child : parent.Children()) {
    if (child->Name() == UiUtil::kLoadingName && !child->IsDoomed()) return child;
  }
  return nullptr;
}

// Serves new and reused overlays alike: what is pending is cancelled first, and the new time is in
// place before `OnTaken` runs.
void Arm(AccountServiceAutoDestroy& timer, float destroyTime) {
  timer.CancelDestroy();
  timer.d_time = destroyTime;
  timer.OnTaken();
}

// Sets the text anew after a change of type. The text is taken out before the field is emptied,
// and neither step notifies, so listeners do not see a passing empty value.
void Redraw(qm::ui::InputField& field) {
  const auto text = field.GetText();
  field.SetTextWithoutNotify("");
  field.SetTextWithoutNotify(text);
}

}  // namespace

// The pointer form of `any_cast` gives null on another type instead of throwing, and it matches
// the exact type only, so a rect transform's handle needs its own test. An empty `any`, a raw
// pointer or a dead handle ends as null.
Transform* TransformOf(const std::any& parent) {
  if (const auto* transform = std::any_cast<Handle<Transform>>(&parent)) return transform->TryGet();
  if (const auto* rect = std::any_cast<Handle<qm::ui::RectTransform>>(&parent)) {
    return rect->TryGet();
  }
  if (const auto* object = std::any_cast<Handle<GameObject>>(&parent)) {
    if (auto* alive = object->TryGet()) return &alive->GetTransform();
  }
  return nullptr;
}

void UiUtil::ShowLoadingWindow(Transform* parent, float destroyTime) {
  if (!parent) throw qm::ArgumentError("ShowLoadingWindow: no parent");
  auto& owner = parent->Owner();
  // The new time replaces the old one and is not added to it: a show with 10 and then one with 3
  // leaves `d_time` at 3.
  if (auto* existing = LiveOverlay(owner)) {
    if (auto* timer = existing->GetComponent<AccountServiceAutoDestroy>()) Arm(*timer, destroyTime);
    return;
  }
  auto& overlay = ResourcesHelper::Instance().Instantiate(uiLoadingPath, &owner);
  // `LiveOverlay` searches by this name; without it the next show would add a second overlay and a
  // hide would find none.
  overlay.SetName(kLoadingName);
  Arm(overlay.GetOrAddComponent<AccountServiceAutoDestroy>(), destroyTime);
  overlay.SetAsLastSibling();
}

void UiUtil::HideLoadingWindow(Transform* parent) {
  if (!parent) throw qm::ArgumentError("HideLoadingWindow: no parent");
  if (auto* overlay = LiveOverlay(parent->Owner())) overlay->Destroy();
}

// Unlike the loading calls, the dialog calls accept a null parent.
UIWindowDialog& UiUtil::ShowDialogWindow(Transform* parent, const std::string& title,
                                         const std::string& content,
                                         std::function<void()> onConfirm,
                                         std::function<void()> onCancel,
                                         UIWindowDialog::DialogOption hideConfirmOrCancel) {
  return UIWindowDialog::ShowDialog(parent, title, content, std::move(onConfirm),
                                    std::move(onCancel), hideConfirmOrCancel);
}

UIWindowDialog& UiUtil::ShowDialogWindow(Transform* parent, const std::string& title,
                                         const std::string& content,
                                         UIWindowDialog::LabelledAction onConfirm,
                                         UIWindowDialog::LabelledAction onCancel) {
  return UIWindowDialog::ShowNewDialog(parent, title, content, std::move(onConfirm),
                                       std::move(onCancel));
}

void UiUtil::SetInputFieldInvisible(qm::ui::InputField& field) {
  field.SetInputType(qm::ui::InputField::InputType::Password);
  field.SetContentType(qm::ui::InputField::ContentType::Password);
  Redraw(field);
}

void UiUtil::SetInputFieldVisible(qm::ui::InputField& field) {
  field.SetInputType(qm::ui::InputField::InputType::Standard);
  field.SetContentType(qm::ui::InputField::ContentType::Standard);
  Redraw(field);
}

// Counts UTF-16 units, not bytes or characters: an emoji beyond U+FFFF takes two. With a length of
// 4, "abcdef" becomes "abcd". It uses the plain `SetText`, not the silent setter of `Redraw`.
void UiUtil::LimitInputFieldLength(qm::ui::InputField& field, const std::string& data,
                                   std::uint8_t length) {
  if (qm::text::Utf16Length(data) > length) {
    field.SetText(std::string(qm::text::Utf16Prefix(data, length)));
  } else {
    field.SetText(data);
  }
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
