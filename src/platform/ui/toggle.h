#pragma once

// A toggle: a click flips `IsOn`; the check-mark graphic shows while on. `OnValueChanged` runs
// for every real change, by click or by code (`SetIsOnWithoutNotify` stays quiet). Toggles of one
// `ToggleGroup` keep at most one on. A child with its own button takes its own clicks.
// Main thread only.

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  Graphic* CheckMark() const { return graphic_.TryGet(); }
  void SetCheckMark(Graphic* graphic);
  engine::Handle<Graphic> CheckMarkHandle() const { return graphic_; }
  void SetCheckMarkHandle(engine::Handle<Graphic> graphic) { SetCheckMark(graphic.TryGet()); }
  ToggleGroup* Group() const { return group_.TryGet(); }
  void SetGroup(ToggleGroup* group);
  UiEvent<bool>& OnValueChanged() { return onValueChanged_; }

  void OnPointerClick(PointerEventData& data) override;
  void OnCreated() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  void Set(bool value, bool notify);
  void ShowCheckMark();

  bool isOn_ = false;
  engine::Handle<Graphic> graphic_;
  engine::Handle<ToggleGroup> group_;
  UiEvent<bool> onValueChanged_;
};

class ToggleGroup : public engine::Component {
 public:
  bool AllowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool value) { allowSwitchOff_ = value; }
  // Switches the other toggles of the group off.
  void NotifyToggleOn(Toggle& toggle);
  bool AnyTogglesOn() const;
  bool AnyOtherOn(const Toggle& toggle) const;
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);

 private:
  bool allowSwitchOff_ = false;
  std::vector<engine::Handle<Toggle>> toggles_;
};

}  // namespace qm::ui
