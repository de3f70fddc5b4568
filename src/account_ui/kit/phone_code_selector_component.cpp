#include "account_ui/kit/phone_code_selector_component.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "account_ui/kit/phone_code_item_component.h"
#include "accounts/resources_helper.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/templates.h"
#include "platform/files/resources.h"
#include "platform/text/strings.h"
#include "platform/ui/scrollbar.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;

namespace {

// The table every picker shares, once it loaded.
struct SharedTable {
  std::optional<std::vector<CountryPhoneCode>> countries;
};

const std::vector<CountryPhoneCode>& Table() {
  static const std::vector<CountryPhoneCode> kEmpty;
  auto& shared = qm::Slot<SharedTable>();
  return shared.countries ? *shared.countries : kEmpty;
}

void LoadTable() {
  auto& shared = qm::Slot<SharedTable>();
  if (shared.countries) return;
  std::optional<std::string> text;
  try {
    text = qm::files::Resources::Current().ReadText(CountryPhoneCodeData::kResourcePath);
    if (text) shared.countries = ParseCountryPhoneCodes(*text);
  } catch (const std::exception& error) {
    qm::Log::Error(std::string("CountryPhoneCodeData: ") + error.what());
  }
  if (!shared.countries) qm::Log::Error("无法加载CountryPhoneCodeData资源");
}

bool Supported(const CountryPhoneCode& country) {
  return PhoneCodeSelectorComponent::SupportedPhoneCodeList().contains(country.phone_code);
}

template <class T>
Handle<T> At(GameObject* root, std::string_view path) {
  auto* node = root ? root->Find(path) : nullptr;
  return Handle<T>(node ? node->GetComponent<T>() : nullptr);
}

}  // namespace

const std::set<std::string>& PhoneCodeSelectorComponent::SupportedPhoneCodeList() {
  static const std::set<std::string> kCodes{"86", "84"};
  return kCodes;
}

void PhoneCodeSelectorComponent::UseDefaultInitliaze() {
  if (initialised_) return;
  initialised_ = true;
  LoadTable();

  auto& root = Owner();
  auto* first = root.Find("FirstLevelView");
  firstLevelView = Handle<GameObject>(first);
  selectedCountryText = At<qm::ui::Text>(&root, "FirstLevelView/SelectedCountryText");
  selectedPhoneCodeText = At<qm::ui::Text>(&root, "FirstLevelView/SelectedPhoneCodeText");
  auto* second = root.Find("SecondLevelView");
  secondLevelView = Handle<GameObject>(second);
  searchInputField = At<qm::ui::InputField>(second, "Header/SearchBar/InputField");
  closeButton = At<qm::ui::Button>(second, "Header/CloseButton");
  clearSearchButton = At<qm::ui::Button>(second, "Header/SearchBar/ClearButton");

  auto* listNode = root.Find("SecondLevelView/PagedScrollView");
  if (!listNode) throw qm::MissingObjectError("the phone-code picker lacks its list");
  auto& list = listNode->GetOrAddComponent<ZaraDuz::Util::ScrollView::PagedScrollView>();
  recyclingListView = Handle<ZaraDuz::Util::ScrollView::PagedScrollView>(list);
  list.SetHorizontal(false);
  list.SetVertical(true);
  if (auto* content = listNode->Find("Viewport/Content")) {
    list.SetContent(Handle<qm::ui::RectTransform>(qm::ui::RectOf(*content)));
  }
  if (auto* viewport = listNode->Find("Viewport")) {
    list.SetViewport(Handle<qm::ui::RectTransform>(qm::ui::RectOf(*viewport)));
  }
  if (auto* bar = listNode->Find("Scrollbar Vertical")) {
    list.SetVerticalScrollbar(Handle<qm::ui::Scrollbar>(bar->GetComponent<qm::ui::Scrollbar>()));
  }
  list.SetDefaultPoolSize(20);
  list.SetDefaultPageSize(static_cast<int>(Table().size()));

  auto& row =
      Utils::ResourcesHelper::Instance().Instantiate(PhoneCodeItemComponent::kTemplate, &root);
  row.GetOrAddComponent<PhoneCodeItemComponent>();
  row.SetActive(false);
  list.itemTemplate = Handle<qm::ui::RectTransform>(qm::ui::RectOf(row));
}

