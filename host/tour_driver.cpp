#include "host/tour_driver.h"

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "host/cairo_painter.h"
#include "host/stop_signals.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/log_line.h"
#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace qm::host {
namespace {

constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);

}  // namespace

void TourDriver::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    if (stop_.Pending()) throw TourStopped{};
    engine_.Frame();
    next_ += kFrame;
    std::this_thread::sleep_until(next_);
  }
}

bool TourDriver::RunUntil(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end || engine_.QuitRequested()) return false;
    Frames(1);
  }
  return true;
}

engine::GameObject& TourDriver::Find(const std::string& path) {
  auto* object = engine_.Find(path);
  if (!object) throw MissingObjectError("the tour finds no \"" + path + "\"");
  return *object;
}

std::string TourDriver::TextAt(const std::string& path) {
  auto* text = Find(path).GetComponent<ui::Text>();
  if (!text) throw MissingObjectError("\"" + path + "\" has no text");
  return text->GetText();
}

ui::Point TourDriver::Centre(const std::string& path) {
  auto& ui = ui::UiSystem::Current();
  ui.UpdateLayout();
  const auto* rect = ui::RectOf(Find(path));
  if (!rect) throw MissingObjectError("\"" + path + "\" has no rectangle");
  const auto screen = rect->ScreenRect();
  return {screen.x + screen.width / 2, screen.y + screen.height / 2};
}

void TourDriver::Click(const std::string& path) {
  const auto at = Centre(path);
  Pointer(ui::PointerPhase::Down, at);
  Frames(1);
  Pointer(ui::PointerPhase::Up, at);
  Frames(1);
}

void TourDriver::Drag(ui::Point from, ui::Point to, int steps,
                      const std::function<bool()>& settled) {
  Pointer(ui::PointerPhase::Down, from);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    Pointer(ui::PointerPhase::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    Frames(1);
  }
  if (settled) RunUntil(std::chrono::seconds(2), settled);
  Pointer(ui::PointerPhase::Up, to);
  Frames(1);
}

void TourDriver::Type(const std::string& text) {
  ui::UiSystem::Current().Dispatch(ui::TextInput{text});
  Frames(1);
}

void TourDriver::Key(ui::Key key, bool shift) {
  ui::UiSystem::Current().Dispatch(ui::KeyInput{key, shift});
  Frames(1);
}

void TourDriver::Screenshot(const std::string& name) {
  if (!options_.screenshots) return;
  ui::DrawList list;
  ui::UiSystem::Current().BuildDrawList(list);
  const auto file = *options_.screenshots / (name + ".png");
  painter_.WritePng(list, kTourWidth, kTourHeight, file, kBackdrop);
  Log::Info("tour: wrote " + file.string());
}

std::filesystem::path TourDriver::Picture(const std::string& name) {
  const auto file = options_.screenshots ? *options_.screenshots / (name + ".png")
                                         : std::filesystem::temp_directory_path() /
                                               ("quillmarsh-tour-" + name + ".png");
  ui::DrawList list;
  ui::UiSystem::Current().BuildDrawList(list);
  painter_.WritePng(list, kTourWidth, kTourHeight, file, kBackdrop);
  Log::Info("tour: wrote " + file.string());
  return file;
}

bool TourDriver::Step(const std::string& title, const std::function<void()>& step) {
  ++number_;
  try {
    step();
    std::printf("step %d: %s: ok\n", number_, title.c_str());
    std::fflush(stdout);
    return true;
  } catch (const std::exception& error) {
    std::printf("step %d: %s: FAILED: %s\n", number_, title.c_str(),
                qm::OneLogLine(error.what()).c_str());
    std::fflush(stdout);
    return false;
  }
}

void TourDriver::Pointer(ui::PointerPhase phase, ui::Point at) {
  ui::PointerInput input;
  input.phase = phase;
  input.position = at;
  ui::UiSystem::Current().Dispatch(input);
}

void Expect(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

}  // namespace qm::host
