#include "account_ui/kit/phone_code_item_component.h"

#include "platform/engine/game_object.h"
#include "platform/files/file_error.h"
#include "platform/files/resources.h"
#include "platform/text/strings.h"
#include "platform/ui/template_loader.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

namespace {

template <class T>
qm::engine::Handle<T> Child(qm::engine::GameObject& root, std::string_view name) {
  auto* node = root.Find(name);
  return qm::engine::Handle<T>(node ? node->GetComponent<T>() : nullptr);
}

}  // namespace

bool IsChineseLanguage(const std::string& language) {
  return language == "Chinese" || language == "ChineseSimplified" ||
         language == "ChineseTraditional";
}

const std::string& CountryNameIn(const CountryPhoneCode& country, const std::string& language) {
  if (IsChineseLanguage(language)) return country.chinese_name;
  if (language == "Vietnamese") return country.vietnam_name;
  return country.english_name;
}

void PhoneCodeItemComponent::OnCreated() {
  FindParts();
}

void PhoneCodeItemComponent::FindParts() {
  auto& root = Owner();
  countryNameText_ = Child<qm::ui::Text>(root, "CountryNameText");
  phoneCodeText_ = Child<qm::ui::Text>(root, "PhoneCodeText");
  countryFlagImage_ = Child<qm::ui::Image>(root, "CountryFlagImage");
  if (auto* flag = countryFlagImage_.TryGet()) templateFlag_ = flag->GetSprite();
  itemButton_ = Child<qm::ui::Button>(root, "ItemButton");
}

void PhoneCodeItemComponent::OnStart() {
  auto* button = itemButton_.TryGet();
  if (!button) return;
  const qm::engine::Handle<PhoneCodeItemComponent> self(this);
  click_ = button->OnClick().AddListener([self] {
    auto* row = self.TryGet();
    if (!row || !row->OnItemClicked) return;
    const auto clicked = row->OnItemClicked;  // the handler may rebind the row
    clicked();
  });
}

void PhoneCodeItemComponent::SetCountryData(const CountryPhoneCode& country,
                                            const std::string& gameLanguage) {
  // The list may fill a row that it has not activated yet.
  if (!countryNameText_ && !phoneCodeText_) FindParts();
  if (auto* name = countryNameText_.TryGet()) name->SetText(CountryNameIn(country, gameLanguage));
  if (auto* code = phoneCodeText_.TryGet()) code->SetText("+" + country.phone_code);
  auto* flag = countryFlagImage_.TryGet();
  // Rows are filled before the list activates them, so the flag's own switches are what count.
  if (!flag || !flag->Enabled() || !flag->Owner().ActiveSelf()) return;
  // A row is used again for another country: without a flag of its own it shows the template's.
  flag->SetSprite(FlagOf(country.country_code).value_or(templateFlag_));
}

std::optional<qm::ui::SpritePtr> PhoneCodeItemComponent::FlagOf(const std::string& countryCode) {
  const auto path = "Flags/" + qm::text::ToLower(countryCode) + ".svg";
  try {
    if (!qm::files::Resources::Current().Locate(path)) return std::nullopt;
  } catch (const qm::files::PathError&) {
    return std::nullopt;  // a code that is no file name ("..", "/"): no flag
  }
  return qm::ui::TemplateLoader::Current().GetTheme().FindSprite(path);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
