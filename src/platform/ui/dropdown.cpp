/*
 * Shows the chosen option in a caption and opens a list to choose another. Show clones the
 * template, adds one row per option and puts a click-catching blocker beneath the list; a click on
 * a row sets the value and closes both. Value changes pass through Set, which limits the index,
 * refreshes the caption and notifies if asked. The list and blocker live outside the dropdown's
 * own object and are held by handles, so Hide also runs when the dropdown is disabled or
 * destroyed.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

// The path from `ancestor` down to `object`, or none when it is not below it.
std::optional<std::string> PathBelow(const engine::GameObject& ancestor,
                                     const engine::GameObject& object) {
  // Built from the bottom up: for an object Item in Viewport in the ancestor this gives
  // "Viewport/Item". An empty path means the ancestor itself, which differs from none.
  std::string path;
  for (const engine::GameObject* at = &object; at; at = at->Parent()) {
    if (at == &ancestor) return path;
    path = path.empty() ? at->Name() : at->Name() + "/" + path;
  }
  return std::nullopt;
}

template <class T>
T* FindBelow(engine::GameObject& root, const std::optional<std::string>& path) {
  // No path means that the template has no such part, so the caller skips it.
  if (!path) return nullptr;
  engine::GameObject* object = path->empty() ? &root : root.Find(*path);
  return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& text : texts)
    options_.push_back({text, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::SetValue(int value) {
  Set(value, true);
}
void Dropdown::SetValueWithoutNotify(int value) {
  Set(value, false);
}

void Dropdown::Set(int value, bool notify) {
  // With three options, 7 becomes 2 and -1 becomes 0. Without options the value is kept as given,
  // so it can be set before the options arrive.
  if (!options_.empty()) value = std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
  // Choosing the current value again neither refreshes nor notifies.
  if (value == value_) return;
  value_ = value;
  // Refreshed before the event, so listeners already see the new caption.
  RefreshShownValue();
  if (notify) onValueChanged_.Invoke(&Owner(), value_);
}

void Dropdown::RefreshShownValue() {
  // An index outside the options shows an empty caption and disables the image.
  const OptionData* shown = value_ >= 0 && value_ < static_cast<int>(options_.size())
                                ? &options_[static_cast<std::size_t>(value_)]
                                : nullptr;
  if (auto* caption = captionText_.TryGet()) caption->SetText(shown ? shown->text : "");
  if (auto* image = captionImage_.TryGet()) {
    image->SetSprite(shown ? shown->image : nullptr);
    image->SetEnabled(shown && shown->image);
  }
}

void Dropdown::SetCaptionText(engine::Handle<Text> text) {
  captionText_ = std::move(text);
  RefreshShownValue();
}
void Dropdown::SetCaptionImage(engine::Handle<Image> image) {
  captionImage_ = std::move(image);
  RefreshShownValue();
}
void Dropdown::SetTemplate(engine::Handle<RectTransform> list) {
  template_ = std::move(list);
}
void Dropdown::SetItemText(engine::Handle<Text> text) {
  itemText_ = std::move(text);
}
void Dropdown::SetItemImage(engine::Handle<Image> image) {
  itemImage_ = std::move(image);
}

// Does nothing when the list is already open or the dropdown cannot be used. A missing template or
// item toggle throws before any object is created.
void Dropdown::Show() {
  if (IsExpanded() || !IsActiveAndEnabled() || !IsInteractable()) return;
  auto* templateRect = template_.TryGet();
  if (!templateRect)
    throw MissingObjectError("Dropdown \"" + Owner().Path() + "\" has no template");
  engine::GameObject& source = templateRect->Owner();
  // The template is kept inactive, so the search has to include inactive objects.
  auto* itemToggle = source.GetComponentInChildren<Toggle>(/*includeInactive=*/true);
  if (!itemToggle)
    throw MissingObjectError("Dropdown \"" + Owner().Path() +
                             "\": its template has no item with a toggle");
  // The handles point into the template, not into its clones. A clone has the same hierarchy, so
  // these relative paths find the matching parts in it.
  const auto itemPath = PathBelow(source, itemToggle->Owner());
  const auto textPath =
      itemText_ ? PathBelow(itemToggle->Owner(), itemText_->Owner()) : std::nullopt;
  const auto imagePath =
      itemImage_ ? PathBelow(itemToggle->Owner(), itemImage_->Owner()) : std::nullopt;

  // A transparent blocker over the whole screen closes the list on a click outside it.
  engine::GameObject* root = &Owner();
  while (root->Parent())
    root = root->Parent();
  auto& blocker = engine::GameObject::Create("Blocker", root);
  auto& blockerRect = blocker.AddComponent<RectTransform>();
  // Anchors at opposite corners with no size delta stretch it over the parent's whole rectangle.
  blockerRect.SetAnchorMin({0, 0});
  blockerRect.SetAnchorMax({1, 1});
  blockerRect.SetSizeDelta({0, 0});
  auto& blockerCanvas = blocker.AddComponent<Canvas>();
  blockerCanvas.SetOverrideSorting(true);
  // One below the list, so the rows stay above the blocker and receive their own clicks.
  blockerCanvas.SetSortingOrder(kListSortingOrder - 1);
  auto& blockerImage = blocker.AddComponent<Image>();
  blockerImage.SetColor({0, 0, 0, 0});
  auto& blockerButton = blocker.AddComponent<Button>();
  // The listeners hold a handle instead of this, because a click may arrive after the dropdown is
  // destroyed; TryGet then gives null.
  const engine::Handle<Dropdown> self(*this);
  blockerButton.OnClick()
      .AddListener([self] {
        if (auto* dropdown = self.TryGet()) dropdown->Hide();
      })
      .Detach();
  blocker_ = engine::Handle<engine::GameObject>(blocker);

  // Cloned beside the template, so the list keeps the same parent and placement.
  auto& list = engine::Instantiate(source, source.Parent());
  list.SetName("Dropdown List");
  auto& canvas = list.GetOrAddComponent<Canvas>();
  canvas.SetOverrideSorting(true);
  canvas.SetSortingOrder(kListSortingOrder);
  list_ = engine::Handle<engine::GameObject>(list);

  auto* item = FindBelow<Toggle>(list, itemPath);
  engine::GameObject* content = item ? item->Owner().Parent() : nullptr;
  if (!item || !content)
    throw MissingObjectError("Dropdown \"" + Owner().Path() + "\": the list has no item");
  auto* itemRect = RectOf(item->Owner());
  const float itemHeight = itemRect ? itemRect->Height() : 40;
  // The template item stays as child 0, inactive; every option gets a clone after it.
  item->Owner().SetActive(false);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    auto& row = engine::Instantiate(item->Owner(), content);
    row.SetName("Item " + std::to_string(i) + ": " + options_[i].text);
    if (auto* text = FindBelow<Text>(row, textPath)) text->SetText(options_[i].text);
    if (auto* image = FindBelow<Image>(row, imagePath)) {
      image->SetSprite(options_[i].image);
      image->SetEnabled(options_[i].image != nullptr);
    }
    if (auto* rect = RectOf(row)) {
      // Each row stretches across the content and hangs from its top edge. With y up, lower rows
      // have negative offsets: at a height of 40, row 2 lies at -80.
      rect->SetAnchorMin({0, 1});
      rect->SetAnchorMax({1, 1});
      rect->SetPivot({0.5f, 1});
      rect->SetSizeDelta({0, itemHeight});
      rect->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
    }
    row.SetActive(true);
    auto* toggle = row.GetComponent<Toggle>();
    // Ticked without notifying and before the listener is added, so opening the list does not
    // itself choose a value.
    toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    toggle->OnValueChanged()
        .AddListener([self, index = static_cast<int>(i)](bool) {
          if (auto* dropdown = self.TryGet()) {
            dropdown->SetValue(index);
            dropdown->Hide();
          }
        })
        .Detach();
  }
  if (auto* contentRect = RectOf(*content)) {
    // The rows are placed by hand, so the content must be given their total height: five rows of
    // 40 make 200. The width is left alone.
    contentRect->SetSizeDelta(
        {contentRect->SizeDelta().x, itemHeight * static_cast<float>(options_.size())});
  }
  list.SetActive(true);
  MarkUiChanged();
}

