/*
 * Builds trees of game objects from XML templates. Load reads a file below the resource folder,
 * and LoadText parses the text and passes it to a Builder, which makes nodes and components depth
 * first. Plain properties are set on the way, while references and events wait in a list until the
 * whole tree exists; nodes marked inactive are switched off last. Errors name the file and line,
 * so texts and parsed documents have to stay alive until the waiting entries are resolved.
 */
#include "platform/ui/template_loader.h"

#include <charconv>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/engine/type_registry.h"
#include "platform/ui/number_list.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_types.h"

namespace qm::ui {
namespace {

// Ends the recursion when a fragment includes itself, directly or through others.
constexpr int kMaxIncludeDepth = 16;

// A file's name and text, kept to turn a node's position into a line for error messages. The text
// has to be the one the node was parsed from, or the lines come out wrong.
struct Source {
  std::string file;
  std::string text;
  int LineOf(const pugi::xml_node& node) const {
    int line = 1;
    const auto offset = node.offset_debug();
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i)
      line += text[static_cast<std::size_t>(i)] == '\n';
    return line;
  }
  // Builds messages such as: menu.xml:12: attribute "size" of <Slider>: must be a number. With an
  // empty `attribute` that part is left out. Callers rely on this not returning and go on without
  // a return or break of their own.
  [[noreturn]] void Fail(const pugi::xml_node& node, std::string_view attribute,
                         const std::string& message) const {
    std::string where = file + ":" + std::to_string(LineOf(node)) + ": ";
    if (!attribute.empty()) where += "attribute \"" + std::string(attribute) + "\" of ";
    throw ArgumentError(where + "<" + node.name() + ">: " + message);
  }
};

// A reference or an event, resolved once the whole tree exists.
struct Pending {
  // Held as a handle because the component may be gone by the time the entry is resolved.
  engine::Handle<engine::Component> component;
  const engine::PropertyInfo* property;
  std::string value;
  // Not owned. It points to the source held by LoadText or to one in Builder::sources, and both
  // outlive the resolving.
  const Source* source;
  // Only a reference into its parsed document, which must still exist when the entry is resolved.
  pugi::xml_node node;
  std::string attribute;
};

// Serves one template: the root, the waiting entries and the inactive nodes collect over a single
// Build.
class Builder {
 public:
  Builder(TemplateLoader& loader) : loader_(loader), registry_(engine::TypeRegistry::Current()) {}

  engine::GameObject& Build(const Source& source, const pugi::xml_document& document) {
    const auto top = document.child("template");
    if (!top) throw ArgumentError(source.file + ": the root element must be <template>");
    const auto rootNode = top.child("node");
    if (!rootNode) source.Fail(top, "", "a template holds one <node>");
    auto& root = engine::Templates::Current().CreateRoot(NameOf(source, rootNode));
    // Set before anything is resolved, because paths that start with "/" begin here.
    root_ = &root;
    BuildNode(source, rootNode, root, 0);
    // A reference may name a node further down the file, so none is resolved before the whole tree
    // is built. Entries run in the order they were recorded.
    for (auto& pending : pending_)
      Resolve(pending);
    // Comes last, so that components are added and references set before a node is switched off.
    for (auto& [object, active] : inactive_) {
      if (auto* target = object.TryGet()) target->SetActive(active);
    }
    return root;
  }

  // The texts of included fragments, kept because waiting entries point to them for their error
  // messages.
  std::vector<std::unique_ptr<Source>> sources;

 private:
  static std::string NameOf(const Source& source, const pugi::xml_node& node) {
    const std::string name = node.attribute("name").value();
    if (name.empty()) source.Fail(node, "name", "a node needs a name");
    // Paths separate names by "/", so a name holding one could not be addressed.
    if (name.find('/') != std::string::npos) source.Fail(node, "name", "a name cannot hold \"/\"");
    return name;
  }

