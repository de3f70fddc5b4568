// The phone-code picker inside a phone field: the default code by language (unless the view
// chose one), the sorted list of supported countries, search, clear and selection by tap; and
// the table builder.

#include <filesystem>
#include <fstream>

#include "account_ui/kit/country_phone_code_loader.h"
#include "account_ui/kit/kit_fixture.h"
#include "account_ui/kit/phone_code_item_component.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "platform/files/resources.h"

namespace Quillmarsh::Services::Accounts::Utils::UI::testing {
namespace {

using Sdk::UI::CountryPhoneCode;
using Sdk::UI::PhoneCodeItemComponent;
using Sdk::UI::PhoneCodeSelectorComponent;

// Exercises the picker end to end on a small form under the accounts canvas, with a separate check
// of the loader that builds its country table. A test makes a picker for one language, lets the
// stepped frames start it, then acts through taps or the search field and reads back both the
// filtered data and the drawn rows. The two readings differ on purpose: the data is named in
// English in every language, while the rows show what the player reads. Changes need a frame or
// two before they can be checked, so the order of acting, stepping and reading matters.
class PickerTest : public KitTest {
 protected:
  // The returned picker belongs to a form left under the canvas, so a second call in one test adds
  // another form beside the first.
  PhoneCodeSelectorComponent& MakePicker(const std::string& language,
                                         const std::string& preselected = {}) {
    auto& stored = qm::ui::TemplateLoader::Current().LoadText(
        R"(<template><node name="Form"><RectTransform sizeDelta="600,400"/>
             <node name="Phone"><RectTransform sizeDelta="520,72" anchoredPosition="0,120"/>
               <include src="ui/fragments/input_field" name="Field">
                 <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
               </include>
               <include src="AccountSdkPrefabs/fragments/pick" name="PhoneCodeSelector"/>
             </node>
           </node></template>)",
        "form");
    auto& form = qm::engine::Instantiate(stored, canvas_);
    auto& picker =
        *form.Find("Phone/PhoneCodeSelector")->GetComponent<PhoneCodeSelectorComponent>();
    picker.UseDefaultInitliaze();
    picker.SetTipsLanguage(language);
    // A preselected code has to be in place before the frames below, because the picker's start
    // picks the language's default only when nothing is chosen yet.
    if (!preselected.empty()) picker.SelectCountryByPhoneCode(preselected);
    runtime_.Frames(2);
    return picker;
  }

  // Reads the filtered list itself, so it also works while the list is closed, and its names do
  // not change with the tips language.
  static std::vector<std::string> Rows(const PhoneCodeSelectorComponent& picker) {
    std::vector<std::string> names;
    for (const auto& country : picker.FilteredCountries())
      names.push_back(country.english_name);
    return names;
  }

  // The drawn rows' names, top first.
  static std::vector<std::string> DrawnRows(PhoneCodeSelectorComponent& picker) {
    std::vector<std::string> names;
    auto* list = picker.List();
    for (int i = 0; i < picker.ItemCountFunc(); ++i) {
      // A row that is not drawn yields null and is skipped, so the result can be shorter than the
      // item count.
      if (auto* row = list->ShownItem(i)) {
        names.push_back(
            row->Owner().GetComponent<PhoneCodeItemComponent>()->CountryNameText()->GetText());
      }
    }
    return names;
  }

