#include <gtest/gtest.h>

#include "platform/engine/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

// Counts the operations bound to it in templates.
struct Counter : engine::Component {
  int closes = 0;
  std::string last;
  void Close() { ++closes; }
  void Say(const std::string& text) { last = text; }
};

struct TemplateTest : UiTest {
  TemplateTest() {
    engine::TypeRegistry::Current()
        .Register<Counter>("Tests.Counter")
        .Message("Close", &Counter::Close)
        .Message("Say", &Counter::Say);
  }
  engine::GameObject& Load(const std::string& body, const std::string& name = "inline.xml") {
    return TemplateLoader::Current().LoadText("<template>\n" + body + "\n</template>\n", name);
  }
};

TEST_F(TemplateTest, FieldsReferencesIncludesAndThemeValuesReachTheComponents) {
  auto& root = Fixture();
  auto& account = Get<InputField>(root, "Card/Account");
  // The include's <set> reached the fragment's nodes; references point inside the instance.
  EXPECT_EQ(account.GetContentType(), InputField::ContentType::IntegerNumber);
  EXPECT_EQ(account.TextComponent().TryGet(),
            root.Find("Card/Account/Text Area/Text")->GetComponent<Text>());
  EXPECT_EQ(Get<Text>(root, "Card/Account/Text Area/Placeholder").GetText(),
            "请输入手机号 / Số điện thoại");
  EXPECT_EQ(Get<Text>(root, "Card/Password/Text Area/Placeholder").GetText(), "密码 / Password");
  EXPECT_EQ(Get<Image>(root, "Card/Buttons/Login").GetColor(), Color::Parse("#3D6BFF"));
  EXPECT_EQ(Get<Image>(root, "Card").GetSprite()->border, (Insets{20, 20, 20, 20}));
  EXPECT_FALSE(Find(root, "Card/Language/Template").ActiveSelf());
  EXPECT_EQ(RectOf(Find(root, "Card/Agree/Box"))->SizeDelta(), (Vector2{48, 48}));
  // Only "$kind.name" is a theme value: a price is text.
  auto& price = Load(R"(<node name="Price"><Text text="$4.99" fontSize="$type.body"/></node>)");
  EXPECT_EQ(price.GetComponent<Text>()->GetText(), "$4.99");
  EXPECT_EQ(price.GetComponent<Text>()->FontSize(), 26);
}

TEST_F(TemplateTest, TheDialogFitsItsPanelToTheMessage) {
  auto& dialog = engine::Templates::Current().Instantiate("ui/dialog");
  auto& message = Get<Text>(dialog, "Panel/Message");
  message.SetText("short");
  UiSystem::Current().UpdateLayout();
  const float shortHeight = RectOf(Find(dialog, "Panel"))->Height();
  message.SetText(std::string(400, 'x') + " " + std::string(400, 'y'));
  UiSystem::Current().UpdateLayout();
  const float longHeight = RectOf(Find(dialog, "Panel"))->Height();
  EXPECT_GT(longHeight, shortHeight + 100);
  // Padding, title, message, buttons and the spacing between them.
  EXPECT_FLOAT_EQ(longHeight, 56 + 48 + RectOf(Find(dialog, "Panel/Title"))->Height() +
                                  message.PreferredHeight() + 96 + 2 * 32);
}

TEST_F(TemplateTest, BoundEventsCallTheirOperationAndStayApartFromCodeListeners) {
  auto& stored = Load(R"xml(
  <node name="Dialog">
    <Counter/>
    <node name="Close">
      <Image/>
      <Button onClick="..:Close; ..:Say(bye)"/>
    </node>
  </node>)xml");
  auto& dialog = engine::Instantiate(stored);
  auto& button = *dialog.Find("Close")->GetComponent<Button>();
  auto& counter = *dialog.GetComponent<Counter>();
  int code = 0;
  auto token = button.OnClick().AddListener([&] { ++code; });
  button.Press();
  EXPECT_EQ(counter.closes, 1);
  EXPECT_EQ(counter.last, "bye");
  EXPECT_EQ(code, 1);
  button.OnClick().RemoveAllListeners();  // only the code listeners go
  button.Press();
  EXPECT_EQ(counter.closes, 2);
  EXPECT_EQ(code, 1);
}

TEST_F(TemplateTest, ABadTemplateNamesTheFileTheLineAndTheAttribute) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"<node name=\"A\">\n  <Text fontSize=\"big786a\"/>\n</node>",
       "bad.xml:3: attribute \"fontSize\" of <Text>"},
      {"<node name=\"A\">\n  <Text colour=\"#786a\"/>\n</node>",
       "bad.xml:3: attribute \"colour\" of <Text>"},
      {"<node name=\"A\">\n\n  <Image color=\"$color.nope\"/>\n</node>",
       "bad.xml:4: attribute \"color\" of <Image>"},
      {"<node name=\"A\">\n  <Text alignment=\"Mid786a\"/>\n</node>", "is none of UpperLeft"},
      {"<node name=\"A\">\n  <Button onClick=\"786a\"/>\n</node>",
       "bad.xml:3: attribute \"onClick\" of <Button>"},
      {"<node name=\"A\">\n  <Button onClick=\"x:Close786a)\"/>\n</node>",
       "bad.xml:3: attribute \"onClick\" of <Button>"},
      {"<node name=\"A\">\n  <Wobble/>\n</node>",
       "bad.xml:3: <Wobble>: there is no component type"},
      {"<node name=\"A\">\n  <InputField textComponent=\"@Missing\"/>\n</node>",
       "attribute \"textComponent\" of <InputField>"},
      {"<node name=\"A\">\n  <Button onClick=\"Nowhere:Close\"/>\n</node>",
       "attribute \"onClick\" of <Button>"},
      {"<node name=\"A\">\n  <include src=\"ui/fragments/none\"/>\n</node>",
       "attribute \"src\" of <include>"},
      {"<node name=\"A\"><Text", "bad.xml:3: Error parsing"},
      {"<node>\n</node>", "attribute \"name\" of <node>"},
  };
  for (const auto& c : cases) {
    try {
      Load(c.body, "bad.xml");
      ADD_FAILURE() << "no error for " << c.body;
    } catch (const ArgumentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      // Where and what, never the value that was read.
      EXPECT_EQ(std::string(error.what()).find("786a"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace qm::ui
