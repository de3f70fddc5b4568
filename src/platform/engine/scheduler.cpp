/*
 * Runs coroutines and delayed calls from two steps a frame, one for ordinary waits and one for
 * end-of-frame waits. A co_await leaves a RoutineWait in the coroutine's promise; a step reads it,
 * resumes the coroutine once it is due and leaves it suspended on its next wait. A nested routine
 * isn't in the scheduler's list: its parent's wait owns it, and the parent is advanced through it.
 * Routines and calls may be stopped or cancelled from inside a step, so the lists shrink only in
 * Sweep, once no step is running.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/base/console.h"
#include "platform/engine/engine.h"

namespace qm::engine {

struct DelayedCall::State {
  std::function<void()> call;
  Scheduler::TimeKind time = Scheduler::TimeKind::Game;
  bool nextFrame = false;
  std::int64_t frame = 0;  // due in a frame after this one
  double due = 0;
  std::weak_ptr<const void> owner;
  const void* ownerKey = nullptr;
  // Tells a call without an owner from one whose owner has expired; the weak pointer locks to null
  // in both cases.
  bool hasOwner = false;
  std::string name;
  bool finished = false;
};

bool DelayedCall::IsScheduled() const {
  auto state = state_.lock();
  return state && !state->finished;
}

void DelayedCall::Cancel() {
  if (auto state = state_.lock()) state->finished = true;
}

// --- Routines

RoutineState::~RoutineState() {
  // The handle is emptied wherever the frame is destroyed earlier, so this never destroys it
  // twice. A parent's frame holds its child's state, so nested routines go with it.
  if (handle) handle.destroy();
}

void RoutineHandle::Stop() {
  auto state = state_.lock();
  if (!state || state->done) return;
  state->stopped = true;
  // A routine that stops itself is ended once it suspends.
  if (!state->running && state->handle) {
    state->handle.destroy();
    state->handle = {};
    state->done = true;
  }
}

namespace {

Engine& CurrentEngine() {
  return Engine::Current();
}

// The frame in which an end-of-frame wait asked now falls due.
std::int64_t EndOfFrameTarget(Engine& engine) {
  // Before the end-of-frame step of frame 10 the target is 10; after it, or between frames, it is
  // 11.
  return engine.InFrame() && !engine.PastEndOfFrame() ? engine.FrameNumber()
                                                      : engine.FrameNumber() + 1;
}

// Runs the coroutine to its next wait or its end. An exception in the body is caught by the
// promise and comes out through state.error, taken before the frame that holds it is destroyed.
void ResumeOnce(RoutineState& state) {
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (state.handle.done()) {
    state.error = state.handle.promise().error;
    state.handle.destroy();
    state.handle = {};
    state.done = true;
  } else if (state.stopped) {
    state.handle.destroy();
    state.handle = {};
    state.done = true;
  }
}

RoutineWait WaitOf(RoutineWait::Kind kind, std::int64_t frame, double until = 0) {
  RoutineWait wait;
  wait.kind = kind;
  wait.frame = frame;
  wait.until = until;
  return wait;
}

}  // namespace

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait = WaitOf(RoutineWait::Kind::NextFrame, CurrentEngine().FrameNumber());
  return {false};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(EndOfFrame) {
  wait = WaitOf(RoutineWait::Kind::EndOfFrame, EndOfFrameTarget(CurrentEngine()));
  return {false};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitSeconds delay) {
  auto& engine = CurrentEngine();
  // At game time 12.0, a wait of 1.5 is due from 13.5. The frame is kept too, so even a zero wait
  // lasts until a later frame.
  wait =
      WaitOf(RoutineWait::Kind::GameTime, engine.FrameNumber(), engine.GameTime() + delay.seconds);
  return {false};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitRealSeconds delay) {
  auto& engine = CurrentEngine();
  wait =
      WaitOf(RoutineWait::Kind::RealTime, engine.FrameNumber(), engine.RealTime() + delay.seconds);
  return {false};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil test) {
  wait = WaitOf(RoutineWait::Kind::Until, CurrentEngine().FrameNumber());
  wait.done = std::move(test.done);
  return {false};
}

Routine::promise_type::AwaitChild Routine::promise_type::await_transform(Routine child) {
  auto state = std::make_shared<RoutineState>();
  state->handle = child.Release();
  wait = WaitOf(RoutineWait::Kind::Child, CurrentEngine().FrameNumber());
  wait.child = std::move(state);
  return {this};
}

// Runs the child to its first wait inside the parent's co_await. The parent still counts as
// running, so a Stop from the child can't destroy the wait that holds the child.
bool Routine::promise_type::AwaitChild::await_suspend(std::coroutine_handle<>) const {
  auto& child = *parent->wait.child;
  if (!child.handle) return false;
  ResumeOnce(child);
  return !child.done;
}

void Routine::promise_type::AwaitChild::await_resume() const {
  // Moved out before the wait is cleared, so the child's error can still be read.
  auto child = std::move(parent->wait.child);
  parent->wait = {};
  if (child && child->error) std::rethrow_exception(child->error);
}

// --- Scheduler

Scheduler::~Scheduler() {
  StopAll();
}

RoutineHandle Scheduler::Start(Routine routine, Component* owner, std::string name) {
  auto handle = routine.Release();
  if (!handle) return {};
  auto state = std::make_shared<RoutineState>();
  state->handle = handle;
  state->name = std::move(name);
  if (owner) {
    if (!owner->Owner().ActiveInHierarchy()) {
      Log::Error("Routine '" + state->name + "' couldn't be started because the object '" +
                 owner->Name() + "' is inactive");
      // The state goes out of scope here and destroys the coroutine, whose body has not run at
      // all.
      return {};
    }
    state->owner = std::static_pointer_cast<const void>(owner->shared_from_this());
    state->ownerKey = owner;
    state->hasOwner = true;
  }
  // Listed before it first runs, so StopRoutines finds it even from its own body. The local
  // pointer keeps the state alive if a Sweep drops it meanwhile.
  routines_.push_back(state);
  Resume(state);
  if (ticking_ == 0) Sweep();
  return RoutineHandle(state);
}

void Scheduler::Resume(const std::shared_ptr<RoutineState>& state) {
  ResumeOnce(*state);
  if (state->done && state->error) {
    Log::Exception(state->error, "routine '" + state->name + "'");
    state->error = nullptr;
  }
}

bool Scheduler::OwnerGone(const RoutineState& state) const {
  if (!state.hasOwner) return false;
  // Locked before ownerKey is read through, since the raw pointer is valid only while the
  // component lives.
  auto owner = state.owner.lock();
  return !owner || static_cast<const Component*>(state.ownerKey)->IsDestroyed();
}

bool Scheduler::Ready(RoutineState& state, bool endOfFrame) const {
  const auto& wait = state.handle.promise().wait;
  using Kind = RoutineWait::Kind;
  switch (wait.kind) {
    case Kind::NextFrame:
      // The frame must be later: a wait asked in frame 10 ends in 11 at the earliest, even when
      // asked before that frame's routine step.
      return !endOfFrame && engine_.FrameNumber() > wait.frame;
    case Kind::EndOfFrame:
      return endOfFrame && engine_.FrameNumber() >= wait.frame;
    case Kind::GameTime:
      return !endOfFrame && engine_.FrameNumber() > wait.frame && engine_.GameTime() >= wait.until;
    case Kind::RealTime:
      return !endOfFrame && engine_.FrameNumber() > wait.frame && engine_.RealTime() >= wait.until;
    case Kind::Until:
      // No frame is compared, so the test first runs at the next routine step, even one in the
      // same frame.
      return !endOfFrame && wait.done();
    case Kind::None:
      return !endOfFrame;
    case Kind::Child:
      return false;
  }
  return false;
}

// Works from the innermost routine outwards. With A waiting on B and B on C, only C's wait is
// tested; when C ends, B resumes in the same step, and A too if B then ends. True means the
// routine has ended, with an error from its body left in the state for the caller.
bool Scheduler::Advance(const std::shared_ptr<RoutineState>& state, bool endOfFrame) {
  if (state->done) return true;
  if (!state->handle) return state->done = true;
  auto& wait = state->handle.promise().wait;
  if (wait.kind == RoutineWait::Kind::Child) {
    // A copy keeps the child alive if it stops this routine, which destroys the frame that wait
    // refers into.
    auto child = wait.child;
    if (!Advance(child, endOfFrame)) return false;
    // The child may have stopped this routine.
    if (state->done || !state->handle) return true;
  } else {
    bool ready = false;
    try {
      ready = Ready(*state, endOfFrame);
    } catch (...) {
      Log::Exception(std::current_exception(), "routine '" + state->name + "' wait");
      // The error is logged and not stored, so a parent waiting on this routine goes on as after a
      // normal end.
      RoutineHandle(state).Stop();
      return true;
    }
    if (!ready) return false;
  }
  ResumeOnce(*state);
  return state->done;
}

void Scheduler::RunFrameStep() {
  ++ticking_;
  // Routines started during the step land past this count and are first advanced in a later step.
  // The list can't shrink meanwhile, as Sweep does nothing while ticking_ is above 0.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto state = routines_[i];
    if (state->done) continue;
    if (OwnerGone(*state)) {
      RoutineHandle(state).Stop();
      continue;
    }
    Advance(state, false);
    if (state->done && state->error) {
      Log::Exception(state->error, "routine '" + state->name + "'");
      state->error = nullptr;
    }
  }
  const std::size_t calls = calls_.size();
  const double gameTime = engine_.GameTime();
  const double realTime = engine_.RealTime();
  for (std::size_t i = 0; i < calls; ++i) {
    auto call = calls_[i];
    if (call->finished) continue;
    if (call->hasOwner) {
      auto owner = call->owner.lock();
      if (!owner || static_cast<const Component*>(call->ownerKey)->IsDestroyed()) {
        call->finished = true;
        continue;
      }
    }
    if (engine_.FrameNumber() <= call->frame) continue;
    if (!call->nextFrame) {
      const double now = call->time == TimeKind::Game ? gameTime : realTime;
      if (now < call->due) continue;
    }
    // Marked before it runs, so a call that throws isn't tried again and IsScheduled is false
    // inside it.
    call->finished = true;
    try {
      call->call();
    } catch (...) {
      Log::Exception(std::current_exception(), "delayed call '" + call->name + "'");
    }
  }
  --ticking_;
  Sweep();
}

void Scheduler::RunEndOfFrameStep() {
  ++ticking_;
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto state = routines_[i];
    // A routine whose owner is gone is only skipped here; the next RunFrameStep stops it.
    if (state->done || OwnerGone(*state)) continue;
    Advance(state, true);
    if (state->done && state->error) {
      Log::Exception(state->error, "routine '" + state->name + "'");
      state->error = nullptr;
    }
  }
  --ticking_;
  Sweep();
}

void Scheduler::Sweep() {
  if (ticking_ > 0) return;
  std::erase_if(routines_, [](const auto& state) { return state->done || state->stopped; });
  std::erase_if(calls_, [](const auto& call) { return call->finished; });
}

void Scheduler::StopRoutines(const Component& owner, std::string_view name) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    auto state = routines_[i];
    if (state->ownerKey == &owner && state->name == name) RoutineHandle(state).Stop();
  }
  Sweep();
}

void Scheduler::StopRoutinesOf(const Component& owner) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    auto state = routines_[i];
    if (state->ownerKey == &owner) RoutineHandle(state).Stop();
  }
  Sweep();
}

void Scheduler::StopAll() {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    auto state = routines_[i];
    RoutineHandle(state).Stop();
  }
  Sweep();
}

// Counts top-level routines; nested ones aren't in the list.
std::size_t Scheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                [](auto& s) { return !s->done && !s->stopped; }));
}

DelayedCall Scheduler::Invoke(std::function<void()> call, double seconds, const Component* owner,
                              std::string name, TimeKind time) {
  auto state = std::make_shared<DelayedCall::State>();
  state->call = std::move(call);
  state->time = time;
  state->frame = engine_.FrameNumber();
  state->due = (time == TimeKind::Game ? engine_.GameTime() : engine_.RealTime()) + seconds;
  state->name = std::move(name);
  if (owner) {
    state->owner = std::static_pointer_cast<const void>(owner->shared_from_this());
    state->ownerKey = owner;
    state->hasOwner = true;
  }
  calls_.push_back(state);
  return DelayedCall(state);
}

DelayedCall Scheduler::CallNextFrame(std::function<void()> call, const Component* owner) {
  auto made = Invoke(std::move(call), 0, owner);
  // This is the entry Invoke just appended. With nextFrame set its due time isn't looked at, so
  // the call comes even if game time stands still.
  calls_.back()->nextFrame = true;
  return made;
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const auto& call) {
    return !call->finished && call->ownerKey == &owner && call->name == name;
  });
}

bool Scheduler::IsInvoking(const Component& owner) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const auto& call) { return !call->finished && call->ownerKey == &owner; });
}

// Marks the calls without erasing them, so a delayed call may cancel others while RunFrameStep
// walks the list.
void Scheduler::CancelInvoke(const Component& owner, std::string_view name) {
  for (auto& call : calls_) {
    if (call->ownerKey == &owner && call->name == name) call->finished = true;
  }
}

void Scheduler::CancelInvokes(const Component& owner) {
  for (auto& call : calls_) {
    if (call->ownerKey == &owner) call->finished = true;
  }
}

}  // namespace qm::engine
