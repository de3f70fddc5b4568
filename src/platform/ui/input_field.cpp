/*
 * Edits one UTF-8 string at a byte-offset caret and passes the result to a text component, a
 * placeholder and a caret graphic. Keys, typed text and paste have an effect only while the field
 * is focused, and their edits end in Change, which stores text and caret, refreshes the display
 * and then notifies listeners. Text being composed is kept apart from the stored text and joined
 * to it for display only. Focus begins in OnSelect and ends in DeactivateInputField. The caret
 * must stay within the text, because the display is built by splitting the text there.
 */
#include "platform/ui/input_field.h"

#include <algorithm>

#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/fixed_text_shaper.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

// Counts the UTF-16 units the text would take; a code point from 0x10000 up needs a surrogate
// pair, so "a" and an emoji are 1 + 2 = 3 units. DecodeUtf8 has to report a length above zero, or
// the loop would not end.
std::size_t Utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeUtf8(text, i, length);
    units += c >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

// Goes back one byte and then over UTF-8 continuation bytes (10xxxxxx) to the start of the
// character: in "aé", offset 3 goes to 2 and on to 1. Offset 0 is answered first because
// subtracting from it would wrap round.
std::size_t PreviousBoundary(const std::string& text, std::size_t offset) {
  if (offset == 0) return 0;
  std::size_t at = offset - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
    --at;
  return at;
}

std::size_t NextBoundary(const std::string& text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  std::size_t length = 0;
  DecodeUtf8(text, offset, length);
  return offset + length;
}

bool IsAsciiDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// Judges one character against the text before it goes in, so Insert asks again for each character
// with the text built so far. Pasting "1.2.3" into an empty decimal field keeps the first point,
// refuses the second and gives "1.23".
bool InputField::Accepts(char32_t c, const std::string& text, std::size_t offset) const {
  if (c < 0x20 && c != '\t') return false;
  switch (contentType_) {
    case ContentType::IntegerNumber:
      if (c == '-') return offset == 0 && text.find('-') == std::string::npos;
      return IsAsciiDigit(c);
    case ContentType::DecimalNumber:
      if (c == '-') return offset == 0 && text.find('-') == std::string::npos;
      if (c == '.') return text.find('.') == std::string::npos;
      return IsAsciiDigit(c);
    case ContentType::Pin:
      return IsAsciiDigit(c);
    case ContentType::Alphanumeric:
      return IsAsciiDigit(c) || IsAsciiLetter(c);
    case ContentType::EmailAddress:
      if (IsAsciiDigit(c) || IsAsciiLetter(c)) return true;
      if (c == '@') return text.find('@') == std::string::npos;
      // The cast drops the high bits, so U+0121 would pass for '!' (0x21); the test against 0x80
      // turns such characters away.
      return std::string_view("!#$%&'*+-/=?^_`{|}~.").find(static_cast<char>(c)) !=
                 std::string_view::npos &&
             c < 0x80;
    default:
      return true;
  }
}

// InputCaret::Draw makes the same test to place the caret, so a change here has to be made there
// too.
bool InputField::Masked() const {
  return contentType_ == ContentType::Password || contentType_ == ContentType::Pin ||
         inputType_ == InputType::Password;
}

// Equal text returns before Change, which leaves caret, selection and listeners untouched.
void InputField::SetText(std::string text) {
  if (text == text_) return;
  const std::size_t caret = std::min(caret_, text.size());
  Change(std::move(text), caret);
}

void InputField::SetTextWithoutNotify(std::string text) {
  allSelected_ = false;
  text_ = std::move(text);
  caret_ = std::min(caret_, text_.size());
  // The old offset may fall inside a character of the new text, so the caret moves back to that
  // character's first byte: offset 1 in a two-byte "é" becomes 0.
  while (caret_ > 0 && caret_ < text_.size() &&
         (static_cast<unsigned char>(text_[caret_]) & 0xC0) == 0x80)
    --caret_;
  UpdateDisplay();
}

// Equal text still moves the caret and drops the selection, but raises no event; this happens when
// every typed character was refused.
void InputField::Change(std::string text, std::size_t caret) {
  allSelected_ = false;
  if (text == text_) {
    caret_ = caret;
    UpdateDisplay();
    return;
  }
  text_ = std::move(text);
  caret_ = std::min(caret, text_.size());
  UpdateDisplay();
  // A listener may set the text again; it runs with the state already settled.
  const std::string value = text_;
  // Passing the copy keeps the argument unchanged for the listeners even if one of them replaces
  // text_.
  onValueChanged_.Invoke(&Owner(), value);
}