void PhoneCodeSelectorComponent::OnStart() {
  ShowSecondLevel(false);
  FilterBySupportedPhoneCode();
  // A code the view chose before the first frame (a saved number, a suggestion) stands.
  if (!_selectedCountry) {
    std::string code;
    if (IsChineseLanguage(_tipsLanguage)) {
      code = "86";
    } else if (_tipsLanguage == "Vietnamese") {
      code = "84";
    } else if (!_filteredCountries.empty()) {
      code = _filteredCountries.front().phone_code;
    }
    if (!code.empty()) SelectCountryByPhoneCode(code);
  }

  const Handle<PhoneCodeSelectorComponent> self(this);
  if (auto* list = recyclingListView.TryGet()) {
    list->SetUpdateFunc([self](int index, qm::ui::RectTransform& row) {
      if (auto* picker = self.TryGet()) picker->BindCountryItem(index, row);
    });
    list->SetItemSizeFunc([self](int index) {
      auto* picker = self.TryGet();
      return picker ? picker->ItemSizeFunc(index) : qm::engine::Vector2{};
    });
    list->SetItemCountFunc([self] {
      auto* picker = self.TryGet();
      return picker ? picker->ItemCountFunc() : 0;
    });
    list->UpdateData(false);
  }
  if (auto* first = firstLevelView.TryGet()) {
    if (auto* button = first->GetComponent<qm::ui::Button>()) {
      bindings_ += button->OnClick().AddListener([self] {
        if (auto* picker = self.TryGet()) picker->OpenSecondLevelView();
      });
    }
  }
  if (auto* close = closeButton.TryGet()) {
    bindings_ += close->OnClick().AddListener([self] {
      if (auto* picker = self.TryGet()) picker->CloseSecondLevelView();
    });
  }
  if (auto* search = searchInputField.TryGet()) {
    bindings_ += search->OnValueChanged().AddListener([self](const std::string& text) {
      if (auto* picker = self.TryGet()) picker->OnSearchTextChanged(text);
    });
  }
  if (auto* clear = clearSearchButton.TryGet()) {
    bindings_ += clear->OnClick().AddListener([self] {
      auto* picker = self.TryGet();
      if (!picker) return;
      if (auto* search = picker->searchInputField.TryGet()) search->SetTextWithoutNotify("");
      picker->OnSearchTextChanged("");
    });
  }
  UpdateSelectedCountryDisplay();
}

void PhoneCodeSelectorComponent::ShowSecondLevel(bool shown) {
  if (auto* second = secondLevelView.TryGet()) second->SetActive(shown);
}

void PhoneCodeSelectorComponent::OpenSecondLevelView() {
  FilterBySupportedPhoneCode();
  ShowSecondLevel(true);
}

void PhoneCodeSelectorComponent::CloseSecondLevelView() {
  ShowSecondLevel(false);
}

void PhoneCodeSelectorComponent::FilterBySupportedPhoneCode() {
  _filteredCountries.clear();
  if (auto* search = searchInputField.TryGet()) search->SetTextWithoutNotify("");
  for (const auto& country : Table()) {
    if (Supported(country)) _filteredCountries.push_back(country);
  }
  std::sort(_filteredCountries.begin(), _filteredCountries.end(), [](const auto& a, const auto& b) {
    return qm::text::CompareOrdinal(a.english_name, b.english_name) < 0;
  });
  if (auto* list = recyclingListView.TryGet()) list->UpdateDataIncrementally(true);
}

void PhoneCodeSelectorComponent::OnSearchTextChanged(const std::string& searchText) {
  _filteredCountries.clear();
  if (searchText.empty()) {
    FilterBySupportedPhoneCode();
    return;
  }
  const auto trimmed = qm::text::ReplaceAll(qm::text::Trim(searchText), "+", "");
  const auto lower = qm::text::ToLower(trimmed);
  for (const auto& country : Table()) {
    if (!Supported(country)) continue;
    if (qm::text::ToLower(country.english_name).find(lower) != std::string::npos ||
        country.chinese_name.find(trimmed) != std::string::npos ||
        country.phone_code.find(trimmed) != std::string::npos) {
      _filteredCountries.push_back(country);
    }
  }
  if (auto* list = recyclingListView.TryGet()) list->UpdateDataIncrementally(true);
}

void PhoneCodeSelectorComponent::SelectCountry(const CountryPhoneCode& country) {
  const CountryPhoneCode chosen = country;  // `country` may be a row of the list being rebuilt
  _selectedCountry = chosen;
  UpdateSelectedCountryDisplay();
  ShowSecondLevel(false);
  OnPhoneCodeSelected.Raise(chosen);
}

void PhoneCodeSelectorComponent::SelectCountryByPhoneCode(const std::string& phoneCode) {
  const auto& table = Table();
  const auto found = std::find_if(table.begin(), table.end(), [&](const auto& country) {
    return country.phone_code == phoneCode;
  });
  if (found != table.end()) SelectCountry(*found);
}

void PhoneCodeSelectorComponent::SelectCountryByCountryCode(const std::string& countryCode) {
  const auto& table = Table();
  const auto found = std::find_if(table.begin(), table.end(), [&](const auto& country) {
    return country.country_code == countryCode;
  });
  if (found != table.end()) SelectCountry(*found);
}

void PhoneCodeSelectorComponent::UpdateSelectedCountryDisplay() {
  if (auto* name = selectedCountryText.TryGet()) {
    name->SetText(_selectedCountry ? _selectedCountry->chinese_name : std::string());
  }
  if (auto* code = selectedPhoneCodeText.TryGet()) {
    code->SetText(_selectedCountry ? "+" + _selectedCountry->phone_code : std::string());
  }
}

void PhoneCodeSelectorComponent::BindCountryItem(int index, qm::ui::RectTransform& row) {
  if (index < 0 || index >= ItemCountFunc()) return;
  auto* item = row.Owner().GetComponent<PhoneCodeItemComponent>();
  if (!item) {
    qm::Log::Error("PhoneCodeSelectorComponent: the list row has no PhoneCodeItemComponent");
    return;
  }
  const auto country = _filteredCountries[static_cast<std::size_t>(index)];
  // The row's click first: a row used again must never keep the country it showed before.
  const Handle<PhoneCodeSelectorComponent> self(this);
  item->OnItemClicked = [self, country] {
    if (auto* picker = self.TryGet()) picker->SelectCountry(country);
  };
  item->SetCountryData(country, _tipsLanguage);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
