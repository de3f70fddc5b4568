#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consent/agreement_consent.h"
#include "consent/privacy_pop_window.h"
#include "consent/privacy_sum_window.h"
#include "consent_fixture.h"
#include "platform/engine/templates.h"
#include "platform/ui/rect_transform.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "support/outside_work.h"

namespace Quillmarsh::Privacy::testing {
namespace {

// The address goes between the quotes unescaped, so a caller who wants a quote character in it
// passes a backslash and a quote. An empty address is replaced by one made from the name: "C" gets
// the host C.test.
std::string Agreement(const std::string& name, bool authorized, const std::string& url = "") {
  return R"({"name": ")" + name + R"(", "url": ")" +
         (url.empty() ? "https://" + name + ".test/" : url) + R"(", "isAuthorized": )" +
         (authorized ? "true" : "false") + "}";
}

// Items are joined with commas as they stand, so a test can also pass items that are not objects.
// The rest is pasted straight after the list and must therefore begin with its own comma.
std::string Document(const std::vector<std::string>& agreements, const std::string& rest = "") {
  std::string list;
  for (const auto& agreement : agreements)
    list += (list.empty() ? "" : ",") + agreement;
  return R"({"agreements": [)" + list + "]" + rest + "}";
}

std::string Label(qm::ui::Button* entry) {
  return entry->Owner().Find("Text")->GetComponent<qm::ui::Text>()->GetText();
}

std::vector<std::string> Labels(PrivacySumWindow& window) {
  std::vector<std::string> labels;
  for (auto* entry : window.Entries())
    labels.push_back(Label(entry));
  return labels;
}

class ConsentWindowsTest : public ConsentTest {
 protected:
  // The summary window as the game module opens it, after its first frame.
  PrivacySumWindow& OpenSummary(std::function<void()> cb = {}) {
    // The helper function Agreement above does not hide the namespace here, because lookup of a
    // name before "::" ignores functions.
    Agreement::V1::ShowPrivacyPage(5, std::move(cb));
    auto* window = PrivacySumWindow::TryInstance();
    // An ASSERT macro returns from the function without a value, so it cannot be used in one that
    // returns a reference.
    EXPECT_NE(window, nullptr);
    runtime_.Frame();
    return *window;
  }
  void CloseSummary() {
    // Does nothing to a window that is already gone. The frame afterwards lets the destruction
    // take effect, so that the next OpenSummary builds a new window from the current document.
    if (auto* window = PrivacySumWindow::TryInstance()) window->Owner().Destroy();
    runtime_.Frame();
  }
  // The consent window, made by the link colour and shown.
  PrivacyPopWindow& OpenConsent(std::function<void()> cb = {}) {
    // Setting the colour is what creates the window, still inactive; Show then activates it.
    Agreement::V1::SetHyperLinkColor({1, 0, 0, 1});
    auto* window = PrivacyPopWindow::TryInstance();
    EXPECT_NE(window, nullptr);
    EXPECT_FALSE(window->Owner().ActiveSelf());
    window->Show(nullptr, 7, std::move(cb));
    runtime_.Frame();
    return *window;
  }
  // Reads the button's own active flag, whatever the state of its parents.
  static bool Shown(qm::ui::Button* button) { return button->Owner().ActiveSelf(); }
};

