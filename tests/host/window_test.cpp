/*
 * Sends X events to a real SDL window and checks that the widgets of a UI template react, then
 * checks which SDL video drivers count as a display. An event goes from XSendEvent through the
 * window's Poll to the UI system, and the frame after it is laid out, painted and presented, all
 * in Pump. The click and key helpers pump after each event they send, so a test can check the
 * outcome right after the call.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "host/sdl_window.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace qm::host {
namespace {

// Drives the real window through the X server: the events take the path a player's do.
// Needs a display: run under `xvfb-run -a`.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !SdlWindow::DisplayAvailable()) GTEST_SKIP() << "no display";
    auto shaper = std::make_unique<PangoTextShaper>();
    // The port takes ownership of the shaper, but the painter is built from the same one, so a
    // plain pointer to it is kept.
    shaper_ = shaper.get();
    runtime_.Get().Set<ui::TextShaperPort>(std::make_unique<ui::TextShaperPort>(std::move(shaper)));
    ui::InstallUi(testing::SourceFolder() / "resources");
    runtime_.Engine().RegisterScene("ui", [](engine::Scene&) {});
    runtime_.Engine().Start("ui");
    root_ = &engine::Templates::Current().Instantiate("ui/fixture");
    window_ = std::make_unique<SdlWindow>("Quillmarsh window test", 360, 640);
    painter_ = std::make_unique<CairoPainter>(testing::SourceFolder() / "resources", *shaper_);
    // A connection apart from SDL's own: the events come to the window from another client of the
    // server.
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    Pump(10);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp has skipped or failed, so the display may still
    // be null here.
    if (display_) XCloseDisplay(display_);
    window_.reset();
  }

  // Window events, a frame and a repaint, as the host's loop does them.
  void Pump(int frames = 3) {
    auto& ui = ui::UiSystem::Current();
    for (int i = 0; i < frames; ++i) {
      // XSync returns once the server has handled the requests sent so far. The short delay then
      // gives the event time to reach SDL's connection before Poll looks for it.
      XSync(display_, False);
      SDL_Delay(5);
      window_->Poll([&](const ui::InputEvent& event) { ui.Dispatch(event); });
      // Set again in each round and before the frame, because the events just polled may have
      // changed the window's size.
      ui.SetScreenSize(static_cast<float>(window_->Width()), static_cast<float>(window_->Height()));
      runtime_.Frame();
      ui::DrawList list;
      ui.BuildDrawList(list);
      painter_->Paint(window_->BeginPaint(), list, {1, 1, 1, 1});
      window_->Present();
    }
  }

  XEvent Base(int type) {
    XEvent event{};
    // These fields lie at the same place in the X event structures used here, so they stay valid
    // when the caller fills another member of the union.
    event.xany.type = type;
    event.xany.display = display_;
    event.xany.window = window_->NativeWindow();
    return event;
  }

  void ClickAt(ui::Point at) {
    const auto x = static_cast<int>(at.x);
    const auto y = static_cast<int>(at.y);
    // The pointer is moved in a round of its own, so the UI knows where it is before the button
    // goes down.
    XEvent motion = Base(MotionNotify);
    motion.xmotion.x = x;
    motion.xmotion.y = y;
    motion.xmotion.same_screen = True;
    motion.xmotion.root = DefaultRootWindow(display_);
    XSendEvent(display_, window_->NativeWindow(), True, PointerMotionMask, &motion);
    Pump(1);
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent button = Base(type);
      button.xbutton.x = x;
      button.xbutton.y = y;
      button.xbutton.button = Button1;
      button.xbutton.same_screen = True;
      button.xbutton.root = DefaultRootWindow(display_);
      // In X the state holds the buttons that were down just before the event: none for the press,
      // the first button for its release.
      if (type == ButtonRelease) button.xbutton.state = Button1Mask;
      XSendEvent(display_, window_->NativeWindow(), True,
                 type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &button);
      Pump(1);
    }
  }

  void Click(const std::string& path) {
    // The rectangle is read outside a frame, so the layout is brought up to date first. The click
    // goes to the middle: a box at x 20 with width 100 is hit at x 70.
    ui::UiSystem::Current().UpdateLayout();
    const auto rect = ui::RectOf(*root_->Find(path))->ScreenRect();
    ClickAt({rect.x + rect.width / 2, rect.y + rect.height / 2});
  }

  void Key(KeySym symbol) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent key = Base(type);
      // X key events carry keycodes, not symbols, so the server's keyboard map is asked. No
      // modifier is set, which suits only keys that need none.
      key.xkey.keycode = XKeysymToKeycode(display_, symbol);
      key.xkey.same_screen = True;
      key.xkey.root = DefaultRootWindow(display_);
      XSendEvent(display_, window_->NativeWindow(), True,
                 type == KeyPress ? KeyPressMask : KeyReleaseMask, &key);
      Pump(1);
    }
  }

  // Declared first and so destroyed last: the painter is built from a shaper that the runtime's
  // port owns.
  testing::EngineRuntime runtime_;
  PangoTextShaper* shaper_ = nullptr;
  engine::GameObject* root_ = nullptr;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<CairoPainter> painter_;
  Display* display_ = nullptr;
};

TEST_F(WindowTest, ClicksAndKeysThroughTheXServerReachTheWidgets) {
  ASSERT_NE(window_->NativeWindow(), 0u);
  EXPECT_EQ(window_->Width(), 360);
  auto& field = *root_->Find("Card/Account")->GetComponent<ui::InputField>();
  Click("Card/Account");
  ASSERT_TRUE(field.IsFocused());
  // The field goes through "1", "13", "1" and "18", so the one comparison covers both typing and
  // deleting.
  Key(XK_1);
  Key(XK_3);
  Key(XK_BackSpace);
  Key(XK_8);
  EXPECT_EQ(field.GetText(), "18");
  int clicks = 0;
  auto token =
      root_->Find("Card/Buttons/Login")->GetComponent<ui::Button>()->OnClick().AddListener([&] {
        ++clicks;
      });
  Click("Card/Buttons/Login");
  EXPECT_EQ(clicks, 1);
  if (const char* folder = std::getenv("QM_SCREENSHOTS"))
    window_->SaveScreenshot(std::string(folder) + "/window.png");
  // F2 turns the phone: the window becomes landscape and the UI follows.
  Key(XK_F2);
  // The window was made 360 by 640, so its width must become the old height. More rounds than
  // usual leave time for the resize to come back from the server.
  Pump(10);
  EXPECT_EQ(window_->Width(), 640);
  EXPECT_EQ(ui::UiSystem::Current().ScreenWidth(), 640);
  if (const char* folder = std::getenv("QM_SCREENSHOTS"))
    window_->SaveScreenshot(std::string(folder) + "/window-landscape.png");
}

// SDL picks its video driver once, as the video subsystem starts: each case is judged in a
// fresh process with its own environment. Without X or Wayland, SDL settles on "offscreen" by
// itself, and a window there shows nowhere.
TEST(DisplayAvailableTest, OnlyADriverThatShowsWindowsCountsAsADisplay) {
  // This style runs the test program anew for each case. The default style only forks, and the
  // child would inherit the SDL state of the window test before it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    const char* driver;  // SDL_VIDEODRIVER, or null for SDL's own choice
    bool keepDisplay;    // DISPLAY and WAYLAND_DISPLAY as the test found them
    bool display;
  };
  // The fourth case separates the driver from the server: DISPLAY is kept, but the named driver
  // shows nothing, so the expected exit code is 20.
  const Case cases[] = {
      {"no server", nullptr, false, false},
      {"offscreen driver", "offscreen", false, false},
      {"dummy driver", "dummy", false, false},
      {"offscreen driver beside a server", "offscreen", true, false},
      {"the test's X server", nullptr, true, true},
  };
  // Both codes differ from 0 and 1, so a child that ends in an ordinary way is not taken for an
  // answer.
  constexpr int kDisplay = 10;
  constexpr int kNoDisplay = 20;
  for (const auto& row : cases) {
    if (row.keepDisplay && !std::getenv("DISPLAY")) continue;
    // Called only in the child process, so its changes to the environment do not reach the next
    // case.
    const auto judge = [&row] {
      if (row.driver) {
        setenv("SDL_VIDEODRIVER", row.driver, 1);
      } else {
        unsetenv("SDL_VIDEODRIVER");
      }
      if (!row.keepDisplay) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
      }
      // Ends the child at once, without exit handlers or static destructors, so the exit code
      // carries nothing but the answer.
      std::_Exit(SdlWindow::DisplayAvailable() ? kDisplay : kNoDisplay);
    };
    EXPECT_EXIT(judge(), ::testing::ExitedWithCode(row.display ? kDisplay : kNoDisplay), "")
        << row.name;
  }
}

}  // namespace
}  // namespace qm::host