  void Search(PhoneCodeSelectorComponent& picker, const std::string& text) {
    picker.SearchInputField()->SetText(text);
    runtime_.Frame();
  }
};

TEST_F(PickerTest, EnglishListsTheSupportedCountriesSortedAndSelectsTheFirst) {
  auto& picker = MakePicker("English");
  EXPECT_EQ(Rows(picker), (std::vector<std::string>{"China", "Vietnam"}));
  // The code is held without its plus sign; only the labels put "+" in front.
  EXPECT_EQ(picker.GetSelectedPhoneCode(), "86");
  EXPECT_FALSE(picker.SecondLevelView()->ActiveSelf());
  // The label reads the Chinese name in every language.
  EXPECT_EQ(
      picker.FirstLevelView()->Find("SelectedCountryText")->GetComponent<qm::ui::Text>()->GetText(),
      "中国");

  Tap(*picker.FirstLevelView());
  runtime_.Frames(2);
  ASSERT_TRUE(picker.SecondLevelView()->ActiveInHierarchy());
  EXPECT_EQ(DrawnRows(picker), (std::vector<std::string>{"China", "Vietnam"}));
}

TEST_F(PickerTest, LanguageDefaultsAndAViewsOwnChoiceStands) {
  EXPECT_EQ(MakePicker("Vietnamese").GetSelectedPhoneCode(), "84");
  EXPECT_EQ(MakePicker("ChineseSimplified").GetSelectedPhoneCode(), "86");
  // The view's first show picked Vietnam (a saved number): the start keeps it.
  EXPECT_EQ(MakePicker("Chinese", "84").GetSelectedPhoneCode(), "84");
}

TEST_F(PickerTest, SearchFiltersInTableOrderAndClearRestoresTheSortedList) {
  auto& picker = MakePicker("Vietnamese");
  Tap(*picker.FirstLevelView());
  runtime_.Frames(2);
  EXPECT_EQ(DrawnRows(picker), (std::vector<std::string>{"Trung Quốc", "Việt Nam"}));
  // The spaces and the plus sign must not spoil the match: " +84 " still finds the code 84.
  Search(picker, " +84 ");
  EXPECT_EQ(Rows(picker), (std::vector<std::string>{"Vietnam"}));
  // Both 84 and 86 contain "8", so nothing is filtered out and only the order changes: Vietnam
  // stands first in the table, China first in the sorted list.
  Search(picker, "8");
  EXPECT_EQ(Rows(picker), (std::vector<std::string>{"Vietnam", "China"}));
  Search(picker, "singapore");  // not a supported code, not even by name
  EXPECT_TRUE(Rows(picker).empty());
  Search(picker, "中");
  EXPECT_EQ(Rows(picker), (std::vector<std::string>{"China"}));
  // Letter case is ignored, so "CHI" finds China by its English name.
  Search(picker, "CHI");
  EXPECT_EQ(Rows(picker), (std::vector<std::string>{"China"}));

  Tap(*picker.SecondLevelView()->Find("Header/SearchBar/ClearButton"));
  runtime_.Frames(2);
  EXPECT_EQ(picker.SearchInputField()->GetText(), "");
  EXPECT_EQ(Rows(picker), (std::vector<std::string>{"China", "Vietnam"}));
}

TEST_F(PickerTest, TappingARowSelectsItClosesTheListAndTellsTheView) {
  auto& picker = MakePicker("English");
  std::vector<std::string> told;
  // Subscribed after the start has chosen 86, so that default is not among the codes told. The
  // callback writes to told by reference; told is declared first and therefore outlives token.
  auto token = picker.OnPhoneCodeSelected.Subscribe(
      [&](const CountryPhoneCode& country) { told.push_back(country.phone_code); });
  Tap(*picker.FirstLevelView());
  runtime_.Frames(2);
  // Index 1 is Vietnam, as the unfiltered list is sorted China, Vietnam.
  auto* vietnam = picker.List()->ShownItem(1);
  ASSERT_NE(vietnam, nullptr);
  Tap(vietnam->Owner());
  runtime_.Frame();
  EXPECT_EQ(told, std::vector<std::string>{"84"});
  EXPECT_EQ(picker.GetSelectedPhoneCode(), "84");
  EXPECT_FALSE(picker.SecondLevelView()->ActiveSelf());
  auto& first = *picker.FirstLevelView();
  EXPECT_EQ(first.Find("SelectedCountryText")->GetComponent<qm::ui::Text>()->GetText(), "越南");
  EXPECT_EQ(first.Find("SelectedPhoneCodeText")->GetComponent<qm::ui::Text>()->GetText(), "+84");

  // The close button hides the list without a choice.
  Tap(first);
  runtime_.Frames(2);
  Tap(*picker.SecondLevelView()->Find("Header/CloseButton"));
  EXPECT_FALSE(picker.SecondLevelView()->ActiveSelf());
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(PickerTest, ARowWhoseFlagCodeIsNoFileNameStillSelectsItsOwnCountry) {
  // A table whose Vietnam row names its flag with a climb out of the flags.
  qm::testing::TempFolder folder;
  // An output stream creates a file but no folders, so the folder must exist before the table is
  // opened.
  std::filesystem::create_directories(folder.Path());
  {
    // The inner scope closes the stream, so the whole table is on disk before the picker reads it.
    std::ofstream table(folder / "CountryPhoneCodeData.json");
    table << R"([{"english_name": "Vietnam", "chinese_name": "越南", "vietnam_name": "Việt Nam",
                  "country_code": "../../vn", "phone_code": "84"},
                 {"english_name": "China", "chinese_name": "中国", "vietnam_name": "Trung Quốc",
                  "country_code": "CN", "phone_code": "86"}])";
  }
  auto& resources = qm::files::Resources::Current();
  const auto root = resources.Root();
  // The temporary folder holds nothing but the table, so the row template has to be fetched before
  // the root is switched.
  qm::engine::Templates::Current().Get(
      PhoneCodeItemComponent::kTemplate);  // read from the real root
  resources.SetRoot(folder.Path());
  auto& picker = MakePicker("English");
  // Restored only after MakePicker has run the frames in which the table is read, and before the
  // first ASSERT, whose early return would skip it.
  resources.SetRoot(root);
  Tap(*picker.FirstLevelView());
  runtime_.Frames(2);
  // The rows are used again in the other order: the first now reads +84.
  Search(picker, "8");
  ASSERT_EQ(Rows(picker), (std::vector<std::string>{"Vietnam", "China"}));
  runtime_.Frames(2);
  auto* first = picker.List()->ShownItem(0);
  ASSERT_NE(first, nullptr);
  auto* row = first->Owner().GetComponent<PhoneCodeItemComponent>();
  EXPECT_EQ(row->PhoneCodeText()->GetText(), "+84");
  // Row 0 stood for China before the search. Had it kept that country, the tap would leave 86
  // selected instead of 84.
  Tap(first->Owner());
  runtime_.Frame();
  EXPECT_EQ(picker.GetSelectedPhoneCode(), "84");
}

