#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "consent/hyper_link_rich.h"
#include "consent/quillmarsh_hyperlink_text.h"
#include "consent/quillmarsh_rich_text_preprocessor.h"
#include "consent_fixture.h"
#include "platform/engine/templates.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "twin_listeners.h"

namespace Quillmarsh::Privacy::testing {
namespace {

class LinkTextTest : public ConsentTest {
 protected:
  // A 600 x 200 widget of `type` in a canvas at the screen's centre, font size 20 (fixed advances
  // of 10 and 20).
  template <class T>
  T& Make(const std::string& type, const std::string& text) {
    const std::string xml =
        "<template><node name=\"Root\"><RectTransform/><Canvas/>"
        "<node name=\"Body\"><RectTransform sizeDelta=\"600,200\"/><" +
        type + " fontSize=\"20\"/></node></node></template>";
    auto& stored = qm::ui::TemplateLoader::Current().LoadText(xml, "links.xml");
    auto& root = qm::engine::Instantiate(stored);
    auto& widget = *root.Find("Body")->GetComponent<T>();
    widget.SetText(text);
    runtime_.Frame();
    widget.Mesh();  // as drawing the frame does
    return widget;
  }

  template <class T>
  static void ClickAt(T& widget, qm::ui::Point point) {
    qm::ui::PointerEventData data;
    data.position = point;
    data.pressPosition = point;
    widget.OnPointerClick(data);
  }
};

TEST_F(LinkTextTest, ALinkIsRecolouredAndItsVerticesCountedAsDrawn) {
  auto& widget =
      Make<QuillmarshHyperlinkText>("QuillmarshHyperlinkText", "Read <a href='u1'>Terms</a> now");
  EXPECT_EQ(widget.ColorAddedStr(), "Read <color=#4376e2>Terms</color> now");
  ASSERT_EQ(widget.HrefInfos().size(), 1u);
  const auto& link = widget.HrefInfos()[0];
  EXPECT_EQ(link.startIndex, 16);
  EXPECT_EQ(link.endIndex, 36);
  EXPECT_EQ(link.linkUrl, "'u1'");
  EXPECT_EQ(link.linkText, "Terms");
  EXPECT_EQ(link.clickAreas.size(), 5u);
  // What is drawn is the rewrite, and the widget keeps its own text.
  EXPECT_EQ(widget.DrawnRun().text, "Read Terms now");
  EXPECT_EQ(widget.GetText(), "Read <a href='u1'>Terms</a> now");
}

TEST_F(LinkTextTest, TheRewriteSkipsTagsAndWhiteSpaceInsideAndOutsideLinks) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, int>> ranges;
  };
  const std::vector<Case> cases = {
      {"A <a href=x>Terms of Use</a> and <a href=y>Privacy Policy</a>", {{4, 44}, {56, 108}}},
      {"<b>Read</b> <a href=x><b>Terms</b></a>", {{16, 36}}},
      {"同意　<a href=x>《用户 协议》</a>", {{8, 32}}},
      // Angle brackets that are no tag of the widget are drawn, and so counted.
      {"1 < 2 > 0 <a href=x>T</a>", {{20, 24}}},
      {"<i>x</i> <a href=x>T</a>", {{32, 36}}},
      {"a<b <a href=x>T</a>", {{12, 16}}},
      {"</b><a href=x>T</a>", {{16, 20}}},
      {"No <a href='a b'>link</a> here", {}},
  };
  auto& widget = Make<QuillmarshHyperlinkText>("QuillmarshHyperlinkText", "");
  for (const auto& c : cases) {
    widget.SetText(c.text);
    widget.Mesh();
    std::vector<std::pair<int, int>> ranges;
    for (const auto& link : widget.HrefInfos())
      ranges.emplace_back(link.startIndex, link.endIndex);
    EXPECT_EQ(ranges, c.ranges) << c.text;
  }
  EXPECT_EQ(widget.ColorAddedStr(), "No <a href='a b'>link</a> here");

  // A rewrite has no click areas until the next mesh build.
  widget.SetText("<a href=x>T</a>");
  ASSERT_EQ(widget.HrefInfos().size(), 1u);
  EXPECT_TRUE(widget.HrefInfos()[0].clickAreas.empty());
  widget.Mesh();
  EXPECT_EQ(widget.HrefInfos()[0].clickAreas.size(), 1u);
}

