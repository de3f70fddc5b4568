#pragma once

// A one-line text input. A press focuses it; typed text, input-method text and paste go in at
// the caret, which moves with the arrow keys, Home and End; Backspace and Delete remove one
// character. The select-all key selects the whole text, which what is typed or pasted next
// replaces, Backspace and Delete clear and copy takes (never a password's); any other key or a
// press ends the selection, which is otherwise editing at the caret only. The content type filters
// what the user types or pastes, never text set by code. Password content is masked in what is
// drawn. `OnValueChanged` runs for every real change, by typing or by code, and may itself set the
// text; `OnEndEdit` runs when the field loses focus or Enter is pressed; Tab moves to the window's
// next field. The caret is drawn while focused. Main thread only.

#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class InputField : public Selectable, public PointerClickHandler, public KeyboardHandler {
 public:
  enum class ContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin
  };
  enum class InputType { Standard, AutoCorrect, Password };
  enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  engine::Handle<Text> TextComponent() const { return textComponent_; }
  void SetTextComponent(engine::Handle<Text> text);
  engine::Handle<Graphic> Placeholder() const { return placeholder_; }
  void SetPlaceholder(engine::Handle<Graphic> placeholder);
  ContentType GetContentType() const { return contentType_; }
  void SetContentType(ContentType type);
  InputType GetInputType() const { return inputType_; }
  void SetInputType(InputType type);
  LineType GetLineType() const { return lineType_; }
  void SetLineType(LineType type) { lineType_ = type; }
  // In UTF-16 units; 0 is no limit.
  int CharacterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit) { characterLimit_ = limit; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  char AsteriskChar() const { return asterisk_; }
  void SetAsteriskChar(char c);

  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Byte offset of the caret in the text.
  std::size_t CaretPosition() const { return caret_; }
  bool AllSelected() const { return allSelected_; }
  void SetCaretPosition(std::size_t position);
  // What the text component shows: the text (masked) with any composition at the caret.
  std::string DisplayText() const;
  const std::string& CompositionText() const { return composition_; }

  UiEvent<std::string>& OnValueChanged() { return onValueChanged_; }
  UiEvent<std::string>& OnEndEdit() { return onEndEdit_; }
  UiEvent<std::string>& OnSubmit() { return onSubmit_; }

  // True when the content type lets `c` be typed at `offset` of `text`.
  bool Accepts(char32_t c, const std::string& text, std::size_t offset) const;

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnKey(const KeyInput& key) override;
  void OnTextInput(const std::string& text) override;
  void OnComposition(const std::string& text) override;
  void OnCreated() override;
  void OnDisabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  bool Masked() const;
  void Insert(const std::string& typed);
  void Change(std::string text, std::size_t caret);
  void UpdateDisplay();

  std::string text_;
  engine::Handle<Text> textComponent_;
  engine::Handle<Graphic> placeholder_;
  ContentType contentType_ = ContentType::Standard;
  InputType inputType_ = InputType::Standard;
  LineType lineType_ = LineType::SingleLine;
  int characterLimit_ = 0;
  bool readOnly_ = false;
  char asterisk_ = '*';
  bool focused_ = false;
  std::size_t caret_ = 0;
  bool allSelected_ = false;
  std::string composition_;
  UiEvent<std::string> onValueChanged_;
  UiEvent<std::string> onEndEdit_;
  UiEvent<std::string> onSubmit_;
};

// Draws the caret of the input field on its object's parent chain; added by the field to its text
// object. Takes no hits.
class InputCaret : public Graphic {
 public:
  void SetField(engine::Handle<InputField> field) { field_ = std::move(field); }
  void Draw(DrawContext& context) override;

 private:
  engine::Handle<InputField> field_;
};

}  // namespace qm::ui