void InputField::SetTextComponent(engine::Handle<Text> text) {
  textComponent_ = std::move(text);
  UpdateDisplay();
}

void InputField::SetPlaceholder(engine::Handle<Graphic> placeholder) {
  placeholder_ = std::move(placeholder);
  UpdateDisplay();
}

void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  if (type == ContentType::Password) inputType_ = InputType::Password;
  UpdateDisplay();
}

void InputField::SetInputType(InputType type) {
  inputType_ = type;
  UpdateDisplay();
}

void InputField::SetAsteriskChar(char c) {
  asterisk_ = c;
  UpdateDisplay();
}

// An offset past the end lands at the end. Whether it falls on the start of a character is up to
// the caller.
void InputField::SetCaretPosition(std::size_t position) {
  caret_ = std::min(position, text_.size());
  MarkUiChanged();
}

std::string InputField::DisplayText() const {
  std::string shown;
  if (Masked()) {
    // One mask character stands for each UTF-16 unit, so an emoji shows as two. The parts before
    // and after the caret are counted separately to leave the composition its place between them.
    const std::size_t before = Utf16Length(text_.substr(0, caret_));
    const std::size_t after = Utf16Length(text_.substr(caret_));
    shown.assign(before, asterisk_);
    shown += composition_;
    shown.append(after, asterisk_);
  } else {
    shown = text_.substr(0, caret_) + composition_ + text_.substr(caret_);
  }
  return shown;
}

void InputField::UpdateDisplay() {
  if (auto* text = textComponent_.TryGet()) {
    // What the user typed is never read as markup.
    text->SetSupportRichText(false);
    text->SetText(DisplayText());
  }
  if (auto* placeholder = placeholder_.TryGet()) {
    const bool empty = text_.empty() && composition_.empty();
    // The placeholder is hidden through its tint's alpha and stays active. A composition is enough
    // to hide it, even while the stored text is empty.
    placeholder->SetTint(empty ? Color{} : Color{1, 1, 1, 0});
  }
  MarkUiChanged();
}

// Builds the result in a local copy and hands it to Change once, so a long paste raises at most
// one change event.
void InputField::Insert(const std::string& typed) {
  if (readOnly_ || !focused_) return;
  // What is typed over a selection replaces it.
  std::string text = allSelected_ ? std::string() : text_;
  std::size_t caret = allSelected_ ? 0 : caret_;
  for (std::size_t i = 0; i < typed.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeUtf8(typed, i, length);
    const std::string piece = typed.substr(i, length);
    i += length;
    // Line breaks are handled before Accepts, which would refuse them as control characters; the
    // other line types drop them.
    if (c == '\n' || c == '\r') {
      if (lineType_ == LineType::MultiLineNewline) {
        text.insert(caret, "\n");
        ++caret;
      }
      continue;
    }
    if (!Accepts(c, text, caret)) continue;
    // The first character that would exceed the limit ends the insertion. With a limit of 5 and 4
    // units in place, an emoji makes 4 + 2 = 6, so it and everything after it are left out.
    if (characterLimit_ > 0 &&
        Utf16Length(text) + (c >= 0x10000 ? 2 : 1) > static_cast<std::size_t>(characterLimit_))
      break;
    text.insert(caret, piece);
    caret += piece.size();
  }
  Change(std::move(text), caret);
}

void InputField::OnTextInput(const std::string& text) {
  // Cleared first, so that the refresh within Insert does not show the composed text next to its
  // committed form.
  composition_.clear();
  Insert(text);
}

// Only the display changes here; text and caret stay as they are and no listener runs until text
// is committed.
void InputField::OnComposition(const std::string& text) {
  if (readOnly_ || !focused_) return;
  composition_ = text;
  UpdateDisplay();
}

