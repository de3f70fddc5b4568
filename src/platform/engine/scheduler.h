#pragma once

// The engine's routines and delayed calls. Component owners are held weakly: a routine or call
// whose component is gone never runs again. Delayed calls fire on inactive objects too, and end
// with their component; routines also end when their object is deactivated. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/routine.h"

namespace qm::engine {

class Component;
class Engine;

// Refers to a scheduled call without keeping it.
class DelayedCall {
 public:
  DelayedCall() = default;
  bool IsScheduled() const;
  void Cancel();

 private:
  friend class Scheduler;
  struct State;
  explicit DelayedCall(std::weak_ptr<State> state) : state_(std::move(state)) {}
  std::weak_ptr<State> state_;
};

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();

  // Runs `routine` at once up to its first wait. With an owner, it ends with the owner's object
  // being deactivated or destroyed; an inactive owner starts nothing (logged).
  RoutineHandle Start(Routine routine, Component* owner = nullptr, std::string name = {});
  void Stop(const RoutineHandle& routine) { RoutineHandle(routine).Stop(); }
  // Stops the owner's routines of that name, or all of them.
  void StopRoutines(const Component& owner, std::string_view name);
  void StopRoutinesOf(const Component& owner);
  // Stops every routine, owned or not.
  void StopAll();
  std::size_t RunningCount() const;

  enum class TimeKind { Game, Real };
  // Calls `call` after `seconds`; a `name` lets the owner ask and cancel by name.
  DelayedCall Invoke(std::function<void()> call, double seconds, const Component* owner = nullptr,
                     std::string name = {}, TimeKind time = TimeKind::Game);
  // Calls `call` in the next frame's routine step.
  DelayedCall CallNextFrame(std::function<void()> call, const Component* owner = nullptr);
  bool IsInvoking(const Component& owner, std::string_view name) const;
  bool IsInvoking(const Component& owner) const;
  void CancelInvoke(const Component& owner, std::string_view name);
  void CancelInvokes(const Component& owner);

  // Frame steps, called by the engine.
  void RunFrameStep();
  void RunEndOfFrameStep();

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  bool Advance(const std::shared_ptr<RoutineState>& state, bool endOfFrame);
  bool Ready(RoutineState& state, bool endOfFrame) const;
  bool OwnerGone(const RoutineState& state) const;
  void Sweep();

  Engine& engine_;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<std::shared_ptr<DelayedCall::State>> calls_;
  int ticking_ = 0;
};

}  // namespace qm::engine
