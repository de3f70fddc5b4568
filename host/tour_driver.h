#pragma once

// The tour's simulated player: frames at 60 Hz on real time, finds objects by path, and drives
// the UI through injected pointer and key events, as a person would. Each step prints one line
// on standard output. Main thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "host/host_options.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input_event.h"

namespace qm::engine {
class Engine;
class GameObject;
}  // namespace qm::engine

namespace qm::host {

class CairoPainter;
class StopSignals;

inline constexpr int kTourWidth = 720;
inline constexpr int kTourHeight = 1280;

// SIGINT or SIGTERM during the tour: it ends where it is, and the host ends in good order.
struct TourStopped {};

class TourDriver {
 public:
  TourDriver(engine::Engine& engine, CairoPainter& painter, const HostOptions& options,
             StopSignals& stop)
      : engine_(engine), painter_(painter), options_(options), stop_(stop) {}

  engine::Engine& Engine() { return engine_; }
  const HostOptions& Options() const { return options_; }

  // Frames at 60 Hz: the app's downloads and timers run on real time. Throws `TourStopped` when
  // a stop signal came.
  void Frames(int count);
  // Frames until `done` answers true; false after `limit` or when the app asked to quit.
  bool RunUntil(std::chrono::seconds limit, const std::function<bool()>& done);

  // Throws `MissingObjectError` when there is no such object.
  engine::GameObject& Find(const std::string& path);
  // The text of the `Text` at `path`; throws when there is none.
  std::string TextAt(const std::string& path);
  ui::Point Centre(const std::string& path);

  void Click(const std::string& path);
  // A press at `from`, `steps` moves to `to` and the release. With `settled`, the finger rests
  // at `to` before it lifts until `settled` answers true (two seconds at most), as a person does
  // who wants a scroll view to stop where it was dragged to rather than glide on.
  void Drag(ui::Point from, ui::Point to, int steps = 10,
            const std::function<bool()>& settled = {});
  // Typed into the selected field, as an input method commits it.
  void Type(const std::string& text);
  // A key press and release.
  void Key(ui::Key key, bool shift = false);

  // A PNG of the screen as it is, when `--screenshots` names a folder.
  void Screenshot(const std::string& name);
  // A PNG of the screen for a step that reads the picture itself: in the `--screenshots` folder,
  // else in the temporary folder. Its file.
  std::filesystem::path Picture(const std::string& name);

  // Runs one step, printing one line; false when it failed.
  bool Step(const std::string& title, const std::function<void()>& step);

 private:
  void Pointer(ui::PointerPhase phase, ui::Point at);

  engine::Engine& engine_;
  CairoPainter& painter_;
  const HostOptions& options_;
  StopSignals& stop_;
  int number_ = 0;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

// Throws with `what` when `condition` does not hold; the step reports it.
void Expect(bool condition, const std::string& what);

}  // namespace qm::host