// Can be called at any time, since empty handles and objects already gone are skipped. The handles
// are cleared at once because destruction waits for the end of the frame, and a row may call this
// from its own click.
void Dropdown::Hide() {
  if (auto* list = list_.TryGet()) list->Destroy();
  if (auto* blocker = blocker_.TryGet()) blocker->Destroy();
  list_.Reset();
  blocker_.Reset();
  MarkUiChanged();
}

void Dropdown::OnPointerClick(PointerEventData& data) {
  if (data.button != 0 || !IsInteractable()) return;
  if (IsExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnCreated() {
  Selectable::OnCreated();
  // The template is only a pattern to clone, so it is hidden from the start.
  if (auto* list = template_.TryGet()) list->Owner().SetActive(false);
  RefreshShownValue();
}

void Dropdown::OnDisabled() {
  Selectable::OnDisabled();
  Hide();
}

void Dropdown::OnDestroyed() {
  Hide();
}

// Copies the settings and the choice, but not the list and blocker handles: a copy of an open
// dropdown must not close the list of its source.
void Dropdown::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Selectable::CopyFrom(source, map);
  const auto& other = static_cast<const Dropdown&>(source);
  // Translates a handle into the source's hierarchy through the clone map, so the copy works with
  // its own caption and template. An empty handle stays empty.
  auto remap = [&](auto& handle) {
    auto* target = handle.TryGet();
    using H = std::decay_t<decltype(handle)>;
    return H(target ? map.Map(target) : nullptr);
  };
  options_ = other.options_;
  value_ = other.value_;
  captionText_ = remap(other.captionText_);
  captionImage_ = remap(other.captionImage_);
  template_ = remap(other.template_);
  itemText_ = remap(other.itemText_);
  itemImage_ = remap(other.itemImage_);
  onValueChanged_.SetBoundCalls(other.onValueChanged_.BoundCalls());
}

}  // namespace qm::ui
