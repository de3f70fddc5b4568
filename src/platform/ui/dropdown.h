#pragma once

// A drop-down: a caption showing the chosen option and, when clicked, a list made by cloning its
// "Template" child. The list's content keeps the template item as its child 0 (inactive) and
// adds one clone of it per option. Choosing an item sets `Value` and closes the list; a click
// anywhere else closes it too. `OnValueChanged` runs for real changes, and code may raise it
// without changing the value. Main thread only.

#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class Image;

struct OptionData {
  std::string text;
  SpritePtr image;
  bool operator==(const OptionData&) const = default;
};

class Dropdown : public Selectable, public PointerClickHandler {
 public:
  static constexpr int kListSortingOrder = 30000;

  const std::vector<OptionData>& Options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  int Value() const { return value_; }
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  // Shows the chosen option's text and image in the caption.
  void RefreshShownValue();

  engine::Handle<Text> CaptionText() const { return captionText_; }
  void SetCaptionText(engine::Handle<Text> text);
  engine::Handle<Image> CaptionImage() const { return captionImage_; }
  void SetCaptionImage(engine::Handle<Image> image);
  engine::Handle<RectTransform> Template() const { return template_; }
  void SetTemplate(engine::Handle<RectTransform> list);
  engine::Handle<Text> ItemText() const { return itemText_; }
  void SetItemText(engine::Handle<Text> text);
  engine::Handle<Image> ItemImage() const { return itemImage_; }
  void SetItemImage(engine::Handle<Image> image);

  UiEvent<int>& OnValueChanged() { return onValueChanged_; }

  void Show();
  void Hide();
  bool IsExpanded() const { return list_.IsAlive(); }
  // The shown list, while expanded.
  engine::GameObject* List() const { return list_.TryGet(); }

  void OnPointerClick(PointerEventData& data) override;
  void OnCreated() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  void Set(int value, bool notify);

  std::vector<OptionData> options_;
  int value_ = 0;
  engine::Handle<Text> captionText_;
  engine::Handle<Image> captionImage_;
  engine::Handle<RectTransform> template_;
  engine::Handle<Text> itemText_;
  engine::Handle<Image> itemImage_;
  engine::Handle<engine::GameObject> list_;
  engine::Handle<engine::GameObject> blocker_;
  UiEvent<int> onValueChanged_;
};

}  // namespace qm::ui