  void BuildNode(const Source& source, const pugi::xml_node& xml, engine::GameObject& object,
                 int depth) {
    // Every node of a UI template is placed by a rectangle.
    if (!RectOf(object)) object.AddComponent<RectTransform>();
    for (const auto& attribute : xml.attributes()) {
      const std::string name = attribute.name();
      if (name == "name") continue;
      if (name == "active") {
        const std::string value = attribute.value();
        if (value != "true" && value != "false")
          source.Fail(xml, "active", "must be true or false");
        // "true" passes the check and changes nothing; only "false" has to be remembered.
        if (value == "false")
          inactive_.emplace_back(engine::Handle<engine::GameObject>(object), false);
        continue;
      }
      source.Fail(xml, name, "a node has only \"name\" and \"active\"");
    }
    for (const auto& child : xml.children()) {
      // Skips comments and text between the elements.
      if (child.type() != pugi::node_element) continue;
      const std::string element = child.name();
      if (element == "node") {
        auto& made = engine::GameObject::Create(NameOf(source, child), &object);
        // `depth` counts includes, not nodes, so nesting nodes within one file does not use up the
        // limit.
        BuildNode(source, child, made, depth);
      } else if (element == "include") {
        Include(source, child, object, depth);
      } else {
        AddComponent(source, child, object);
      }
    }
  }

