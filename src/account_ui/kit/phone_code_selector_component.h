#pragma once

// The phone-code picker of every view that takes a phone number: a compact button showing the
// selected country and code, and a list with a search bar that it opens over the view. Only the
// supported codes ("86", "84") are offered. The country table is read once per runtime from the
// resource "CountryPhoneCodeData.json" and shared by all pickers.
//
// The embedding view calls `UseDefaultInitliaze` once and sets the names' language when it shows;
// the picker selects the language's default code at its start unless the view selected one
// already. Main thread only; `OnPhoneCodeSelected` takes handlers from any thread.

#include <set>
#include <string>
#include <vector>

#include "account_ui/kit/country_phone_code.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/vectors.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "sdk_foundation/ui/paged_scroll_view.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class PhoneCodeSelectorComponent : public qm::engine::Component {
 public:
  static const std::set<std::string>& SupportedPhoneCodeList();

  qm::engine::Vector2 itemSize{433, 45};
  qm::Event<const CountryPhoneCode&> OnPhoneCodeSelected;

  void UseDefaultInitliaze();
  void OpenSecondLevelView();
  void CloseSecondLevelView();
  void OnSearchTextChanged(const std::string& searchText);
  void SelectCountry(const CountryPhoneCode& country);
  void SelectCountryByPhoneCode(const std::string& phoneCode);
  void SelectCountryByCountryCode(const std::string& countryCode);
  const CountryPhoneCode* GetSelectedCountry() const {
    return _selectedCountry ? &*_selectedCountry : nullptr;
  }
  std::string GetSelectedPhoneCode() const {
    return _selectedCountry ? _selectedCountry->phone_code : std::string();
  }
  void SetTipsLanguage(const std::string& language) { _tipsLanguage = language; }
  const std::string& TipsLanguage() const { return _tipsLanguage; }
  void UpdateSelectedCountryDisplay();
  void BindCountryItem(int index, qm::ui::RectTransform& row);
  int ItemCountFunc() const { return static_cast<int>(_filteredCountries.size()); }
  qm::engine::Vector2 ItemSizeFunc(int index) const { return itemSize; }

  const std::vector<CountryPhoneCode>& FilteredCountries() const { return _filteredCountries; }
  qm::engine::GameObject* SecondLevelView() const { return secondLevelView.TryGet(); }
  qm::engine::GameObject* FirstLevelView() const { return firstLevelView.TryGet(); }
  qm::ui::InputField* SearchInputField() const { return searchInputField.TryGet(); }
  ZaraDuz::Util::ScrollView::PagedScrollView* List() const { return recyclingListView.TryGet(); }

  void OnStart() override;

 private:
  void FilterBySupportedPhoneCode();
  void ShowSecondLevel(bool shown);

  qm::engine::Handle<qm::engine::GameObject> firstLevelView;
  qm::engine::Handle<qm::ui::Text> selectedCountryText;
  qm::engine::Handle<qm::ui::Text> selectedPhoneCodeText;
  qm::engine::Handle<qm::engine::GameObject> secondLevelView;
  qm::engine::Handle<qm::ui::InputField> searchInputField;
  qm::engine::Handle<qm::ui::Button> closeButton;
  qm::engine::Handle<qm::ui::Button> clearSearchButton;
  qm::engine::Handle<ZaraDuz::Util::ScrollView::PagedScrollView> recyclingListView;
  std::optional<CountryPhoneCode> _selectedCountry;
  std::vector<CountryPhoneCode> _filteredCountries;
  std::string _tipsLanguage;
  bool initialised_ = false;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
