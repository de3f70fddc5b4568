#include "account_ui/kit/account_ui_kit_types.h"

#include <string>
#include <typeinfo>

#include "account_ui/kit/account_service_auto_destroy.h"
#include "account_ui/kit/country_phone_code_loader.h"
#include "account_ui/kit/delay_confirm.h"
#include "account_ui/kit/input_manager.h"
#include "account_ui/kit/long_touch.h"
#include "account_ui/kit/phone_code_item_component.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "account_ui/kit/simple_animator.h"
#include "account_ui/kit/ui_temp_msg.h"
#include "account_ui/kit/ui_trick.h"
#include "account_ui/kit/ui_window_dialog.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_event.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

using qm::engine::FromValue;
using qm::engine::PropertyInfo;
using qm::engine::PropertyValue;
using qm::engine::ValueKind;

namespace {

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

// A bound-event field, written "path:Operation; ...".
template <class T>
PropertyInfo EventField(std::string name, qm::ui::UiEvent<> T::* event) {
  return TextProperty(
      std::move(name),
      [event](const qm::engine::Component& owner) {
        return qm::ui::FormatBoundCalls((static_cast<const T&>(owner).*event).BoundCalls());
      },
      [event](qm::engine::Component& owner, const std::string& text) {
        (static_cast<T&>(owner).*event).SetBoundCalls(qm::ui::ParseBoundCalls(text));
      });
}

// The flip-book's pictures as sprite names or paths separated by ";".
PropertyInfo SpriteList() {
  return TextProperty(
      "sprites",
      [](const qm::engine::Component& owner) {
        std::string text;
        for (const auto& sprite : static_cast<const SimpleAnimator&>(owner).sprites) {
          if (!text.empty()) text += ';';
          if (sprite) text += sprite->name.empty() ? sprite->path : sprite->name;
        }
        return text;
      },
      [](qm::engine::Component& owner, const std::string& text) {
        auto& sprites = static_cast<SimpleAnimator&>(owner).sprites;
        sprites.clear();
        const auto& theme = qm::ui::TemplateLoader::Current().GetTheme();
        std::size_t start = 0;
        while (start < text.size()) {
          auto end = text.find(';', start);
          if (end == std::string::npos) end = text.size();
          if (end > start) sprites.push_back(theme.FindSprite(text.substr(start, end - start)));
          start = end + 1;
        }
      });
}

}  // namespace

void RegisterAccountUiKitTypes(qm::engine::TypeRegistry& r) {
  const auto name = [](const char* type) {
    return std::string("Quillmarsh.Services.Accounts.Utils.UI.") + type;
  };
  r.Register<UIWindowDialog>(name("UIWindowDialog"));
  r.Register<UITempMsg>(name("UITempMsg")).Field("text", &UITempMsg::text);
  r.Register<AccountServiceAutoDestroy>(name("AccountServiceAutoDestroy"))
      .Field("d_time", &AccountServiceAutoDestroy::d_time)
      .Message("DoDestory", &AccountServiceAutoDestroy::DoDestory);
  r.Register<DelayConfirm>(name("DelayConfirm"))
      .Field("NeedDealyTime", &DelayConfirm::NeedDealyTime)
      .Field("DelayTime", &DelayConfirm::DelayTime)
      .Field("DefaultAgreeBtnString", &DelayConfirm::DefaultAgreeBtnString)
      .Field("DefaultDisAgreeBtnString", &DelayConfirm::DefaultDisAgreeBtnString)
      .Field("ContentText", &DelayConfirm::ContentText)
      .Field("ConfirmText", &DelayConfirm::ConfirmText)
      .Field("AgreeButton", &DelayConfirm::AgreeButton)
      .Field("DisagreeButton", &DelayConfirm::DisagreeButton)
      .Property(EventField<DelayConfirm>("afterAgreeClick", &DelayConfirm::afterAgreeClick))
      .Property(EventField<DelayConfirm>("afterDisagreeClick", &DelayConfirm::afterDisagreeClick))
      .Message("OnClickAgree", &DelayConfirm::OnClickAgree)
      .Message("OnClickDisagree", &DelayConfirm::OnClickDisagree);
  r.Register<LongTouch>(name("LongTouch")).Field("longTouchTime", &LongTouch::longTouchTime);
  r.Register<SimpleAnimator>(name("SimpleAnimator"))
      .Property(SpriteList())
      .Field("image", &SimpleAnimator::image)
      .Field("isRepeat", &SimpleAnimator::isRepeat)
      .Field("interval", &SimpleAnimator::interval);
  r.Register<UITrick>(name("UITrick"))
      .Field("UnClickSprite", &UITrick::UnClickSprite)
      .Field("ClickSprite", &UITrick::ClickSprite)
      .Field("ShowOrHideGa", &UITrick::ShowOrHideGa)
      .Field("ClearOrCipherInputField", &UITrick::ClearOrCipherInputFieldPaths)
      .Field("button", &UITrick::button)
      .Field("SpriteImage", &UITrick::SpriteImage)
      .Message("HandleTrick", &UITrick::HandleTrick);
  using namespace Quillmarsh::Services::Accounts::Sdk::UI;
  r.Register<PhoneCodeSelectorComponent>(
       "Quillmarsh.Services.Accounts.Sdk.UI.PhoneCodeSelectorComponent")
      .Field("itemSize", &PhoneCodeSelectorComponent::itemSize)
      .Message("OpenSecondLevelView", &PhoneCodeSelectorComponent::OpenSecondLevelView)
      .Message("CloseSecondLevelView", &PhoneCodeSelectorComponent::CloseSecondLevelView);
  r.Register<PhoneCodeItemComponent>("Quillmarsh.Services.Accounts.Sdk.UI.PhoneCodeItemComponent");
  r.Register<CountryPhoneCodeLoader>("Quillmarsh.Services.Accounts.Sdk.UI.CountryPhoneCodeLoader")
      .Field("countryCodesJson", &CountryPhoneCodeLoader::countryCodesJson)
      .Field("countriesVNName", &CountryPhoneCodeLoader::countriesVNName);
  r.Register<ZaraDuz::Util::UI::InputManager>("ZaraDuz.Util.UI.InputManager");
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