  // Reads a fragment, builds its nodes as children of `object`, as if they were written there, and
  // then applies the include's own child elements to the result.
  void Include(const Source& source, const pugi::xml_node& xml, engine::GameObject& object,
               int depth) {
    const std::string src = xml.attribute("src").value();
    if (src.empty()) source.Fail(xml, "src", "an include names its fragment");
    if (depth >= kMaxIncludeDepth)
      source.Fail(xml, "src", "fragments include each other too deeply");
    // The ending is optional: "ui/row" and "ui/row.xml" name the same file.
    const auto file = loader_.ResourceFolder() / (src.ends_with(".xml") ? src : src + ".xml");
    std::ifstream in(file, std::ios::binary);
    if (!in) source.Fail(xml, "src", "cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    auto fragment = std::make_unique<Source>(Source{file.string(), text.str()});
    auto document = std::make_unique<pugi::xml_document>();
    const auto result = document->load_buffer(fragment->text.data(), fragment->text.size());
    // A failed parse leaves no node to report through Fail, so the line is worked out from the
    // parser's offset.
    if (!result) {
      throw ArgumentError(fragment->file + ":" +
                          std::to_string(LineAt(fragment->text, result.offset)) + ": " +
                          result.description());
    }
    const auto top = document->child("fragment");
    if (!top)
      throw ArgumentError(fragment->file + ": the root element of a fragment must be <fragment>");
    const std::string rename = xml.attribute("name").value();
    engine::GameObject* first = nullptr;
    for (const auto& node : top.children("node")) {
      // A name on the include replaces the name of each top node in the fragment, not just the
      // first.
      auto& made =
          engine::GameObject::Create(rename.empty() ? NameOf(*fragment, node) : rename, &object);
      // Passes the fragment as the source, so that errors inside it name its file and lines rather
      // than those of the including file.
      BuildNode(*fragment, node, made, depth + 1);
      if (!first) first = &made;
    }
    // What the include sets: components of its first node, or of nodes below it through <set>.
    for (const auto& child : xml.children()) {
      if (child.type() != pugi::node_element) continue;
      if (!first) source.Fail(child, "", "the fragment has no node to set");
      if (std::string_view(child.name()) == "set") {
        const std::string path = child.attribute("path").value();
        // The path starts at the fragment's first node; without a path that node itself is meant.
        engine::GameObject* target = path.empty() ? first : first->Find(path);
        if (!target) source.Fail(child, "path", "no node \"" + path + "\" in the fragment");
        for (const auto& component : child.children()) {
          if (component.type() == pugi::node_element)
            SetComponent(source, component, *target, false);
        }
      } else {
        // Runs after the fragment has set its own values, so the include's value is the one that
        // stays. This holds for references too, since theirs is recorded later and resolved later;
        // the fragment's own reference must still resolve, though.
        SetComponent(source, child, *first, false);
      }
    }
    // Moving the pointers does not move what they own, so the addresses held by waiting entries
    // stay valid. Without these two lines the document and text would be destroyed at the end of
    // this call, before Resolve uses them.
    documents_.push_back(std::move(document));
    sources.push_back(std::move(fragment));
  }

  void AddComponent(const Source& source, const pugi::xml_node& xml, engine::GameObject& object) {
    SetComponent(source, xml, object, true);
  }

  // Adds the component (or, with `add` false, takes the node's existing one) and sets its
  // properties from the element's attributes.
  void SetComponent(const Source& source, const pugi::xml_node& xml, engine::GameObject& object,
                    bool add) {
    const auto* type = registry_.Find(xml.name());
    if (!type)
      source.Fail(xml, "", std::string("there is no component type \"") + xml.name() + "\"");
    engine::Component* component = nullptr;
    if (!add) {
      component = registry_.GetComponent(object, *type);
      if (!component)
        source.Fail(xml, "", "\"" + object.Name() + "\" has no " + type->ShortName() + " to set");
    } else if (type->EngineType().isTransform) {
      // BuildNode has already given the node a RectTransform. An element of the transform's
      // present type therefore only sets its properties, and a component is added only when the
      // type differs.
      component = &object.GetTransform();
      if (!registry_.Describe(*component) || registry_.Describe(*component) != type) {
        component = &registry_.AddComponent(object, xml.name());
      }
    } else {
      component = &registry_.AddComponent(object, xml.name());
    }
    for (const auto& attribute : xml.attributes()) {
      const std::string name = attribute.name();
      const auto* property = type->FindProperty(name);
      // Unknown and read-only names are errors, so a misspelt attribute does not go unnoticed.
      if (!property || !property->Writable()) {
        source.Fail(xml, name,
                    "\"" + type->ShortName() + "\" has no writable property of that name");
      }
      std::string value = attribute.value();
      // The target may not have been built yet, so only the text is kept for Resolve.
      if (property->kind == engine::ValueKind::Object) {
        pending_.push_back(
            {engine::Handle<engine::Component>(*component), property, value, &source, xml, name});
        continue;
      }
      // A text property whose name starts with "on" is taken for an event, so plain text under
      // such a name would be parsed as calls.
      if (name.starts_with("on") && property->kind == engine::ValueKind::Text) {
        // A bound event: checked once every node exists.
        try {
          // The result is dropped: parsing here only reports malformed text at once, and Resolve
          // parses it again.
          ParseBoundCalls(value);
        } catch (const std::exception& error) {
          source.Fail(xml, name, error.what());
        }
        pending_.push_back(
            {engine::Handle<engine::Component>(*component), property, value, &source, xml, name});
        continue;
      }
      try {
        property->set(*component, Convert(*property, value, source, xml, name));
      } catch (const ArgumentError& error) {
        // Errors that Convert raised through Fail already begin with the file and line and pass
        // unchanged. Others, such as one thrown by the setter, get the position added here.
        if (std::string_view(error.what()).starts_with(source.file)) throw;
        source.Fail(xml, name, error.what());
      } catch (const std::exception& error) {
        source.Fail(xml, name, error.what());
      }
    }
  }

  // Turns an attribute's text into the kind of value the property holds. Theme names are replaced
  // first, so they work for each kind handled below.
  engine::PropertyValue Convert(const engine::PropertyInfo& property, std::string value,
                                const Source& source, const pugi::xml_node& xml,
                                const std::string& name) {
    const Theme& theme = loader_.GetTheme();
    // "$color.x", "$radius.x", "$type.x" and "$space.x" name theme values; any other text that
    // starts with "$" is itself.
    const bool themed = value.starts_with("$color.") || value.starts_with("$radius.") ||
                        value.starts_with("$type.") || value.starts_with("$space.");
    if (themed) {
      // Only the "$" is cut off: "$color.text" is looked up as "color.text".
      const auto found = theme.Value(std::string_view(value).substr(1));
      if (!found) source.Fail(xml, name, "the theme has no \"" + value.substr(1) + "\"");
      // The theme's text is then parsed like a literal and is not looked up a second time here.
      value = *found;
    }
    double numbers[4];
    switch (property.kind) {
      case engine::ValueKind::Bool:
        if (value == "true") return true;
        if (value == "false") return false;
        source.Fail(xml, name, "must be true or false");
      case engine::ValueKind::Int: {
        // An integer property whose type has registered names is written by name. The position in
        // the list becomes the value, the third name giving 2, so the list has to follow the
        // enum's values from 0 upwards.
        if (const auto* names = Runtime::Current().Get<EnumNames>().Find(*property.valueType)) {
          for (std::size_t i = 0; i < names->size(); ++i) {
            if ((*names)[i] == value) return static_cast<std::int64_t>(i);
          }
          std::string known;
          for (const auto& option : *names)
            known += (known.empty() ? "" : ", ") + option;
          source.Fail(xml, name, "is none of " + known);
        }
        std::int64_t number = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
        // from_chars stops at the first character it cannot use, so "12px" yields 12 without an
        // error; comparing the end pointer rejects it. Empty text fails through the error code.
        if (result.ec != std::errc() || result.ptr != value.data() + value.size()) {
          source.Fail(xml, name, "must be a whole number");
        }
        return number;
      }
      case engine::ValueKind::Float:
        if (!ReadNumberList(value, numbers, 1)) source.Fail(xml, name, "must be a number");
        return numbers[0];
      case engine::ValueKind::Text:
        return value;
      case engine::ValueKind::Vector2:
        if (!ReadNumberList(value, numbers, 2)) source.Fail(xml, name, "must be \"x,y\"");
        return engine::Vector2{static_cast<float>(numbers[0]), static_cast<float>(numbers[1])};
      case engine::ValueKind::Vector3:
        if (!ReadNumberList(value, numbers, 3)) source.Fail(xml, name, "must be \"x,y,z\"");
        return engine::Vector3{static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                               static_cast<float>(numbers[2])};
      case engine::ValueKind::Vector4:
        if (!ReadNumberList(value, numbers, 4)) source.Fail(xml, name, "must be four numbers");
        return engine::Vector4{static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                               static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
      case engine::ValueKind::Other:
        // Types without a kind of their own are told apart by their C++ type and passed on in a
        // std::any.
        if (*property.valueType == typeid(Color)) {
          const auto color = Color::Parse(value);
          if (!color) source.Fail(xml, name, "must be #RRGGBB, #RRGGBBAA or a theme colour");
          return std::any(*color);
        }
        if (*property.valueType == typeid(SpritePtr)) {
          // Empty text clears the sprite instead of being looked up in the theme.
          if (value.empty()) return std::any(SpritePtr());
          return std::any(theme.FindSprite(value));
        }
        source.Fail(xml, name, "templates cannot write this property");
      default:
        source.Fail(xml, name, "templates cannot write this property");
    }
  }

  // Sets one waiting event or reference. Events are checked against the finished tree and stored
  // as text; references are turned into an object the property accepts.
  void Resolve(Pending& pending) {
    auto* component = pending.component.TryGet();
    const auto& source = *pending.source;
    if (!component) return;
    if (pending.property->kind == engine::ValueKind::Text) {
      // Bound events: every target must exist in the template.
      for (const auto& call : ParseBoundCalls(pending.value)) {
        const engine::GameObject* at = &component->Owner();
        // Climbs `up` parents first and then follows the path down: with up = 1 and the path
        // "List", the search starts at the owner's parent. Climbing past the top gives null and
        // ends in the error below.
        for (int i = 0; i < call.up && at; ++i)
          at = at->Parent();
        if (at && !call.path.empty()) at = at->Find(call.path);
        if (!at)
          source.Fail(pending.node, pending.attribute,
                      "no node \"" + call.path + "\" for " + call.operation);
        // One component that knows the operation is enough, whichever it is.
        bool offered = false;
        for (auto* target : at->Components()) {
          const auto* type = registry_.Describe(*target);
          offered = offered || (type && type->FindMessage(call.operation));
        }
        if (!offered)
          source.Fail(pending.node, pending.attribute,
                      "\"" + at->Name() + "\" offers no " + call.operation);
      }
      pending.property->set(*component, pending.value);
      return;
    }
    std::string value = pending.value;
    // An empty reference is allowed and clears the property.
    if (value.empty()) {
      pending.property->set(*component, std::monostate{});
      return;
    }
    if (!value.starts_with('@'))
      source.Fail(pending.node, pending.attribute, "a reference starts with \"@\"");
    value.erase(0, 1);
    std::string typeName;
    // Splits off an optional type: "../List:Scrollbar" becomes the path "../List" and the type
    // "Scrollbar".
    if (const auto colon = value.find(':'); colon != std::string::npos) {
      typeName = value.substr(colon + 1);
      value.resize(colon);
    }
    // "/a/b" is taken from the template's root, anything else from the component's own node.
    engine::GameObject* target = &component->Owner();
    std::string_view path = value;
    if (path.starts_with('/')) {
      target = root_;
      path.remove_prefix(1);
    }
    // Uses up the leading steps one at a time: "../../Bar" climbs two parents and leaves "Bar",
    // and "./Bar" stays on the node and leaves "Bar". The loop also ends when there is no parent
    // left.
    while (target && (path.starts_with("..") || path.starts_with("./"))) {
      if (path.starts_with("..")) {
        target = target->Parent();
        path.remove_prefix(2);
      } else {
        path.remove_prefix(1);
      }
      if (path.starts_with('/')) path.remove_prefix(1);
    }
    // An empty rest or "." means the node reached so far, so "@" alone refers to the component's
    // own node.
    if (target && !path.empty() && path != ".") target = target->Find(path);
    if (!target)
      source.Fail(pending.node, pending.attribute, "no node \"" + value + "\" in the template");
    std::vector<engine::Object*> candidates;
    if (!typeName.empty()) {
      const auto* type = registry_.Find(typeName);
      if (!type)
        source.Fail(pending.node, pending.attribute,
                    "there is no component type \"" + typeName + "\"");
      // If the node lacks this type, the list stays empty and the error at the end is raised.
      if (auto* found = registry_.GetComponent(*target, *type)) candidates.push_back(found);
    } else {
      // Without a type the node itself is tried before its components, which follow in their order
      // on the node. A property that could take several of them gets the first, so name the type
      // to choose another.
      candidates.push_back(target);
      for (auto* candidate : target->Components())
        candidates.push_back(candidate);
    }
    // The first candidate that the property takes is the one it wants.
    for (auto* candidate : candidates) {
      try {
        pending.property->set(*component, engine::Handle<engine::Object>(candidate));
      } catch (const std::exception&) {
        continue;
      }
      // A property can refuse a candidate by throwing or by staying empty. Reading it back catches
      // the second case, and the next candidate is tried.
      const auto held = pending.property->get(*component);
      const auto* handle = std::get_if<engine::Handle<engine::Object>>(&held);
      if (handle && handle->TryGet()) return;
    }
    source.Fail(pending.node, pending.attribute,
                "\"" + value + "\" has nothing this property can refer to");
  }

  static int LineAt(const std::string& text, std::ptrdiff_t offset) {
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i)
      line += text[static_cast<std::size_t>(i)] == '\n';
    return line;
  }

  TemplateLoader& loader_;
  const engine::TypeRegistry& registry_;
  engine::GameObject* root_ = nullptr;
  std::vector<Pending> pending_;
  std::vector<std::pair<engine::Handle<engine::GameObject>, bool>> inactive_;
  // Keeps included documents alive, since the nodes in waiting entries point into them.
  std::vector<std::unique_ptr<pugi::xml_document>> documents_;
};

}  // namespace

TemplateLoader::TemplateLoader(Runtime&) {}

TemplateLoader& TemplateLoader::Current() {
  return Runtime::Current().Get<TemplateLoader>();
}

void TemplateLoader::SetResourceFolder(std::filesystem::path folder) {
  folder_ = std::move(folder);
  // The theme is read from below the folder, so the cached one no longer fits. References obtained
  // from GetTheme earlier end here.
  theme_.reset();
}

const Theme& TemplateLoader::GetTheme() {
  if (!theme_) {
    const auto file = folder_ / "ui" / "theme.xml";
    // Without a theme file an empty theme is used. It is cached as well, so a file added later is
    // read only after the folder is set again.
    theme_ = std::filesystem::exists(file) ? Theme::Load(file) : Theme{};
  }
  return *theme_;
}

void TemplateLoader::Install() {
  // Looks up the current loader on each call instead of capturing this one, so the installed
  // function holds no pointer to it.
  engine::Templates::Current().SetLoader(
      [](std::string_view path) { return TemplateLoader::Current().Load(path); });
}

engine::GameObject* TemplateLoader::Load(std::string_view path) {
  const std::string name(path);
  const auto file = folder_ / (name.ends_with(".xml") ? name : name + ".xml");
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives null, while one that opens but holds a bad template throws.
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  return &LoadText(text.str(), file.string());
}

// `file` serves only for error messages; nothing is read from it here.
engine::GameObject& TemplateLoader::LoadText(const std::string& text, const std::string& file) {
  Builder builder(*this);
  auto source = std::make_unique<Source>(Source{file, text});
  pugi::xml_document document;
  const auto result = document.load_buffer(source->text.data(), source->text.size());
  if (!result) {
    int line = 1;
    for (std::ptrdiff_t i = 0; i < result.offset && i < static_cast<std::ptrdiff_t>(text.size());
         ++i)
      line += text[static_cast<std::size_t>(i)] == '\n';
    throw ArgumentError(file + ":" + std::to_string(line) + ": " + result.description());
  }
  // The source and the document are locals, which is enough because Build resolves its waiting
  // entries before it returns.
  return builder.Build(*source, document);
}

void InstallUi(const std::filesystem::path& resourceFolder) {
  // Element names are looked up among the registered types, so this has to happen before the first
  // template is loaded.
  RegisterUiTypes(engine::TypeRegistry::Current());
  auto& loader = TemplateLoader::Current();
  loader.SetResourceFolder(resourceFolder);
  loader.Install();
}

}  // namespace qm::ui
