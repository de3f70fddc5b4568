#include "host/host_app.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "host/cairo_frame_painter.h"
#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "host/sdl_clipboard.h"
#include "host/sdl_window.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/texture.h"
#include "platform/ui/ui_system.h"

namespace qm::host {
namespace {

constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);
constexpr int kTourWidth = 720;
constexpr int kTourHeight = 1280;
const ui::Color kBackdrop = ui::Color::Rgba(0xEE, 0xF1, 0xF6);

std::filesystem::path ResourceFolder() {
  return QM_RESOURCE_DIR;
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
  ~StopSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  bool Pending() {
    timespec zero{0, 0};
    return sigtimedwait(&set_, nullptr, &zero) > 0;
  }

 private:
  sigset_t set_;
  sigset_t previous_;
};

// Drives the UI as a player would, through injected pointer and key events.
class TourDriver {
 public:
  TourDriver(engine::Engine& engine, CairoPainter& painter, const HostOptions& options)
      : engine_(engine), painter_(painter), options_(options) {}

  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      engine_.Frame();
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
  int number_ = 0;
};

void Expect(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

int RunTour(engine::Engine& engine, CairoPainter& painter, const HostOptions& options) {
  ui::UiSystem::Current().SetScreenSize(kTourWidth, kTourHeight);
  TourDriver tour(engine, painter, options);
  bool ok = true;
  const std::string root = "Fixture(Clone)/Card/";
  ok &= tour.Step("the fixture screen shows every widget", [&] {
    // The raw image shows a texture made by code: a code-like pattern of 21 x 21 cells.
    auto texture = std::make_shared<ui::Texture>(21, 21);
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 21; ++x) {
        const bool finder = (x < 7 && y > 13) || (x > 13 && y > 13) || (x < 7 && y < 7);
        const bool ring =
            finder && ((x % 14) % 6 == 0 || (y % 14) % 6 == 0 ||
                       ((x % 14) >= 2 && (x % 14) <= 4 && (y % 14) >= 2 && (y % 14) <= 4));
        const bool on = finder ? ring : ((x * 7 + y * 13 + x * y) % 3 == 0);
        texture->SetPixel(x, y,
                          on ? ui::Color32{27, 34, 48, 255} : ui::Color32{255, 255, 255, 255});
      }
    }
    texture->Apply();
    tour.Find(root + "Codes/Qr").GetComponent<ui::RawImage>()->SetTexture(texture);
    tour.Frames(2);
    tour.Screenshot("01-fixture");
  });
  ok &= tour.Step("typing a phone number into the account field", [&] {
    tour.Click(root + "Account");
    tour.Type("138a0013");
    const auto& text = tour.Find(root + "Account").GetComponent<ui::InputField>()->GetText();
    Expect(text == "1380013", "the field holds \"" + text + "\"");
    tour.Screenshot("02-typing");
  });
  ok &= tour.Step("choosing Tiếng Việt in the language drop-down", [&] {
    tour.Click(root + "Language");
    auto* dropdown = tour.Find(root + "Language").GetComponent<ui::Dropdown>();
    Expect(dropdown->IsExpanded(), "the list did not open");
    tour.Screenshot("03-dropdown");
    tour.Click(root + "Language/Dropdown List/Viewport/Content/Item 2: Tiếng Việt");
    Expect(dropdown->Value() == 2, "the value is " + std::to_string(dropdown->Value()));
    tour.Frames(1);
    Expect(!dropdown->IsExpanded(), "the list stayed open");
  });
  ok &= tour.Step("dragging the slider and scrolling the news", [&] {
    auto* slider = tour.Find(root + "Volume").GetComponent<ui::Slider>();
    const auto track = ui::RectOf(tour.Find(root + "Volume/Fill Area"))->ScreenRect();
    const float y = track.y + track.height / 2;
    tour.Drag({track.x + track.width * 0.6f, y}, {track.x + track.width * 0.9f, y});
    Expect(slider->Value() == 90, "the slider shows " + std::to_string(slider->Value()));
    auto* news = tour.Find(root + "News").GetComponent<ui::ScrollRect>();
    const auto centre = tour.Centre(root + "News");
    tour.Drag(centre, {centre.x, centre.y - 300});
    tour.Frames(30);
    Expect(news->VerticalNormalizedPosition() < 0.5f, "the news did not scroll");
    tour.Screenshot("04-scrolled");
  });
  ok &= tour.Step("pressing the login button", [&] {
    int clicks = 0;
    auto token =
        tour.Find(root + "Buttons/Login").GetComponent<ui::Button>()->OnClick().AddListener([&] {
          ++clicks;
        });
    tour.Click(root + "Buttons/Login");
    Expect(clicks == 1, "the button ran " + std::to_string(clicks) + " times");
    tour.Screenshot("05-after");
  });
  ok &= tour.Step("a dialog whose button closes it", [&] {
    auto& dialog = engine::Templates::Current().Instantiate("ui/dialog");
    dialog.Find("Panel/Title")->GetComponent<ui::Text>()->SetText("实名认证 · Xác minh danh tính");
    dialog.Find("Panel/Message")
        ->GetComponent<ui::Text>()
        ->SetText(
            "根据国家规定，游戏用户需要进行实名认证。 Players must verify their identity before "
            "playing. "
            "Người chơi cần xác minh danh tính trước khi chơi.");
    dialog.Find("Panel/Buttons/Cancel/Text")->GetComponent<ui::Text>()->SetText("稍后 · Để sau");
    dialog.Find("Panel/Buttons/Confirm/Text")
        ->GetComponent<ui::Text>()
        ->SetText("去认证 · Xác minh");
    const engine::Handle<engine::GameObject> handle(dialog);
    // The button destroys its own window inside its click.
    dialog.Find("Panel/Buttons/Confirm")
        ->GetComponent<ui::Button>()
        ->OnClick()
        .AddListener([handle] {
          if (auto* window = handle.TryGet()) window->Destroy();
        })
        .Detach();
    tour.Frames(2);
    tour.Screenshot("06-dialog");
    const std::string path = dialog.Name() + "/Panel/Buttons/Confirm";
    tour.Click(path);
    tour.Frames(1);
    Expect(!handle.IsAlive(), "the dialog is still there");
  });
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
  int status = 0;
  try {
    Runtime runtime({device});
    auto shaperOwner = std::make_unique<PangoTextShaper>();
    PangoTextShaper& shaper = *shaperOwner;
    runtime.Set<ui::TextShaperPort>(std::make_unique<ui::TextShaperPort>(std::move(shaperOwner)));
    CairoPainter painter(ResourceFolder(), shaper);
    runtime.Set<ui::FramePainterPort>(
        std::make_unique<ui::FramePainterPort>(std::make_unique<CairoFramePainter>(painter)));
    auto& engine = runtime.Get<engine::Engine>();
    ui::InstallUi(ResourceFolder());
    engine.RegisterScene(
        "Fixture", [](engine::Scene&) { engine::Templates::Current().Instantiate("ui/fixture"); });
    engine.Start("Fixture");

    const bool window = !options.headless && !options.tour && SdlWindow::DisplayAvailable();
    if (options.tour || (!options.headless && !window)) {
      status = RunTour(engine, painter, options);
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