TEST_F(PickerTest, WithoutASelectionTheCodeIsEmpty) {
  // This picker gets neither UseDefaultInitliaze nor a frame, so no default has been chosen when
  // it is asked.
  auto& stored = qm::ui::TemplateLoader::Current().LoadText(
      R"(<template><node name="F"><include src="AccountSdkPrefabs/fragments/pick" name="P"/></node></template>)",
      "bare");
  auto& form = qm::engine::Instantiate(stored, canvas_);
  auto& picker = *form.Find("P")->GetComponent<PhoneCodeSelectorComponent>();
  EXPECT_EQ(picker.GetSelectedPhoneCode(), "");
  EXPECT_EQ(picker.GetSelectedCountry(), nullptr);
}

TEST_F(PickerTest, LoaderFillsMissingVietnameseNamesAndReportsWhatItCannotMatch) {
  auto& node = qm::engine::GameObject::Create("Loader", canvas_);
  // Kept inactive while the component is added and its fields are filled; activating the node
  // below runs the load at once, with no frame needed.
  node.SetActive(false);
  auto& loader = node.AddComponent<Sdk::UI::CountryPhoneCodeLoader>();
  loader.countryCodeData = std::make_shared<Sdk::UI::CountryPhoneCodeData>();
  loader.countryCodesJson =
      R"([{"english_name":"China","chinese_name":"中国","vietnam_name":"","country_code":"CN","phone_code":"86"},)"
      R"({"english_name":"Laos","chinese_name":"老挝","vietnam_name":"","country_code":"LA","phone_code":"856"},)"
      R"({"english_name":"Vietnam","chinese_name":"越南","vietnam_name":"Việt Nam","country_code":"VN","phone_code":"84"}])";
  // Four lines, each meant as Chinese name, tab, Vietnamese name: China, one without a tab, China
  // again, and the empty one after the last newline. Laos has no line.
  loader.countriesVNName = "中国\t Trung Hoa \nbad786a\n中国\tTrung Quốc\n";
  node.SetActive(true);
  const auto& codes = loader.countryCodeData->countryCodes;
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes[0].vietnam_name, "Trung Quốc");  // the later line wins
  EXPECT_EQ(codes[2].vietnam_name, "Việt Nam");
  EXPECT_EQ(CountLogged("country:老挝 not find vn name"), 1);
  EXPECT_GE(CountLogged("line:2 出现错误"), 1);  // by its number, not its text
  EXPECT_GE(CountLogged("line:4 出现错误"), 1);  // the empty last line
  EXPECT_EQ(CountLogged("786a"), 0);
  // Laos is reported as unmatched yet still counted, so a missing name does not drop the country.
  EXPECT_EQ(CountLogged("Loaded 3 country codes"), 1);

  loader.countryCodesJson = "[{";
  loader.LoadCountryCodes();
  EXPECT_EQ(CountLogged("Failed to parse country codes: "), 1);
  // codes refers to the same list as before the reload: a table that fails to parse leaves the
  // three loaded countries in place.
  EXPECT_EQ(codes.size(), 3u);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils::UI::testing
