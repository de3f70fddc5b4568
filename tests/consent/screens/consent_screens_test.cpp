// Paints the agreement summary and the consent window, with the sandbox's sample agreement
// document, on a portrait and a landscape phone through the host's painter, into PNG files under
// the build folder's "screenshots/consent". Each window must lie on the screen, its rows and
// buttons inside its card, and every text must have its glyphs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "consent/consent_fixture.h"
#include "consent/privacy_pop_window.h"
#include "consent/privacy_sum_window.h"
#include "consent/quillmarsh_hyperlink_text.h"
#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "platform/engine/templates.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text_shaper.h"

namespace Quillmarsh::Privacy::testing {
namespace {

// Allows half a pixel on each edge, so fractional layout positions don't fail the check: against
// an outer right edge of 720, an inner one at 720.4 passes and one at 720.6 fails.
bool Inside(const qm::ui::Rect& inner, const qm::ui::Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.Right() <= outer.Right() + kSlack && inner.Bottom() <= outer.Bottom() + kSlack;
}

// A missing path records a non-fatal failure and yields a default rectangle, so the test goes on
// to its other checks without dereferencing null.
qm::ui::Rect ScreenRectOf(qm::engine::GameObject& root, std::string_view path) {
  auto* node = root.Find(path);
  EXPECT_NE(node, nullptr) << path;
  return node ? qm::ui::RectOf(*node)->ScreenRect() : qm::ui::Rect{};
}

// The parameter is the screen's width and height in pixels. The constructor does the whole setup,
// so each test body starts at that size with the sample document already fetched.
class ConsentScreens : public ConsentTest,
                       public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  ConsentScreens()
      : ConsentTest([](qm::Runtime& runtime) {
          runtime.Set<qm::ui::TextShaperPort>(std::make_unique<qm::ui::TextShaperPort>(
              std::make_unique<qm::host::PangoTextShaper>()));
        }) {
    // A cast to a reference throws std::bad_cast on a mismatch, so no test can run with a shaper
    // other than the one installed above. The runtime's port owns it; the fixture only borrows it.
    shaper_ = &dynamic_cast<qm::host::PangoTextShaper&>(
        *runtime_.Get().Get<qm::ui::TextShaperPort>().shaper);
    // Painting uses the very shaper the runtime holds. As a member of the derived class, the
    // painter is destroyed before the base's runtime and the shaper in it.
    painter_ = std::make_unique<qm::host::CairoPainter>(qm::testing::SourceFolder() / "resources",
                                                        *shaper_);
    const auto [width, height] = GetParam();
    runtime_.Device().SetScreen({width, height});
    qm::ui::UiSystem::Current().SetScreenSize(width, height);
    folder_ = qm::testing::BinaryFolder() / "screenshots" / "consent";
    std::filesystem::create_directories(folder_);
    Ready(qm::sandbox::SampleAgreementDocument());
  }

  // "summary" on the portrait phone becomes "summary_720x1280", which keeps the two sizes from
  // overwriting each other's picture.
  std::string Name(const std::string& what) const {
    const auto [width, height] = GetParam();
    return what + "_" + std::to_string(width) + "x" + std::to_string(height);
  }

  // Runs two frames before collecting the draw list. The tests measure their rectangles after
  // calling this, so they see the layout that was painted.
  void Shot(const std::string& name) {
    runtime_.Frames(2);
    qm::ui::DrawList list;
    qm::ui::UiSystem::Current().BuildDrawList(list);
    const auto [width, height] = GetParam();
    const auto file = folder_ / (Name(name) + ".png");
    painter_->WritePng(list, width, height, file, *qm::ui::Color::Parse("#EEF1F6"));
    // file_size throws when the file is absent, so a picture that was never written also fails the
    // test.
    EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
    EXPECT_TRUE(painter_->MissingSprites().empty());
    // Goes through every text the engine finds, not just those of the window under test.
    for (auto* text : runtime_.Engine().FindObjectsOfType<qm::ui::Text>())
      EXPECT_TRUE(shaper_->Covers(text->GetText())) << text->GetText();
  }

  qm::ui::Rect Screen() const {
    const auto [width, height] = GetParam();
    // Braces refuse the narrowing from int to float, hence the explicit conversions.
    return {0, 0, float(width), float(height)};
  }

