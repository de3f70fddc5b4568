#include "platform/engine/localization.h"

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/files/resources.h"

namespace qm::engine {
namespace {

// "English (Canada)" -> "English"; "zh-CN" -> "zh".
std::string_view RegionFree(std::string_view name) {
  if (auto paren = name.find(" ("); paren != std::string_view::npos) return name.substr(0, paren);
  if (auto dash = name.find_first_of("-_"); dash != std::string_view::npos) {
    return name.substr(0, dash);
  }
  return name;
}

std::string Unescape(std::string_view cell) {
  std::string text;
  text.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\\' && i + 1 < cell.size()) {
      const char next = cell[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    text += cell[i];
  }
  return text;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return cells;
}

}  // namespace

Localization& Localization::Current() {
  return Slot<Localization>();
}

void Localization::AddLanguage(std::string name, std::string code) {
  if (name.empty()) throw ArgumentError("a language needs a name");
  for (auto& language : languages_) {
    if (language.name == name) {
      if (!code.empty()) language.code = std::move(code);
      return;
    }
  }
  languages_.push_back({std::move(name), std::move(code), true});
}

void Localization::SetLanguageEnabled(std::string_view name, bool enabled) {
  for (auto& language : languages_) {
    if (language.name == name) language.enabled = enabled;
  }
}

std::vector<std::string> Localization::Languages() const {
  std::vector<std::string> names;
  for (const auto& language : languages_)
    names.push_back(language.name);
  return names;
}

const Localization::Language* Localization::Lookup(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& language : languages_) {
    if (language.enabled && (language.name == name || language.code == name)) return &language;
  }
  const auto wanted = RegionFree(name);
  for (const auto& language : languages_) {
    if (!language.enabled) continue;
    if (RegionFree(language.name) == wanted) return &language;
    if (!language.code.empty() && RegionFree(language.code) == wanted) return &language;
  }
  return nullptr;
}

std::optional<std::string> Localization::FindLanguage(std::string_view name) const {
  if (const Language* found = Lookup(name)) return found->name;
  return std::nullopt;
}

std::string Localization::CurrentLanguage() const {
  if (!current_.empty() || languages_.empty()) return current_;
  const auto system = SystemLanguageName(DevicePort::Current().Language());
  if (const Language* found = Lookup(system)) return found->name;
  return languages_.front().name;
}

bool Localization::SetCurrentLanguage(std::string_view name) {
  const Language* found = Lookup(name);
  if (!found) return false;
  const bool changed = found->name != CurrentLanguage() || current_.empty();
  current_ = found->name;
  if (changed) Localized.Raise();
  return true;
}

void Localization::SetTerm(std::string term, std::string_view language, std::string text) {
  AddLanguage(std::string(language));
  terms_[std::move(term)][std::string(language)] = std::move(text);
}

void Localization::LoadTable(std::string_view text, std::string_view source) {
  std::vector<std::string> columns;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (line.empty() || line.front() == '#') {
      if (start > text.size()) break;
      continue;
    }
    const auto cells = SplitTabs(line);
    if (columns.empty()) {
      if (cells.size() < 2) {
        throw ArgumentError(std::string(source) + ":" + std::to_string(lineNumber) +
                            ": the header needs a term column and at least one language");
      }
      for (std::size_t i = 1; i < cells.size(); ++i) {
        std::string_view cell = cells[i];
        std::string code;
        if (auto open = cell.find(" ["); open != std::string_view::npos && cell.ends_with("]")) {
          code = std::string(cell.substr(open + 2, cell.size() - open - 3));
          cell = cell.substr(0, open);
        }
        if (cell.empty()) {
          throw ArgumentError(std::string(source) + ":" + std::to_string(lineNumber) +
                              ": language column " + std::to_string(i + 1) + " has no name");
        }
        AddLanguage(std::string(cell), code);
        columns.emplace_back(cell);
      }
      continue;
    }
    if (cells.size() > columns.size() + 1) {
      throw ArgumentError(std::string(source) + ":" + std::to_string(lineNumber) + ": " +
                          std::to_string(cells.size()) + " cells, but the header has " +
                          std::to_string(columns.size() + 1));
    }
    if (cells[0].empty()) {
      throw ArgumentError(std::string(source) + ":" + std::to_string(lineNumber) +
                          ": the term is empty");
    }
    auto& row = terms_[std::string(cells[0])];
    for (std::size_t i = 1; i < cells.size(); ++i) {
      if (!cells[i].empty()) row[columns[i - 1]] = Unescape(cells[i]);
    }
    if (start > text.size()) break;
  }
}

bool Localization::LoadResourceTable(std::string_view path) {
  auto text = files::Resources::Current().ReadText(path);
  if (!text) return false;
  LoadTable(*text, path);
  return true;
}

std::optional<std::string> Localization::Translate(std::string_view term,
                                                   std::string_view language) const {
  auto row = terms_.find(term);
  if (row == terms_.end()) return std::nullopt;
  std::string name = language.empty() ? CurrentLanguage() : std::string(language);
  if (const Language* found = Lookup(name)) name = found->name;
  auto text = row->second.find(name);
  if (text == row->second.end() || text->second.empty()) return std::nullopt;
  return text->second;
}

std::vector<std::string> Localization::Terms() const {
  std::vector<std::string> names;
  for (const auto& [term, texts] : terms_)
    names.push_back(term);
  return names;
}

// --- TermComponent

void TermComponent::SetTerm(std::string term) {
  term_ = std::move(term);
  Apply();
}

void TermComponent::Apply() {
  if (term_.empty()) return;
  auto text = Localization::Current().Translate(term_);
  if (!text) return;
  for (Component* component : Owner().Components()) {
    if (auto* target = dynamic_cast<LocalizedTextTarget*>(component)) {
      target->ApplyLocalizedText(*text);
      return;
    }
  }
}

void TermComponent::OnCreated() {
  localized_ = Localization::Current().Localized.Subscribe([self = Handle<TermComponent>(*this)] {
    if (auto* term = self.TryGet()) term->Apply();
  });
  Apply();
}

void RegisterEngineComponents(TypeRegistry& registry) {
  registry.Register<TermComponent>("Quillmarsh.Engine.TermComponent")
      .Property("term", &TermComponent::Term, &TermComponent::SetTerm);
}

}  // namespace qm::engine
