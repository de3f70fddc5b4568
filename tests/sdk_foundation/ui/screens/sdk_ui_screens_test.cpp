// Paints the SDK's pop-up windows, its spinner and a recycled scroll list over the sample screen,
// through the host's painter, into PNG files under the build folder's "screenshots/sdk_ui".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/cairo_frame_painter.h"
#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/text_shaper.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/loading_manager.h"
#include "sdk_foundation/ui/paged_scroll_view.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "support/engine_fixture.h"

namespace ZaraDuz::testing {
namespace {

using Quillmarsh::Common::UI::CommonUIUtils;

// Used both for the screen and for the PNG, so one unit on the screen is one pixel in the picture.
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// Dialling codes, as the account views list them.
const std::vector<std::pair<std::string, std::string>> kCodes = {
    {"中国大陆", "+86"},       {"中国香港", "+852"},   {"中国澳门", "+853"},
    {"中国台湾", "+886"},      {"Việt Nam", "+84"},    {"United States", "+1"},
    {"United Kingdom", "+44"}, {"日本", "+81"},        {"대한민국", "+82"},
    {"Singapore", "+65"},      {"Malaysia", "+60"},    {"Thailand", "+66"},
    {"Indonesia", "+62"},      {"Philippines", "+63"}, {"Australia", "+61"},
    {"Deutschland", "+49"},    {"France", "+33"},      {"Canada", "+1"},
};

// Holds a running engine with real text shaping and a painter that draws to files. A test puts
// something on the screen and calls Shot(), which checks glyphs, sprites and file size; how the
// picture looks is not compared with anything.
class SdkUiScreens : public ::testing::Test {
 protected:
  SdkUiScreens() {
    auto shaper = std::make_unique<qm::host::PangoTextShaper>();
    // Taken before the move below hands the shaper to the port. From then on the runtime owns it
    // and this pointer only borrows it.
    shaper_ = shaper.get();
    runtime.Get().Set<qm::ui::TextShaperPort>(
        std::make_unique<qm::ui::TextShaperPort>(std::move(shaper)));
    const auto resources = qm::testing::SourceFolder() / "resources";
    // The painter uses the very shaper that the UI measures with, so text is drawn as it was laid
    // out.
    painter_ = std::make_unique<qm::host::CairoPainter>(resources, *shaper_);
    qm::ui::InstallUi(resources);
    RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    // The function is only stored here. The sample screen is built from its template when the
    // scene is opened, so the resources, the types and this registration all come before Start().
    runtime.Engine().RegisterScene("game", [](qm::engine::Scene&) {
      qm::engine::Templates::Current().Instantiate("ui/fixture");
    });
    runtime.Engine().Start("game");
    qm::ui::UiSystem::Current().SetScreenSize(kWidth, kHeight);
    folder_ = qm::testing::BinaryFolder() / "screenshots" / "sdk_ui";
    std::filesystem::create_directories(folder_);
  }

  // Paints the screen; every text drawn must have its glyphs and no sprite may be missing.
  std::filesystem::path Shot(const std::string& name) {
    // Lets layout and updates put off to the end of a frame finish, so the picture shows the
    // settled screen.
    runtime.Frames(2);
    qm::ui::DrawList list;
    qm::ui::UiSystem::Current().BuildDrawList(list);
    const auto file = folder_ / (name + ".png");
    painter_->WritePng(list, kWidth, kHeight, file, *qm::ui::Color::Parse("#EEF1F6"));
    // A floor that catches an empty or broken file; it says nothing about the picture itself.
    EXPECT_TRUE(std::filesystem::file_size(file) > 1000) << file;
    EXPECT_TRUE(painter_->MissingSprites().empty());
    // Goes through the engine's Text objects, not the draw list, and names the text whose
    // characters the fonts do not cover.
    for (auto* text : runtime.Engine().FindObjectsOfType<qm::ui::Text>()) {
      EXPECT_TRUE(shaper_->Covers(text->GetText())) << text->GetText();
    }
    return file;
  }

