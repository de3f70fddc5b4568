#pragma once

// The Vietnam real-name form: a scrolling page with full name, address, e-mail, phone, identity
// number, birth date, issuing authority and approval date, a submit button and, where the
// configuration allows, a skip button. It only collects text: every submit emits the texts as
// typed, and the first skip emits a skip and closes the form. The date rows open the native date
// picker. Labels are the Vietnamese texts of their terms. Opening and closing are told to the
// game module with "1". Under the SDK canvas; main thread.

#include <string>

#include "platform/async/observable.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/time/date_time.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "realname/core/real_name_models.h"

namespace Quillmarsh::RealName::UI {

class VerifyRealNameViewVietnam : public qm::engine::Component {
 public:
  static qm::Observable<Model::LaunchSetRealNameView::Base> LaunchSetRealNameViewObservable();
  static VerifyRealNameViewVietnam& Show();
  static void Hide();
  static void DoDestroy();
  static VerifyRealNameViewVietnam* Instance();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

  // The picker's opening date for three inputs: the date they form, else now less 19 years.
  static qm::DateTime OpeningDate(const qm::ui::InputField& day, const qm::ui::InputField& month,
                                  const qm::ui::InputField& year);

  struct DateRow {
    qm::engine::Handle<qm::ui::InputField> day, month, year;
    qm::engine::Handle<qm::ui::Button> dayButton, monthButton, yearButton;
  };

  qm::ui::InputField* Input(const std::string& row) const;
  const DateRow& Birth() const { return birth_; }
  const DateRow& Approval() const { return approval_; }
  qm::ui::Button* SubmitButton() const { return _submitBtn.TryGet(); }
  qm::ui::Button* SkipButton() const { return _skipBtn.TryGet(); }
  qm::ui::Text* Label(const std::string& row) const;

 private:
  void Refresh();
  void OpenPicker(const DateRow& row);
  Model::LaunchSetRealNameViewResult Entered() const;

  qm::engine::Handle<qm::ui::Text> _titleText;
  qm::engine::Handle<qm::ui::Text> _descText;
  qm::engine::Handle<qm::ui::InputField> _nameInput, _addressInput, _emailInput, _phoneInput,
      _idInput, _approvalAuthPlaceInput;
  qm::engine::Handle<qm::ui::Text> _nameText, _addressText, _emailText, _phoneText, _idText,
      _birthLeftText, _approvalAuthPlaceText, _approvalDateLeftText;
  DateRow birth_, approval_;
  qm::engine::Handle<qm::ui::Button> _submitBtn;
  qm::engine::Handle<qm::ui::Button> _skipBtn;
  // A skip, told to the open observables before the form closes.
  qm::Event<> skipChosen_;
  bool started_ = false;
  qm::Subscription languageChanged_;
  qm::SubscriptionBag handlers_;
};

}  // namespace Quillmarsh::RealName::UI
