/*
 * Fills a page of identifier rows and action buttons from the shared account state, and sends each
 * button's click on to a dialog, an event or the SDK. InitView resolves the two blocks and binds
 * the listeners; ShowView runs it if needed, then rebuilds rows and buttons from the current
 * state. The listeners and request callbacks hold weak handles, so they may outlive the page. The
 * two phone actions share a verification dialog set through SetPhoneVerifyView: the page hides,
 * the dialog verifies, and a static coroutine sends the request and closes the dialog on success.
 */
#include "account_ui/views/account_information_view.h"

#include <array>

#include "account_ui/kit/ui_util.h"
#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/common_phone_verify_view.h"
#include "account_ui/views/view_parts.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/common_ui_util.h"
#include "accounts/event_system.h"
#include "accounts/localization.h"
#include "accounts/sdk_events.h"
#include "platform/base/runtime.h"
#include "platform/text/format.h"
#include "platform/ui/rect_transform.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/shang_you_agents.h"
#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::GameObject;
using qm::engine::Handle;
using ZaraDuz::Config::EditableKind;
using ZaraDuz::Config::UniversalSdkType;

namespace {

// Paths are relative to TextContent and have the form row/field. ShowRow hides a field's direct
// parent, so the field must stay an immediate child of its row.
constexpr const char* kEmail = "EmailContent/EmailInputField";
constexpr const char* kPhone = "PhoneNumberContent/PhoneNumberInputField";
constexpr const char* kAccountId = "ChannelName_ChannelUidContent/ChannelName_ChannelUidInputField";
constexpr const char* kPlayerId = "PlayerIdContent/PlayerIdInputField";
constexpr const char* kDeviceId = "DeviceIdContent/DeviceIdInputField";
constexpr const char* kLocalSave = "LocalCloudSaveTagContent/LocalCloudSaveTagInputField";
constexpr const char* kChannelUid = "ChannelUIDContent/ChannelUIDContentInputField";

// One row with the text shown while its info button is held: the field's path, the localization
// key, and the text handed over as the fallback for that key.
struct Explanation {
  const char* field;
  const char* term;
  const char* fallback;
};
// The table also serves as the list of required fields. InitView throws if one of them is absent,
// which is why ShowView can use Field(...) for these paths without a null test.
constexpr std::array<Explanation, 7> kExplanations{{
    {kEmail, "cloudsave/to_verify_your_account_cloudsave", "用于登录羽沼游戏账号以及接收验证邮件"},
    {kPhone, "cloudsave/to_verify_your_cell_number_cloudsave",
     "用于登录羽沼游戏账号以及接收验证码"},
    {kAccountId, "cloudsave/channelname_channeluid_explain", "羽沼统一账号的唯一标识"},
    {kDeviceId, "cloudsave/to_identify_your_device", "用于标识你的设备码"},
    {kLocalSave, "cloudsave/to_identify_your_copy_of_localsave", "用于标识你的本地存档"},
    {kChannelUid, "cloudsave/thirdparty_channel_uid", "用于标识你在渠道的身份"},
    {kPlayerId, "cloudsave/player_id", "用于标识你在当前游戏内的身份"},
}};

// Wraps the multicast in a type local to this file, by which qm::Slot finds it; FixDataString
// hands out the member.
struct Fixes {
  Utils::Multicast<std::string(DataType, const std::string&)> slot;
};

std::string Term(const char* term, const char* fallback) {
  return Localize::Localization::Instance().GetNetLocalization(term, fallback);
}

// Callers keep the returned pointer in a local while they use raw State and User pointers taken
// from it. It can be null, as can the members behind it, so each level is tested before use.
std::shared_ptr<AccountStateManager> Manager() {
  return AccountStateManager::Instance();
}

// A profile entry that the distribution lacks counts as never editable and not for channels.
ZaraDuz::Config::ProfileField Profile(
    ZaraDuz::Util::Ref<ZaraDuz::Config::ProfileField> ZaraDuz::Config::Profiles::* entry) {
  const auto manager = Manager();
  // A missing manager, config or distribution gives the empty entry for every field, LogOut
  // included. The logout default below applies once a distribution exists.
  if (!manager || !manager->Config || !manager->Config->Distro) return {};
  const auto& profiles = manager->Config->Distro->Profiles;
  if (!profiles) {
    // Without any profiles the logout entry keeps its default: always, also for channels.
    if (entry == &ZaraDuz::Config::Profiles::LogOut) return {EditableKind::Always, false, true};
    return {};
  }
  // The argument is a pointer to member, so one function serves all entries. For example, with
  // Profiles present but its LogOut unset, the result is editable Always and allowed for channels,
  // while an unset Phone gives the empty entry.
  const auto& field = (*profiles).*entry;
  if (field) return *field;
  if (entry == &ZaraDuz::Config::Profiles::LogOut) return {EditableKind::Always, false, true};
  return {};
}

// Switches the whole row, so the caption and the info button disappear together with the field. A
// null field or a field without a parent is ignored.
void ShowRow(qm::ui::InputField* field, bool shown) {
  if (field && field->Owner().Parent()) field->Owner().Parent()->SetActive(shown);
}

void ShowButton(qm::ui::Button* button, bool shown) {
  if (button) button->Owner().SetActive(shown);
}

// A negative id becomes empty text: -1 gives "", 42 gives "42". Zero would give "0", but ShowView
// skips ids of zero before calling this.
std::string Decimal(std::int64_t id) {
  return id < 0 ? std::string() : std::to_string(id);
}

}  // namespace