// A click inside any glyph of a link reports that link, and only that one; glyphs outside links
// and the edges between glyphs report nothing. Links after one with blanks are not shifted.
TEST_F(LinkTextTest, AClickInsideAGlyphOfALinkReportsThatLink) {
  auto& widget = Make<QuillmarshHyperlinkText>(
      "QuillmarshHyperlinkText",
      "请阅读<a href=\"https://t.test/\">《用户协议》</a>和<a href=u2>Privacy Policy</a>。");
  std::vector<std::string> clicked;
  auto token = widget.onHrefClick().AddListener(
      [&](const HyperlinkInfo& info) { clicked.push_back(info.linkUrl); });
  for (const auto& [part, url] : std::vector<std::pair<std::string, std::string>>{
           {"《用户协议》", "\"https://t.test/\""}, {"Privacy", "u2"}, {"Policy", "u2"}}) {
    const auto centres = GlyphCentres(widget, part);
    ASSERT_FALSE(centres.empty());
    for (const auto& centre : centres) {
      clicked.clear();
      ClickAt(widget, centre);
      EXPECT_EQ(clicked, std::vector<std::string>{url}) << part;
    }
  }
  for (const auto& part : {"请阅读", "和", "。"}) {
    for (const auto& centre : GlyphCentres(widget, part)) {
      clicked.clear();
      ClickAt(widget, centre);
      EXPECT_TRUE(clicked.empty()) << part;
    }
  }
  // Text before a link that holds angle brackets drawn as text.
  widget.SetText("if a<b and c>d: <a href=u3>Terms</a>");
  widget.Mesh();
  for (const auto& centre : GlyphCentres(widget, "Terms")) {
    clicked.clear();
    ClickAt(widget, centre);
    EXPECT_EQ(clicked, std::vector<std::string>{"u3"});
  }
  for (const auto& centre : GlyphCentres(widget, "c>d")) {
    clicked.clear();
    ClickAt(widget, centre);
    EXPECT_TRUE(clicked.empty());
  }
  // Characters before a link that are white space to Unicode but that the shaper draws (a
  // carriage return, an em space, a line separator, a vertical tab), and tags nested or left
  // unbalanced before it: the link's areas are its glyphs all the same.
  for (const std::string text :
       {"a\rb <a href=u4>Terms</a>", "a\u2003b <a href=u4>Terms</a>",
        "a\u2028b\vc <a href=u4>Terms</a>", "<b><b>x</b> </b></b>y <a href=u4>Terms</a>"}) {
    widget.SetText(text);
    widget.Mesh();
    for (const auto& centre : GlyphCentres(widget, "Terms")) {
      clicked.clear();
      ClickAt(widget, centre);
      EXPECT_EQ(clicked, std::vector<std::string>{"u4"}) << text;
    }
    ASSERT_EQ(widget.HrefInfos().size(), 1u);
    EXPECT_EQ(widget.HrefInfos()[0].clickAreas.size(), 5u) << text;
  }
  widget.SetText(
      "请阅读<a href=\"https://t.test/\">《用户协议》</a>和<a href=u2>Privacy Policy</a>。");
  widget.Mesh();

  // The left edge of the link's first glyph.
  const auto& area = widget.HrefInfos()[0].clickAreas.at(0);
  const auto rect = widget.Rect().Rect();
  const auto screen = widget.Rect().ScreenRect();
  clicked.clear();
  ClickAt(widget, {screen.x + (area.xMin - rect.x),
                   screen.y + (rect.y + rect.height - (area.yMin + area.yMax) / 2)});
  EXPECT_TRUE(clicked.empty());
}

TEST_F(LinkTextTest, TheLinkColourDropsItsAlphaAndShowsAtTheNextRewrite) {
  auto& widget = Make<QuillmarshHyperlinkText>("QuillmarshHyperlinkText", "<a href=x>T</a>");
  widget.SetHyperLinkColorHtml({1, 0, 0, 0.25f});
  EXPECT_EQ(widget.ColorAddedStr(), "<color=#4376e2>T</color>");
  widget.SetText("<a href=x>U</a>");
  EXPECT_EQ(widget.ColorAddedStr(), "<color=#FF0000>U</color>");
  // Channels beyond 0 to 1 are clamped; one that is not a number counts as 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  widget.SetHyperLinkColorHtml({nan, 2, -1, nan});
  widget.SetText("<a href=x>V</a>");
  EXPECT_EQ(widget.ColorAddedStr(), "<color=#00FF00>V</color>");
}

