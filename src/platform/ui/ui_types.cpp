/*
 * Describes the UI components to the type registry, so that their properties, events and
 * operations can be reached by name. RegisterUiTypes first fills the current runtime's enumeration
 * name tables, then describes one component type after another. Most properties are a getter and a
 * setter passed as member pointers; where the described form differs from the C++ one, as with
 * events, padding and borders, a PropertyInfo is built from two lambdas. Those lambdas cast the
 * owner without a check, so a property fits only components of the type it is registered for, or
 * of a derived one.
 */
#include "platform/ui/ui_types.h"

#include "platform/base/runtime.h"
#include "platform/base/type_identity.h"
#include "platform/engine/type_registry.h"
#include "platform/ui/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace qm::ui {
namespace {

using engine::PropertyInfo;
using engine::PropertyValue;
using engine::ValueKind;

// A bound-event property: written in templates as "path.Operation; ...".
template <class T, class E>
PropertyInfo EventProperty(std::string name, E& (T::*event)()) {
  // `event` is the component's accessor for the event object. Both lambdas capture the member
  // pointer by value, so they stay valid after this function returns and hold no reference to a
  // particular component.
  PropertyInfo property;
  property.name = std::move(name);
  property.kind = ValueKind::Text;
  // The described type is the text form, not the event class, so callers exchange plain strings
  // and need not know `E`.
  property.valueType = &typeid(std::string);
  property.get = [event](const engine::Component& owner) -> PropertyValue {
    // The accessor is a non-const member function, so const is cast away to call it; the getter
    // itself only reads the bound calls and formats them.
    return FormatBoundCalls((const_cast<T&>(static_cast<const T&>(owner)).*event)().BoundCalls());
  };
  // The reverse of the getter: the text is parsed into a complete list of calls, which is passed
  // to the event in one go. Text produced by the getter is thus also the input format here.
  property.set = [event](engine::Component& owner, const PropertyValue& value) {
    (static_cast<T&>(owner).*event)().SetBoundCalls(
        ParseBoundCalls(engine::FromValue<std::string>(value)));
  };
  return property;
}

// A padding as a 4-vector: left, right, top, bottom.
PropertyInfo PaddingProperty() {
  // Described once for LayoutGroup; the horizontal, vertical and grid groups get it through their
  // registered bases.
  PropertyInfo property;
  property.name = "padding";
  property.kind = ValueKind::Vector4;
  property.valueType = &typeid(engine::Vector4);
  property.get = [](const engine::Component& owner) -> PropertyValue {
    const auto& p = static_cast<const LayoutGroup&>(owner).GetPadding();
    // The vector's x, y, z and w stand for left, right, top and bottom, not for a clockwise walk
    // round the box. A value of (8, 4, 2, 6) means left 8, right 4, top 2, bottom 6.
    return engine::Vector4{p.left, p.right, p.top, p.bottom};
  };
  property.set = [](engine::Component& owner, const PropertyValue& value) {
    const auto v = engine::FromValue<engine::Vector4>(value);
    // The components are passed by position, so this order must stay the same as in the getter, or
    // a padding that is read and written back would swap its sides.
    static_cast<LayoutGroup&>(owner).SetPadding({v.x, v.y, v.z, v.w});
  };
  return property;
}

// Dropdown options as "first|second|third".
PropertyInfo OptionsProperty() {
  // The text form carries the option texts only. A bar always separates two options, as there is
  // no escape for it.
  PropertyInfo property;
  property.name = "options";
  property.kind = ValueKind::Text;
  property.valueType = &typeid(std::string);
  property.get = [](const engine::Component& owner) -> PropertyValue {
    std::string out;
    // The bar goes in front of an option once there is text before it, so "Red" and "Blue" give
    // "Red|Blue" with no bar at either end.
    for (const auto& option : static_cast<const Dropdown&>(owner).Options())
      out += (out.empty() ? "" : "|") + option.text;
    return out;
  };
  property.set = [](engine::Component& owner, const PropertyValue& value) {
    const auto text = engine::FromValue<std::string>(value);
    std::vector<OptionData> options;
    std::size_t start = 0;
    // Empty text means no options at all, not one empty option. `start` may equal the size, which
    // is the case after a trailing bar: for "A|" the second pass starts at 2, finds no further bar
    // and adds an empty last option.
    while (start <= text.size() && !text.empty()) {
      const auto end = text.find('|', start);
      // For "a|bc" the first pass has start 0 and end 1 and takes "a"; the second has start 2 and
      // no end, so it takes the rest, "bc". The null fills the option's other member, which the
      // text does not describe.
      options.push_back(
          {text.substr(start, end == std::string::npos ? std::string::npos : end - start),
           nullptr});
      // No further bar means the piece just added was the last one. Leaving here also keeps `end +
      // 1` from being computed on npos, which would wrap round to 0 and start the text again.
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // The finished list is handed over in a single call, so the dropdown is not given a
    // half-parsed set.
    static_cast<Dropdown&>(owner).SetOptions(std::move(options));
  };
  return property;
}

// The position of a name in its list is the enumerator's value, so each list has to follow the
// declaration order of its enumeration. In the TextAnchor table "MiddleCenter" is at index 4 and
// so stands for value 4. An enumerator added in the middle needs its name at the same place here,
// otherwise the later names shift to wrong values.
void RegisterEnums(EnumNames& names) {
  names.Add(typeid(TextAnchor),
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
             "LowerLeft", "LowerCenter", "LowerRight"});
  names.Add(typeid(FontStyle), {"Normal", "Bold"});
  // The two wrap modes are separate types with separate tables. "Overflow" is 1 in both, but the
  // name for 0 differs, so a name has to be looked up under the type of its own property.
  names.Add(typeid(HorizontalWrapMode), {"Wrap", "Overflow"});
  names.Add(typeid(VerticalWrapMode), {"Truncate", "Overflow"});
  names.Add(typeid(Image::Type), {"Simple", "Sliced"});
  names.Add(typeid(CanvasScaler::ScaleMode), {"ConstantPixelSize", "ScaleWithScreenSize"});
  names.Add(typeid(ContentSizeFitter::FitMode), {"Unconstrained", "MinSize", "PreferredSize"});
  names.Add(typeid(GridLayoutGroup::Corner),
            {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
  names.Add(typeid(GridLayoutGroup::StartAxis), {"Horizontal", "Vertical"});
  names.Add(typeid(GridLayoutGroup::Constraint), {"Flexible", "FixedColumnCount", "FixedRowCount"});
  // Slider and Scrollbar each declare their own Direction type. The names are the same, but tables
  // are found by type, so both need an entry.
  names.Add(typeid(Slider::Direction),
            {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
  names.Add(typeid(Scrollbar::Direction),
            {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
  names.Add(typeid(ScrollRect::MovementType), {"Unrestricted", "Elastic", "Clamped"});
  // These names are not interchangeable with those of InputType below: "Password" is 7 here and 2
  // there, and "Autocorrected" here is spelled "AutoCorrect" there.
  names.Add(typeid(InputField::ContentType),
            {"Standard", "Autocorrected", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Name",
             "EmailAddress", "Password", "Pin"});
  names.Add(typeid(InputField::InputType), {"Standard", "AutoCorrect", "Password"});
  names.Add(typeid(InputField::LineType), {"SingleLine", "MultiLineSubmit", "MultiLineNewline"});
}

}  // namespace

// Keeps one table per type: a second Add for a known type replaces its names in place, so
// registering again does not make the list grow. The search is linear, which suits the handful of
// enumerations registered here.
void EnumNames::Add(const std::type_info& type, std::vector<std::string> names) {
  for (auto& [known, table] : tables_) {
    // Types are compared with SameType and not by the address of the type_info, since a program
    // built from several shared libraries can hold more than one type_info object for the same
    // type.
    if (SameType(*known, type)) {
      table = std::move(names);
      return;
    }
  }
  // Storing the address is enough, because a type_info object has static storage duration. Growing
  // the vector may move its entries, which invalidates pointers that Find returned earlier.
  tables_.emplace_back(&type, std::move(names));
}

// The result points into `tables_` and is not a copy. Do not keep it across an Add: a new type may
// move the tables, and a known one has its names replaced.
const std::vector<std::string>* EnumNames::Find(const std::type_info& type) const {
  for (const auto& [known, table] : tables_) {
    if (SameType(*known, type)) return &table;
  }
  return nullptr;
}

// The component descriptions go to the registry passed in, but the enumeration names go to the
// current runtime's EnumNames slot, so a runtime must be current when this is called.
void RegisterUiTypes(engine::TypeRegistry& r) {
  RegisterEnums(Runtime::Current().Get<EnumNames>());
  // Every name registered in this function begins with this prefix, so changing it renames all of
  // these types for whoever finds them by name.
  const std::string ns = "Quillmarsh.UI.";

  r.Register<RectTransform>(ns + "RectTransform")
      .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Property("anchoredPosition", &RectTransform::AnchoredPosition,
                &RectTransform::SetAnchoredPosition);

  r.Register<Canvas>(ns + "Canvas")
      .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
      .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting);
  // The value of `uiScaleMode` is an enumeration whose names RegisterEnums has added. A new
  // enumeration property needs a table there too if templates are to write it by name.
  r.Register<CanvasScaler>(ns + "CanvasScaler")
      .Property("uiScaleMode", &CanvasScaler::UiScaleMode, &CanvasScaler::SetUiScaleMode)
      .Property("referenceResolution", &CanvasScaler::ReferenceResolution,
                &CanvasScaler::SetReferenceResolution)
      .Property("matchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight,
                &CanvasScaler::SetMatchWidthOrHeight)
      .Property("scaleFactor", &CanvasScaler::ScaleFactor, &CanvasScaler::SetScaleFactor);
  r.Register<CanvasGroup>(ns + "CanvasGroup")
      .Property("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
      .Property("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
      .Property("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
      .Property("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups,
                &CanvasGroup::SetIgnoreParentGroups);

  // Base of Image, RawImage, Text and InputCaret, which thereby share `color` and `raycastTarget`.
  // Throughout this function a base is registered before the types that name it; keep to that
  // order when adding one.
  r.Register<Graphic>(ns + "Graphic")
      .Property("color", &Graphic::GetColor, &Graphic::SetColor)
      .Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget);
  // The border's width and colour are two described properties, but the image sets both through
  // the one call SetBorder. Each setter below therefore reads the other half back from the image
  // and passes it on unchanged.
  r.Register<Image>(ns + "Image")
      .Base<Graphic>()
      .Property("sprite", &Image::GetSprite, &Image::SetSprite)
      .Property("type", &Image::ImageType, &Image::SetType)
      .Property("preserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect)
      .Property("radius", &Image::Radius, &Image::SetRadius)
      .Property("pixelsPerUnit", &Image::PixelsPerUnit, &Image::SetPixelsPerUnit)
      .Property(PropertyInfo{"borderWidth", ValueKind::Float, &typeid(double),
                             [](const engine::Component& c) -> PropertyValue {
                               // The property is described as double, so the getter converts
                               // explicitly to make the stored value match `valueType`; the setter
                               // asks for a float again.
                               return static_cast<double>(
                                   static_cast<const Image&>(c).BorderWidth());
                             },
                             [](engine::Component& c, const PropertyValue& v) {
                               auto& image = static_cast<Image&>(c);
                               // Writing width 3 to an image with a red border of width 2 calls
                               // SetBorder with 3 and the present red. Without reading the colour
                               // back, setting the width would lose it.
                               image.SetBorder(engine::FromValue<float>(v), image.BorderColor());
                             },
                             false, true})
      .Property(PropertyInfo{"borderColor", ValueKind::Other, &typeid(Color),
                             [](const engine::Component& c) -> PropertyValue {
                               // A colour has no value kind of its own here, so it travels as
                               // `Other` inside a std::any, and a reader has to ask for exactly
                               // Color.
                               return std::any(static_cast<const Image&>(c).BorderColor());
                             },
                             [](engine::Component& c, const PropertyValue& v) {
                               auto& image = static_cast<Image&>(c);
                               // The mirror image of the width setter: the present width is kept.
                               // The two properties can thus be written in either order with the
                               // same end result.
                               image.SetBorder(image.BorderWidth(), engine::FromValue<Color>(v));
                             },
                             false, true});
  // Adds nothing of its own, but has to be registered to be found by type and to expose the
  // properties of Graphic.
  r.Register<RawImage>(ns + "RawImage").Base<Graphic>();
  r.Register<RectMask>(ns + "RectMask").Property("radius", &RectMask::Radius, &RectMask::SetRadius);
  r.Register<Text>(ns + "Text")
      .Base<Graphic>()
      .Property("text", &Text::GetText, &Text::SetText)
      .Property("fontSize", &Text::FontSize, &Text::SetFontSize)
      .Property("fontStyle", &Text::GetFontStyle, &Text::SetFontStyle)
      .Property("alignment", &Text::Alignment, &Text::SetAlignment)
      .Property("lineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
      .Property("horizontalOverflow", &Text::HorizontalOverflow, &Text::SetHorizontalOverflow)
      .Property("verticalOverflow", &Text::VerticalOverflow, &Text::SetVerticalOverflow)
      .Property("supportRichText", &Text::SupportRichText, &Text::SetSupportRichText);
  r.Register<InputCaret>(ns + "InputCaret").Base<Graphic>();

  // Base of the button, toggle, slider, scrollbar, input field and dropdown, so `interactable` and
  // `targetGraphic` are described only here. Message describes an operation to be called by name,
  // as opposed to a value to be read or written.
  r.Register<Selectable>(ns + "Selectable")
      .Property("interactable", &Selectable::Interactable, &Selectable::SetInteractable)
      .Property("targetGraphic", &Selectable::TargetGraphicHandle,
                &Selectable::SetTargetGraphicHandle)
      .Message("Select", &Selectable::Select);
  // `onClick` is the text list of calls bound to the event, while "Press" is an operation on the
  // button itself.
  r.Register<Button>(ns + "Button")
      .Base<Selectable>()
      .Property(EventProperty<Button>("onClick", &Button::OnClick))
      .Message("Press", &Button::Press);
  r.Register<ToggleGroup>(ns + "ToggleGroup")
      .Property("allowSwitchOff", &ToggleGroup::AllowSwitchOff, &ToggleGroup::SetAllowSwitchOff);
  // `graphic` is the toggle's check mark; the graphic inherited from Selectable is the separate
  // property `targetGraphic`.
  r.Register<Toggle>(ns + "Toggle")
      .Base<Selectable>()
      .Property("isOn", &Toggle::IsOn, &Toggle::SetIsOn)
      .Property("graphic", &Toggle::CheckMarkHandle, &Toggle::SetCheckMarkHandle)
      .Property(PropertyInfo{"group", ValueKind::Object, &typeid(engine::Handle<ToggleGroup>),
                             [](const engine::Component& c) -> PropertyValue {
                               // The typed group is returned as a handle to the common Object
                               // base, the general form for an object reference, although
                               // `valueType` still names the exact handle type.
                               return engine::Handle<engine::Object>(
                                   static_cast<const Toggle&>(c).Group());
                             },
                             [](engine::Component& c, const PropertyValue& v) {
                               // The way back from the general object value to the typed pointer
                               // that SetGroup takes.
                               static_cast<Toggle&>(c).SetGroup(engine::FromValue<ToggleGroup*>(v));
                             },
                             false, true})
      .Property(EventProperty<Toggle>("onValueChanged", &Toggle::OnValueChanged));
  // `onValueChanged` exists on several components, but each registers its own EventProperty
  // instance, because the lambdas cast the owner to the type given as template argument. When
  // copying such a line to a new component, change both the argument and the accessor.
  r.Register<Slider>(ns + "Slider")
      .Base<Selectable>()
      .Property("fillRect", &Slider::FillRect, &Slider::SetFillRect)
      .Property("handleRect", &Slider::HandleRect, &Slider::SetHandleRect)
      .Property("direction", &Slider::GetDirection, &Slider::SetDirection)
      .Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
      .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
      .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
      .Property("value", &Slider::Value, &Slider::SetValue)
      .Property(EventProperty<Slider>("onValueChanged", &Slider::OnValueChanged));
  r.Register<Scrollbar>(ns + "Scrollbar")
      .Base<Selectable>()
      .Property("handleRect", &Scrollbar::HandleRect, &Scrollbar::SetHandleRect)
      .Property("direction", &Scrollbar::GetDirection, &Scrollbar::SetDirection)
      .Property("value", &Scrollbar::Value, &Scrollbar::SetValue)
      .Property("size", &Scrollbar::Size, &Scrollbar::SetSize)
      .Property("numberOfSteps", &Scrollbar::NumberOfSteps, &Scrollbar::SetNumberOfSteps)
      .Property(EventProperty<Scrollbar>("onValueChanged", &Scrollbar::OnValueChanged));
  // Registered without Selectable as a base, unlike Scrollbar, so `interactable` and
  // `targetGraphic` are not among its described properties.
  r.Register<ScrollRect>(ns + "ScrollRect")
      .Property("content", &ScrollRect::Content, &ScrollRect::SetContent)
      .Property("viewport", &ScrollRect::Viewport, &ScrollRect::SetViewport)
      .Property("horizontal", &ScrollRect::Horizontal, &ScrollRect::SetHorizontal)
      .Property("vertical", &ScrollRect::Vertical, &ScrollRect::SetVertical)
      .Property("movementType", &ScrollRect::GetMovementType, &ScrollRect::SetMovementType)
      .Property("elasticity", &ScrollRect::Elasticity, &ScrollRect::SetElasticity)
      .Property("inertia", &ScrollRect::Inertia, &ScrollRect::SetInertia)
      .Property("decelerationRate", &ScrollRect::DecelerationRate, &ScrollRect::SetDecelerationRate)
      .Property("scrollSensitivity", &ScrollRect::ScrollSensitivity,
                &ScrollRect::SetScrollSensitivity)
      .Property("horizontalScrollbar", &ScrollRect::HorizontalScrollbar,
                &ScrollRect::SetHorizontalScrollbar)
      .Property("verticalScrollbar", &ScrollRect::VerticalScrollbar,
                &ScrollRect::SetVerticalScrollbar)
      .Property(EventProperty<ScrollRect>("onValueChanged", &ScrollRect::OnValueChanged));
  // Content, input and line type are three separate enumerations with a table each. The field has
  // two events: `onValueChanged` and `onEndEdit` are bound independently of each other.
  r.Register<InputField>(ns + "InputField")
      .Base<Selectable>()
      .Property("textComponent", &InputField::TextComponent, &InputField::SetTextComponent)
      .Property("placeholder", &InputField::Placeholder, &InputField::SetPlaceholder)
      .Property("contentType", &InputField::GetContentType, &InputField::SetContentType)
      .Property("inputType", &InputField::GetInputType, &InputField::SetInputType)
      .Property("lineType", &InputField::GetLineType, &InputField::SetLineType)
      .Property("characterLimit", &InputField::CharacterLimit, &InputField::SetCharacterLimit)
      .Property("readOnly", &InputField::ReadOnly, &InputField::SetReadOnly)
      .Property("text", &InputField::GetText, &InputField::SetText)
      .Property(EventProperty<InputField>("onValueChanged", &InputField::OnValueChanged))
      .Property(EventProperty<InputField>("onEndEdit", &InputField::OnEndEdit))
      .Message("ActivateInputField", &InputField::ActivateInputField)
      .Message("DeactivateInputField", &InputField::DeactivateInputField);
  // `options` goes through the bar-separated text, so copying a dropdown by its described
  // properties carries over the option texts and leaves the other member of each option null.
  r.Register<Dropdown>(ns + "Dropdown")
      .Base<Selectable>()
      .Property("template", &Dropdown::Template, &Dropdown::SetTemplate)
      .Property("captionText", &Dropdown::CaptionText, &Dropdown::SetCaptionText)
      .Property("captionImage", &Dropdown::CaptionImage, &Dropdown::SetCaptionImage)
      .Property("itemText", &Dropdown::ItemText, &Dropdown::SetItemText)
      .Property("itemImage", &Dropdown::ItemImage, &Dropdown::SetItemImage)
      .Property(OptionsProperty())
      .Property("value", &Dropdown::Value, &Dropdown::SetValue)
      .Property(EventProperty<Dropdown>("onValueChanged", &Dropdown::OnValueChanged))
      .Message("Show", &Dropdown::Show)
      .Message("Hide", &Dropdown::Hide);

  r.Register<LayoutElement>(ns + "LayoutElement")
      .Property("ignoreLayout", &LayoutElement::IgnoreLayout, &LayoutElement::SetIgnoreLayout)
      .Property("preferredWidth", &LayoutElement::PreferredWidth, &LayoutElement::SetPreferredWidth)
      .Property("preferredHeight", &LayoutElement::PreferredHeight,
                &LayoutElement::SetPreferredHeight)
      .Property("minWidth", &LayoutElement::MinWidth, &LayoutElement::SetMinWidth)
      .Property("minHeight", &LayoutElement::MinHeight, &LayoutElement::SetMinHeight);
  r.Register<LayoutGroup>(ns + "LayoutGroup")
      .Property(PaddingProperty())
      .Property("childAlignment", &LayoutGroup::ChildAlignment, &LayoutGroup::SetChildAlignment);
  // A middle layer that holds what rows and columns have in common. The horizontal and vertical
  // groups add nothing to it and reach `padding` and `childAlignment` two levels up, in
  // LayoutGroup.
  r.Register<HorizontalOrVerticalLayoutGroup>(ns + "HorizontalOrVerticalLayoutGroup")
      .Base<LayoutGroup>()
      .Property("spacing", &HorizontalOrVerticalLayoutGroup::Spacing,
                &HorizontalOrVerticalLayoutGroup::SetSpacing)
      .Property("childControlWidth", &HorizontalOrVerticalLayoutGroup::ChildControlWidth,
                &HorizontalOrVerticalLayoutGroup::SetChildControlWidth)
      .Property("childControlHeight", &HorizontalOrVerticalLayoutGroup::ChildControlHeight,
                &HorizontalOrVerticalLayoutGroup::SetChildControlHeight)
      .Property("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::ChildForceExpandWidth,
                &HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth)
      .Property("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::ChildForceExpandHeight,
                &HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight);
  r.Register<HorizontalLayoutGroup>(ns + "HorizontalLayoutGroup")
      .Base<HorizontalOrVerticalLayoutGroup>();
  r.Register<VerticalLayoutGroup>(ns + "VerticalLayoutGroup")
      .Base<HorizontalOrVerticalLayoutGroup>();
  // Derives from LayoutGroup directly, so it has no child control or force expand properties, and
  // its `spacing` is a property of its own.
  r.Register<GridLayoutGroup>(ns + "GridLayoutGroup")
      .Base<LayoutGroup>()
      .Property("cellSize", &GridLayoutGroup::CellSize, &GridLayoutGroup::SetCellSize)
      .Property("spacing", &GridLayoutGroup::Spacing, &GridLayoutGroup::SetSpacing)
      .Property("startCorner", &GridLayoutGroup::StartCorner, &GridLayoutGroup::SetStartCorner)
      .Property("startAxis", &GridLayoutGroup::GetStartAxis, &GridLayoutGroup::SetStartAxis)
      .Property("constraint", &GridLayoutGroup::GetConstraint, &GridLayoutGroup::SetConstraint)
      .Property("constraintCount", &GridLayoutGroup::ConstraintCount,
                &GridLayoutGroup::SetConstraintCount);
  // Both axes use the same FitMode table but are set independently, so one may be "PreferredSize"
  // while the other stays "Unconstrained".
  r.Register<ContentSizeFitter>(ns + "ContentSizeFitter")
      .Property("horizontalFit", &ContentSizeFitter::HorizontalFit,
                &ContentSizeFitter::SetHorizontalFit)
      .Property("verticalFit", &ContentSizeFitter::VerticalFit, &ContentSizeFitter::SetVerticalFit);

  r.Register<Animator>(ns + "Animator").Property("speed", &Animator::Speed, &Animator::SetSpeed);
  r.Register<Camera>(ns + "Camera")
      .Property("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
      .Property("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
      .Property("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor);
}

}  // namespace qm::ui