Utils::Multicast<std::string(DataType, const std::string&)>&
AccountInformationView::FixDataString() {
  return qm::Slot<Fixes>().slot;
}

// Looks only under BtnContent, so ExitBtn, which sits in the text block, is not found here. Null
// comes back if the block is gone, the node is absent or it has no button component; ShowButton
// accepts that null.
qm::ui::Button* AccountInformationView::Button(const std::string& name) const {
  auto* block = BtnContent.TryGet();
  auto* node = block ? block->Find(name) : nullptr;
  return node ? node->GetComponent<qm::ui::Button>() : nullptr;
}

qm::ui::InputField* AccountInformationView::Field(const std::string& rowAndField) const {
  auto* block = TextContent.TryGet();
  auto* node = block ? block->Find(rowAndField) : nullptr;
  return node ? node->GetComponent<qm::ui::InputField>() : nullptr;
}

// Order matters: the blocks come first because Button and Field search inside them, and the
// listeners are stored in bindings_, so their subscriptions belong to this view.
void AccountInformationView::InitView() {
  auto& root = Owner();
  TextContent = Handle<GameObject>(root.FindChild("EmailLoginRegisteContent"));
  BtnContent = Handle<GameObject>(root.FindChild("BtnContent"));
  if (!TextContent || !BtnContent) {
    throw qm::MissingObjectError("view '" + root.Name() + "' lacks its blocks");
  }
  ExplainText = ViewPart<qm::ui::Text>(*TextContent, "ExplainContent/Explain");
  // One label serves all rows, so it stays hidden until an info button is held.
  ExplainText->Owner().SetActive(false);

  // The listeners capture a handle instead of this. A click that arrives after the view is
  // destroyed finds nothing and does nothing.
  const Handle<AccountInformationView> self(this);
  const auto bind = [&](const char* name, void (AccountInformationView::*handler)()) {
    // ExitBtn is the one button taken from the text block; the others come from BtnContent. The
    // first-letter test merely spares the string comparison for names that cannot match.
    auto* button =
        name[0] == 'E' && std::string(name) == "ExitBtn"
            ? ViewPart<qm::ui::Button>(*TextContent, "ExplainContent/Title/ExitBtn").TryGet()
            : ViewPart<qm::ui::Button>(*BtnContent, name).TryGet();
    bindings_ += button->OnClick().AddListener([self, handler] {
      if (auto* view = self.TryGet()) (view->*handler)();
    });
  };
  bind("ExitBtn", &AccountInformationView::ClickExitBtn);
  bind("ChangeEmailBtn", &AccountInformationView::ClickChangeEmailBtn);
  bind("ChangePasswordBtn", &AccountInformationView::ClickChangePasswordBtn);
  bind("ChangePhoneBtn", &AccountInformationView::ClickChangePhoneBtn);
  bind("BindPhoneBtn", &AccountInformationView::ClickBindPhoneBtn);
  bind("BindAppleBtn", &AccountInformationView::ClickBindAppleBtn);
  bind("BindGoogleBtn", &AccountInformationView::ClickBindGoogleBtn);
  bind("LogOutBtn", &AccountInformationView::ClickLogOutBtn);

  // Fails at once, naming the missing path, instead of leaving a null field for ShowView to
  // dereference later.
  for (const auto& row : kExplanations) {
    auto* field = Field(row.field);
    if (!field) throw qm::MissingObjectError("view '" + root.Name() + "' lacks " + row.field);
    auto* info = field->Owner().FindChild("InfoBtn");
    if (!info) throw qm::MissingObjectError(std::string(row.field) + " has no InfoBtn");
    AddExplain(Utils::UI::UiUtil::GetOrAddComponent<Utils::UI::LongTouch>(info->GetTransform()),
               row.term, row.fallback);
  }

  // Off until a rule shows them: a distribution that registers neither kind leaves them so.
  for (const auto* name : {"ChangeEmailBtn", "ChangePhoneBtn", "BindPhoneBtn"})
    ShowButton(Button(name), false);
  LocalizeText(*TextContent, "ExplainContent/Title/Text", "cloudsave/account_info");
  for (const auto& [row, term] :
       {std::pair{"EmailContent/Caption", "cloudsave/email"},
        std::pair{"PhoneNumberContent/Caption", "cloudsave/cell_number"},
        std::pair{"ChannelName_ChannelUidContent/Caption", "cloudsave/row_account_id"},
        std::pair{"PlayerIdContent/Caption", "cloudsave/row_player_id"},
        std::pair{"DeviceIdContent/Caption", "cloudsave/deviceid"},
        std::pair{"LocalCloudSaveTagContent/Caption", "cloudsave/save_id"},
        std::pair{"ChannelUIDContent/Caption", "cloudsave/row_channel_uid"}}) {
    LocalizeText(*TextContent, row, term);
  }
  LocalizePlaceholder(Field(kEmail), "cloudsave/email");
  LocalizePlaceholder(Field(kPhone), "cloudsave/cell_number");
  LocalizePlaceholder(Field(kAccountId), "cloudsave/channel_name_channel_uid");
  LocalizePlaceholder(Field(kDeviceId), "cloudsave/deviceid");
  LocalizePlaceholder(Field(kLocalSave), "cloudsave/save_id");
  LocalizeLabel(Button("ChangeEmailBtn"), "cloudsave/change_email");
  LocalizeLabel(Button("ChangePasswordBtn"), "cloudsave/reset_password");
  LocalizeLabel(Button("ChangePhoneBtn"), "cloudsave/change_phone_number");
  LocalizeLabel(Button("BindPhoneBtn"), "cloudsave/bind_phone");
  LocalizeLabel(Button("BindAppleBtn"), "ui/bind_apple");
  LocalizeLabel(Button("BindGoogleBtn"), "ui/bind_google_play");
  LocalizeLabel(Button("LogOutBtn"), "cloudsave/logout");
  BaseUIView::InitView();
}

