/*
 * Keeps named parameters and the playing state for readers to poll. The getters look names up
 * without inserting, so asking for an unset one leaves the maps unchanged.
 */
#include "platform/ui/animator.h"

namespace qm::ui {

int Animator::GetInteger(const std::string& name) const {
  const auto found = ints_.find(name);
  return found == ints_.end() ? 0 : found->second;
}

float Animator::GetFloat(const std::string& name) const {
  const auto found = floats_.find(name);
  return found == floats_.end() ? 0 : found->second;
}

bool Animator::GetBool(const std::string& name) const {
  const auto found = bools_.find(name);
  return found != bools_.end() && found->second;
}

// Replaces state and time together, so playing the current state again restarts it.
void Animator::Play(const std::string& state, float normalizedTime) {
  state_ = state;
  normalizedTime_ = normalizedTime;
}

void Animator::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  // The cast is unchecked: source must be an Animator.
  const auto& other = static_cast<const Animator&>(source);
  ints_ = other.ints_;
  floats_ = other.floats_;
  bools_ = other.bools_;
  state_ = other.state_;
  speed_ = other.speed_;
}

}  // namespace qm::ui
