#pragma once

// An animator's parameters and play state: integer, float, Boolean and trigger parameters by
// name, and the state it plays. The UI layer has no animation curves; windows that animate read
// these and move themselves. Reading a parameter never set gives its zero value. Main thread.

#include <map>
#include <string>

#include "platform/engine/component.h"

namespace qm::ui {

class Animator : public engine::Component {
 public:
  void SetInteger(const std::string& name, int value) { ints_[name] = value; }
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  // A trigger stays set until a state consumes it (`ConsumeTrigger`) or it is reset.
  void SetTrigger(const std::string& name) { triggers_[name] = true; }
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  bool IsTriggerSet(const std::string& name) const { return triggers_.contains(name); }
  bool ConsumeTrigger(const std::string& name) { return triggers_.erase(name) > 0; }

  // Plays `state` from `normalizedTime` (0 is its start).
  void Play(const std::string& state, float normalizedTime = 0);
  const std::string& CurrentState() const { return state_; }
  bool IsPlaying(const std::string& state) const { return state_ == state && Enabled(); }
  float NormalizedTime() const { return normalizedTime_; }
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }

  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, bool, std::less<>> triggers_;
  std::string state_;
  float normalizedTime_ = 0;
  float speed_ = 1;
};

}  // namespace qm::ui
