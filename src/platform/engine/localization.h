#pragma once

// The localization package: terms translated per language, read from text tables; the current
// language, which can be read, set and tested; a notice raised when the language changes and
// texts are localized again; and `TermComponent`, which keeps a text widget's text in the current
// language.
//
// A text table is tab-separated UTF-8: a header line "Term<TAB>Chinese<TAB>English...", then one
// line per term. A header cell may give the language's code in brackets, "English [en]". In a
// cell, "\n", "\t" and "\\" stand for a line break, a tab and a backslash; an empty cell has no
// translation. Blank lines and lines beginning with "#" are skipped.
//
// A runtime slot (`Localization::Current()`); main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/component.h"

namespace qm::engine {

class TypeRegistry;

class Localization {
 public:
  static Localization& Current();

  void AddLanguage(std::string name, std::string code = {});
  void SetLanguageEnabled(std::string_view name, bool enabled);
  std::vector<std::string> Languages() const;
  // The enabled language called `name`, or else one whose name or code differs from it only in
  // the region part ("English (Canada)" for "English", "zh" for "zh-CN"); none when there is none.
  std::optional<std::string> FindLanguage(std::string_view name) const;
  bool HasLanguage(std::string_view name) const { return FindLanguage(name).has_value(); }

  // The current language; until one is set, the language that matches the device's system
  // language, else the first one. Empty when there are no languages.
  std::string CurrentLanguage() const;
  // Selects a known language (also by its region-free form) and raises `Localized` when it
  // changes; an unknown name changes nothing and gives false.
  bool SetCurrentLanguage(std::string_view name);

  void SetTerm(std::string term, std::string_view language, std::string text);
  // Reads a text table; `source` names it in errors, which give the line. Throws `ArgumentError`.
  void LoadTable(std::string_view text, std::string_view source);
  // Reads the table at a resource path ("Localization/Terms"); false when there is none.
  bool LoadResourceTable(std::string_view path);

  // The term's text in `language` (empty: the current one); none when missing or empty.
  std::optional<std::string> Translate(std::string_view term, std::string_view language = {}) const;
  std::vector<std::string> Terms() const;

  // Raised after the current language changed: texts are localized again.
  Event<> Localized;

 private:
  struct Language {
    std::string name;
    std::string code;
    bool enabled = true;
  };
  const Language* Lookup(std::string_view name) const;

  std::vector<Language> languages_;
  // term -> language name -> text
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> terms_;
  std::string current_;
};

// A widget that shows localized text: the UI's text widgets implement it.
class LocalizedTextTarget {
 public:
  virtual ~LocalizedTextTarget() = default;
  virtual void ApplyLocalizedText(const std::string& text) = 0;
};

// Keeps the text of the `LocalizedTextTarget` on its object in the current language: at once when
// the term is set and whenever the language changes. A missing term leaves the text as it is.
// Use one per widget (`GetOrAddComponent`).
class TermComponent : public Component {
 public:
  const std::string& Term() const { return term_; }
  void SetTerm(std::string term);
  // Sets the text again from the term.
  void Apply();

  void OnCreated() override;

 private:
  std::string term_;
  Subscription localized_;
};

// Registers the engine's own components ("Quillmarsh.Engine.TermComponent").
void RegisterEngineComponents(TypeRegistry& registry);

}  // namespace qm::engine