// The entry of the agreements to grant opens the activity's consent window; each other entry
// opens its own page, without its quotes, in a portrait view.
TEST_F(ConsentWindowsTest, TheSummaryListsTheGrantEntryThenOneEntryPerOtherAgreement) {
  // After JSON parsing, the address of B still has a quote character at each end, while the page
  // opened further down must have none.
  Ready(Document({Agreement("A", true), Agreement("B", false, R"(\"https://b.test/page\")"),
                  Agreement("C", false)}));
  int closed = 0;
  auto& window = OpenSummary([&] { ++closed; });
  EXPECT_EQ(window.Owner().Parent(), &Manager().Owner());
  EXPECT_EQ(window.Owner().GetComponent<qm::ui::Canvas>()->SortingOrder(), 5);
  // Kept under the manager's object, it still covers the screen.
  const auto card = qm::ui::RectOf(*window.Owner().Find("bg"))->ScreenRect();
  EXPECT_GE(card.x, 0);
  EXPECT_GE(card.y, 0);
  EXPECT_LE(card.Right(), 800);
  EXPECT_LE(card.Bottom(), 480);
  EXPECT_GT(card.width, 200);
  // A is the sole agreement to grant, so the first entry bears just its name; B and C follow in
  // document order.
  EXPECT_EQ(Labels(window), (std::vector<std::string>{"A", "B", "C"}));

  // Tapped as the player does: nothing of the card covers the row.
  const auto row = qm::ui::RectOf(window.Entries()[0]->Owner())->ScreenRect();
  Tap({row.x + row.width / 2, row.y + row.height / 2});
  EXPECT_EQ(consent_.Shows(), 1);
  // The grant entry went to the activity, so the web view has no address yet.
  EXPECT_EQ(port_->Live()->Url(), "");

  Click(window.Entries()[1]);
  EXPECT_EQ(consent_.Shows(), 1);
  auto* view = port_->Live();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Url(), "https://b.test/page");
  EXPECT_TRUE(view->Visible());
  // The screen is 800 x 480 in landscape; the portrait view swaps the sides.
  EXPECT_EQ(view->Frame(), (qm::ports::WebViewRect{0, 0, 480, 800}));
  // On here although the fixture's distribution leaves the flag off: pages opened from the summary
  // do not follow it, unlike those opened from the consent window.
  EXPECT_TRUE(port_->UseHttpDns());
  EXPECT_TRUE(view->ToolbarShown());
  EXPECT_TRUE(runtime_.Logged("android urlhttps://b.test/page"));

  // Only its own page: C after B's page has closed.
  webView_->Close();
  Click(window.Entries()[2]);
  EXPECT_EQ(port_->Live()->Url(), "https://C.test/");

  // The callback runs during the click itself, while the window is gone only after the next frame.
  Click(window.Owner().Find("bg/close")->GetComponent<qm::ui::Button>());
  EXPECT_EQ(closed, 1);
  runtime_.Frame();
  EXPECT_EQ(PrivacySumWindow::TryInstance(), nullptr);
  EXPECT_NE(PrivacySumWindow::Instance(), &window);
}

// Items of the list that are no agreement (a null, a text, a number) give no entry of their own.
TEST_F(ConsentWindowsTest, ANullInTheAgreementsGivesNoBlankEntry) {
  Ready(Document({"null", Agreement("A", true), "\"x\"", Agreement("B", false), "7"}));
  auto& window = OpenSummary();
  EXPECT_EQ(Labels(window), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(runtime_.Logged("is no object; it is skipped"));
}

TEST_F(ConsentWindowsTest, AnEmptyAddressIsLoggedAndStillPassedOn) {
  // The address of B consists of two quote characters, so it becomes empty only once they are
  // stripped.
  Ready(Document({Agreement("A", true), Agreement("B", false, R"(\"\")")}));
  auto& window = OpenSummary();
  Click(window.Entries().at(1));
  EXPECT_TRUE(runtime_.Logged("错误，链接为空"));
  EXPECT_TRUE(runtime_.Logged("The url you want open with webview IsNullOrEmpty"));
  EXPECT_FALSE(webView_->IsShowing());
}

TEST_F(ConsentWindowsTest, TheGrantEntryNamesTheAgreementsToGrant) {
  // One name stands alone and two are joined by "和". From three on the names run together, with
  // "以及" before the last: X, Y2 and Z give "XY2以及Z", and Y is left out because it is not to be
  // granted. With nothing to grant the entry is still there, with an empty label.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{Agreement("X", true)}, "X"},
      {{Agreement("X", true), Agreement("Y", true)}, "X和Y"},
      {{Agreement("X", true), Agreement("Y", false), Agreement("Y2", true), Agreement("Z", true)},
       "XY2以及Z"},
      {{Agreement("B", false)}, ""},
      {{}, ""},
  };
  PutDistro(true);
  for (const auto& [agreements, label] : cases) {
    consent_.SetDocument(Document(agreements));
    RunSetup();
    auto& window = OpenSummary();
    const auto entries = window.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries[0]->Owner().ActiveInHierarchy());
    EXPECT_EQ(Label(entries[0]), label);
    CloseSummary();
  }
}