void InputField::OnKey(const KeyInput& key) {
  if (!focused_) return;
  if (allSelected_) {
    switch (key.key) {
      case Key::Backspace:
      case Key::Delete:
        if (!readOnly_) Change("", 0);
        return;
      case Key::Copy:
      case Key::Cut:
        // A password is never copied.
        if (Masked()) return;
        Clipboard::Current().SetText(text_);
        if (key.key == Key::Cut && !readOnly_) Change("", 0);
        return;
      // Both go on to the switch below with the selection still set, because Insert needs the flag
      // to replace the whole text on paste.
      case Key::Paste:
      case Key::SelectAll:
        break;
      // Other keys drop the selection and then still do their usual work below.
      default:
        allSelected_ = false;
        UpdateDisplay();
        break;
    }
  }
  switch (key.key) {
    case Key::SelectAll:
      if (!text_.empty()) {
        allSelected_ = true;
        caret_ = text_.size();
        UpdateDisplay();
      }
      break;
    case Key::Left:
      SetCaretPosition(PreviousBoundary(text_, caret_));
      break;
    case Key::Right:
      SetCaretPosition(NextBoundary(text_, caret_));
      break;
    case Key::Home:
    case Key::Up:
      SetCaretPosition(0);
      break;
    case Key::End:
    case Key::Down:
      SetCaretPosition(text_.size());
      break;
    case Key::Backspace:
      if (!readOnly_ && caret_ > 0) {
        // Erasing from the previous boundary removes a character with all its bytes: at the end of
        // "aé" the caret goes from 3 to 1 and two bytes go.
        const std::size_t from = PreviousBoundary(text_, caret_);
        std::string text = text_;
        text.erase(from, caret_ - from);
        Change(std::move(text), from);
      }
      break;
    case Key::Delete:
      if (!readOnly_ && caret_ < text_.size()) {
        std::string text = text_;
        text.erase(caret_, NextBoundary(text_, caret_) - caret_);
        Change(std::move(text), caret_);
      }
      break;
    case Key::Paste:
      if (!readOnly_) Insert(Clipboard::Current().Text());
      break;
    case Key::Copy:
    case Key::Cut:
      // Without a selection there is nothing to copy.
      break;
    case Key::Enter:
      if (lineType_ == LineType::MultiLineNewline) {
        Insert("\n");
      } else {
        // Submit listeners run while the field is still focused; OnEndEdit follows from
        // DeactivateInputField, which does nothing if a listener has already ended the editing.
        onSubmit_.Invoke(&Owner(), text_);
        DeactivateInputField();
      }
      break;
    case Key::Escape:
      DeactivateInputField();
      break;
    case Key::Tab: {
      // Tab moves to the next field of the window (Shift+Tab to the previous), round the end.
      engine::GameObject* root = &Owner();
      while (root->Parent())
        root = root->Parent();
      auto fields = root->GetComponentsInChildren<InputField>();
      // Fields that cannot take focus are removed before positions are worked out, since
      // ActivateInputField would refuse them and leave no field focused.
      std::erase_if(fields, [](InputField* field) {
        return !field->IsActiveAndEnabled() || !field->IsInteractable();
      });
      const auto at = std::find(fields.begin(), fields.end(), this);
      if (fields.size() < 2 || at == fields.end()) break;
      const auto index = static_cast<std::size_t>(at - fields.begin());
      // Adding size - 1 steps back without going below zero. Of three fields, Shift+Tab at index 0
      // gives (0 + 2) % 3 = 2, and Tab at index 2 gives (2 + 1) % 3 = 0.
      InputField* next = fields[(index + (key.shift ? fields.size() - 1 : 1)) % fields.size()];
      DeactivateInputField();
      next->ActivateInputField();
      break;
    }
    default:
      break;
  }
}

void InputField::ActivateInputField() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  Select();
  // Covers the case where Select did not lead to OnSelect; the test avoids a second call where it
  // did.
  if (!focused_) OnSelect();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before listeners run and before the selection is dropped, so an OnDeselect caused by
  // either finds the field unfocused and OnEndEdit is not raised twice.
  focused_ = false;
  allSelected_ = false;
  composition_.clear();
  UpdateDisplay();
  onEndEdit_.Invoke(&Owner(), text_);
  auto& events = UiSystem::Current().Events();
  // A listener may have selected another object by now, and that selection is left alone.
  if (events.Selected() == &Owner()) events.SetSelected(nullptr);
}

void InputField::OnPointerClick(PointerEventData& data) {
  if (data.button != 0 || !IsInteractable()) return;
  ActivateInputField();
  allSelected_ = false;
  // The caret goes to the character nearest the press.
  if (auto* text = textComponent_.TryGet(); text && !Masked()) {
    const auto& layout = text->DrawnLayout();
    const Vector2 local = text->Rect().ScreenToLocal(data.position);
    const LocalRect rect = text->Rect().Rect();
    const float x = local.x - rect.x;
    std::size_t best = text_.size();
    float bestDistance = 1e30f;
    for (const auto& stop : layout.carets) {
      const float distance = std::abs(stop.x - x);
      // A tie keeps the earlier stop: with stops at 0, 10 and 20, a press at 14 is 14, 4 and 6
      // away and takes the second. Stops beyond text_ are passed over, as the drawn text can also
      // hold a composition.
      if (distance < bestDistance && stop.byteOffset <= text_.size()) {
        bestDistance = distance;
        best = stop.byteOffset;
      }
    }
    SetCaretPosition(best);
  } else {
    SetCaretPosition(text_.size());
  }
}