  // Declared before the painter and so destroyed after it: the painter refers to the shaper that
  // the runtime owns.
  qm::testing::EngineRuntime runtime;
  qm::host::PangoTextShaper* shaper_ = nullptr;
  std::unique_ptr<qm::host::CairoPainter> painter_;
  std::filesystem::path folder_;
};

TEST_F(SdkUiScreens, PopUpWindows) {
  auto& one = CommonUIUtils::ShowWindowOneButton(
      "网络异常", "网络连接失败，请检查网络设置后重试。Network unavailable, please try again.",
      "确定", [] {});
  Shot("popup_one_button");
  // Closed so that the second picture holds one window; the frames run by the next Shot() carry
  // out the removal.
  one.Close();
  CommonUIUtils::ShowWindowTwoButton(
      "退出游戏", "确定要退出游戏吗？未保存的进度将会丢失。Bạn có chắc muốn thoát không?", "退出",
      "取消", [] {}, [] {});
  Shot("popup_two_buttons");
}

TEST_F(SdkUiScreens, LoadingSpinner) {
  LoadingManager::Instance().Show();
  Shot("spinner");
}

TEST_F(SdkUiScreens, RecycledPagedList) {
  // The screen of 720 by 1280 is two thirds of the reference size in both directions, so the card
  // of 840 by 1200 comes out at 560 by 800 pixels. The row is inactive because it serves as the
  // model for the list's items and is not to be drawn itself.
  const std::string text = R"(<template>
  <node name="Picker">
    <RectTransform/>
    <Canvas sortingOrder="10"/>
    <CanvasScaler referenceResolution="1080,1920" matchWidthOrHeight="0.5"/>
    <node name="Scrim">
      <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
      <Image color="$color.scrim"/>
    </node>
    <node name="Card">
      <RectTransform sizeDelta="840,1200"/>
      <Image color="$color.surface" radius="$radius.card"/>
      <node name="Title">
        <RectTransform anchorMin="0,1" anchorMax="1,1" pivot="0.5,1" sizeDelta="-96,112" anchoredPosition="0,-24"/>
        <Text text="选择国家或地区 · Chọn quốc gia" fontSize="$type.heading" fontStyle="Bold" color="$color.text" alignment="MiddleLeft"/>
      </node>
      <node name="List">
        <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="-48,-184" anchoredPosition="0,-68"/>
        <PagedScrollView content="@Viewport/Content" viewport="@Viewport" itemTemplate="@Row" defaultItemSize="792,112" layoutType="Vertical" poolSize="6" pageSize="50" movementType="Clamped"/>
        <node name="Viewport">
          <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
          <RectMask/>
          <node name="Content"><RectTransform/></node>
        </node>
        <node name="Row" active="false">
          <RectTransform/>
          <node name="Fill">
            <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="-16,-12"/>
            <Image color="$color.field" radius="$radius.control"/>
          </node>
          <node name="Name">
            <RectTransform anchorMin="0,0" anchorMax="1,1" pivot="0,0.5" sizeDelta="-240,0" anchoredPosition="32,0"/>
            <Text fontSize="$type.body" color="$color.text" alignment="MiddleLeft" raycastTarget="false"/>
          </node>
          <node name="Code">
            <RectTransform anchorMin="1,0" anchorMax="1,1" pivot="1,0.5" sizeDelta="180,0" anchoredPosition="-32,0"/>
            <Text fontSize="$type.body" fontStyle="Bold" color="$color.primary" alignment="MiddleRight" raycastTarget="false"/>
          </node>
        </node>
      </node>
    </node>
  </node>
</template>)";
  auto& stored = qm::ui::TemplateLoader::Current().LoadText(text, "picker.xml");
  auto& picker = qm::engine::Instantiate(stored);
  auto& list = *picker.Find("Card/List")->GetComponent<Util::ScrollView::PagedScrollView>();
  list.SetItemCountFunc([] { return 200; });
  // Row objects are reused for other items while scrolling, so both texts are set on every call
  // and nothing is left over from the item before.
  list.SetUpdateFunc([](int index, qm::ui::RectTransform& row) {
    // The index counts through all the data, not the page, and the 18 codes repeat: item 120 takes
    // entry 120 % 18 = 12 and reads "121. Indonesia" with "+62".
    const auto& [name, code] = kCodes[static_cast<std::size_t>(index) % kCodes.size()];
    row.Owner().Find("Name")->GetComponent<qm::ui::Text>()->SetText(std::to_string(index + 1) +
                                                                    ". " + name);
    row.Owner().Find("Code")->GetComponent<qm::ui::Text>()->SetText(code);
  });
  // True runs the update now instead of at the end of the frame, so ScrollTo() below already has
  // items to go to.
  list.UpdateData(true);
  list.ScrollTo(120);
  Shot("paged_list");
  // The page of 50 is laid around the target, half of it before: 120 - 25 = 95, which makes item
  // 120 the page's local item 25.
  EXPECT_EQ(list.StartOffset(), 95);
  // Only the rows in view exist, however long the list.
  EXPECT_LE(list.ShownItemCount(), 12);
  // The list is 1200 - 184 = 1016 high and a row 112, so about nine rows fit, plus those cut off
  // at the edges; the bounds leave a little room on both sides.
  EXPECT_GE(list.ShownItemCount(), 8);
}

}  // namespace
}  // namespace ZaraDuz::testing
