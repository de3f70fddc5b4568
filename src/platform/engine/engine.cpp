/*
 * Runs the frame loop, keeps frame and fixed-step time, and decides when components come alive and
 * when objects die. Frame walks one HookList per Hook value, and Sync adds components to those
 * lists and takes them off as their flags change. Destruction has two halves: ScheduleDestroy
 * marks and queues at once, while DestroyPending runs the hooks and unlinks, at the end of Frame
 * or in Stop. Loading or unloading a scene only relinks lists and queues roots. Hooks can call
 * back into the engine, so state flags are set before the hooks run.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/async/main_thread.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/scheduler.h"
#include "platform/time/clock.h"

namespace qm::engine {
namespace {

// Fixed steps that a slow frame may owe are capped, so a stall does not snowball.
constexpr double kMaxFixedCatchUp = 1.0 / 3.0;

void RunBootHooks(const std::vector<std::function<void()>>& hooks, const char* what) {
  for (const auto& hook : hooks) {
    try {
      hook();
    } catch (...) {
      Log::Exception(std::current_exception(), what);
    }
  }
}

}  // namespace

Engine::Engine(Runtime& runtime)
    : runtime_(runtime),
      clock_(runtime.Get<Clock>()),
      queue_(runtime.Get<MainThreadQueue>()),
      scheduler_(std::make_unique<Scheduler>(*this)),
      active_(std::make_shared<Scene>("Startup")),
      kept_(std::make_shared<Scene>("KeptAcrossLoads")) {
  for (std::size_t i = 0; i < kListedHooks; ++i)
    hooks_.emplace_back(static_cast<Hook>(i));
  // The kept scene must stay last, because LoadScene inserts new scenes just before the end.
  scenes_ = {active_, kept_};
  startup_ = active_;
  lastFrameReal_ = RealTime();
}

Engine::~Engine() {
  Stop();
}

Engine& Engine::Current() {
  return Slot<Engine>();
}

void Engine::Stop() {
  if (stopping_) return;
  stopping_ = true;
  Quit();
  scheduler_->StopAll();
  for (const auto& scene : scenes_) {
    // ScheduleDestroy only marks and queues, so roots_ does not change while it is walked here.
    for (const auto& root : scene->roots_)
      ScheduleDestroy(*root);
  }
  DestroyPending();
  // Hooks run by DestroyPending may have started routines or delayed calls again.
  scheduler_->StopAll();
}

// --- Boot and frames

void Engine::OnBeforeSplash(std::function<void()> hook) {
  beforeSplash_.push_back(std::move(hook));
}

void Engine::OnBeforeFirstScene(std::function<void()> hook) {
  beforeFirstScene_.push_back(std::move(hook));
}

void Engine::OnAfterFirstScene(std::function<void()> hook) {
  afterFirstScene_.push_back(std::move(hook));
}

void Engine::Start(const std::string& firstScene) {
  if (started_) throw InvalidOperationError("the engine has started already");
  // Set before the hooks run, so a boot hook that calls Start gets the exception, which
  // RunBootHooks logs.
  started_ = true;
  RunBootHooks(beforeSplash_, "before-splash hook");
  RunBootHooks(beforeFirstScene_, "before-first-scene hook");
  // With an empty name no scene is built: the startup scene stays active and the after-first-scene
  // hooks still run.
  if (!firstScene.empty()) LoadScene(firstScene);
  RunBootHooks(afterFirstScene_, "after-first-scene hook");
}

void Engine::Frame() {
  if (inFrame_) throw InvalidOperationError("Frame() was called from inside a frame");
  if (!runtime_.IsMainThread()) throw InvalidOperationError("Frame() runs on the main thread only");
  inFrame_ = true;
  pastEndOfFrame_ = false;
  AdvanceTime();
  RunQueuedContinuations();
  RunStarts();
  RunFixedSteps();
  Walk(Hook::Update, &Component::OnUpdate, "OnUpdate");
  Walk(Hook::LateUpdate, &Component::OnLateUpdate, "OnLateUpdate");
  scheduler_->RunFrameStep();
  Walk(Hook::EndOfFrame, &Component::OnEndOfFrame, "OnEndOfFrame");
  scheduler_->RunEndOfFrameStep();
  pastEndOfFrame_ = true;
  DestroyPending();
  inFrame_ = false;
}

void Engine::AdvanceTime() {
  ++frameNumber_;
  const double now = RealTime();
  // A clock that steps back gives a zero delta, so game time never runs backwards.
  unscaledDeltaTime_ = std::max(0.0, now - lastFrameReal_);
  lastFrameReal_ = now;
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  unscaledTime_ += unscaledDeltaTime_;
  gameTime_ += deltaTime_;
}

void Engine::RunQueuedContinuations() {
  queue_.RunPending();
}

void Engine::RunStarts() {
  hooks_[static_cast<std::size_t>(Hook::Start)].ForEach([this](Component& component) {
    // Removed before the call, so OnStart is not repeated. A component disabled before its turn
    // was taken off by Sync, and is listed again when next enabled because started_ is still
    // false.
    hooks_[static_cast<std::size_t>(Hook::Start)].Remove(component);
    component.started_ = true;
    CallHook(component, &Component::OnStart, "OnStart");
  });
}

void Engine::RunFixedSteps() {
  // Example: game time 10 and fixed time 8 owe 2 seconds. Fixed time jumps to about 9.667, and
  // with a step of 0.02 the loop runs 16 steps, up to about 9.987. The remainder carries over; the
  // time jumped across is never stepped.
  if (gameTime_ - fixedTime_ > kMaxFixedCatchUp) fixedTime_ = gameTime_ - kMaxFixedCatchUp;
  // A small tolerance keeps the sum of many steps from missing one by rounding.
  while (fixedTime_ + fixedStep_ <= gameTime_ + 1e-9) {
    // Advanced before the walk, so GameTime() inside OnFixedStep gives the time at the step's end.
    fixedTime_ += fixedStep_;
    inFixedStep_ = true;
    Walk(Hook::FixedStep, &Component::OnFixedStep, "OnFixedStep");
    inFixedStep_ = false;
  }
}

void Engine::Walk(Hook hook, void (Component::*method)(), const char* what) {
  hooks_[static_cast<std::size_t>(hook)].ForEach(
      [&](Component& component) { CallHook(component, method, what); });
}

void Engine::CallHook(Component& component, void (Component::*hook)(), const char* what) {
  try {
    (component.*hook)();
  } catch (...) {
    Log::Exception(std::current_exception(), std::string(what) + " of " + component.TypeName());
  }
}

// --- Time

double Engine::RealTime() const {
  return clock_.SecondsSinceStart();
}

void Engine::SetTimeScale(double scale) {
  // The negated test refuses NaN as well, since NaN fails the comparison. At zero, game time
  // stands still while unscaled time goes on.
  if (!(scale >= 0)) throw ArgumentError("time scale must be zero or more");
  timeScale_ = scale;
}

void Engine::SetFixedStep(double seconds) {
  if (!(seconds > 0)) throw ArgumentError("fixed step must be more than zero seconds");
  fixedStep_ = seconds;
}

// --- Application state

void Engine::SetFocus(bool focused) {
  if (focused_ == focused) return;
  // Stored before the hooks run, so Focused() already gives the new value inside OnFocus.
  focused_ = focused;
  hooks_[static_cast<std::size_t>(Hook::Focus)].ForEach([&](Component& component) {
    try {
      component.OnFocus(focused);
    } catch (...) {
      Log::Exception(std::current_exception(), "OnFocus of " + component.TypeName());
    }
  });
}

void Engine::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  hooks_[static_cast<std::size_t>(Hook::Pause)].ForEach([&](Component& component) {
    try {
      component.OnPause(paused);
    } catch (...) {
      Log::Exception(std::current_exception(), "OnPause of " + component.TypeName());
    }
  });
}

void Engine::Quit() {
  if (quitDone_) return;
  // Set first, so a hook that calls Quit or Stop does not start a second walk. IsPlaying() is
  // already false inside OnQuit.
  quitDone_ = true;
  quitRequested_ = true;
  Walk(Hook::Quit, &Component::OnQuit, "OnQuit");
}

// --- Components

void Engine::Sync(Component& component) {
  GameObject* owner = component.owner_;
  if (!owner || component.destroyed_) return;
  // OnCreated needs only an active object, so it runs for a disabled component too. On an inactive
  // object it waits for a later Sync.
  if (!component.created_ && owner->ActiveInHierarchy() && !component.dying_) {
    component.created_ = true;
    CallHook(component, &Component::OnCreated, "OnCreated");
    if (component.owner_ != owner) return;
  }
  // Worked out after OnCreated, so a hook that disables the component there prevents OnEnabled.
  const bool wanted =
      component.created_ && component.enabled_ && owner->ActiveInHierarchy() && !component.dying_;
  if (wanted && !component.live_) {
    // Set before OnEnabled, so a nested Sync from the hook finds nothing to change.
    component.live_ = true;
    const HookMask hooks = component.type_->hooks;
    for (std::size_t i = 0; i < kListedHooks; ++i) {
      const auto hook = static_cast<Hook>(i);
      if (!(hooks & HookBit(hook))) continue;
      if (hook == Hook::Start && component.started_) continue;
      hooks_[i].Add(component);
    }
    // Start is always listed: it marks the component started even without an OnStart.
    if (!component.started_) hooks_[static_cast<std::size_t>(Hook::Start)].Add(component);
    CallHook(component, &Component::OnEnabled, "OnEnabled");
  } else if (!wanted && component.live_) {
    component.live_ = false;
    // Every list is swept instead of following the type's mask, because the Start list can hold a
    // component whose mask lacks that bit.
    for (auto& list : hooks_)
      list.Remove(component);
    CallHook(component, &Component::OnDisabled, "OnDisabled");
  }
}

// --- Destruction

void Engine::DoomTree(GameObject& object) {
  // The whole subtree is doomed at once, but ScheduleDestroy queues only its top object.
  object.doomed_ = true;
  for (auto& child : object.children_)
    DoomTree(*child);
}

void Engine::ScheduleDestroy(Object& object) {
  if (object.doomed_ || object.destroyed_) return;
  if (auto* tree = dynamic_cast<GameObject*>(&object)) {
    DoomTree(*tree);
  } else {
    object.doomed_ = true;
  }
  pendingDestroy_.push_back(object.shared_from_this());
}

void Engine::DestroyPending() {
  while (!pendingDestroy_.empty()) {
    // Swapping lets hooks queue more objects without disturbing the walk below; the loop then
    // takes those in another pass.
    destroying_.swap(pendingDestroy_);
    for (auto& object : destroying_)
      DestroyNow(*object);
    destroying_.clear();
  }
}

void Engine::DestroyNow(Object& object) {
  // A component queued after its owner is destroyed along with that owner, so its own entry has
  // nothing left to do.
  if (object.destroyed_) return;
  if (auto* tree = dynamic_cast<GameObject*>(&object)) {
    DestroyObject(*tree);
  } else {
    DestroyComponent(static_cast<Component&>(object));
  }
}

namespace {

// Sets no flag itself: it gathers the tree's components, parents before children, as shared
// pointers that keep them alive through the hooks.
void MarkDying(GameObject& object, std::vector<std::shared_ptr<Component>>& components) {
  for (auto* component : object.Components())
    components.push_back(std::static_pointer_cast<Component>(component->shared_from_this()));
  for (auto* child : object.Children())
    MarkDying(*child, components);
}

}  // namespace

void Engine::DestroyObject(GameObject& object) {
  auto keep = object.shared_from_this();
  const bool runHooks = !object.template_;
  std::vector<std::shared_ptr<Component>> components;
  MarkDying(object, components);
  // All are marked before the first hook runs, so Sync can neither create nor enable them, even if
  // a hook reactivates the tree.
  for (auto& component : components)
    component->dying_ = true;
  if (runHooks) {
    // Disable first (OnDisabled, routines end), then every component hears OnDestroyed.
    object.SetHierarchyFlags(false);
    object.SyncSubtree();
    for (auto& component : components) {
      scheduler_->StopRoutinesOf(*component);
      scheduler_->CancelInvokes(*component);
      // An earlier OnDestroyed may have replaced the transform, which marks the old one destroyed
      // at once.
      if (component->destroyed_) continue;
      CallHook(*component, &Component::OnDestroyed, "OnDestroyed");
    }
  }
  std::vector<GameObject*> trees;
  std::function<void(GameObject&)> mark = [&](GameObject& tree) {
    tree.destroyed_ = true;
    tree.doomed_ = true;
    for (auto& child : tree.children_)
      mark(*child);
  };
  mark(object);
  for (auto& component : components) {
    component->destroyed_ = true;
    component->doomed_ = true;
  }
  // Read before Detach clears it. Descendants stay linked to the object and are not detached one
  // by one.
  GameObject* parent = object.parent_;
  object.Detach();
  if (parent && !parent->destroyed_) parent->NotifyChildrenChanged();
}

void Engine::DestroyComponent(Component& component) {
  auto keep = component.shared_from_this();
  GameObject* owner = component.owner_;
  component.dying_ = true;
  // With dying_ set, Sync can only take the component down: a live one leaves the lists and hears
  // OnDisabled. This needs owner_ still set.
  Sync(component);
  scheduler_->StopRoutinesOf(component);
  scheduler_->CancelInvokes(component);
  if (owner && !owner->template_) CallHook(component, &Component::OnDestroyed, "OnDestroyed");
  component.destroyed_ = true;
  if (!owner) return;
  auto& list = owner->components_;
  std::erase_if(list, [&](const auto& held) { return held.get() == &component; });
  component.owner_ = nullptr;
}

std::shared_ptr<Scene> Engine::SceneForNewRoot() const {
  return active_;
}

// --- Scenes

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

Scene& Engine::LoadScene(const std::string& name, LoadMode mode) {
  auto builder = builders_.find(name);
  // Checked before anything changes, so an unknown name leaves the loaded scenes as they were.
  if (builder == builders_.end())
    throw ArgumentError("no scene named '" + name + "' is registered");
  auto scene = std::make_shared<Scene>(name);
  if (mode == LoadMode::Replace) {
    for (const auto& old : scenes_) {
      if (old == kept_) continue;
      old->loaded_ = false;
      if (old == startup_) {
        // What the boot hooks made before the first scene belongs to that scene.
        for (auto& root : old->roots_) {
          // Only roots carry scene_, so relinking them moves whole trees without running a hook.
          root->scene_ = scene;
          scene->roots_.push_back(std::move(root));
        }
        old->roots_.clear();
        continue;
      }
      for (const auto& root : old->roots_)
        ScheduleDestroy(*root);
    }
    scenes_ = {kept_};
    startup_.reset();
  }
  // Keeps the kept scene last: {A, kept} becomes {A, B, kept}.
  scenes_.insert(scenes_.end() - 1, scene);
  // Must come before the builder, because GameObject::Create puts objects without a parent into
  // the active scene.
  active_ = scene;
  try {
    builder->second(*scene);
  } catch (...) {
    Log::Exception(std::current_exception(), "building scene '" + name + "'");
  }
  return *scene;
}

void Engine::UnloadScene(const std::string& name) {
  auto found = std::find_if(scenes_.begin(), scenes_.end(),
                            [&](const auto& scene) { return scene->name_ == name; });
  if (found == scenes_.end() || *found == kept_) {
    throw ArgumentError("no loaded scene named '" + name + "'");
  }
  auto scene = *found;
  scenes_.erase(found);
  scene->loaded_ = false;
  for (const auto& root : scene->roots_)
    ScheduleDestroy(*root);
  if (active_ == scene) {
    // More than one entry means a scene besides the kept one remains. Unloading A from {A, kept}
    // leaves {kept}, so an empty scene goes in front to take new roots.
    if (scenes_.size() > 1) {
      active_ = scenes_.front();
    } else {
      active_ = std::make_shared<Scene>("Empty");
      scenes_.insert(scenes_.begin(), active_);
    }
  }
}

Scene* Engine::FindScene(std::string_view name) const {
  for (const auto& scene : scenes_) {
    if (scene->name_ == name) return scene.get();
  }
  return nullptr;
}

std::vector<Scene*> Engine::LoadedScenes() const {
  std::vector<Scene*> list;
  for (const auto& scene : scenes_)
    list.push_back(scene.get());
  return list;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> list;
  for (const auto& root : roots_) {
    if (!root->IsDoomed()) list.push_back(root.get());
  }
  return list;
}

// --- Lookups

GameObject* Engine::Find(std::string_view path) const {
  // A leading slash does not tie the name to a root: "/a" searches at any depth, like "a". A
  // trailing one does: "a/" matches roots only.
  while (!path.empty() && path.front() == '/')
    path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    GameObject* found = nullptr;
    VisitAll(false, [&](const GameObject& object) {
      if (object.Name() == path) found = const_cast<GameObject*>(&object);
      return found == nullptr;
    });
    return found;
  }
  const auto rootName = path.substr(0, slash);
  for (const auto& scene : scenes_) {
    for (const auto& root : scene->roots_) {
      if (root->IsDoomed() || root->Name() != rootName) continue;
      GameObject* found = root->Find(path.substr(slash + 1));
      // An inactive match does not end the search, since another root of the same name may hold an
      // active one.
      if (found && found->ActiveInHierarchy()) return found;
    }
  }
  return nullptr;
}

}  // namespace qm::engine
