/*
 * Drives text fields as a user would, with clicks, typed text and keys sent through the UI system,
 * and checks the stored text, the drawn text and the events raised. The fields come from a shared
 * fixture tree: an account field that filters to digits and a password field with text already in
 * it. A field must be clicked or tabbed to before it takes input. Text set from code skips the
 * filter but still reports a change.
 */
#include "platform/ui/input_field.h"

#include <gtest/gtest.h>

#include "platform/ui/clipboard.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

struct InputFieldTest : UiTest {
  // One frame runs before any test body, so that the tree is laid out before clicks look for their
  // targets.
  InputFieldTest() : root(Fixture()) { runtime.Frame(); }
  // Every text the draw list shows.
  std::vector<std::string> DrawnTexts() {
    DrawList list;
    UiSystem::Current().BuildDrawList(list);
    std::vector<std::string> texts;
    // Fills and clips are passed over; only text commands carry a run.
    for (const auto& command : list.Commands()) {
      if (const auto* text = std::get_if<TextCommand>(&command)) texts.push_back(text->run.text);
    }
    return texts;
  }
  engine::GameObject& root;
};

TEST_F(InputFieldTest, TypingGoesInAtTheCaretThroughTheContentFilter) {
  auto& field = Get<InputField>(root, "Card/Account");
  std::vector<std::string> changes;
  auto token =
      field.OnValueChanged().AddListener([&](const std::string& text) { changes.push_back(text); });
  Click(field.Owner());
  ASSERT_TRUE(field.IsFocused());
  // The whole string reports one change, "138", not one for each letter.
  Type("1a3-8");  // an integer field takes digits, and "-" only in front
  EXPECT_EQ(field.GetText(), "138");
  // The caret moves in front of the 8, so Backspace takes the 3 and the 9 goes in its place: 138,
  // 18, 198.
  Press(Key::Left);
  Press(Key::Backspace);
  Type("9");
  EXPECT_EQ(field.GetText(), "198");
  Press(Key::Home);
  Press(Key::Delete);
  EXPECT_EQ(field.GetText(), "98");
  EXPECT_EQ(changes, (std::vector<std::string>{"138", "18", "198", "98"}));
  // Code is not filtered, and setting the same text is no change.
  field.SetText("+86 138 0000");
  field.SetText("+86 138 0000");
  EXPECT_EQ(field.GetText(), "+86 138 0000");
  EXPECT_EQ(changes.size(), 5u);
  // The limit of 11 counts what is typed; paste goes through the filter too.
  field.SetText("");
  // The filter must run before the limit: dropping the blanks leaves 13 digits, cut to 11.
  // Limiting the raw text first would spend two places on blanks and keep only 9 digits.
  Clipboard::Current().SetText("138 0013 8000 99");
  Press(Key::Paste);
  EXPECT_EQ(field.GetText(), "13800138000");
}

TEST_F(InputFieldTest, PasswordsAreMaskedInWhatIsDrawn) {
  auto& field = Get<InputField>(root, "Card/Password");
  EXPECT_EQ(field.GetText(), "secret12");
  Click(field.Owner());
  Type("密");
  const auto texts = DrawnTexts();
  for (const auto& text : texts)
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // Nine stars stand for eight letters and one Chinese character. Masking by byte would draw
  // eleven, as that character takes three bytes in UTF-8.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "*********"), texts.end());
  // The placeholder hides once there is text.
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "密码 / Password"), texts.end());
}

TEST_F(InputFieldTest, CompositionShowsAtTheCaretUntilCommitted) {
  auto& field = Get<InputField>(root, "Card/Account");
  // The account field's digit filter would drop these letters.
  field.SetContentType(InputField::ContentType::Standard);
  Click(field.Owner());
  Type("ab");
  Press(Key::Left);
  // Unfinished input is shown between a and b, where the caret is, but is not yet part of the
  // text. Committing replaces it instead of adding to it.
  UiSystem::Current().Dispatch(CompositionInput{"zhong"});
  EXPECT_EQ(field.DisplayText(), "azhongb");
  EXPECT_EQ(field.GetText(), "ab");
  Type("中");
  EXPECT_EQ(field.GetText(), "a中b");
  EXPECT_EQ(field.DisplayText(), "a中b");
  Press(Key::Backspace);  // one character, not one byte
  EXPECT_EQ(field.GetText(), "ab");
}

