#pragma once

// The small engine that hosts the game: it owns the scenes and their object trees, runs the
// components' hooks, routines and delayed calls, and keeps frame time. It is a Runtime slot
// (`Engine::Current()`). The embedder calls `Start` once and then `Frame()` once a frame, on the
// main thread; everything here is main-thread only unless a method says otherwise.
//
// Order within one `Frame()`:
//   1. time: frame number + 1, deltas from the runtime's clock (scaled by the time scale)
//   2. queued main-thread continuations (work posted from other threads)
//   3. OnStart of components enabled since the last frame
//   4. OnFixedStep, once per fixed step due (at most a third of a second's worth a frame)
//   5. OnUpdate
//   6. OnLateUpdate
//   7. routines and delayed calls that are due (next frame, seconds, awaited work)
//   8. OnEndOfFrame, then routines waiting for the end of the frame
//   9. deferred destruction: OnDisabled / OnDestroyed of everything destroyed this frame
// OnCreated / OnEnabled / OnDisabled run at once, inside the call that caused them.
// An idle frame allocates nothing, and its cost grows only with the components that have a
// per-frame hook. An exception escaping a hook is logged and the frame goes on.
//
// Boot, from `Start(firstScene)`: before-splash hooks, before-first-scene hooks, the first scene's
// builder (its objects' OnCreated / OnEnabled run inside it), after-first-scene hooks.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/hook_list.h"
#include "platform/engine/scene.h"

namespace qm {
class Runtime;
class Clock;
class MainThreadQueue;
}  // namespace qm

namespace qm::engine {

class Scheduler;

class Engine {
 public:
  explicit Engine(Runtime& runtime);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  // Runs the quit hooks if the app has not quit yet, then destroys every object.
  void Stop();

  // --- Boot and frames
  void OnBeforeSplash(std::function<void()> hook);
  void OnBeforeFirstScene(std::function<void()> hook);
  void OnAfterFirstScene(std::function<void()> hook);
  // Runs the boot hooks and loads `firstScene` (registered with `RegisterScene`).
  void Start(const std::string& firstScene);
  void Frame();
  bool InFrame() const { return inFrame_; }
  // True from the frame's end-of-frame step until the next frame begins.
  bool PastEndOfFrame() const { return pastEndOfFrame_; }
  bool IsPlaying() const { return !quitDone_; }

  // --- Time, in seconds
  std::int64_t FrameNumber() const { return frameNumber_; }
  double DeltaTime() const { return inFixedStep_ ? fixedStep_ * timeScale_ : deltaTime_; }
  double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled time of the current frame since start-up.
  double GameTime() const { return inFixedStep_ ? fixedTime_ : gameTime_; }
  double UnscaledTime() const { return unscaledTime_; }
  // Real time since start-up, read from the clock now: runs on in the background and between
  // frames, ignores the time scale.
  double RealTime() const;
  double TimeScale() const { return timeScale_; }
  void SetTimeScale(double scale);
  double FixedStep() const { return fixedStep_; }
  void SetFixedStep(double seconds);

  // --- Application state: the embedder reports focus and pause; the app asks to quit.
  void SetFocus(bool focused);
  bool Focused() const { return focused_; }
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // Asks the embedder to end the app; it sees `QuitRequested()` and calls `Quit()`.
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Runs OnQuit of every enabled component, once.
  void Quit();

  // --- Scenes
  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterScene(std::string name, SceneBuilder builder);
  enum class LoadMode { Replace, Add };
  // Replace: every loaded scene's objects are destroyed at the frame's end, save those kept
  // across loads (objects made before the first scene join it instead); the new scene becomes
  // active and its builder runs at once.
  Scene& LoadScene(const std::string& name, LoadMode mode = LoadMode::Replace);
  // Destroys the scene's objects at the frame's end; the scene is no longer listed.
  void UnloadScene(const std::string& name);
  Scene& ActiveScene() const { return *active_; }
  Scene& KeptScene() const { return *kept_; }
  Scene* FindScene(std::string_view name) const;
  std::vector<Scene*> LoadedScenes() const;

  // --- Lookups over loaded scenes (the kept one included); doomed objects are skipped.
  // "name": the first active object of that name at any depth; "a/b/c": from a root named "a".
  GameObject* Find(std::string_view path) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    VisitAll(includeInactive, [&](const GameObject& object) {
      found = object.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> found;
    VisitAll(includeInactive, [&](const GameObject& object) {
      for (T* component : object.GetComponents<T>())
        found.push_back(component);
      return true;
    });
    return found;
  }
  template <class F>
  void VisitAll(bool includeInactive, F&& visit) const {
    for (const auto& scene : scenes_) {
      for (std::size_t i = 0; i < scene->roots_.size(); ++i) {
        if (!scene->roots_[i]->VisitTree(includeInactive, visit)) return;
      }
    }
  }

  // --- Routines and delayed calls (routine.h, scheduler.h)
  Scheduler& GetScheduler() { return *scheduler_; }

  // --- Internal to the object model
  std::int32_t NextInstanceId() { return --lastInstanceId_; }
  void ScheduleDestroy(Object& object);
  // Brings a component's created / enabled state and its hook lists in line with its flags.
  void Sync(Component& component);
  std::shared_ptr<Scene> KeptSceneShared() const { return kept_; }
  void CallHook(Component& component, void (Component::*hook)(), const char* what);
  // Objects made inside `Templates` land here instead of a scene.
  std::shared_ptr<Scene> SceneForNewRoot() const;

 private:
  void AdvanceTime();
  void RunQueuedContinuations();
  void RunStarts();
  void RunFixedSteps();
  void Walk(Hook hook, void (Component::*method)(), const char* what);
  void DestroyPending();
  void DestroyNow(Object& object);
  void DestroyObject(GameObject& object);
  void DestroyComponent(Component& component);
  void DoomTree(GameObject& object);

  Runtime& runtime_;
  Clock& clock_;
  MainThreadQueue& queue_;
  std::vector<HookList> hooks_;
  std::unique_ptr<Scheduler> scheduler_;
  std::vector<std::shared_ptr<Object>> pendingDestroy_;
  std::vector<std::shared_ptr<Object>> destroying_;

  std::vector<std::function<void()>> beforeSplash_;
  std::vector<std::function<void()>> beforeFirstScene_;
  std::vector<std::function<void()>> afterFirstScene_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::vector<std::shared_ptr<Scene>> scenes_;  // loaded, the kept scene last
  std::shared_ptr<Scene> active_;
  std::shared_ptr<Scene> kept_;
  std::shared_ptr<Scene> startup_;  // until the first scene replaces it

  std::int32_t lastInstanceId_ = 0;
  std::int64_t frameNumber_ = 0;
  double lastFrameReal_ = 0;
  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double gameTime_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double timeScale_ = 1;
  double fixedStep_ = 0.02;
  bool inFixedStep_ = false;
  bool inFrame_ = false;
  bool pastEndOfFrame_ = false;
  bool started_ = false;
  bool focused_ = true;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
  bool stopping_ = false;
};

}  // namespace qm::engine