TEST_F(ConsentWindowsTest, WithoutAgreementsTheSummaryShowsOnlyItsFrame) {
  // No consent step has run yet, so the call only logs and creates no window.
  Agreement::V1::ShowPrivacyPage(0, nullptr);
  EXPECT_TRUE(runtime_.Logged("中台 隐私模块 行为：ShowPrivacyPage Reason:还未获取到隐私数据!"));
  EXPECT_EQ(PrivacySumWindow::TryInstance(), nullptr);

  Ready(R"({"id": "x"})");
  auto& window = OpenSummary();
  EXPECT_TRUE(window.Entries().empty());
  // The row in the template serves as the pattern for entries and stays hidden when there are
  // none.
  EXPECT_FALSE(window.Owner().Find(PrivacySumWindow::kEntryPath)->ActiveSelf());
  EXPECT_TRUE(runtime_.Logged("下发的隐私json中，不存在字段agreements的值{\"id\":\"x\"}"));
  CloseSummary();

  consent_.SetDocument("");
  RunSetup();
  EXPECT_TRUE(OpenSummary().Entries().empty());
}

TEST_F(ConsentWindowsTest, AWindowWhoseTemplateIsMissingIsNotShown) {
  Ready(Document({Agreement("A", true)}));
  // Replaced only after the consent step, so that just the two windows are affected by the missing
  // templates.
  qm::engine::Templates::Current().SetLoader([](std::string_view) { return nullptr; });
  Agreement::V1::ShowPrivacyPage(0, nullptr);
  Agreement::V1::SetHyperLinkColor({1, 0, 0, 1});
  EXPECT_TRUE(runtime_.Logged("path:Prefabs/PrivacySumWindow没有找到隐私弹窗的预制体"));
  EXPECT_TRUE(runtime_.Logged("path:Prefabs/PrivacyPopWindow没有找到隐私弹窗的预制体"));
  EXPECT_EQ(PrivacySumWindow::TryInstance(), nullptr);
  EXPECT_EQ(PrivacyPopWindow::TryInstance(), nullptr);
}

// Begins with a comma because it is passed as the rest of a document. The value is itself JSON
// held in a string, hence the escaped quotes: it is parsed once with the document and once on its
// own.
constexpr const char* kModal =
    R"(, "modalConfig": "{\"title\":\"温馨提示\",\"text\":\"请阅读A与B，再读一次A。\",)"
    R"(\"agreeButton\":\"同意\",\"exitButton\":\"不同意\",\"cancelButton\":\"关闭\",)"
    R"(\"disagreeButton\":\"撤回\",\"warningTitle\":\"警告\",\"warningDesc\":\"确定？\",)"
    R"(\"resetAndExitButton\":\"撤回并退出\"}")";

// Every name in the body links to its page, whether it is to be granted or not; before the
// player has agreed only agree and refuse show.
TEST_F(ConsentWindowsTest, TheConsentWindowLinksTheNamesInItsBody) {
  Ready(Document({Agreement("A", true), Agreement("B", false)}, kModal));
  auto& window = OpenConsent();
  EXPECT_EQ(window.Owner().Find("title")->GetComponent<qm::ui::Text>()->GetText(), "温馨提示");
  auto& body = *window.Content();
  EXPECT_EQ(body.GetText(),
            "请阅读<a href=\"https://A.test/\">A</a>与<a href=\"https://B.test/\">B</a>，再读一次"
            "<a href=\"https://A.test/\">A</a>。");
  // The colour {1, 0, 0, 1} becomes FF0000; its alpha is dropped.
  EXPECT_EQ(body.ColorStartStr(), "<color=#FF0000>");
  // The body names A twice and B once, and each occurrence is a link of its own.
  ASSERT_EQ(body.HrefInfos().size(), 3u);
  EXPECT_EQ(
      window.Owner().Find("content/refuseButton/Text")->GetComponent<qm::ui::Text>()->GetText(),
      "不同意");
  EXPECT_TRUE(Shown(window.AgreeButton()));
  EXPECT_TRUE(Shown(window.RefuseButton()));
  EXPECT_FALSE(Shown(window.CancelButton()));
  EXPECT_FALSE(Shown(window.ResetButton()));

  // A tap on a link opens its page, with the distribution's HTTP-DNS switch (off here).
  runtime_.Frame();
  // Click areas come from the mesh build, so the mesh must be built before the tap can hit a link.
  body.Mesh();
  Tap(GlyphCentres(body, "B").at(0));
  ASSERT_NE(port_->Live(), nullptr);
  EXPECT_EQ(port_->Live()->Url(), "https://B.test/");
  EXPECT_FALSE(port_->UseHttpDns());
  webView_->Close();

  Click(window.AgreeButton());
  // The grant file is read only after outside work has settled; until then its new text may not be
  // there.
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  EXPECT_EQ(GrantFileText(), "True");
  runtime_.Frame();
  EXPECT_EQ(PrivacyPopWindow::TryInstance(), nullptr);
}