void AccountInformationView::AddExplain(Utils::UI::LongTouch& longTouch,
                                        const std::string& explainLocalizeKey,
                                        const std::string& defaultString) {
  // The strings are captured by value because the handler runs long after the reference parameters
  // have ended. The icon is held by handle, since it may be destroyed on its own.
  const Handle<AccountInformationView> self(this);
  const Handle<GameObject> icon(longTouch.Owner().Find("Image/Image"));
  bindings_ +=
      longTouch.onLongTouch.Subscribe([self, icon, explainLocalizeKey, defaultString](bool held) {
        auto* view = self.TryGet();
        if (!view) return;
        // Icon and explanation swap: held hides the icon and shows the text, release does the
        // reverse.
        if (auto* image = icon.TryGet()) image->SetActive(!held);
        auto* text = view->ExplainText.TryGet();
        if (!text) return;
        // The term is looked up on each press, so a language change after InitView is picked up.
        // On release the old text stays in the label, but the label is hidden.
        if (held) {
          text->SetText(Localize::Localization::Instance().GetNetLocalization(explainLocalizeKey,
                                                                              defaultString));
        }
        text->Owner().SetActive(held);
      });
}

// Lets the registered handlers replace text that the caller has already set. With no handlers, no
// answer or an empty answer, the caller's text stays. ShowView does not offer the save id and
// channel uid rows to the handlers.
void AccountInformationView::FixData(qm::ui::InputField& inputField, const std::string& value) {
  auto& fixes = FixDataString();
  if (fixes.Empty()) return;
  const auto fixed = fixes.Invoke(DataType::DeviceId, value);
  // Rich text is switched on before the new text is set, so that markup in a handler's answer is
  // rendered instead of shown as tags.
  if (auto* text = inputField.TextComponent().TryGet()) text->SetSupportRichText(true);
  if (fixed && !fixed->empty()) inputField.SetText(*fixed);
}

