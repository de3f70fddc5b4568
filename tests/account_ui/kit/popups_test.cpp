// The dialog, the toast and the loading overlay, shown under the accounts canvas and driven by
// taps and the stepped clock; and the input-field helpers.

#include <limits>
#include <memory>
#include <string_view>

#include "account_ui/kit/kit_fixture.h"
#include "account_ui/kit/ui_temp_msg.h"
#include "account_ui/kit/ui_util.h"
#include "accounts/resources_helper.h"
#include "platform/engine/handle.h"
#include "platform/files/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"

namespace Quillmarsh::Services::Accounts::Utils::UI::testing {
namespace {

using qm::engine::GameObject;
using qm::engine::Handle;
using Option = UIWindowDialog::DialogOption;

// The app's resources, but for one template, which is whatever `root` is.
struct OneTemplateResources : IResources {
  explicit OneTemplateResources(std::string_view path) : path(path) {}
  qm::engine::GameObject* LoadObject(std::string_view asked) override {
    return asked == path ? root : ConcreteResources().LoadObject(asked);
  }
  std::string_view path;
  qm::engine::GameObject* root = nullptr;
};

class PopupsTest : public KitTest {
 protected:
  int Overlays() {
    int count = 0;
    for (auto* child : canvas_->Children())
      count += child->Name() == UiUtil::kLoadingName && !child->IsDoomed() ? 1 : 0;
    return count;
  }
  static bool Shown(qm::ui::Button* button) {
    return button && button->Owner().ActiveInHierarchy();
  }
};

TEST_F(PopupsTest, DialogAlignsItsContentByLengthAndBreaksEscapedLines) {
  const std::string chars28 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八";
  auto& centred =
      UiUtil::ShowDialogWindow(&Canvas(), "标题\\n第二行", chars28, {}, {}, Option::Both);
  EXPECT_EQ(centred.TitleText()->GetText(), "标题\n第二行");
  EXPECT_EQ(centred.ContentText()->Alignment(), qm::ui::TextAnchor::MiddleCenter);
  auto& left = UiUtil::ShowDialogWindow(&Canvas(), "t", chars28 + "九", {}, {}, Option::Both);
  EXPECT_EQ(left.ContentText()->Alignment(), qm::ui::TextAnchor::MiddleLeft);
  // The later dialog is drawn above the earlier one.
  EXPECT_GT(left.Owner().SiblingIndex(), centred.Owner().SiblingIndex());
}

TEST_F(PopupsTest, APhoneNumberKeepsItsCallingCodeOnItsLine) {
  const std::string nbsp = "\u00A0";
  struct Case {
    std::string text;
    std::string kept;
  };
  for (const auto& c :
       {Case{"号码  +86 13800138000", "号码  +86" + nbsp + "13800138000"},
        Case{"+84 912 345 678 or +86 1", "+84" + nbsp + "912 345 678 or +86" + nbsp + "1"},
        Case{"+ 86", "+ 86"}, Case{"+86 ", "+86 "}, Case{"a +12345 6", "a +12345 6"},
        Case{"+86x 1", "+86x 1"}}) {
    EXPECT_EQ(KeepPhoneNumbersTogether(c.text), c.kept) << c.text;
  }
  // Wherever the line wraps, the number stays on the line of its code.
  std::string prefix = "我们将发送验证码短信到这个号码";
  for (int extra = 0; extra < 24; ++extra, prefix += "请") {
    auto& dialog =
        UiUtil::ShowDialogWindow(&Canvas(), "t", prefix + " +86 13800138000", {}, {}, Option::Both);
    qm::ui::UiSystem::Current().UpdateLayout();
    const std::string drawn = dialog.ContentText()->GetText();
    const auto& layout = dialog.ContentText()->DrawnLayout();
    for (const auto& line : layout.lines) {
      const auto text = drawn.substr(line.byteBegin, line.byteEnd - line.byteBegin);
      if (text.find("13800138000") != std::string::npos) {
        EXPECT_NE(text.find("+86"), std::string::npos) << extra << ": " << text;
      }
    }
    dialog.Owner().Destroy();
  }
}

TEST_F(PopupsTest, DialogOptionsAndLabelsDecideTheButtons) {
  struct Case {
    Option option;
    bool agree;
    bool disagree;
  };
  for (const auto& c : {Case{Option::Both, true, true}, Case{Option::OnlyAgreeBtn, true, false},
                        Case{Option::OnlyDisAgreeBtn, false, true}}) {
    auto& dialog = UiUtil::ShowDialogWindow(&Canvas(), "t", "c", {}, {}, c.option);
    EXPECT_EQ(Shown(dialog.Agree()), c.agree) << static_cast<int>(c.option);
    EXPECT_EQ(Shown(dialog.DisAgree()), c.disagree) << static_cast<int>(c.option);
  }
  auto& onlyNo = UiUtil::ShowDialogWindow(&Canvas(), "t", "c", {"", {}}, {"不要", {}});
  EXPECT_FALSE(Shown(onlyNo.Agree()));
  EXPECT_TRUE(Shown(onlyNo.DisAgree()));
  EXPECT_EQ(onlyNo.DisAgree()->Owner().GetComponentInChildren<qm::ui::Text>()->GetText(), "不要");
  auto& none = UiUtil::ShowDialogWindow(&Canvas(), "t", "c", {"", {}}, {"", {}});
  EXPECT_FALSE(Shown(none.Agree()));
  EXPECT_FALSE(Shown(none.DisAgree()));
}

TEST_F(PopupsTest, ATapRunsItsActionOnceAndClosesTheDialog) {
  int agreed = 0;
  int refused = 0;
  auto& dialog = UiUtil::ShowDialogWindow(
      &Canvas(), "t", "c", [&] { ++agreed; }, [&] { ++refused; }, Option::Both);
  const Handle<GameObject> object(dialog.Owner());
  runtime_.Frame();
  auto& agree = dialog.Agree()->Owner();
  Tap(agree);
  Tap(agree);  // the second tap of the same frame finds it closing
  runtime_.Frame();
  EXPECT_EQ(agreed, 1);
  EXPECT_EQ(refused, 0);
  EXPECT_FALSE(object);

  // Without an action the button only closes; without a parent the dialog goes to the top level.
  auto& bare = UiUtil::ShowDialogWindow(nullptr, "t", "c", {}, {}, Option::Both);
  const Handle<GameObject> top(bare.Owner());
  EXPECT_EQ(bare.Owner().Parent(), nullptr);
  bare.OnClickCancel();
  runtime_.Frame();
  EXPECT_FALSE(top);
}

// A host's dialog template, built from its parts: `lacking` names a part that is left out or, with
// `bare`, kept as a node without its component; `hidden` saves the root inactive.
std::string DialogTemplate(const std::string& lacking, bool bare, bool hidden) {
  const auto part = [&](const std::string& name, const std::string& component,
                        const std::string& inside) -> std::string {
    if (name != lacking) return "<node name=\"" + name + "\">" + component + inside + "</node>";
    return bare ? "<node name=\"" + name + "\"><RectTransform/>" + inside + "</node>" : "";
  };
  const auto button = [&](const std::string& name) -> std::string {
    if (name != lacking)
      return "<include src=\"ui/fragments/primary_button\" name=\"" + name + "\"/>";
    return bare ? "<node name=\"" + name + "\"><Text text=\"x\"/></node>" : "";
  };
  return std::string("<template><node name=\"window_dialog\"") +
         (hidden ? " active=\"false\"" : "") + "><RectTransform/><UIWindowDialog/>" +
         part("DialogContent", "<RectTransform/><Image/>",
              part("Title", "<Text text=\"\"/>", part("Image", "<Image/>", "")) +
                  part("Content", "<Text text=\"\"/>", "") + "<node name=\"Btns\">" +
                  button("AgreeBtn") + button("DisAgreeBtn") + "</node>") +
         "</node></template>";
}

// Every part that the dialog names, missing or without its component, in a template saved shown
// or hidden: both shows fail with an error that names the part, and leave nothing on screen. A
// whole template saved hidden shows and answers, and a dialog made under a hidden parent shows its
// texts when the parent does.
TEST_F(PopupsTest, ADialogTemplateWithoutAPartFailsTheShowAndLeavesNothingOnScreen) {
  const auto loader = std::make_shared<OneTemplateResources>(UIWindowDialog::kTemplate);
  ResourcesHelper::Instance().Inject(loader);
  int made = 0;
  for (const std::string lacking :
       {"DialogContent", "Title", "Image", "Content", "AgreeBtn", "DisAgreeBtn"}) {
    for (const bool bare : {false, true}) {
      for (const bool hidden : {false, true}) {
        SCOPED_TRACE(lacking + (bare ? " without its component" : " missing") +
                     (hidden ? ", saved hidden" : ""));
        loader->root = &qm::ui::TemplateLoader::Current().LoadText(
            DialogTemplate(lacking, bare, hidden), "host_dialog_" + std::to_string(made++));
        const auto before = canvas_->Children().size();
        for (const bool labelled : {false, true}) {
          try {
            if (labelled) {
              UiUtil::ShowDialogWindow(&Canvas(), "t", "c", {"yes", {}}, {"no", {}});
            } else {
              UiUtil::ShowDialogWindow(&Canvas(), "t", "c", {}, {}, Option::Both);
            }
            ADD_FAILURE() << "the show did not fail";
          } catch (const qm::MissingObjectError& error) {
            EXPECT_NE(std::string(error.what()).find(lacking), std::string::npos) << error.what();
          }
        }
        runtime_.Frame();
        EXPECT_EQ(canvas_->Children().size(), before);
      }
    }
  }

  // The shipped template, saved hidden.
  auto text = qm::files::Resources::Current().ReadText(UIWindowDialog::kTemplate).value();
  const std::string root = "<node name=\"window_dialog\">";
  ASSERT_NE(text.find(root), std::string::npos);
  text.replace(text.find(root), root.size(), "<node name=\"window_dialog\" active=\"false\">");
  loader->root = &qm::ui::TemplateLoader::Current().LoadText(text, "host_dialog_hidden");
  int agreed = 0;
  auto& shown = UiUtil::ShowDialogWindow(&Canvas(), "t", "c", [&] { ++agreed; }, {}, Option::Both);
  const Handle<GameObject> object(shown.Owner());
  EXPECT_TRUE(shown.Owner().ActiveInHierarchy());
  runtime_.Frame();
  Tap(shown.Agree()->Owner());
  runtime_.Frame();
  EXPECT_EQ(agreed, 1);
  EXPECT_FALSE(object);

  ResourcesHelper::Instance().Inject(std::make_shared<ConcreteResources>());
  auto& parent = qm::engine::GameObject::Create("hidden", canvas_);
  parent.AddComponent<qm::ui::RectTransform>();
  parent.SetActive(false);
  auto& later = UiUtil::ShowDialogWindow(
      &parent.GetTransform(), "A title", "c", [&] { ++agreed; }, {}, Option::Both);
  parent.SetActive(true);
  runtime_.Frame();
  EXPECT_EQ(later.Owner().Find("DialogContent/Title")->GetComponent<qm::ui::Text>()->GetText(),
            "A title");
  Tap(later.Agree()->Owner());
  runtime_.Frame();
  EXPECT_EQ(agreed, 2);
}

TEST_F(PopupsTest, AToastTemplateWithoutItsComponentFailsTheShowAndLeavesNothingOnScreen) {
  const auto loader = std::make_shared<OneTemplateResources>(UITempMsg::kTemplate);
  loader->root = &qm::ui::TemplateLoader::Current().LoadText(
      R"(<template><node name="temp_message"><RectTransform/><Text text=""/></node></template>)",
      "broken_toast");
  ResourcesHelper::Instance().Inject(loader);
  const auto before = canvas_->Children().size();
  EXPECT_THROW(UITempMsg::ShowTmpMsg(&Canvas(), "已发送", 1), qm::MissingObjectError);
  runtime_.Frame();
  EXPECT_EQ(canvas_->Children().size(), before);
}

TEST_F(PopupsTest, OverlayIsOnePerParentAndRearmed) {
  UiUtil::ShowLoadingWindow(&Canvas(), 5);
  RunFor(2);
  UiUtil::ShowLoadingWindow(&Canvas(), 5);
  EXPECT_EQ(Overlays(), 1);
  RunFor(4.9);
  EXPECT_EQ(Overlays(), 1);
  RunFor(0.2);
  EXPECT_EQ(Overlays(), 0);

  // Hidden and shown again within one frame: the doomed one does not count.
  UiUtil::ShowLoadingWindow(&Canvas(), -1);
  UiUtil::HideLoadingWindow(&Canvas());
  UiUtil::ShowLoadingWindow(&Canvas(), -1);
  runtime_.Frame();
  EXPECT_EQ(Overlays(), 1);
  RunFor(20);
  EXPECT_EQ(Overlays(), 1);
  UiUtil::ShowLoadingWindow(&Canvas(), 3);
  RunFor(3.1);
  EXPECT_EQ(Overlays(), 0);
  UiUtil::HideLoadingWindow(&Canvas());  // nothing to hide
  EXPECT_THROW(UiUtil::ShowLoadingWindow(nullptr, 1), qm::ArgumentError);
}

TEST_F(PopupsTest, OverlayTakesThePressesBeneathIt) {
  int pressed = 0;
  auto& dialog =
      UiUtil::ShowDialogWindow(&Canvas(), "t", "c", [&] { ++pressed; }, {}, Option::Both);
  runtime_.Frame();
  UiUtil::ShowLoadingWindow(&Canvas(), -1);
  runtime_.Frame();
  Tap(dialog.Agree()->Owner());
  EXPECT_EQ(pressed, 0);
}

TEST_F(PopupsTest, ToastSlidesToTheTopOrBelowTheNotchAndGoesInRealTime) {
  struct Case {
    int width;
    int height;
    qm::engine::ScreenOrientation orientation;
    float rest;
  };
  for (const auto& c : {Case{1334, 750, qm::engine::ScreenOrientation::LandscapeLeft, 0},
                        Case{750, 1334, qm::engine::ScreenOrientation::Portrait, -44}}) {
    SetScreen(c.width, c.height, c.orientation);
    runtime_.Device().SetSafeArea({0, 0, float(c.width), float(c.height - 88)});
    runtime_.Engine().SetTimeScale(0);  // the toast keeps real time
    auto& toast = UITempMsg::ShowTmpMsg(&Canvas(), "已发送", 4);
    const Handle<GameObject> object(toast.Owner());
    auto* rect = qm::ui::RectOf(toast.Owner());
    EXPECT_EQ(toast.text->GetText(), "已发送");
    RunFor(1);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, c.rest);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, 0);
    RunFor(3.2);
    EXPECT_TRUE(object);
    RunFor(0.5);
    EXPECT_FALSE(object);
    runtime_.Engine().SetTimeScale(1);
  }
}