void InputField::OnSelect() {
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  caret_ = text_.size();
  UpdateDisplay();
}

void InputField::OnDeselect() {
  if (focused_) DeactivateInputField();
}

void InputField::OnCreated() {
  Selectable::OnCreated();
  if (auto* text = textComponent_.TryGet()) {
    auto& caret = text->Owner().GetOrAddComponent<InputCaret>();
    caret.SetField(engine::Handle<InputField>(*this));
    caret.SetRaycastTarget(false);
  }
  UpdateDisplay();
}

void InputField::OnDisabled() {
  Selectable::OnDisabled();
  // Disabling counts as leaving the field, so a focused one still raises OnEndEdit.
  if (focused_) DeactivateInputField();
}

// Copies text, settings and bound calls, but not the editing state: focus, caret, selection and
// composition are not taken over. The component handles go through the clone map, and empty ones
// stay empty.
void InputField::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Selectable::CopyFrom(source, map);
  const auto& other = static_cast<const InputField&>(source);
  text_ = other.text_;
  textComponent_ = engine::Handle<Text>(
      other.textComponent_.TryGet() ? map.Map(other.textComponent_.TryGet()) : nullptr);
  placeholder_ = engine::Handle<Graphic>(
      other.placeholder_.TryGet() ? map.Map(other.placeholder_.TryGet()) : nullptr);
  contentType_ = other.contentType_;
  inputType_ = other.inputType_;
  lineType_ = other.lineType_;
  characterLimit_ = other.characterLimit_;
  readOnly_ = other.readOnly_;
  asterisk_ = other.asterisk_;
  onValueChanged_.SetBoundCalls(other.onValueChanged_.BoundCalls());
  onEndEdit_.SetBoundCalls(other.onEndEdit_.BoundCalls());
  onSubmit_.SetBoundCalls(other.onSubmit_.BoundCalls());
}

void InputCaret::Draw(DrawContext& context) {
  auto* field = field_.TryGet();
  if (!field || !field->IsFocused() || field->ReadOnly()) return;
  auto* text = field->TextComponent().TryGet();
  if (!text) return;
  const auto& layout = text->DrawnLayout();
  // The caret stands after what lies before it in the display: masked text and composition.
  const std::string display = field->DisplayText();
  std::size_t offset = field->CaretPosition();
  if (field->GetContentType() == InputField::ContentType::Password ||
      field->GetContentType() == InputField::ContentType::Pin ||
      field->GetInputType() == InputField::InputType::Password) {
    // Each UTF-16 unit is drawn as one single-byte mask character, so the unit count is the byte
    // offset in the display. After a two-byte "é" the caret is at 2 in the text but at 1 here.
    offset = Utf16Length(field->GetText().substr(0, field->CaretPosition()));
  }
  offset += field->CompositionText().size();
  const ui::Rect caret = layout.CaretAt(std::min(offset, display.size()));
  const LocalRect rect = text->Rect().Rect();
  const auto& transform = text->Rect();
  // Layout y grows downwards from the top of the rectangle and local y upwards, so it is
  // subtracted from the top edge. The fills below flip y again with screenHeight, as they count
  // from the top of the screen.
  const Vector3 top =
      transform.TransformPoint({rect.x + caret.x, rect.y + rect.height - caret.y, 0});
  const float screenHeight = UiSystem::Current().ScreenHeight();
  if (field->AllSelected()) {
    // The selection is shaded from the first character to the caret at the end.
    const ui::Rect start = layout.CaretAt(0);
    const Vector3 from =
        transform.TransformPoint({rect.x + start.x, rect.y + rect.height - start.y, 0});
    FillCommand shade;
    shade.rect = {from.x, screenHeight - from.y, std::max(0.0f, top.x - from.x),
                  caret.height * context.scale};
    shade.color = text->GetColor();
    shade.color.a *= 0.25f * context.alpha;
    context.list.Add(shade);
  }
  FillCommand fill;
  // The width follows the scale but never drops below one pixel: a scale of 1.5 gives 3, and 0.3
  // gives 0.6, raised to 1.
  fill.rect = {top.x, screenHeight - top.y, std::max(1.0f, context.scale * 2),
               caret.height * context.scale};
  fill.color = text->GetColor();
  fill.color.a *= context.alpha;
  context.list.Add(fill);
}

}  // namespace qm::ui
