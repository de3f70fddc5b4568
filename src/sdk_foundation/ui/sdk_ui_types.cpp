/*
 * Describes the UI components to the type registry, giving each a registered name and the fields
 * that can be read and set by name. Plain members are registered directly, while values without a
 * direct form, such as the layout and parameter lists, pass through text. Adapters keep one
 * optional configuration per orientation, so the two Config helpers turn each field into a
 * landscape and a portrait property. RegisterSdkUiTypes is the single entry point, and the rest
 * are helpers it calls. The names are string literals, so renaming a C++ member does not change
 * them.
 */
#include "sdk_foundation/ui/sdk_ui_types.h"

#include <array>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/ui/ui_types.h"
#include "sdk_foundation/ui/adapters.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/loading_manager.h"
#include "sdk_foundation/ui/paged_scroll_view.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "sdk_foundation/ui/screen_adapt_component.h"

namespace ZaraDuz {

using qm::engine::FromValue;
using qm::engine::PropertyInfo;
using qm::engine::PropertyValue;
using qm::engine::ToValue;
using qm::engine::ValueKind;
using namespace Quillmarsh::ScreenAdapt;
using Util::ScrollView::ItemLayoutType;
using Util::ScrollView::PagedScrollView;
using Util::ScrollView::ScrollView;

namespace {

// One table serves both reading and writing, so the two directions cannot drift apart. A new
// layout needs a row here to be set by name.
constexpr std::array<std::pair<std::string_view, ItemLayoutType>, 4> kLayoutNames{{
    {"Vertical", ItemLayoutType::Vertical},
    {"Horizontal", ItemLayoutType::Horizontal},
    {"VerticalThenHorizontal", ItemLayoutType::VerticalThenHorizontal},
    {"HorizontalThenVertical", ItemLayoutType::HorizontalThenVertical},
}};

// Wraps two typed functions as a text property, so callers deal in strings and the conversion to
// and from PropertyValue stays here. The typeid object lives as long as the program, so keeping
// its address is fine.
PropertyInfo TextProperty(std::string name,
                          std::function<std::string(const qm::engine::Component&)> get,
                          std::function<void(qm::engine::Component&, const std::string&)> set) {
  PropertyInfo property;
  property.name = std::move(name);
  property.kind = ValueKind::Text;
  property.valueType = &typeid(std::string);
  property.get = [get = std::move(get)](const qm::engine::Component& owner) -> PropertyValue {
    return get(owner);
  };
  property.set = [set = std::move(set)](qm::engine::Component& owner, const PropertyValue& value) {
    set(owner, FromValue<std::string>(value));
  };
  return property;
}

PropertyInfo LayoutTypeProperty() {
  return TextProperty(
      "layoutType",
      [](const qm::engine::Component& owner) {
        // The cast is unchecked and relies on this property being registered on ScrollView, from
        // which PagedScrollView derives.
        const auto type = static_cast<const ScrollView&>(owner).layoutType;
        for (const auto& [name, value] : kLayoutNames) {
          if (value == type) return std::string(name);
        }
        // A value outside the table is read as its number, so 3 gives the text 3. The setter
        // accepts only the four names.
        return std::to_string(static_cast<int>(type));
      },
      [](qm::engine::Component& owner, const std::string& text) {
        for (const auto& [name, value] : kLayoutNames) {
          if (text == name) {
            static_cast<ScrollView&>(owner).layoutType = value;
            return;
          }
        }
        throw qm::ArgumentError("layoutType: unknown layout");
      });
}

// "LandscapeConfig.<field>" and "PortraitConfig.<field>" of an adapter; setting one makes the
// configuration when it is absent.
template <class A, class C, class V>
void ConfigField(qm::engine::TypeBuilder<A>& builder, const std::string& field, V C::* member) {
  using Slot = std::optional<C> A::*;
  // Each entry pairs a name prefix with a pointer to the matching optional member, so one loop
  // body makes both properties. For orthographicSize these are LandscapeConfig.orthographicSize
  // and PortraitConfig.orthographicSize.
  const std::array<std::pair<std::string, Slot>, 2> slots{
      {{"LandscapeConfig.", &A::LandscapeConfig}, {"PortraitConfig.", &A::PortraitConfig}}};
  for (const auto& [prefix, slot] : slots) {
    PropertyInfo property;
    property.name = prefix + field;
    property.kind = qm::engine::KindOf<V>();
    property.valueType = &typeid(V);
    // The member pointers are captured by value, because the property outlives this loop and the
    // slots array.
    property.get = [slot, member](const qm::engine::Component& owner) -> PropertyValue {
      // Reading an absent configuration gives the value a fresh one would have and leaves it
      // absent, so a read never switches a configuration on.
      const auto& config = static_cast<const A&>(owner).*slot;
      return ToValue<V>(config ? (*config).*member : C{}.*member);
    };
    property.set = [slot, member](qm::engine::Component& owner, const PropertyValue& value) {
      auto& config = static_cast<A&>(owner).*slot;
      // The other fields of a configuration made here start at their defaults, so setting a single
      // field is enough to make the whole configuration present.
      if (!config) config.emplace();
      (*config).*member = FromValue<V>(value);
    };
    builder.Property(std::move(property));
  }
}

// A text field of a configuration written through functions (lists, bound events).
template <class A, class C>
void ConfigText(qm::engine::TypeBuilder<A>& builder, const std::string& field,
                std::function<std::string(const C&)> get,
                std::function<void(C&, const std::string&)> set) {
  using Slot = std::optional<C> A::*;
  const std::array<std::pair<std::string, Slot>, 2> slots{
      {{"LandscapeConfig.", &A::LandscapeConfig}, {"PortraitConfig.", &A::PortraitConfig}}};
  for (const auto& [prefix, slot] : slots) {
    // Both functions are copied into the lambdas, not moved, since the loop uses them once for
    // each orientation.
    builder.Property(TextProperty(
        prefix + field,
        [slot, get](const qm::engine::Component& owner) {
          const auto& config = static_cast<const A&>(owner).*slot;
          // An absent configuration reads as empty text; unlike in ConfigField, no default one is
          // consulted.
          return config ? get(*config) : std::string();
        },
        [slot, set](qm::engine::Component& owner, const std::string& text) {
          auto& config = static_cast<A&>(owner).*slot;
          // Even empty text creates the configuration, so writing back what was read from an
          // absent one makes it present.
          if (!config) config.emplace();
          set(*config, text);
        }));
  }
}

// Writes the entries separated by semicolons: open and fast become open;fast. An entry that
// contains a semicolon comes back from SplitParams as two.
std::string JoinParams(const AnimatorAdaptConfig& config) {
  std::string text;
  for (const auto& entry : config.animParams) {
    if (!text.empty()) text += ';';
    text += entry;
  }
  return text;
}

// Replaces the whole list and drops empty pieces: a;;b gives a and b, and empty text gives an
// empty list.
void SplitParams(AnimatorAdaptConfig& config, const std::string& text) {
  config.animParams.clear();
  std::size_t start = 0;
  // The start may equal the text's size after a trailing semicolon; find and substr both accept
  // that and yield an empty last piece, which is dropped.
  while (start <= text.size()) {
    const auto end = text.find(';', start);
    // Without another semicolon, end is npos and the length becomes huge, which substr cuts down
    // to the rest of the text.
    auto entry = text.substr(start, end - start);
    if (!entry.empty()) config.animParams.push_back(std::move(entry));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

// ScrollView and AdaptBehaviour are registered ahead of the types that name them as their base.
void RegisterSdkUiTypes(qm::engine::TypeRegistry& r) {
  r.Register<ScrollView>("ZaraDuz.Util.ScrollView.ScrollView")
      .Base<qm::ui::ScrollRect>()
      .Field("defaultItemSize", &ScrollView::defaultItemSize)
      .Field("itemTemplate", &ScrollView::itemTemplate)
      .Property(LayoutTypeProperty())
      .Field("poolSize", &ScrollView::poolSize);
  // The page size goes through its getter and setter instead of a member pointer, so setting it by
  // name runs the same code as a call to SetDefaultPageSize.
  r.Register<PagedScrollView>("ZaraDuz.Util.ScrollView.PagedScrollView")
      .Base<ScrollView>()
      .Property("pageSize", &PagedScrollView::PageSize, &PagedScrollView::SetDefaultPageSize);

  // The current scale and the orientation callback are left out, so they cannot be reached by name
  // through this registration.
  r.Register<ScreenAdaptComponent>("ZaraDuz.ScreenAdaptComponent")
      .Field("scaleOfLandScape", &ScreenAdaptComponent::scaleOfLandScape)
      .Field("scaleOfPortrait", &ScreenAdaptComponent::scaleOfPortrait);
  // These three are registered by name alone, with no properties.
  r.Register<LoadingManager>("ZaraDuz.LoadingManager");
  r.Register<Quillmarsh::Common::UI::QMPopWindowView>("Quillmarsh.Common.UI.QMPopWindowView");
  r.Register<Quillmarsh::Common::UI::SDKUIManager>("Quillmarsh.Common.UI.SDKUIManager");

  r.Register<AdaptBehaviour>("Quillmarsh.ScreenAdapt.AdaptBehaviour");
  {
    // The helpers take the builder by non-const reference, so it needs a name; the block lets the
    // next type reuse that name.
    auto b = r.Register<AnimatorAdapt>("Quillmarsh.ScreenAdapt.AnimatorAdapt");
    b.Base<AdaptBehaviour>();
    // The template arguments are spelled out because they cannot be deduced from a plain function
    // or a lambda passed as std::function. ConfigField deduces its own from the builder and the
    // member pointer.
    ConfigText<AnimatorAdapt, AnimatorAdaptConfig>(b, "animParams", JoinParams, SplitParams);
    ConfigField(b, "animName", &AnimatorAdaptConfig::animName);
  }
  {
    auto b = r.Register<CallbackAdapt>("Quillmarsh.ScreenAdapt.CallbackAdapt");
    b.Base<AdaptBehaviour>();
    ConfigField(b, "param", &CallbackAdaptConfig::param);
    // Bound calls have no single value to point at, so they are formatted to text for reading and
    // parsed from it for writing.
    ConfigText<CallbackAdapt, CallbackAdaptConfig>(
        b, "changeCallback",
        [](const CallbackAdaptConfig& c) {
          return qm::ui::FormatBoundCalls(c.changeCallback.BoundCalls());
        },
        [](CallbackAdaptConfig& c, const std::string& text) {
          c.changeCallback.SetBoundCalls(qm::ui::ParseBoundCalls(text));
        });
  }
  {
    auto b = r.Register<CameraAdapt>("Quillmarsh.ScreenAdapt.CameraAdapt");
    b.Base<AdaptBehaviour>();
    ConfigField(b, "orthographicSize", &CameraAdaptConfig::orthographicSize);
  }
  {
    auto b = r.Register<CanvasAdapt>("Quillmarsh.ScreenAdapt.CanvasAdapt");
    b.Base<AdaptBehaviour>();
    ConfigField(b, "referenceResolution", &CanvasAdaptConfig::referenceResolution);
    ConfigField(b, "matchWidthOrHeight", &CanvasAdaptConfig::matchWidthOrHeight);
  }
  {
    // Seven fields give fourteen properties. KindOf picks the kind from each member's type, so
    // sizes, enumerations and counts need no separate helpers.
    auto b = r.Register<GridLayoutGroupAdapt>("Quillmarsh.ScreenAdapt.GridLayoutGroupAdapt");
    b.Base<AdaptBehaviour>();
    ConfigField(b, "cellSize", &GridLayoutGroupAdaptConfig::cellSize);
    ConfigField(b, "spacing", &GridLayoutGroupAdaptConfig::spacing);
    ConfigField(b, "startCorner", &GridLayoutGroupAdaptConfig::startCorner);
    ConfigField(b, "startAxis", &GridLayoutGroupAdaptConfig::startAxis);
    ConfigField(b, "childAlignment", &GridLayoutGroupAdaptConfig::childAlignment);
    ConfigField(b, "constraint", &GridLayoutGroupAdaptConfig::constraint);
    ConfigField(b, "constraintCount", &GridLayoutGroupAdaptConfig::constraintCount);
  }
  {
    auto b = r.Register<RectTransformAdapt>("Quillmarsh.ScreenAdapt.RectTransformAdapt");
    b.Base<AdaptBehaviour>();
    // The two are independent properties: setting isActive does not touch useIsActive, which keeps
    // its default in a configuration created that way.
    ConfigField(b, "useIsActive", &RectTransformAdaptConfig::useIsActive);
    ConfigField(b, "isActive", &RectTransformAdaptConfig::isActive);
    ConfigField(b, "anchorMin", &RectTransformAdaptConfig::anchorMin);
    ConfigField(b, "anchorMax", &RectTransformAdaptConfig::anchorMax);
    ConfigField(b, "sizeDelta", &RectTransformAdaptConfig::sizeDelta);
    ConfigField(b, "localPosition", &RectTransformAdaptConfig::localPosition);
    ConfigField(b, "anchoredPosition", &RectTransformAdaptConfig::anchoredPosition);
    ConfigField(b, "localEulerAngles", &RectTransformAdaptConfig::localEulerAngles);
    ConfigField(b, "localScale", &RectTransformAdaptConfig::localScale);
    ConfigField(b, "pivot", &RectTransformAdaptConfig::pivot);
  }
  {
    // The configuration type here is ScrollRectConfig, without the Adapt that the other
    // configuration names carry.
    auto b = r.Register<ScrollRectAdapt>("Quillmarsh.ScreenAdapt.ScrollRectAdapt");
    b.Base<AdaptBehaviour>();
    ConfigField(b, "vertical", &ScrollRectConfig::vertical);
    ConfigField(b, "horizontal", &ScrollRectConfig::horizontal);
  }
  {
    auto b = r.Register<TransformAdapt>("Quillmarsh.ScreenAdapt.TransformAdapt");
    b.Base<AdaptBehaviour>();
    // The helper depends on the member's type alone, so a new field of TransformAdaptConfig needs
    // one more line here to be reachable by name in both orientations.
    ConfigField(b, "updateApply", &TransformAdaptConfig::updateApply);
    ConfigField(b, "isActive", &TransformAdaptConfig::isActive);
    ConfigField(b, "localPosition", &TransformAdaptConfig::localPosition);
    ConfigField(b, "localEulerAngles", &TransformAdaptConfig::localEulerAngles);
    ConfigField(b, "localScale", &TransformAdaptConfig::localScale);
  }
}

}  // namespace ZaraDuz