TEST_F(PopupsTest, AToastWhoseStayIsNotANumberSlidesInAndOut) {
  auto& toast = UITempMsg::ShowTmpMsg(&Canvas(), "已发送", std::numeric_limits<float>::quiet_NaN());
  const Handle<GameObject> object(toast.Owner());
  RunFor(0.8);
  EXPECT_FALSE(object);
}

TEST_F(PopupsTest, ToastsRestOneBelowTheOtherAboveEveryWindow) {
  // A window over the account canvas, with its dim, on the SDK's topmost canvas.
  auto& sdkCanvas = qm::engine::Templates::Current().Instantiate("Prefabs/SDKCanvas");
  UiUtil::ShowDialogWindow(&sdkCanvas.GetTransform(), "t", "c", {}, {}, Option::Both);
  auto& first = UITempMsg::ShowTmpMsg(&Canvas(), "验证码已发送", 2);
  // The second on the SDK's canvas, whose scale differs, as another subsystem's toast is.
  auto& second = UITempMsg::ShowTmpMsg(&sdkCanvas.GetTransform(),
                                       "A much longer second notice that wraps onto a "
                                       "second line of the pill, as translations do",
                                       6);
  RunFor(1);
  auto& ui = qm::ui::UiSystem::Current();
  ui.UpdateLayout();
  const auto pill = [](UITempMsg& toast) {
    return qm::ui::RectOf(*toast.Owner().FindChild("Bg"))->ScreenRect();
  };
  const auto upper = pill(first);
  const auto lower = pill(second);
  EXPECT_GT(lower.height, upper.height);
  // Screen y grows downwards: the second pill starts below the end of the first.
  EXPECT_GE(lower.y, upper.y + upper.height);
  const auto order = ui.DrawOrder();
  ASSERT_GE(order.size(), 3u);
  // Both above the SDK canvas's window; the older above the newer, which slides in beneath it.
  EXPECT_EQ(&order[order.size() - 2]->Owner(), &second.Owner());
  EXPECT_EQ(&order.back()->Owner(), &first.Owner());

  // Once the first has gone, a third takes the free place at the top, above the second.
  const Handle<GameObject> gone(first.Owner());
  RunFor(2);
  ASSERT_FALSE(gone);
  auto& third = UITempMsg::ShowTmpMsg(&Canvas(), "第三条", 4);
  RunFor(0.5);
  EXPECT_NEAR(pill(third).y, upper.y, 1);
  EXPECT_LE(pill(third).y + pill(third).height, pill(second).y);
  // A fourth finds no room above the second any more and rests below it.
  auto& fourth = UITempMsg::ShowTmpMsg(&Canvas(), "第四条", 4);
  RunFor(0.5);
  EXPECT_GE(pill(fourth).y, pill(second).y + pill(second).height);
}