TEST_F(LinkTextTest, TheRichPreprocessorGivesEachSpanAnIdAndKeepsItsAddress) {
  QuillmarshRichTextPreprocessor preprocessor;
  struct Case {
    std::string text;
    std::string rewritten;
    std::map<std::string, std::string> links;
  };
  const std::vector<Case> cases = {
      {"See <a href='u1'>Terms</a> and <qmlink=u2>Policy</qmlink>",
       "See <link=\"qmlink_0\">Terms</link> and <link=\"qmlink_1\">Policy</link>",
       {{"qmlink_0", "u1"}, {"qmlink_1", "u2"}}},
      {"<a href=“u1”>T</align> x", "<link=\"qmlink_0\">T</link> x", {{"qmlink_0", "u1"}}},
      {"<a href=u>A</a><a href=u>A</a>",
       "<link=\"qmlink_0\">A</link><link=\"qmlink_0\">A</link>",
       {{"qmlink_0", "u"}, {"qmlink_1", "u"}}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preprocessor.PreprocessText(c.text), c.rewritten) << c.text;
    EXPECT_EQ(preprocessor.LinkDict(), c.links) << c.text;
  }
  EXPECT_EQ(preprocessor.GetLinkInfoByLinkId(""), std::optional<std::string>(""));
  EXPECT_EQ(preprocessor.GetLinkInfoByLinkId("qmlink_9"), std::nullopt);
  EXPECT_FALSE(runtime_.Logged("linkid不可以qmlink_开头"));
  EXPECT_EQ(preprocessor.PreprocessText("<link=\"qmlink_7\">x</link> <a href=v>y</a>"),
            "<link=\"qmlink_7\">x</link> <link=\"qmlink_0\">y</link>");
  EXPECT_EQ(CountLogged("linkid不可以qmlink_开头"), 1);
}

TEST_F(LinkTextTest, ARichLinkClickReportsItsTextAndAddress) {
  auto& widget = Make<HyperLinkRich>(
      "HyperLinkRich",
      "See <a href='u1'>Terms</a> and <qmlink=u2>Policy</qmlink> <link=own>Me</link>");
  std::vector<std::pair<std::string, std::string>> clicked;
  const auto listener = [&](const HyperlinkInfoRich& info) {
    clicked.emplace_back(info.linkText, info.linkUrl);
  };
  widget.AddHyperLinkClickListener(listener, nullptr);
  widget.AddHyperLinkClickListener(listener, nullptr);
  for (const auto& part : {"Terms", "Policy", "Me"})
    ClickAt(widget, GlyphCentres(widget, part).at(0));
  ClickAt(widget, GlyphCentres(widget, "See").at(0));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Terms", "u1"}, {"Policy", "u2"}, {"Me", "own"}};
  EXPECT_EQ(clicked, expected);
  EXPECT_TRUE(runtime_.Logged("[中台]parse hyper linkUrl :u2 linkText:Policy"));

  // A second, different listener is added beside the first; each runs once per click, in order,
  // and either goes by its token.
  clicked.clear();
  std::vector<std::string> other;
  const auto token = widget.AddHyperLinkClickListener(
      [&other](const HyperlinkInfoRich& info) { other.push_back(info.linkUrl); }, nullptr);
  const auto same = widget.AddHyperLinkClickListener(listener, nullptr);  // moves to the end
  ClickAt(widget, GlyphCentres(widget, "Terms").at(0));
  EXPECT_EQ(clicked, (std::vector<std::pair<std::string, std::string>>{{"Terms", "u1"}}));
  EXPECT_EQ(other, std::vector<std::string>{"u1"});
  widget.RemoveHyperLinkClickListener(token);
  widget.RemoveHyperLinkClickListener(same);
  ClickAt(widget, GlyphCentres(widget, "Policy").at(0));
  EXPECT_EQ(other.size(), 1u);
  EXPECT_EQ(clicked.size(), 1u);
  EXPECT_FALSE(widget.HasListener());
}

// Listeners of two types that share a name (lambdas of same-named functions in two files'
// unnamed namespaces) and hold the same bytes are two listeners.
TEST_F(LinkTextTest, SameNamedListenersOfTwoFilesAreTwoListeners) {
  auto& widget = Make<HyperLinkRich>("HyperLinkRich", "See <a href='u1'>Terms</a>");
  std::vector<std::string> clicks;
  AddFirstFilesListener(widget, &clicks);
  const auto second = AddSecondFilesListener(widget, &clicks);
  ClickAt(widget, GlyphCentres(widget, "Terms").at(0));
  EXPECT_EQ(clicks, (std::vector<std::string>{"first", "second"}));
  widget.RemoveHyperLinkClickListener(second);
  EXPECT_TRUE(widget.HasListener());
}

}  // namespace
}  // namespace Quillmarsh::Privacy::testing
