#pragma once

// Reads UI templates: XML files below the resource folder ("ui/fixture" is
// "<resources>/ui/fixture.xml"). A template holds one <node> tree: each node has a name, an
// optional `active="false"`, components as elements named by their registered type, whose
// attributes set the type's described properties, child nodes, and <include src="..."/> of a
// shared fragment (a file whose <fragment> holds nodes). Values may name theme entries
// ("$color.primary") and sprites by name; references are "@path" (from the component's own node,
// ".." going up; "@/path" from the template's root) to the node or its first component of the
// wanted type, or "@path:Type"; bound events are "path:Operation" with
// the path taken from the widget's own node ("..": its parent; "" the node itself). A bad template
// throws `ArgumentError` naming the file, the line and the attribute.
//
// A runtime slot. `Install` makes it the engine's template loader. Main thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/theme.h"

namespace qm {
class Runtime;
}
namespace qm::engine {
class GameObject;
}

namespace qm::ui {

class TemplateLoader {
 public:
  explicit TemplateLoader(Runtime& runtime);
  static TemplateLoader& Current();

  // Where templates, fragments, the theme and sprites are read from.
  void SetResourceFolder(std::filesystem::path folder);
  const std::filesystem::path& ResourceFolder() const { return folder_; }

  // The theme of `ui/theme.xml` (loaded on first use; empty when there is none).
  const Theme& GetTheme();
  void SetTheme(Theme theme) { theme_ = std::move(theme); }

  // Answers the engine's template lookups from now on.
  void Install();

  // Builds the template in `path` (without ".xml") as a stored template root; none when there is
  // no such file.
  engine::GameObject* Load(std::string_view path);
  // Builds a template from XML text; `file` names it in errors.
  engine::GameObject& LoadText(const std::string& text, const std::string& file);

 private:
  std::filesystem::path folder_;
  std::optional<Theme> theme_;
};

// Registers the UI's types and installs the template loader over `resourceFolder`: the one call
// a composition root or a test makes before building windows.
void InstallUi(const std::filesystem::path& resourceFolder);

}  // namespace qm::ui
