#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "platform/engine/templates.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/text_shaper.h"
#include "platform/ui/ui_system.h"
#include "web_view/web_view_fixture.h"

namespace Quillmarsh::Webview::testing {
namespace {

// The stand-in's page over the game, painted as the host paints a frame. The picture goes to
// $QM_SCREENSHOTS when it is set.
TEST(WebViewPagePicture, TheFramedPageIsDrawnOverTheGame) {
  qm::testing::EngineRuntime runtime;
  auto& slots = runtime.Get();
  auto shaper = std::make_unique<qm::host::PangoTextShaper>();
  // The port takes ownership of the shaper on the next line, so this raw pointer is kept to give
  // the painter the same shaper the UI uses.
  auto* pango = shaper.get();
  slots.Set<qm::ui::TextShaperPort>(std::make_unique<qm::ui::TextShaperPort>(std::move(shaper)));
  auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
  auto* standIn = port.get();
  slots.Set<qm::ports::WebViewPort>(std::move(port));
  const auto resources = qm::testing::SourceFolder() / "resources";
  qm::ui::InstallUi(resources);
  runtime.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
  runtime.Engine().Start("game");
  runtime.Device().SetScreen({540, 960});
  qm::engine::Templates::Current().Instantiate("ui/fixture");

  // The long side comes first even for a portrait game: 960 then 540, on a screen 540 wide.
  WebViewClient::SetGameOrientationAndSize(GameOrientation::Portrait, 960, 540);
  WebViewClient client(WebviewSetting{});
  ASSERT_TRUE(client.ShowOrCreateWebview("https://accounts.example.test/bind/phone?lang=en"));
  auto* view = standIn->Live();
  ASSERT_NE(view, nullptr);
  view->FinishLoading(200);

  auto& ui = qm::ui::UiSystem::Current();
  ui.SetScreenSize(540, 960);
  runtime.Frames(3);
  qm::ui::DrawList list;
  ui.BuildDrawList(list);
  EXPECT_GT(list.Size(), 10u);

  qm::host::CairoPainter painter(resources, *pango);
  // Declared before painting and kept to the end of the test, because the file's size is read back
  // below.
  qm::testing::TempFolder temp;
  const char* folder = std::getenv("QM_SCREENSHOTS");
  const auto file =
      std::filesystem::path(folder ? folder : temp.Path().string()) / "web-view-page.png";
  painter.WritePng(list, 540, 960, file, {1, 1, 1, 1});
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  EXPECT_TRUE(painter.MissingSprites().empty());
}

}  // namespace
}  // namespace Quillmarsh::Webview::testing
