#include "host/host_app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/app.h"
#include "host/cairo_frame_painter.h"
#include "host/cairo_painter.h"
#include "host/developer_console.h"
#include "host/pango_text_shaper.h"
#include "host/sandbox_phone.h"
#include "host/sdl_clipboard.h"
#include "host/sdl_window.h"
#include "host/stop_signals.h"
#include "host/tour.h"
#include "platform/base/console.h"
#include "platform/base/log_line.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_system.h"

namespace qm::host {
namespace {

constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);

// The app's resources as the build packs them: the project's resources and the build's
// "buildInfo".
std::filesystem::path ResourceFolder() {
  return std::filesystem::path(QM_APP_DIR) / "resources";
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
    std::fprintf(stderr, "quillmarsh-host: %s\n", qm::OneLogLine(error.what()).c_str());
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
    std::fprintf(stderr, "quillmarsh-host: %s\n", qm::OneLogLine(error.what()).c_str());
    return 1;
  }
  return status;
}

}  // namespace qm::host