// Safe to call again on an open page: rows are hidden first and shown again only for values that
// exist now, so an earlier account's row does not linger after a change of account.
void AccountInformationView::ShowView(const Utils::UI::ViewArgs& objects) {
  if (!hasInitView) InitView();
  for (const auto& row : kExplanations)
    RedrawField(Field(row.field));
  for (const auto* path : {kEmail, kPhone, kAccountId, kPlayerId, kDeviceId})
    ShowRow(Field(path), false);
  const auto manager = Manager();

  auto* localSave = Field(kLocalSave);
  const auto saveId =
      manager && manager->Events ? manager->Events->GetLocalDataId() : std::optional<std::string>();
  // The save id does not depend on a signed-in user. Its row is hidden when there is no manager,
  // no Events, or an empty id; the old text may remain in the hidden field.
  if (saveId && !saveId->empty()) localSave->SetText(*saveId);
  ShowRow(localSave, saveId && !saveId->empty());

  auto* channelUid = Field(kChannelUid);
  ShowRow(channelUid, false);
  // First source for the channel uid, available without a signed-in user. The NativeUserInfo
  // branch below overwrites it when the account carries a native id of its own.
  if (const auto& third = ZaraDuz::Agent::AgentHub::Instance().userInfo.GetThirdPartyUserId();
      third && !third->empty()) {
    channelUid->SetText(*third);
    ShowRow(channelUid, true);
  }

  const auto* state = manager ? manager->State.get() : nullptr;
  const auto* user = state ? state->User.get() : nullptr;
  if (user) {
    if (user->Email && !user->Email->empty()) {
      Field(kEmail)->SetText(*user->Email);
      ShowRow(Field(kEmail), true);
      FixData(*Field(kEmail), *user->Email);
    }
    if (user->Phone && !user->Phone->empty()) {
      Field(kPhone)->SetText(*user->Phone);
      ShowRow(Field(kPhone), true);
      FixData(*Field(kPhone), *user->Phone);
      ShowButton(Button("BindPhoneBtn"), false);
    }
    // An id of 0 counts as not set, here and for the player id, so the row stays hidden.
    if (user->Id != 0) {
      Field(kAccountId)->SetText(Decimal(user->Id));
      ShowRow(Field(kAccountId), true);
      FixData(*Field(kAccountId), user->AccountName.value_or(""));
    }
    if (user->PlayerId != 0) {
      Field(kPlayerId)->SetText(Decimal(user->PlayerId));
      ShowRow(Field(kPlayerId), true);
      FixData(*Field(kPlayerId), Decimal(user->PlayerId));
    }
    if (user->NativeUserInfo && user->NativeUserInfo->Id && !user->NativeUserInfo->Id->empty()) {
      auto* agent = ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(state->Session.LoginBy);
      // The cast of a null agent yields null, so a login without an account agent shows the native
      // id. Only a ShangYou agent switches the row to the native name, which may be empty.
      const bool shangYou = dynamic_cast<ZaraDuz::Agent::ShangYouAccountAgent*>(agent) != nullptr;
      channelUid->SetText(shangYou ? user->NativeUserInfo->Name.value_or("")
                                   : *user->NativeUserInfo->Id);
      ShowRow(channelUid, true);
    }
  }
  auto* device = Field(kDeviceId);
  const auto deviceId = manager && manager->Events ? manager->Events->GetLocalDeviceId()
                                                   : std::optional<std::string>();
  // UniqueId steps in only when GetLocalDeviceId gives no value at all. The device row is shown in
  // every case, even when signed out.
  const auto shownDevice = deviceId ? *deviceId : (state ? state->UniqueId : std::string());
  device->SetText(shownDevice);
  ShowRow(device, true);
  FixData(*device, shownDevice);

  // ApplyButtonRules dereferences manager and State without tests, so it may run only when
  // loggedIn is true, which proves both. Signed out, the whole button block is hidden and the
  // single buttons keep their last state.
  const bool loggedIn = state && state->Status == LoginStatus::LoggedIn;
  if (loggedIn) ApplyButtonRules();
  BtnContent->SetActive(loggedIn);

  // Read before the base call shows the view. The routine shrinks the page to nothing for a
  // moment, so starting it on a page that is already open would make it flicker.
  const bool wasActive = Active();
  BaseUIView::ShowView(objects);
  if (!wasActive) StartRoutine(AdjustBtnContentPosition(), "AdjustBtnContentPosition");
}

