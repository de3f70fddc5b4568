#include "host/host_app.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "app/app.h"
#include "consent/privacy_sum_window.h"
#include "host/cairo_frame_painter.h"
#include "host/cairo_painter.h"
#include "host/developer_console.h"
#include "host/pango_text_shaper.h"
#include "host/sandbox_phone.h"
#include "host/sdl_clipboard.h"
#include "host/sdl_window.h"
#include "launcher/loading/progress_listener.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace qm::host {
namespace {

constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);
constexpr int kTourWidth = 720;
constexpr int kTourHeight = 1280;
const ui::Color kBackdrop = ui::Color::Rgba(0xEE, 0xF1, 0xF6);

// The app's resources as the build packs them: the project's resources and the build's
// "buildInfo".
std::filesystem::path ResourceFolder() {
  return std::filesystem::path(QM_APP_DIR) / "resources";
}

// SIGINT and SIGTERM end the host in good order; they are read between frames, not handled.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  // A stop that comes while the host ends is taken as read: it would end the process on the way
  // out once the mask is back.
  ~StopSignals() {
    while (Pending()) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  bool Pending() {
    timespec zero{0, 0};
    return sigtimedwait(&set_, nullptr, &zero) > 0;
  }

 private:
  sigset_t set_;
  sigset_t previous_;
};

// SIGINT or SIGTERM during the tour: it ends where it is, and the host ends in good order.
struct TourStopped {};

// Drives the UI as a player would, through injected pointer and key events.
class TourDriver {
 public:
  TourDriver(engine::Engine& engine, CairoPainter& painter, const HostOptions& options,
             StopSignals& stop)
      : engine_(engine), painter_(painter), options_(options), stop_(stop) {}

  // Frames at 60 Hz: the app's downloads and timers run on real time. Throws `TourStopped` when
  // a stop signal came.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (stop_.Pending()) throw TourStopped{};
      engine_.Frame();
      next_ += kFrame;
      std::this_thread::sleep_until(next_);
    }
  }

  // Frames until `done` answers true; false after `limit`.
  bool RunUntil(std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end || engine_.QuitRequested()) return false;
      Frames(1);
    }
    return true;
  }

  engine::GameObject& Find(const std::string& path) {
    auto* object = engine_.Find(path);
    if (!object) throw MissingObjectError("the tour finds no \"" + path + "\"");
    return *object;
  }

  ui::Point Centre(const std::string& path) {
    auto& ui = ui::UiSystem::Current();
    ui.UpdateLayout();
    const auto* rect = ui::RectOf(Find(path));
    if (!rect) throw MissingObjectError("\"" + path + "\" has no rectangle");
    const auto screen = rect->ScreenRect();
    return {screen.x + screen.width / 2, screen.y + screen.height / 2};
  }

  void Click(const std::string& path) {
    const auto at = Centre(path);
    Pointer(ui::PointerPhase::Down, at);
    Frames(1);
    Pointer(ui::PointerPhase::Up, at);
    Frames(1);
  }

  void Drag(ui::Point from, ui::Point to, int steps = 10) {
    Pointer(ui::PointerPhase::Down, from);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      Pointer(ui::PointerPhase::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      Frames(1);
    }
    Pointer(ui::PointerPhase::Up, to);
    Frames(1);
  }

  void Type(const std::string& text) {
    ui::UiSystem::Current().Dispatch(ui::TextInput{text});
    Frames(1);
  }

  void Screenshot(const std::string& name) {
    if (!options_.screenshots) return;
    ui::DrawList list;
    ui::UiSystem::Current().BuildDrawList(list);
    const auto file = *options_.screenshots / (name + ".png");
    painter_.WritePng(list, kTourWidth, kTourHeight, file, kBackdrop);
    Log::Info("tour: wrote " + file.string());
  }

  // Runs one step, printing one line; false when it failed.
  bool Step(const std::string& title, const std::function<void()>& step) {
    ++number_;
    try {
      step();
      std::printf("step %d: %s: ok\n", number_, title.c_str());
      std::fflush(stdout);
      return true;
    } catch (const std::exception& error) {
      std::printf("step %d: %s: FAILED: %s\n", number_, title.c_str(), error.what());
      std::fflush(stdout);
      return false;
    }
  }

 private:
  void Pointer(ui::PointerPhase phase, ui::Point at) {
    ui::PointerInput input;
    input.phase = phase;
    input.position = at;
    ui::UiSystem::Current().Dispatch(input);
  }

  engine::Engine& engine_;
  CairoPainter& painter_;
  const HostOptions& options_;
  StopSignals& stop_;
  int number_ = 0;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