TEST_F(PopupsTest, InputFieldHelpersCutAndMask) {
  auto& stored = qm::ui::TemplateLoader::Current().LoadText(
      R"(<template><node name="Form"><RectTransform sizeDelta="640,96"/>)"
      R"(<include src="ui/fragments/input_field" name="Field"/></node></template>)",
      "form");
  auto& form = qm::engine::Instantiate(stored, canvas_);
  auto& field = *form.Find("Field")->GetComponent<qm::ui::InputField>();
  struct Case {
    std::string data;
    std::uint8_t length;
    std::string expected;
  };
  for (const auto& c : {Case{"1234567", 6, "123456"}, Case{"12", 6, "12"},
                        Case{"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, "\xF0\x9F\x98\x80"}}) {
    UiUtil::LimitInputFieldLength(field, c.data, c.length);
    EXPECT_EQ(field.GetText(), c.expected) << c.data;
  }
  UiUtil::LimitInputFieldLength(field, "pa55word", 32);
  UiUtil::SetInputFieldInvisible(field);
  EXPECT_EQ(field.TextComponent()->GetText(), std::string(8, field.AsteriskChar()));
  UiUtil::SetInputFieldVisible(field);
  EXPECT_EQ(field.TextComponent()->GetText(), "pa55word");
  EXPECT_EQ(field.GetText(), "pa55word");
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils::UI::testing