// Rules run from general to specific, and each later step overrides the earlier one: registration
// types and profiles, then channel permissions, then the guest case. Moving a step changes the
// outcome. ChangePasswordBtn is not touched by any of them.
void AccountInformationView::ApplyButtonRules() {
  const auto manager = Manager();
  const auto& state = *manager->State;
  const auto* user = state.User.get();
  const bool phoneRegister = manager->AcceptRegisterType(UniversalSdkType::Phone);
  const bool emailRegister = manager->AcceptRegisterType(UniversalSdkType::Email);
  const bool hasPhone = user && user->Phone && !user->Phone->empty();
  const bool emailValidated = user && user->IsEmailValidated;
  // Binding and changing exclude each other. With allowed true, an account with a phone gets
  // ChangePhoneBtn and one without gets BindPhoneBtn; with allowed false both are hidden.
  const auto phoneRule = [&](bool allowed) {
    ShowButton(Button("BindPhoneBtn"), !hasPhone && allowed);
    ShowButton(Button("ChangePhoneBtn"), hasPhone && allowed);
  };
  const auto emailProfile = Profile(&ZaraDuz::Config::Profiles::Email);
  const auto phoneProfile = Profile(&ZaraDuz::Config::Profiles::Phone);
  const auto logoutProfile = Profile(&ZaraDuz::Config::Profiles::LogOut);

  ShowButton(Button("LogOutBtn"), true);
  const bool emailChange = emailProfile.Editable == EditableKind::Always && !emailValidated;
  // With neither registration type accepted no branch runs, and these three buttons keep the state
  // they had.
  if (emailRegister && !phoneRegister) {
    ShowButton(Button("ChangeEmailBtn"), emailChange);
    ShowButton(Button("ChangePhoneBtn"), false);
    ShowButton(Button("BindPhoneBtn"), false);
  } else if (phoneRegister && !emailRegister) {
    ShowButton(Button("ChangeEmailBtn"), false);
    phoneRule(phoneProfile.Editable == EditableKind::Always);
  } else if (phoneRegister && emailRegister) {
    ShowButton(Button("ChangeEmailBtn"), emailChange);
    phoneRule(phoneProfile.Editable == EditableKind::Always);
  }
  const bool legacy = manager->Events && manager->Events->GetLegencyAvailable();
  const auto google = Profile(&ZaraDuz::Config::Profiles::Google);
  const auto apple = Profile(&ZaraDuz::Config::Profiles::Apple);
  // Four conditions must hold together: the login type is accepted, this account has no such
  // identity yet, the profile says Always, and Events reports the legacy option. The Apple button
  // follows the same pattern.
  ShowButton(Button("BindGoogleBtn"), manager->AcceptLoginType(UniversalSdkType::GooglePlay) &&
                                          !(user && user->GooglePlay && user->GooglePlay->OpenId) &&
                                          google.Editable == EditableKind::Always && legacy);
  ShowButton(Button("BindAppleBtn"), manager->AcceptLoginType(UniversalSdkType::Apple) &&
                                         !(user && user->Apple && user->Apple->Sub) &&
                                         apple.Editable == EditableKind::Always && legacy);
  ShowButton(Button("LogOutBtn"), logoutProfile.Editable != EditableKind::Never);
  // For a login through an account agent, ChannelAllowed replaces Editable and the registration
  // types. Example: a phone-only distribution with Editable Always first shows BindPhoneBtn to an
  // account without a phone, but ChannelAllowed false then hides it.
  if (ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(state.Session.LoginBy)) {
    ShowButton(Button("ChangeEmailBtn"), !emailValidated && emailProfile.ChannelAllowed);
    ShowButton(Button("LogOutBtn"), logoutProfile.ChannelAllowed);
    phoneRule(phoneProfile.ChannelAllowed);
  }
  // Must stay last, because a guest gets none of the e-mail and phone buttons whatever the steps
  // above decided. Logout and the Apple and Google buttons keep their results.
  if (state.Session.LoginBy == UniversalSdkType::Guest) {
    ShowButton(Button("ChangeEmailBtn"), false);
    ShowButton(Button("ChangePhoneBtn"), false);
    ShowButton(Button("BindPhoneBtn"), false);
  }
}