void Expect(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

const std::string kLoading = "Loading(Clone)";
const std::string kMenu = "Orvane(Clone)";

std::string TextAt(TourDriver& tour, const std::string& path) {
  auto* text = tour.Find(path).GetComponent<ui::Text>();
  if (!text) throw MissingObjectError("\"" + path + "\" has no text");
  return text->GetText();
}

// The simulated player: watches the loading screen until the game's menu replaces it, then uses
// the menu.
int RunTour(engine::Engine& engine, CairoPainter& painter, const HostOptions& options,
            const SandboxPhone& phone, StopSignals& stop) {
  ui::UiSystem::Current().SetScreenSize(kTourWidth, kTourHeight);
  TourDriver tour(engine, painter, options, stop);
  bool ok = true;
  try {
    ok &= tour.Step("the loading screen shows the start-up's progress", [&] {
      // Watched frame by frame until the game replaces it; the picture is taken while a download
      // or unpack line shows, else once the last line is up.
      std::set<int> steps;
      bool shot = false;
      tour.RunUntil(std::chrono::seconds(60), [&] {
        if (!engine.Find(kLoading)) return true;
        const auto* bar = tour.Find(kLoading + "/Progress/Bar").GetComponent<ui::Slider>();
        steps.insert(static_cast<int>(bar->Value() * 100));
        const auto* listener =
            tour.Find(kLoading + "/Progress").GetComponent<Builtin::Runtime::ProgressListener>();
        const bool counting =
            TextAt(tour, kLoading + "/Progress/Tips").find('%') != std::string::npos;
        if (!shot && (counting || listener->toValue >= 1)) {
          tour.Screenshot("01-loading");
          shot = true;
        }
        return false;
      });
      Expect(steps.size() >= 3, "the bar took " + std::to_string(steps.size()) + " positions");
    });
    ok &= tour.Step("the sample game's menu replaces the loading screen", [&] {
      const bool shown =
          tour.RunUntil(std::chrono::seconds(60), [&] { return engine.Find(kMenu) != nullptr; });
      Expect(shown, "no menu after a minute");
      tour.Frames(2);
      std::printf("  running: %s\n", TextAt(tour, kMenu + "/Card/Build").c_str());
      tour.Screenshot("02-menu");
    });
    if (const auto downloads = phone.PackageDownloads()) {
      ok &= tour.Step(phone.HadPackage() ? "a kept package is not downloaded again"
                                         : "the newer package is downloaded once",
                      [&] {
                        const std::size_t expected = phone.HadPackage() ? 0 : 1;
                        Expect(*downloads == expected,
                               "the gateway served " + std::to_string(*downloads) + " downloads");
                      });
    }
    ok &= tour.Step("pressing Play", [&] {
      tour.Click(kMenu + "/Card/Items/Play");
      const auto status = TextAt(tour, kMenu + "/Card/Status");
      Expect(status.starts_with("The adventure begins"), "the status reads \"" + status + "\"");
      tour.Screenshot("03-play");
    });
    ok &= tour.Step("pressing About", [&] {
      tour.Click(kMenu + "/Card/Items/About");
      const auto status = TextAt(tour, kMenu + "/Card/Status");
      Expect(status.find("SDK ready") != std::string::npos, "the status reads \"" + status + "\"");
    });
    ok &= tour.Step("the agreements, where the distribution asks for consent", [&] {
      tour.Click(kMenu + "/Card/Items/Agreements");
      tour.Frames(2);
      auto* window = Quillmarsh::Privacy::PrivacySumWindow::TryInstance();
      if (!window) {
        const auto status = TextAt(tour, kMenu + "/Card/Status");
        Expect(status == "No agreements to show here", "the status reads \"" + status + "\"");
        return;
      }
      const engine::Handle<engine::GameObject> shown(window->Owner());
      tour.Screenshot("04-agreements");
      tour.Click(window->Owner().Path() + "/bg/close");
      tour.Frames(2);
      Expect(!shown.IsAlive(), "the window stayed open");
      const auto status = TextAt(tour, kMenu + "/Card/Status");
      Expect(status == "Agreements closed", "the status reads \"" + status + "\"");
    });
  } catch (const TourStopped&) {
    std::printf("tour: stopped\n");
    std::fflush(stdout);
  }
  return ok ? 0 : 1;
}

int RunWindow(engine::Engine& engine, CairoPainter& painter, const HostOptions& options,
              StopSignals& stop) {
  SdlWindow window("Quillmarsh", 540, 960);
  auto& runtime = Runtime::Current();
  runtime.Set<ui::ClipboardPort>(
      std::make_unique<ui::ClipboardPort>(ui::ClipboardPort{std::make_unique<SdlClipboard>()}));
  auto& ui = ui::UiSystem::Current();
  auto& device = engine::DevicePort::Current();
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  std::uint64_t painted = 0;
  engine::ScreenSize shown{};
  ui::DrawList list;
  while (true) {
    if (!window.Poll([&](const ui::InputEvent& event) { ui.Dispatch(event); })) break;
    if (stop.Pending() || engine.QuitRequested()) break;
    if (options.quitAfter && std::chrono::steady_clock::now() - start >=
                                 std::chrono::duration<double>(*options.quitAfter)) {
      break;
    }
    // The window's size is the phone's screen; when the game turns the phone, the window turns.
    const engine::ScreenSize size{window.Width(), window.Height()};
    if (size != shown) {
      ui.SetScreenSize(static_cast<float>(size.width), static_cast<float>(size.height));
      shown = size;
    } else if (const auto screen = device.Screen();
               (screen.width > screen.height) != (size.width > size.height)) {
      window.Turn();
    }
    engine.Frame();
    // Repaint only when the UI or the window changed.
    ui.UpdateLayout();
    if (ui.Revision() != painted || window.NeedsRepaint()) {
      // The input method's candidates open beside the field being edited.
      if (auto* selected = ui.Events().Selected();
          selected && selected->GetComponent<ui::InputField>()) {
        if (const auto* rect = ui::RectOf(*selected)) {
          const auto at = rect->ScreenRect();
          window.SetTextInputRect(static_cast<int>(at.x), static_cast<int>(at.y),
                                  static_cast<int>(at.width), static_cast<int>(at.height));
        }
      }
      ui.BuildDrawList(list);
      painter.Paint(window.BeginPaint(), list, kBackdrop);
      window.Present();
      painted = ui.Revision();
    }
    next += kFrame;
    std::this_thread::sleep_until(next);
  }
  return 0;
}

int RunHeadless(engine::Engine& engine, const HostOptions& options, StopSignals& stop) {
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  while (!stop.Pending() && !engine.QuitRequested()) {
    if (options.quitAfter && std::chrono::steady_clock::now() - start >=
                                 std::chrono::duration<double>(*options.quitAfter))
      break;
    engine.Frame();
    next += kFrame;
    std::this_thread::sleep_until(next);
  }
  return 0;
}

}  // namespace