  qm::host::PangoTextShaper* shaper_ = nullptr;
  std::unique_ptr<qm::host::CairoPainter> painter_;
  std::filesystem::path folder_;
};

TEST_P(ConsentScreens, AgreementSummary) {
  Agreement::V1::ShowPrivacyPage(10, nullptr);
  Shot("summary");
  auto& root = PrivacySumWindow::TryInstance()->Owner();
  const auto card = ScreenRectOf(root, "bg");
  EXPECT_TRUE(Inside(card, Screen()));
  const auto list = ScreenRectOf(root, "bg/Scroll View");
  EXPECT_TRUE(Inside(list, card));
  EXPECT_TRUE(Inside(ScreenRectOf(root, "bg/close"), card));
  const auto entries = PrivacySumWindow::TryInstance()->Entries();
  // Stops here on a wrong count; with an empty list the loop below would pass without checking
  // anything.
  ASSERT_EQ(entries.size(), 2u);
  for (auto* entry : entries)
    EXPECT_TRUE(Inside(qm::ui::RectOf(entry->Owner())->ScreenRect(), list))
        << entry->Owner().Path();
}

TEST_P(ConsentScreens, ConsentWindow) {
  Agreement::V1::SetHyperLinkColor(*qm::ui::Color::Parse("#3D6BFF"));
  auto* window = PrivacyPopWindow::TryInstance();
  ASSERT_NE(window, nullptr);
  window->Show(nullptr, 10, nullptr);
  Shot("consent");
  auto& root = window->Owner();
  const auto panel = ScreenRectOf(root, "Panel");
  EXPECT_TRUE(Inside(panel, Screen()));
  EXPECT_TRUE(Inside(ScreenRectOf(root, "title"), panel));
  const auto body = ScreenRectOf(root, "content/Scroll View");
  EXPECT_TRUE(Inside(body, panel));
  for (const auto* path : {"content/agreeButton", "content/refuseButton"})
    EXPECT_TRUE(Inside(ScreenRectOf(root, path), panel)) << path;
  // The sample body fits its area without scrolling.
  EXPECT_LE(ScreenRectOf(root, "content/Scroll View/Viewport/Content").height, body.height);
  EXPECT_EQ(window->Content()->HrefInfos().size(), 3u);
}

TEST_P(ConsentScreens, GrantedConsentWindow) {
  // The file has to be in place before Show for the window to open on an agreement already
  // granted. The buttons measured are then cancel and reset.
  PutGrantFile("True");
  Agreement::V1::SetHyperLinkColor(*qm::ui::Color::Parse("#3D6BFF"));
  PrivacyPopWindow::TryInstance()->Show(nullptr, 10, nullptr);
  Shot("consent_granted");
  auto& root = PrivacyPopWindow::TryInstance()->Owner();
  for (const auto* path : {"content/cancelButton", "content/resetButton"})
    EXPECT_TRUE(Inside(ScreenRectOf(root, path), ScreenRectOf(root, "Panel"))) << path;
}

// A document without its "modalConfig": the template's own texts, and agree and refuse.
TEST_P(ConsentScreens, ConsentWindowWithoutItsTexts) {
  // A second Ready replaces the sample document that the constructor loaded.
  Ready(R"({"agreements": [{"name": "A", "url": "https://a.test/", "isAuthorized": false}]})");
  Agreement::V1::SetHyperLinkColor(*qm::ui::Color::Parse("#3D6BFF"));
  ASSERT_NE(PrivacyPopWindow::TryInstance(), nullptr);
  PrivacyPopWindow::TryInstance()->Show(nullptr, 10, nullptr);
  Shot("consent_without_texts");
  // Looked up again after the frames that Shot runs.
  auto* window = PrivacyPopWindow::TryInstance();
  auto& root = window->Owner();
  for (const auto* path : {"content/agreeButton", "content/refuseButton"})
    EXPECT_TRUE(Inside(ScreenRectOf(root, path), ScreenRectOf(root, "Panel"))) << path;
  // ActiveSelf is the button's own flag, so a hidden parent would not satisfy this check.
  EXPECT_FALSE(window->CancelButton()->Owner().ActiveSelf());
  EXPECT_FALSE(window->ResetButton()->Owner().ActiveSelf());
}

// With the host's shaper, which draws a character and its combining marks, or an emoji sequence,
// as one glyph: a link after such text is clicked where its own glyphs are.
TEST_P(ConsentScreens, LinkAreasAreTheLinksGlyphsWhereCharactersJoin) {
  auto& stored = qm::ui::TemplateLoader::Current().LoadText(
      R"(<template><node name="Root"><RectTransform/><Canvas/>
           <node name="Body"><RectTransform sizeDelta="600,200"/>
             <QuillmarshHyperlinkText fontSize="20"/></node></node></template>)",
      "joined_links.xml");
  auto& root = qm::engine::Instantiate(stored);
  auto& widget = *root.Find("Body")->GetComponent<QuillmarshHyperlinkText>();
  std::vector<std::string> clicked;
  // The listener captures `clicked` by reference; `clicked` is declared before the token and so
  // outlives it.
  auto token = widget.onHrefClick().AddListener(
      [&](const HyperlinkInfo& info) { clicked.push_back(info.linkUrl); });
  // "Điều khoản" with its marks apart, a heart with its emoji selector, a family of four.
  for (const std::string before : {"Đie\u0302\u0300u khoa\u0309n",
                                   "\u2764\ufe0f \U0001F468\u200D\U0001F469\u200D\U0001F467"}) {
    // The first text has 13 code points but 10 glyphs, the second 8 but 3, spaces included. Link
    // areas counted in code points would therefore sit 3 or 5 glyphs too far along.
    widget.SetText(before + " <a href=u>Terms</a> end");
    runtime_.Frame();
    widget.Mesh();
    const auto centres = GlyphCentres(widget, "Terms");
    ASSERT_EQ(centres.size(), 5u) << before;
    for (const auto& centre : centres) {
      // Emptied before each click, so the comparison below demands exactly one call per click,
      // neither none nor two.
      clicked.clear();
      qm::ui::PointerEventData data;
      data.position = centre;
      data.pressPosition = centre;
      widget.OnPointerClick(data);
      EXPECT_EQ(clicked, std::vector<std::string>{"u"}) << before;
    }
    // Catches an area that reaches past the link: shifted by 3 glyphs, it would cover "ms en"
    // instead of "Terms", and a click on the "e" of "end" would open the link.
    for (const auto& centre : GlyphCentres(widget, "end")) {
      clicked.clear();
      qm::ui::PointerEventData data;
      data.position = centre;
      widget.OnPointerClick(data);
      EXPECT_TRUE(clicked.empty()) << before;
    }
  }
  root.Destroy();
}

INSTANTIATE_TEST_SUITE_P(Phones, ConsentScreens,
                         ::testing::Values(std::pair{720, 1280}, std::pair{1280, 720}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // suffixes, and they must be unique; the sizes give "720x1280" and
                           // "1280x720".
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace Quillmarsh::Privacy::testing