// Places the button block right under the text block, whose height depends on which rows ShowView
// left visible.
qm::engine::Routine AccountInformationView::AdjustBtnContentPosition() {
  auto& transform = Owner().GetTransform();
  // Zero scale keeps the page invisible while active, so the layout can run without the player
  // seeing the buttons jump. The wait until the end of the frame gives it time to size the text
  // block.
  transform.SetLocalScale({0, 0, 0});
  co_await qm::engine::EndOfFrame{};
  auto* text = qm::ui::RectOf(*TextContent);
  auto* buttons = qm::ui::RectOf(*BtnContent);
  if (text && buttons) {
    // Lower edge of the text block minus a gap of 5. With y 100 and height 400 the result is 100 -
    // 200 - 5 = -105. This relies on a centred pivot, on SizeDelta being the real height, and on
    // both blocks sharing a parent.
    const auto top = text->LocalPosition().y - text->SizeDelta().y / 2 - 5;
    buttons->SetLocalPosition({buttons->LocalPosition().x, top, 0});
  }
  // Outside the test above, so the page becomes visible again even if a rect is missing.
  transform.SetLocalScale({1, 1, 1});
}

// Keeps a handle and takes no ownership. Until a dialog is set, the two phone buttons only hide
// the page.
void AccountInformationView::SetPhoneVerifyView(CommonPhoneVerifyView* view) {
  _commonPhoneVerifyView = Handle<CommonPhoneVerifyView>(view);
}

void AccountInformationView::SetHideBindPhoneCallback(std::function<void()> action) {
  auto* verify = _commonPhoneVerifyView.TryGet();
  // Runs when the dialog that the bind button opened ends; at once when none is open.
  if (verify && verify->Active()) {
    verify->AfterHideView.Add(std::move(action));
  } else if (action) {
    action();
  }
}

