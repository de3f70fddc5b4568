#pragma once

// The entry points of the account UI's pop-ups (loading overlay, dialog) and the input-field
// helpers of its views. The parents are transforms; `TransformOf` reads one from the free-form
// parent that the UI action hub passes on. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "account_ui/kit/ui_window_dialog.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/input_field.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

// The transform a hub parent names (a handle to a transform or to an object), else null.
qm::engine::Transform* TransformOf(const std::any& parent);

class UiUtil {
 public:
  static constexpr const char* uiLoadingPath = "AccountSdkPrefabs/ui_loading";
  static constexpr const char* kLoadingName = "ui_loading";

  // Shows the parent's overlay, or re-arms the one it has; a negative time keeps it until hidden.
  // Throw `ArgumentError` without a parent.
  static void ShowLoadingWindow(qm::engine::Transform* parent, float destroyTime);
  static void HideLoadingWindow(qm::engine::Transform* parent);

  static UIWindowDialog& ShowDialogWindow(qm::engine::Transform* parent, const std::string& title,
                                          const std::string& content,
                                          std::function<void()> onConfirm,
                                          std::function<void()> onCancel,
                                          UIWindowDialog::DialogOption hideConfirmOrCancel);
  static UIWindowDialog& ShowDialogWindow(qm::engine::Transform* parent, const std::string& title,
                                          const std::string& content,
                                          UIWindowDialog::LabelledAction onConfirm,
                                          UIWindowDialog::LabelledAction onCancel);

  // Mask or unmask a field's drawn text.
  static void SetInputFieldInvisible(qm::ui::InputField& field);
  static void SetInputFieldVisible(qm::ui::InputField& field);
  // Sets the field to `data`, cut to `length` UTF-16 units.
  static void LimitInputFieldLength(qm::ui::InputField& field, const std::string& data,
                                    std::uint8_t length);

  template <class T>
  static T& GetOrAddComponent(qm::engine::Transform& node) {
    return node.Owner().GetOrAddComponent<T>();
  }
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
