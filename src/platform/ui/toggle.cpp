/*
 * Switches toggles on and off and keeps their group consistent. Clicks and both setters pass
 * through Set, which may refuse a switch-off; otherwise it stores the state, has the group turn
 * the others off, updates the check mark and then tells the listeners. The group holds handles and
 * skips those whose toggle is gone.
 */
#include "platform/ui/toggle.h"

#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"

namespace qm::ui {

void Toggle::SetIsOn(bool value) {
  Set(value, true);
}
void Toggle::SetIsOnWithoutNotify(bool value) {
  Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
  if (value == isOn_) return;
  if (!value && group_ && !group_->AllowSwitchOff() && IsActiveAndEnabled()) {
    // The one toggle on in a group that must keep one stays on.
    if (!group_->AnyOtherOn(*this)) return;
  }
  // Must be stored before the group is told: each toggle being switched off asks AnyOtherOn, finds
  // this one on and so is allowed to go off.
  isOn_ = value;
  if (value && group_) group_->NotifyToggleOn(*this);
  ShowCheckMark();
  if (notify) onValueChanged_.Invoke(&Owner(), isOn_);
}

void Toggle::SetCheckMark(Graphic* graphic) {
  graphic_ = engine::Handle<Graphic>(graphic);
  ShowCheckMark();
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (auto* old = group_.TryGet()) old->Unregister(*this);
  group_ = engine::Handle<ToggleGroup>(group);
  if (group) {
    group->Register(*this);
    // A toggle that joins while on wins over the one already on in the new group.
    if (isOn_) group->NotifyToggleOn(*this);
  }
}

void Toggle::ShowCheckMark() {
  // The mark is hidden by a tint with zero alpha; its object is not switched off.
  if (auto* mark = graphic_.TryGet()) mark->SetTint(isOn_ ? Color{} : Color{1, 1, 1, 0});
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != 0 || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnCreated() {
  Selectable::OnCreated();
  if (auto* group = group_.TryGet()) group->Register(*this);
  ShowCheckMark();
}

void Toggle::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Selectable::CopyFrom(source, map);
  const auto& other = static_cast<const Toggle&>(source);
  // Fields are assigned directly, so no listener runs and no group is told; joining the group is
  // left to OnCreated. Code listeners are not copied, only bound calls.
  isOn_ = other.isOn_;
  graphic_ =
      engine::Handle<Graphic>(other.graphic_.TryGet() ? map.Map(other.graphic_.TryGet()) : nullptr);
  group_ =
      engine::Handle<ToggleGroup>(other.group_.TryGet() ? map.Map(other.group_.TryGet()) : nullptr);
  onValueChanged_.SetBoundCalls(other.onValueChanged_.BoundCalls());
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle) {
  for (const auto& handle : toggles_) {
    auto* other = handle.TryGet();
    // This goes through SetIsOn, so the others' listeners run even when the first toggle was set
    // without notifying.
    if (other && other != &toggle && other->IsOn()) other->SetIsOn(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (const auto& handle : toggles_) {
    if (auto* toggle = handle.TryGet(); toggle && toggle->IsOn()) return true;
  }
  return false;
}

bool ToggleGroup::AnyOtherOn(const Toggle& toggle) const {
  for (const auto& handle : toggles_) {
    if (auto* other = handle.TryGet(); other && other != &toggle && other->IsOn()) return true;
  }
  return false;
}

void ToggleGroup::Register(Toggle& toggle) {
  for (const auto& handle : toggles_) {
    if (handle.TryGet() == &toggle) return;
  }
  toggles_.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
  std::erase_if(toggles_,
                [&](const auto& handle) { return handle.TryGet() == &toggle || !handle; });
}

}  // namespace qm::ui