void AccountInformationView::ClickExitBtn() {
  HideView({});
}

void AccountInformationView::ClickChangeEmailBtn() {
  HideView({});
  Utils::EventSystem::Broadcast<>(NewUIEventEnum::OpenChangeEmailView);
}

void AccountInformationView::ClickChangePasswordBtn() {
  // The signed-in account's own bound values: the shown fields may hold an earlier account's
  // values or the game module's rewrite of them.
  const auto manager = Manager();
  const auto* user = manager && manager->State ? manager->State->User.get() : nullptr;
  const auto phone = user ? user->Phone.value_or("") : std::string();
  const auto email = user ? user->Email.value_or("") : std::string();
  // The page stays open behind the dialog and is hidden once the player picks phone or e-mail.
  // Phone and e-mail are copied at the click, so a later change of state does not alter the
  // choice; an unbound value is passed on as an empty string.
  const Handle<AccountInformationView> self(this);
  const auto open = [self](AccountChangePasswordOptions options) {
    if (auto* view = self.TryGet()) view->HideView({});
    Utils::EventSystem::Broadcast<AccountChangePasswordOptions>(
        NewUIEventEnum::OpenChangeAccountPasswordView, std::move(options));
  };
  Utils::CommonUiUtil::ShowDialogWindow(
      Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent,
      Term("forget_password", "忘记密码"),
      Term("cloudsave/reset_password_after_verify", "通过账号邮箱、手机号可以重置新密码"),
      {Term("cloudsave/cell_number", "手机号"),
       [open, phone] { open({phone, UniversalSdkType::Phone, std::nullopt}); }},
      {Term("cloudsave/email", "邮箱"),
       [open, email] { open({email, UniversalSdkType::Email, std::nullopt}); }});
}

void AccountInformationView::ClickChangePhoneBtn() {
  HideView({});
  auto* verify = _commonPhoneVerifyView.TryGet();
  if (!verify) return;
  const auto manager = Manager();
  const auto* user = manager && manager->State ? manager->State->User.get() : nullptr;
  // Title, guide text and the result handler are set between StartOver and ShowView, so the dialog
  // is ready for this action when it appears. ClickBindPhoneBtn follows the same order.
  verify->StartOver();
  verify->SetTitleGa(verify->ChangePhoneImageGa());
  verify->SetTitleText(Term("cloudsave/change_phone_number", "修改手机号"))
      .SetGuideText(qm::text::Format(Term("cloudsave/phone_change_account",
                                          "手机号更换后，需要用新的手机号登录账号，您现在的手机号是"
                                          "：<color=#ffc952>{0}</color>"),
                                     user ? user->Phone.value_or("") : std::string()));
  SendWhenVerified(*verify, "AccountInformationView.ChangePhone", &ChangePhone);
  verify->ShowView({});
}

void AccountInformationView::SendWhenVerified(CommonPhoneVerifyView& verify, const char* what,
                                              VerifiedRequest request) {
  // Nothing here refers to the page, which is hidden by now: the handler keeps a handle to the
  // dialog and a plain function pointer. The pointer in what is kept without a copy, so pass a
  // string literal.
  const Handle<CommonPhoneVerifyView> handle(verify);
  verify.VerifyPhoneResult.Add([handle, what, request](bool ok, const std::string& phone,
                                                       const std::string& password,
                                                       const std::string& code) {
    auto* dialog = handle.TryGet();
    if (!ok || !dialog) return;
    // Phone, password and code are copied into the inner callback, because the event's references
    // end when this handler returns. The ticket ties the request to the current opening of the
    // dialog.
    dialog->VerifyRequest().Send(
        dialog->Opening(), what, [handle, request, phone, password, code](qm::OwnerTicket opening) {
          return request(handle, std::move(opening), phone, password, code);
        });
  });
}

