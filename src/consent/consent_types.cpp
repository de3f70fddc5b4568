/*
 * Makes the consent components known by name to the type registry. The link text also gets two
 * properties, its link colour and its click calls, the latter through a hand-written
 * `PropertyInfo` that converts between text and bound calls.
 */
#include "consent/consent_types.h"

#include <string>

#include "consent/hyper_link_rich.h"
#include "consent/privacy_native_bridge.h"
#include "consent/privacy_pop_window.h"
#include "consent/privacy_sum_window.h"
#include "consent/privacy_view_manager.h"
#include "consent/quillmarsh_hyperlink_text.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace Quillmarsh::Privacy {

namespace {

// The link click's calls bound in a template, as "path:Operation" text.
qm::engine::PropertyInfo HrefClickProperty() {
  qm::engine::PropertyInfo property;
  property.name = "onHrefClick";
  property.kind = qm::engine::ValueKind::Text;
  property.valueType = &typeid(std::string);
  property.get = [](const qm::engine::Component& owner) -> qm::engine::PropertyValue {
    // The getter receives a const owner but `onHrefClick()` needs a mutable one; the calls are
    // only read here. The static cast relies on this property being registered on
    // `QuillmarshHyperlinkText` alone.
    auto& text =
        const_cast<QuillmarshHyperlinkText&>(static_cast<const QuillmarshHyperlinkText&>(owner));
    return qm::ui::FormatBoundCalls(text.onHrefClick().BoundCalls());
  };
  // Replaces the bound calls with those parsed from the text, the counterpart of the getter's
  // format.
  property.set = [](qm::engine::Component& owner, const qm::engine::PropertyValue& value) {
    static_cast<QuillmarshHyperlinkText&>(owner).onHrefClick().SetBoundCalls(
        qm::ui::ParseBoundCalls(qm::engine::FromValue<std::string>(value)));
  };
  return property;
}

}  // namespace

// Templates find these components by the strings below, so a renamed string no longer matches
// templates that use the old one.
void RegisterConsentTypes(qm::engine::TypeRegistry& registry) {
  registry.Register<PrivacyViewManager>("Quillmarsh.Privacy.PrivacyViewManager");
  registry.Register<PrivacyNativeBridge>("Quillmarsh.Privacy.PrivacyNativeBridge");
  registry.Register<PrivacySumWindow>("Quillmarsh.Privacy.PrivacySumWindow");
  registry.Register<PrivacyPopWindow>("Quillmarsh.Privacy.PrivacyPopWindow");
  registry.Register<QuillmarshHyperlinkText>("QuillmarshHyperlinkText")
      .Base<qm::ui::Text>()
      .Property("linkColor", &QuillmarshHyperlinkText::HyperLinkColor,
                &QuillmarshHyperlinkText::SetHyperLinkColorHtml)
      .Property(HrefClickProperty());
  registry.Register<HyperLinkRich>("HyperLinkRich").Base<qm::ui::Text>();
}

}  // namespace Quillmarsh::Privacy
