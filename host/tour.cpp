#include "host/tour.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "consent/privacy_sum_window.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "launcher/loading/progress_listener.h"
#include "platform/base/log_line.h"
#include "platform/engine/engine.h"
#include "platform/engine/handle.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

namespace qm::host {
namespace {

const std::string kLoading = "Loading(Clone)";

// The game's features in the order a player meets them.
constexpr FeatureTour kFeatureTours[] = {
    &AccountTour, &AccountUiTour, &MailTour, &RewardTour,
    &MessageTour, &MenuTour,      &ShopTour, &RealNameTour,
};

// From the first frame to the sample game's menu: the loading screen's progress, the menu, and
// whether the newer package came down once.
bool StartUpTour(TourDriver& tour, SandboxPhone& phone) {
  auto& engine = tour.Engine();
  bool ok = tour.Step("the loading screen shows the start-up's progress", [&] {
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
      const bool counting = tour.TextAt(kLoading + "/Progress/Tips").find('%') != std::string::npos;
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
    std::printf("  running: %s\n", qm::OneLogLine(tour.TextAt(kMenu + "/Card/Build")).c_str());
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
  return ok;
}

}  // namespace

bool MenuTour(TourDriver& tour, SandboxPhone&) {
  bool ok = tour.Step("pressing Play", [&] {
    tour.Click(kMenuItems + "Play");
    const auto status = tour.TextAt(kMenuStatus);
    Expect(status.starts_with("The adventure begins"), "the status reads \"" + status + "\"");
    tour.Screenshot("03-play");
  });
  ok &= tour.Step("pressing About", [&] {
    tour.Click(kMenuItems + "About");
    const auto status = tour.TextAt(kMenuStatus);
    Expect(status.find("SDK ready") != std::string::npos, "the status reads \"" + status + "\"");
  });
  ok &= tour.Step("the agreements, where the distribution asks for consent", [&] {
    tour.Click(kMenuItems + "Agreements");
    tour.Frames(2);
    auto* window = Quillmarsh::Privacy::PrivacySumWindow::TryInstance();
    if (!window) {
      const auto status = tour.TextAt(kMenuStatus);
      Expect(status == "No agreements to show here", "the status reads \"" + status + "\"");
      return;
    }
    const engine::Handle<engine::GameObject> shown(window->Owner());
    tour.Screenshot("04-agreements");
    tour.Click(window->Owner().Path() + "/bg/close");
    tour.Frames(2);
    Expect(!shown.IsAlive(), "the window stayed open");
    const auto status = tour.TextAt(kMenuStatus);
    Expect(status == "Agreements closed", "the status reads \"" + status + "\"");
  });
  return ok;
}

int RunTour(engine::Engine& engine, CairoPainter& painter, const HostOptions& options,
            SandboxPhone& phone, StopSignals& stop) {
  ui::UiSystem::Current().SetScreenSize(kTourWidth, kTourHeight);
  TourDriver tour(engine, painter, options, stop);
  bool ok = true;
  try {
    ok &= StartUpTour(tour, phone);
    for (const auto feature : kFeatureTours)
      ok &= feature(tour, phone);
  } catch (const TourStopped&) {
    std::printf("tour: stopped\n");
    std::fflush(stdout);
  }
  return ok ? 0 : 1;
}

}  // namespace qm::host