void AccountInformationView::ClickBindPhoneBtn() {
  HideView({});
  auto* verify = _commonPhoneVerifyView.TryGet();
  if (!verify) return;
  const auto manager = Manager();
  const auto* state = manager ? manager->State.get() : nullptr;
  verify->StartOver();
  verify->SetTitleGa(verify->BindPhoneImageGa());
  verify->SetTitleText(Term("cloudsave/bind_phone", "绑定手机号"));
  // A guest sign-in gets no guide text here. For other logins it names the current account by its
  // e-mail, which is empty for an account without one.
  if (!state || state->Session.LoginBy != UniversalSdkType::Guest) {
    verify->SetGuideText(qm::text::Format(
        Term("cloudsave/phone_bind_account",
             "手机号绑定后，可以用手机号登录账号，您现在的账号是：<color=#ffc952>{0}</color>"),
        state && state->User ? state->User->Email.value_or("") : std::string()));
  }
  SendWhenVerified(*verify, "AccountInformationView.BindPhone", &BindPhone);
  verify->ShowView({});
}

// Static with parameters by value, so the coroutine frame owns all it needs across the wait and
// does not depend on the page.
qm::Task<void> AccountInformationView::ChangePhone(Handle<CommonPhoneVerifyView> verify,
                                                   qm::OwnerTicket opening, std::string phone,
                                                   std::string password, std::string code) {
  // Password and code are moved because they are not needed again; phone is copied because the
  // broadcast after the wait still uses it.
  const auto result = co_await AccountSdkController::PhoneChangeAccount(phone, std::move(password),
                                                                        std::move(code));
  // Logged before the ticket check, so the server's answer is recorded whatever the check does.
  Core::Libs::LogHelper::Instance().Log("change phone result " +
                                        AccountSdkController::PairText(result));
  opening.Check("the phone change's reply");
  // On failure the dialog stays open and nothing is announced, so a refused number does not go out
  // with AddUseAccount.
  if (!result.first) co_return;
  Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::AddUseAccount, phone);
  if (auto* view = verify.TryGet()) view->HideView({});
}

// Same course as ChangePhone, with the bind call: log, check the ticket, and on success announce
// the number and close the dialog.
qm::Task<void> AccountInformationView::BindPhone(Handle<CommonPhoneVerifyView> verify,
                                                 qm::OwnerTicket opening, std::string phone,
                                                 std::string password, std::string code) {
  const auto result = co_await AccountSdkController::EmailAccountBindPhone(
      phone, std::move(password), std::move(code));
  Core::Libs::LogHelper::Instance().Log("BindPhone result " +
                                        AccountSdkController::PairText(result));
  opening.Check("the phone binding's reply");
  if (!result.first) co_return;
  Utils::EventSystem::Broadcast<std::string>(NewUIEventEnum::AddUseAccount, phone);
  if (auto* view = verify.TryGet()) view->HideView({});
}

// Hands the binding over to the game's Events and handles no result here. Without a manager or
// Events the click just hides the page. The Google button works the same way.
void AccountInformationView::ClickBindAppleBtn() {
  HideView({});
  if (const auto manager = Manager(); manager && manager->Events) manager->Events->ClickBindApple();
}

void AccountInformationView::ClickBindGoogleBtn() {
  HideView({});
  if (const auto manager = Manager(); manager && manager->Events) {
    manager->Events->ClickBindGoogle();
  }
}

// Logging out needs a confirmation, and the page stays open until it is given; cancelling has an
// empty callback and changes nothing here.
void AccountInformationView::ClickLogOutBtn() {
  const Handle<AccountInformationView> self(this);
  Utils::CommonUiUtil::ShowDialogWindow(
      Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent,
      Term("cloudsave/I_mul_tip6", "警告"), Term("cloudsave/confirm_logout", "确定退出登录？"),
      {Term("cloudsave/confirm", "确定"),
       [self] {
         // The logout runs even if the page was destroyed while the question was open; only the
         // hiding depends on the handle.
         if (auto* view = self.TryGet()) view->HideView({});
         AccountSdkController::LogoutAll();
       }},
      {Term("cloudsave/cancel", "取消"), {}});
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