TEST_F(ConsentWindowsTest, WithoutAUsableModalConfigThePlayerIsStillAskedToAgree) {
  struct Case {
    std::string rest;  // what the document holds beside its agreements
    bool granted;
  };
  // Three cases without usable texts before consent, and one after it. The buttons follow the
  // grant state alone: agree and refuse before, close and reset after.
  for (const auto& c : {Case{"", false}, Case{R"(, "modalConfig": "not json")", false},
                        Case{R"(, "modalConfig": 7)", false}, Case{"", true}}) {
    // Written before the consent step, which must find the state already in place.
    PutGrantFile(c.granted ? "True" : "False");
    Ready(Document({Agreement("A", false)}, c.rest));
    auto& window = OpenConsent();
    EXPECT_EQ(Shown(window.AgreeButton()), !c.granted) << c.rest;
    EXPECT_EQ(Shown(window.RefuseButton()), !c.granted) << c.rest;
    EXPECT_EQ(Shown(window.CancelButton()), c.granted) << c.rest;
    EXPECT_EQ(Shown(window.ResetButton()), c.granted) << c.rest;
    // OpenConsent expects an inactive window, so the shown one has to be gone before the next
    // case.
    window.Owner().Destroy();
    runtime_.Frame();
  }
}

// Once granted: close hides the window; reset warns, and the warning's second button withdraws
// consent and quits.
TEST_F(ConsentWindowsTest, AGrantedConsentWindowClosesOrResets) {
  PutGrantFile("True");
  Ready(Document({Agreement("A", true)}, kModal));
  int closed = 0;
  auto& window = OpenConsent([&] { ++closed; });
  EXPECT_FALSE(Shown(window.AgreeButton()));
  EXPECT_FALSE(Shown(window.RefuseButton()));
  EXPECT_TRUE(Shown(window.CancelButton()));
  EXPECT_TRUE(Shown(window.ResetButton()));

  Click(window.CancelButton());
  EXPECT_EQ(closed, 1);
  runtime_.Frame();
  // Close keeps the same window and only deactivates it, so it can be shown again without being
  // rebuilt.
  ASSERT_EQ(PrivacyPopWindow::TryInstance(), &window);
  EXPECT_FALSE(window.Owner().ActiveSelf());

  // The second Show brings its own callback. Both raise the same counter, which therefore reads 1
  // after close and 2 after reset.
  window.Show(nullptr, 0, [&] { ++closed; });
  runtime_.Frame();
  std::vector<std::string> refusals;
  auto token = ZaraDuz::Agent::AgentHub::Instance().Callback().onDisAgreePrivacy.Subscribe(
      [&](const std::string& extra) { refusals.push_back(extra); });
  Click(window.ResetButton());
  EXPECT_EQ(closed, 2);
  runtime_.Frame();
  // Unlike close, reset removes the window and leaves the warning dialog in its place.
  EXPECT_EQ(PrivacyPopWindow::TryInstance(), nullptr);
  auto dialogs = runtime_.Engine().FindObjectsOfType<Common::UI::QMPopWindowView>();
  ASSERT_EQ(dialogs.size(), 1u);
  auto& dialog = dialogs[0]->Owner();
  EXPECT_EQ(dialog.Find("title")->GetComponent<qm::ui::Text>()->GetText(), "警告");
  // The confirm button carries the modal's "cancelButton" text, and the cancel button carries
  // "resetAndExitButton", so it is the dialog's cancel button that withdraws consent.
  EXPECT_EQ(dialog.Find("content/confirmButton/Text")->GetComponent<qm::ui::Text>()->GetText(),
            "关闭");
  EXPECT_EQ(dialog.Find("content/cancelButton/Text")->GetComponent<qm::ui::Text>()->GetText(),
            "撤回并退出");
  // Opening the warning alone changes nothing; the grant is withdrawn only by the click below.
  EXPECT_EQ(GrantFileText(), "True");
  Click(dialogs[0]->CancelButton());
  // Subscribers are told during the click, once and with an empty text, before the file is
  // checked.
  EXPECT_EQ(refusals, std::vector<std::string>{""});
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime_.Get()));
  EXPECT_EQ(GrantFileText(), "False");
  EXPECT_TRUE(runtime_.Engine().QuitRequested());
}

}  // namespace
}  // namespace Quillmarsh::Privacy::testing
