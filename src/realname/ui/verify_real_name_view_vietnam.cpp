/*
 * Collects the Vietnam form's texts and hands them to subscribers, with no checking of its own.
 * Show creates or reuses the single form held in a runtime slot, OnCreated finds its nodes,
 * OnEnabled fills the labels, and OnStart connects the date buttons and decides on the skip
 * button. Submit reads the inputs directly from the button's click, while skip passes through an
 * event of the form so that observers hear it before the form closes. Callbacks that may outlive
 * the form hold handles and do nothing once it is gone.
 */
#include "realname/ui/verify_real_name_view_vietnam.h"

#include <memory>

#include "accounts/localization.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/text/culture.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/ui/real_name_ui_parts.h"
#include "sdk_foundation/util/native_util.h"

namespace Quillmarsh::RealName::UI {

namespace {

using Outcome = Model::LaunchSetRealNameView::Base;
using Quillmarsh::Services::Accounts::Localize::Localization;

// Ends in a slash so that a row name can be appended directly, as in the path for "nameInput".
const std::string kContent = "content/Scroll View/Viewport/Content/";

// Named apart from the other form's: runtime slots are told apart by type name, which an
// unnamed namespace does not make unique.
struct VietnamFormSlot {
  qm::engine::Handle<VerifyRealNameViewVietnam> form;
};

VietnamFormSlot& Views() {
  return qm::Slot<VietnamFormSlot>();
}

// The Vietnamese text, else the current language's, else nothing.
std::string DoLocalize(const char* term) {
  // The inner lookup is an argument, so it runs on every call, even when a Vietnamese text exists.
  // Its own fallback is the empty string, so a term unknown in both languages gives a blank label
  // rather than its key.
  const auto& localization = Localization::Instance();
  return localization.GetNetLocalization(term, std::optional<std::string>("Vietnamese"),
                                         localization.GetNetLocalization(term, ""));
}

void SetLabel(const qm::engine::Handle<qm::ui::Text>& label, std::string text) {
  if (auto* t = label.TryGet()) t->SetText(std::move(text));
}

std::string TextOf(const qm::engine::Handle<qm::ui::InputField>& input) {
  // An input that no longer exists reads as empty text, so collecting the form never fails on one.
  auto* field = input.TryGet();
  return field ? field->GetText() : std::string();
}

}  // namespace

VerifyRealNameViewVietnam* VerifyRealNameViewVietnam::Instance() {
  return OpenView(Views().form);
}

VerifyRealNameViewVietnam& VerifyRealNameViewVietnam::Show() {
  RaiseShouldShowRealNameView("1");
  auto* form = Instance();
  // Only a missing or doomed form leads to a new copy; an open or hidden one is reused with
  // whatever the player typed.
  if (!form) {
    auto& copy = InstantiateOnSdkCanvas("Prefabs/VerifyRealNameViewVietnam");
    form = &copy.AddComponent<VerifyRealNameViewVietnam>();
    Views().form = qm::engine::Handle<VerifyRealNameViewVietnam>(*form);
  }
  // Runs for new and reused forms alike, which is what brings back a form that Hide switched off.
  form->Owner().SetActive(true);
  return *form;
}

void VerifyRealNameViewVietnam::Hide() {
  if (auto* form = Instance()) form->Owner().SetActive(false);
}

void VerifyRealNameViewVietnam::DoDestroy() {
  RaiseShouldCloseRealNameView("1");
  // Instance gives null for a form already being destroyed, so a second call only raises the event
  // and clears the handle again.
  if (auto* form = Instance()) form->Owner().Destroy();
  Views().form.Reset();
}

void VerifyRealNameViewVietnam::OnCreated() {
  auto& root = Owner();
  _titleText = ChildComponent<qm::ui::Text>(root, "title/Text (TMP)");
  _descText = ChildComponent<qm::ui::Text>(root, kContent + "desc/Text (TMP)");
  // Fills one label and input pair from a row node. The child names are the same in each row, so
  // the search must start at the row and not at the root.
  const auto row = [&](const char* name, qm::engine::Handle<qm::ui::Text>& label,
                       qm::engine::Handle<qm::ui::InputField>& input) {
    auto& node = Child(root, kContent + name);
    label = ChildComponent<qm::ui::Text>(node, "Text (TMP)");
    input = ChildComponent<qm::ui::InputField>(node, "InputField (TMP)");
  };
  row("nameInput", _nameText, _nameInput);
  row("addressInput", _addressText, _addressInput);
  row("emailInput", _emailText, _emailInput);
  row("phoneInput", _phoneText, _phoneInput);
  row("idInput", _idText, _idInput);
  row("approvalAuthPlaceInput", _approvalAuthPlaceText, _approvalAuthPlaceInput);
  // A date row has three inputs and three buttons, each button lying under its input. Any node
  // missing from the template throws here, during creation, and not later at a press.
  const auto dates = [&](const char* name, qm::engine::Handle<qm::ui::Text>& label, DateRow& d) {
    auto& node = Child(root, kContent + name);
    label = ChildComponent<qm::ui::Text>(node, "Text (TMP)");
    d.day = ChildComponent<qm::ui::InputField>(node, "dayInput");
    d.month = ChildComponent<qm::ui::InputField>(node, "monthInput");
    d.year = ChildComponent<qm::ui::InputField>(node, "yearInput");
    d.dayButton = ChildComponent<qm::ui::Button>(node, "dayInput/Button");
    d.monthButton = ChildComponent<qm::ui::Button>(node, "monthInput/Button");
    d.yearButton = ChildComponent<qm::ui::Button>(node, "yearInput/Button");
  };
  dates("birthdayInput", _birthLeftText, birth_);
  dates("approvalDateInput", _approvalDateLeftText, approval_);
  _submitBtn = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/submitButton");
  _skipBtn = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/skipButton");
  // A skip goes to the open observables first and closes the form after, whenever they
  // subscribed; the form closes itself from its first frame.
  const qm::engine::Handle<VerifyRealNameViewVietnam> self(*this);
  handlers_ += _skipBtn->OnClick().AddListener([self] {
    auto* form = self.TryGet();
    if (!form) return;
    // Taken before the raise, so the decision to close does not depend on what observers do with
    // the skip. Before the first frame the skip is reported but the form stays open.
    const bool act = form->started_;
    form->skipChosen_.Raise();
    if (act) DoDestroy();
  });
}

void VerifyRealNameViewVietnam::OnEnabled() {
  const qm::engine::Handle<VerifyRealNameViewVietnam> self(*this);
  // The new subscription lasts until OnDisabled resets it, so a disabled form ignores language
  // changes.
  languageChanged_ = Localization::Instance().OnLocalizeEvent.Subscribe([self] {
    if (auto* form = self.TryGet()) form->Refresh();
  });
  // Catches up with any language change that came while the form was disabled and not subscribed.
  Refresh();
}

void VerifyRealNameViewVietnam::OnDisabled() {
  languageChanged_.Reset();
}

void VerifyRealNameViewVietnam::Refresh() {
  SetLabel(_titleText, DoLocalize("realname/verify_realname"));
  // One label shows two terms joined without a separator, so any space or line break between them
  // has to be in the texts themselves.
  SetLabel(_descText,
           DoLocalize("realname/verify_view_vnm_content") + DoLocalize("realname/vnm_tips"));
  SetLabel(_nameText, DoLocalize("realname/name_real"));
  SetLabel(_idText, DoLocalize("realname/certificate_id"));
  SetLabel(_birthLeftText, DoLocalize("realname/birthday"));
  SetLabel(_approvalDateLeftText, DoLocalize("realname/approval_day"));
  SetLabel(_approvalAuthPlaceText, DoLocalize("realname/approval_auth_place"));
  SetLabel(_addressText, DoLocalize("realname/address"));
  SetLabel(_emailText, DoLocalize("realname/email"));
  SetLabel(_phoneText, DoLocalize("realname/phone"));
}

void VerifyRealNameViewVietnam::OnStart() {
  const qm::engine::Handle<VerifyRealNameViewVietnam> self(*this);
  for (const DateRow* row : {&birth_, &approval_}) {
    // The row is remembered as a flag and not as a pointer: the pointer leads into this form,
    // while the flag lets the listener pick the row from the form it finds again through its
    // handle.
    const bool isBirth = row == &birth_;
    for (const auto* button : {&row->dayButton, &row->monthButton, &row->yearButton}) {
      if (auto* b = button->TryGet()) {
        b->Owner().SetActive(true);
        handlers_ += b->OnClick().AddListener([self, isBirth] {
          if (auto* form = self.TryGet())
            form->OpenPicker(isBirth ? form->birth_ : form->approval_);
        });
      }
    }
  }
  // The skip button's visibility is settled once, here. Refresh rewrites labels only, so a later
  // change of configuration does not show up on an open form.
  _skipBtn->Owner().SetActive(Config::RealNameConfigManager::Instance().IsRealNameSkipAllowed());
  started_ = true;
}

qm::DateTime VerifyRealNameViewVietnam::OpeningDate(const qm::ui::InputField& day,
                                                    const qm::ui::InputField& month,
                                                    const qm::ui::InputField& year) {
  // Computed first because three cases return it: a blank part, a part that is not a number, and
  // three numbers that form no date.
  const auto fallback = qm::DateTime::Now().AddYears(-19);
  if (qm::text::IsBlank(day.GetText()) || qm::text::IsBlank(month.GetText()) ||
      qm::text::IsBlank(year.GetText())) {
    return fallback;
  }
  // The typed digits are read by the device's culture, not by the Vietnamese used for the labels.
  const auto culture = qm::text::DeviceCulture::Current().Culture();
  const auto d = qm::text::ParseInt32(day.GetText(), culture);
  const auto m = qm::text::ParseInt32(month.GetText(), culture);
  const auto y = qm::text::ParseInt32(year.GetText(), culture);
  // With inputs 5, 3 and 2001 the picker opens on 5 March 2001. With 31, 2 and 2001 all parts
  // parse, but no such day exists, so the default is used.
  if (!d || !m || !y) return fallback;
  // Parts that form no date open the picker at the default date.
  return qm::DateTime::TryMake(*y, *m, *d).value_or(fallback);
}

void VerifyRealNameViewVietnam::OpenPicker(const DateRow& row) {
  auto* day = row.day.TryGet();
  auto* month = row.month.TryGet();
  auto* year = row.year.TryGet();
  if (!day || !month || !year) return;
  // Copies of the handles go into the callback in place of the row or the raw pointers, since the
  // player may pick a date after the form has been destroyed.
  const auto dayHandle = row.day;
  const auto monthHandle = row.month;
  const auto yearHandle = row.year;
  try {
    ZaraDuz::Util::NativeUtil::CallShowDatePicker(
        [dayHandle, monthHandle, yearHandle](qm::DateTime picked) {
          // Writes plain numbers without leading zeros, so the 5th of March gives "5" and "3".
          // Each input is checked separately, and one that is gone is skipped.
          if (auto* d = dayHandle.TryGet()) d->SetText(std::to_string(picked.Day()));
          if (auto* m = monthHandle.TryGet()) m->SetText(std::to_string(picked.Month()));
          if (auto* y = yearHandle.TryGet()) y->SetText(std::to_string(picked.Year()));
        },
        OpeningDate(*day, *month, *year));
  } catch (...) {
    // A picker that fails to open leaves the inputs as they were, and the player can still type
    // the date.
    qm::Log::Exception(std::current_exception(), "[MT] The date picker could not open");
  }
}

// Gathers every text as typed, with the dates as separate day, month and year strings. Blank or
// malformed values pass through, so whoever receives the result has to validate it.
Model::LaunchSetRealNameViewResult VerifyRealNameViewVietnam::Entered() const {
  Model::LaunchSetRealNameViewResult entered;
  entered.Name = TextOf(_nameInput);
  entered.Address = TextOf(_addressInput);
  entered.Email = TextOf(_emailInput);
  entered.PhoneNumber = TextOf(_phoneInput);
  entered.IdCardNumber = TextOf(_idInput);
  entered.Type = "1";
  entered.BirthDay = TextOf(birth_.day);
  entered.BirthMonth = TextOf(birth_.month);
  entered.BirthYear = TextOf(birth_.year);
  entered.ApprovalDateDay = TextOf(approval_.day);
  entered.ApprovalDateMonth = TextOf(approval_.month);
  entered.ApprovalDateYear = TextOf(approval_.year);
  entered.ApprovalAuthPlace = TextOf(_approvalAuthPlaceInput);
  return entered;
}

// Finds an input by the same row name that OnCreated uses. The date rows are not covered and give
// null; Birth and Approval expose those.
qm::ui::InputField* VerifyRealNameViewVietnam::Input(const std::string& row) const {
  if (row == "nameInput") return _nameInput.TryGet();
  if (row == "addressInput") return _addressInput.TryGet();
  if (row == "emailInput") return _emailInput.TryGet();
  if (row == "phoneInput") return _phoneInput.TryGet();
  if (row == "idInput") return _idInput.TryGet();
  if (row == "approvalAuthPlaceInput") return _approvalAuthPlaceInput.TryGet();
  return nullptr;
}

// Knows only these three names; any other row gives null even though it has a label.
qm::ui::Text* VerifyRealNameViewVietnam::Label(const std::string& row) const {
  if (row == "title") return _titleText.TryGet();
  if (row == "desc") return _descText.TryGet();
  if (row == "nameInput") return _nameText.TryGet();
  return nullptr;
}

qm::Observable<Outcome> VerifyRealNameViewVietnam::LaunchSetRealNameViewObservable() {
  return qm::Observable<Outcome>([](const qm::ObserverPtr<Outcome>& down) {
    auto& form = Show();
    const qm::engine::Handle<VerifyRealNameViewVietnam> handle(form);
    // One flag for each subscription, shared by both listeners. After the first skip neither of
    // them emits again.
    auto skipped = std::make_shared<bool>(false);
    down->Add(form.SubmitButton()->OnClick().AddListener([down, handle, skipped] {
      if (*skipped) return;
      // Submits have no time limit between them, unlike the China form's confirms, so two quick
      // presses emit two results.
      if (auto* f = handle.TryGet()) down->OnNext(Outcome::Ok(f->Entered()));
    }));
    down->Add(form.skipChosen_.Subscribe([down, skipped] {
      if (*skipped) return;
      *skipped = true;
      Model::LaunchSetRealNameViewResult skip;
      // A skip carries this flag and none of the typed texts, so receivers must test it before
      // reading the other fields.
      skip.IsSkip = true;
      down->OnNext(Outcome::Ok(skip));
    }));
  });
}

}  // namespace Quillmarsh::RealName::UI