int RunHost(const HostOptions& options) {
  StopSignals stop;
  std::filesystem::path device = options.device;
  if (device.empty()) {
    // One phone for every run from anywhere: below the user's data folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = data && *data ? std::filesystem::path(data)
                                       : home && *home
                                           ? std::filesystem::path(home) / ".local" / "share"
                                           : std::filesystem::current_path();
    device = base / "quillmarsh-host" / "device";
  }
  std::error_code code;
  std::filesystem::create_directories(device, code);
  // The gateway starts first and stops last: requests of the runtime may still be under way
  // while it ends.
  std::unique_ptr<SandboxPhone> phoneOwner;
  try {
    phoneOwner = std::make_unique<SandboxPhone>(options, device);
  } catch (const std::exception& error) {
    // A settings file that the settings refuse is a bad option; the message names the file.
    std::fprintf(stderr, "quillmarsh-host: %s\n", error.what());
    return 2;
  }
  SandboxPhone& phone = *phoneOwner;
  int status = 0;
  try {
    Runtime runtime({device});
    auto shaperOwner = std::make_unique<PangoTextShaper>();
    PangoTextShaper& shaper = *shaperOwner;
    runtime.Set<ui::TextShaperPort>(std::make_unique<ui::TextShaperPort>(std::move(shaperOwner)));
    CairoPainter painter(ResourceFolder(), shaper);
    runtime.Set<ui::FramePainterPort>(
        std::make_unique<ui::FramePainterPort>(std::make_unique<CairoFramePainter>(painter)));
    phone.SupplyPorts(runtime);
    app::Install(runtime, {.settings = phone.AppSettings(), .resources = ResourceFolder()});
    phone.InstallPackage();
    auto& engine = runtime.Get<engine::Engine>();
    app::Start(runtime);
    phone.AfterStart();
    // Developer commands typed on standard input; they run once the distribution allows remote
    // debugging.
    StartDeveloperConsole(runtime);

    const bool window = !options.headless && !options.tour && SdlWindow::DisplayAvailable();
    if (options.tour || (!options.headless && !window)) {
      status = RunTour(engine, painter, options, phone, stop);
    } else if (window) {
      status = RunWindow(engine, painter, options, stop);
    } else {
      status = RunHeadless(engine, options, stop);
    }
    engine.Quit();
    engine.Stop();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillmarsh-host: %s\n", error.what());
    return 1;
  }
  return status;
}

}  // namespace qm::host