TEST_F(InputFieldTest, AChangeListenerMaySetTheTextAndEnterEndsTheEdit) {
  auto& field = Get<InputField>(root, "Card/Account");
  field.SetContentType(InputField::ContentType::Standard);
  int calls = 0;
  // The first call sees "x" and sets "X", which calls the listener again; that text no longer
  // matches, so it stops after two calls.
  auto upper = field.OnValueChanged().AddListener([&](const std::string& text) {
    ++calls;
    if (text == "x") field.SetText("X");  // re-entrant; the nested change is the last
  });
  std::vector<std::string> ended;
  auto end = field.OnEndEdit().AddListener([&](const std::string& text) { ended.push_back(text); });
  Click(field.Owner());
  Type("x");
  EXPECT_EQ(field.GetText(), "X");
  EXPECT_EQ(calls, 2);
  Press(Key::Enter);
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"X"}));
  Type("y");  // not focused: nothing
  EXPECT_EQ(field.GetText(), "X");
  // A press elsewhere ends the edit as well.
  Click(field.Owner());
  // The end is reported again although the text did not change during this second edit.
  Click(Find(root, "Card/Header/Logo"));
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(InputFieldTest, TabMovesToTheNextFieldAndBack) {
  auto& account = Get<InputField>(root, "Card/Account");
  auto& password = Get<InputField>(root, "Card/Password");
  Click(account.Owner());
  Press(Key::Tab);
  EXPECT_FALSE(account.IsFocused());
  EXPECT_TRUE(password.IsFocused());
  // Tabbing in leaves the caret behind the existing text, so the typed character is appended.
  Type("!");
  EXPECT_EQ(password.GetText(), "secret12!");
  // Built by hand because going backwards needs the shift flag set.
  KeyInput back;
  back.key = Key::Tab;
  back.shift = true;
  UiSystem::Current().Dispatch(back);
  EXPECT_TRUE(account.IsFocused());
}

TEST_F(InputFieldTest, ReadOnlyFieldsTakeFocusButNoEdits) {
  auto& field = Get<InputField>(root, "Card/Account");
  // Typed text and paste are both tried, as they are separate ways into the field.
  field.SetReadOnly(true);
  Click(field.Owner());
  Type("1");
  Press(Key::Paste);
  EXPECT_EQ(field.GetText(), "");
}

TEST_F(InputFieldTest, SelectAllIsReplacedByWhatComesNextAndEndsWithAMove) {
  auto& field = Get<InputField>(root, "Card/Account");
  Click(field.Owner());
  Type("13800138000");
  Press(Key::SelectAll);
  EXPECT_TRUE(field.AllSelected());
  // The field already holds its limit of 11 digits, so this works only if the selected text is
  // removed before the new digit is counted.
  Type("9");
  EXPECT_EQ(field.GetText(), "9");
  EXPECT_FALSE(field.AllSelected());

  Type("12");
  Press(Key::SelectAll);
  // Copying keeps the selection, which is why the paste below replaces 912 instead of adding to
  // it.
  Press(Key::Copy);
  EXPECT_EQ(Clipboard::Current().Text(), "912");
  Clipboard::Current().SetText("139");
  Press(Key::Paste);
  EXPECT_EQ(field.GetText(), "139");
  Press(Key::SelectAll);
  Press(Key::Backspace);
  EXPECT_EQ(field.GetText(), "");

  // A move ends the selection: typing goes in at the caret again.
  Type("138");
  Press(Key::SelectAll);
  // Home drops the selection and puts the caret in front, so the 1 goes before 138.
  Press(Key::Home);
  Type("1");
  EXPECT_EQ(field.GetText(), "1138");

  // A password's text is never copied, selected or not.
  auto& password = Get<InputField>(root, "Card/Password");
  Click(password.Owner());
  // A marker that a copied password would overwrite. Cut must also leave the field as it was, or
  // text would be lost without reaching the clipboard.
  Clipboard::Current().SetText("kept");
  Press(Key::SelectAll);
  Press(Key::Cut);
  EXPECT_EQ(Clipboard::Current().Text(), "kept");
  EXPECT_EQ(password.GetText(), "secret12");
}

}  // namespace
}  // namespace qm::ui
