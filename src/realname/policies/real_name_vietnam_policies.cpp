/*
 * Reads, caches and verifies an account's identity for Vietnam. The source policy asks the
 * identity service for the record and keeps a local copy whose age is judged by the server clock.
 * On the verification side, the form's values pass through PreCheck, travel as JSON in `extra`,
 * and are unpacked by VerifyRealNameInfo to build the request. PreCheckToJson and PreCheckFromJson
 * must therefore stay in step, since the address, e-mail, phone and birth date reach the request
 * by no other way. Asynchronous steps capture copies or weak references, so they do not rely on
 * the caller's objects staying alive.
 */
#include "realname/policies/real_name_vietnam_policies.h"

#include <algorithm>
#include <chrono>

#include "accounts/regex_util.h"
#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "platform/json/binder.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/date_time.h"
#include "realname/core/idcheck_gateway.h"
#include "realname/core/observable_result.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_ui.h"
#include "realname/core/real_name_utils.h"
#include "realname/core/server_time_poller.h"
#include "realname/core/signed_in_account.h"
#include "realname/policies/form_submission.h"
#include "sdk_foundation/util/file_util.h"

namespace Quillmarsh::RealName {

namespace {

using Model::RealNameErrorCode;
using Model::RealNameFailure;

// Requires the exact length as well as ASCII digits. The certificate checks subtract '0' from
// single characters, so they depend on this test having passed first.
bool IsDigits(const std::string& text, std::size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Blank(const std::optional<std::string>& text) {
  return !text || qm::text::IsBlank(*text);
}

std::string Vietnamese(const char* term, const char* text) {
  return RealNameFailure::Localize(term, "Vietnamese", text);
}

}  // namespace

namespace RealNameInfoSourcePolicy {

// Reading and writing both go through this path, which keeps the Vietnam entries in a file of
// their own. A changed path leaves the existing entries unread.
std::string RealNameInfoSourcePolicy_Vietnam::RealNameCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/RealName/Cache_Vietnam";
}

void RealNameInfoSourcePolicy_Vietnam::SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                                                        const std::optional<std::string>& url) {
  Utils::IdcheckGateway::Switch(*realNameClient.Client, Utils::IdcheckRegion::Vietnam, url);
}

// The uid is read before the request starts, so the reply is attributed to the account that was
// signed in at that moment, even if the account changes while the call is running. The client
// pointer is copied into the callback because the reference may not outlive this method.
qm::Observable<Model::GetRealNameInfoResult::Base>
RealNameInfoSourcePolicy_Vietnam::GetRealNameInfo(Client::RealNameClientBase& realnameClient) {
  using Outcome = Model::GetRealNameInfoResult::Base;
  auto client = realnameClient.Client;
  const std::string uid = Utils::SignedInAccount::Uid();
  return Utils::ObserveCall<Outcome, Model::GetRealNameInfoError,
                            Idcheck::V1::GetIdentityVNResponse>(
      [client] { return client->GetIdentityVNAsync(); }, std::chrono::seconds(10),
      [uid](const Idcheck::V1::GetIdentityVNResponse& reply) {
        // A reply without a user is an answer, not a transport failure. It gets its own code,
        // kNotOnRecord, so that a caller can tell "no identity registered" from a call that
        // failed.
        if (!reply.User) {
          return Outcome::Err(
              RealNameFailure::Make(Model::kNotOnRecord, "RealNameInfo not found", std::string())
                  .As<Model::GetRealNameInfoError>());
        }
        Model::RealNameInfo info;
        info.Uid = uid;
        info.Name = reply.User->FullName;
        info.IdCardNumber = reply.User->IdentifyNumber;
        info.BirthDateUnixTime = reply.User->Birthday;
        return Outcome::Ok(std::move(info));
      },
      Model::FailureTerms::GetRealNameInfo());
}

// Builds a complete entry from the identity, stamped with the current cache version and this
// policy's tag.
void RealNameInfoSourcePolicy_Vietnam::SetCacheRealNameInfo(const Model::RealNameInfo& info) {
  Utils::RealNameCacheDataItem item;
  item.IdCardNumber = info.IdCardNumber;
  item.Version = std::string(Utils::RealNameCacheManager::Version);
  item.Tag = Tag();
  // Written as Local whatever `info` says, so an identity read back later reports that it came
  // from the cache and not from the service.
  item.DataFrom = Model::DataFrom::Local;
  item.BirthDay = info.BirthDateUnixTime;
  item.Name = info.Name;
  item.Uid = info.Uid;
  // The stamp comes from the same server clock that GetCachedRealNameInfo compares it with. Using
  // the device clock on one side only would shift the expiry by the difference between the two.
  item.LastUpdateTime = Utils::ServerTimePoller::Instance().GetCurrentTime().ToUnixSeconds();
  item.Extra = info.Extra;
  Utils::RealNameCacheManager::Instance().SaveRealNameCacheData(item, RealNameCachePath());
}

// `useExpired` waives the age test and nothing else: a missing entry or one without a number still
// yields nullopt.
std::optional<Model::RealNameInfo> RealNameInfoSourcePolicy_Vietnam::GetCachedRealNameInfo(
    const std::string& uid, bool useExpired) {
  const auto item =
      Utils::RealNameCacheManager::Instance().LoadRealNameCacheDataByUid(uid, RealNameCachePath());
  if (!item) return std::nullopt;
  const auto written = qm::DateTimeOffset::TryFromUnixSeconds(item->LastUpdateTime);
  // A stamp that cannot be turned into a date counts as expired. The test for it must come first,
  // because the right-hand side dereferences `written`.
  const bool expired =
      !written || Utils::RealNameUtils::IsExpired(
                      Utils::ServerTimePoller::Instance().GetCurrentTime(), *written,
                      Config::RealNameConfigManager::Instance().GetRealNameCacheDays());
  if (expired && !useExpired) return std::nullopt;
  if (!item->IdCardNumber || item->IdCardNumber->empty()) return std::nullopt;
  Model::RealNameInfo info;
  info.Uid = item->Uid.value_or("");
  info.Name = item->Name.value_or("");
  info.IdCardNumber = item->IdCardNumber;
  info.BirthDateUnixTime = item->BirthDay;
  info.DataFrom = item->DataFrom;
  info.Extra = item->Extra;
  return info;
}

}  // namespace RealNameInfoSourcePolicy

namespace RealNameVerificationPolicy {

namespace {

using PreCheckOutcome = Model::PreCheckRealNameInfo::Base;
using Outcome = Model::SetRealName::Base;

// Pairs an English raw message with the Vietnamese text for the user. The certificate branches in
// PreCheck call LocalCheckRefusal directly, since their message is already localized.
PreCheckOutcome Refuse(const char* raw, const char* term, const char* text) {
  return LocalCheckRefusal(raw, Vietnamese(term, text));
}

// The JSON shape of the pre-check result. PreCheckToJson fills it by position, so the order of the
// members matters: swapping two of the optional strings would still compile but would write the
// values under the wrong keys.
struct PreCheckRecord {
  std::optional<std::string> Name;
  std::optional<std::string> IdCardNumber;
  std::optional<std::string> PhoneNumber;
  std::optional<std::string> Email;
  std::optional<std::string> Address;
  std::optional<std::string> Type;
  std::int64_t BirthDateUnixTime = 0;
  std::int64_t ApprovalDateUnixTime = 0;
  std::optional<std::string> ApprovalAuthPlace;

  // One table serves both writing and reading, so a renamed key stays consistent between the two
  // directions. A new field needs an entry here and a copy in both conversion functions.
  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::Optional("Name", &PreCheckRecord::Name),
          qm::json::Optional("IdCardNumber", &PreCheckRecord::IdCardNumber),
          qm::json::Optional("PhoneNumber", &PreCheckRecord::PhoneNumber),
          qm::json::Optional("Email", &PreCheckRecord::Email),
          qm::json::Optional("Address", &PreCheckRecord::Address),
          qm::json::Optional("Type", &PreCheckRecord::Type),
          qm::json::Optional("BirthDateUnixTime", &PreCheckRecord::BirthDateUnixTime),
          qm::json::Optional("ApprovalDateUnixTime", &PreCheckRecord::ApprovalDateUnixTime),
          qm::json::Optional("ApprovalAuthPlace", &PreCheckRecord::ApprovalAuthPlace))
          .Named("Quillmarsh.RealName.Model.PreCheckRealNameInfoResult");
};

}  // namespace

std::string PreCheckToJson(const Model::PreCheckRealNameInfoResult& r) {
  const PreCheckRecord record{r.Name,
                              r.IdCardNumber,
                              r.PhoneNumber,
                              r.Email,
                              r.Address,
                              r.Type,
                              r.BirthDateUnixTime,
                              r.ApprovalDateUnixTime,
                              r.ApprovalAuthPlace};
  return qm::json::Write(record);
}

// Every failure ends as nullopt, whether the text is absent, empty, malformed or valid JSON that
// is not an object, such as "[]". VerifyRealNameInfo thus has a single case to handle and no
// exception to catch.
std::optional<Model::PreCheckRealNameInfoResult> PreCheckFromJson(
    const std::optional<std::string>& json) {
  if (!json || json->empty()) return std::nullopt;
  try {
    const auto value = qm::json::Parse(*json);
    if (!value.IsObject()) return std::nullopt;
    const auto record = qm::json::FromValue<PreCheckRecord>(value);
    Model::PreCheckRealNameInfoResult r;
    r.Name = record.Name;
    r.IdCardNumber = record.IdCardNumber;
    r.PhoneNumber = record.PhoneNumber;
    r.Email = record.Email;
    r.Address = record.Address;
    r.Type = record.Type;
    r.BirthDateUnixTime = record.BirthDateUnixTime;
    r.ApprovalDateUnixTime = record.ApprovalDateUnixTime;
    r.ApprovalAuthPlace = record.ApprovalAuthPlace;
    return r;
  } catch (...) {
    return std::nullopt;
  }
}

// The flag decides whether the seconds mean anything, because their value alone cannot: 0 is a
// valid time and earlier dates are negative. On a device at UTC+7, 1 January 1970 gives {true,
// -25200}.
std::pair<bool, std::int64_t> RealNameVerificationPolicy_Vietnam::GetUnix(
    const std::optional<std::string>& srcyear, const std::optional<std::string>& srcmonth,
    const std::optional<std::string>& srcday) {
  const auto year = qm::text::ParseIntegerLenient(srcyear.value_or(""));
  const auto month = qm::text::ParseIntegerLenient(srcmonth.value_or(""));
  const auto day = qm::text::ParseIntegerLenient(srcday.value_or(""));
  if (!year || !month || !day) return {false, 0};
  // A part beyond any real date is refused as it stands: narrowed to 32 bits it would wrap into
  // one (4294969296 is 2000 plus 2^32).
  const auto fits = [](std::int64_t part) { return part >= 1 && part <= 9999; };
  if (!fits(*year) || !fits(*month) || !fits(*day)) {
    qm::Log::Info("[MT] The date parts form no date");
    return {false, 0};
  }
  const auto date =
      qm::DateTime::TryMake(static_cast<int>(*year), static_cast<int>(*month),
                            static_cast<int>(*day), 0, 0, 0, 0, qm::DateTimeKind::Local);
  if (!date) {
    qm::Log::Info("[MT] The date parts form no date");
    return {false, 0};
  }
  return {true, date->ToUnixSeconds()};
}

// Expects digits only, which PreCheck ensures; the size test merely keeps the indexing in bounds.
// The first three digits form a number that must lie in 1 to 96, and the fourth must have a
// century row in the configuration. For "079203001234" the province is 0 + 70 + 9 = 79 and the
// century digit is 2, while a number starting with "097" is refused. The message is empty on
// success.
std::pair<bool, std::string> RealNameVerificationPolicy_Vietnam::VerifyCCCD(const std::string& id) {
  const auto invalid = Vietnamese("realname/invalid_certificate_id", "身份证号格式错误");
  if (id.size() < 6) return {false, invalid};
  const int province = (id[0] - '0') * 100 + (id[1] - '0') * 10 + (id[2] - '0');
  if (province < 1 || province > 96) return {false, invalid};
  if (!Config::RealNameConfigManager::Instance().FindCenturyRow(id[3] - '0')) {
    return {false, invalid};
  }
  return {true, ""};
}

// Tests only the prefix, against the configured list. The length of nine digits is settled by
// PreCheck before the call.
std::pair<bool, std::string> RealNameVerificationPolicy_Vietnam::VerifyCMND(const std::string& id) {
  if (Config::RealNameConfigManager::Instance().HasKnownAuthPlacePrefix(id)) return {true, ""};
  return {false, Vietnamese("realname/invalid_certificate_id", "身份证号格式错误")};
}

// Stops at the first failure, so the order of the tests decides which message the user sees.
// Presence and date tests come before the phone and certificate formats: with phone "123" and an
// empty certificate number, the certificate is reported first. Both dates are converted up front
// because their seconds are also needed for the result.
qm::Observable<PreCheckOutcome> RealNameVerificationPolicy_Vietnam::PreCheck(
    const Model::LaunchSetRealNameViewResult& r) {
  using Quillmarsh::Services::Accounts::Utils::RegexUtil;
  const auto birth = GetUnix(r.BirthYear, r.BirthMonth, r.BirthDay);
  const auto approval = GetUnix(r.ApprovalDateYear, r.ApprovalDateMonth, r.ApprovalDateDay);
  // A refusal is an ordinary emitted value that holds an error outcome, so the subscriber handles
  // it in the same place as a success.
  const auto refuse = [](PreCheckOutcome outcome) { return qm::Observables::Return(outcome); };
  if (Blank(r.Name)) {
    return refuse(Refuse("The Name Can Not Be Empty", "realname/empty_name", "请填写有效的姓名"));
  }
  if (Blank(r.Address)) {
    return refuse(
        Refuse("The Address Can Not Be Empty", "realname/address_invalid", "请输入有效的居住地址"));
  }
  // A missing address and a malformed one get the same refusal. The presence test must stay on the
  // left, as the right-hand side dereferences the value.
  if (!r.Email || !RegexUtil::IsEmail(*r.Email)) {
    return refuse(
        Refuse("The Email Can Not Be Empty", "realname/email_format_invalid", "电子邮件格式错误"));
  }
  if (Blank(r.PhoneNumber)) {
    return refuse(Refuse("The Phone Number Can Not Be Empty", "realname/phone_invalid",
                         "请输入有效的电话号码"));
  }
  if (Blank(r.IdCardNumber)) {
    return refuse(
        Refuse("The IdCardNumber Can Not Be Empty", "realname/empty_id", "请填写有效的证件信息"));
  }
  if (!birth.first) {
    return refuse(
        Refuse("The BirthDate Is Invalid", "realname/birth_invalid", "请输入有效的出生日期"));
  }
  if (Blank(r.ApprovalAuthPlace)) {
    return refuse(Refuse("The ApprovalAuthPlace Can Not Be Empty",
                         "realname/approval_auth_place_invalid", "请输入有效的签批机关"));
  }
  if (!approval.first) {
    return refuse(Refuse("The ApprovalDate Is Invalid", "realname/approval_date_invalid",
                         "请输入有效的签批日期"));
  }
  // Exactly ten digits are accepted, with no country prefix or separators: "0912345678" passes,
  // "+84912345678" and "0912 345 678" do not.
  if (!IsDigits(r.PhoneNumber.value_or(""), 10)) {
    return refuse(Refuse("The PhoneNumber Format Is Invalid", "realname/phone_format_invalid",
                         "电话号码格式错误"));
  }
  const std::string number = r.IdCardNumber.value_or("");
  // The length selects the check: twelve digits go to VerifyCCCD, nine to VerifyCMND, and
  // everything else, such as ten digits or a number with a letter, is a format error.
  if (IsDigits(number, 12)) {
    const auto [valid, message] = VerifyCCCD(number);
    if (!valid) return refuse(LocalCheckRefusal("The CCCD Format Is Invalid", message));
  } else if (IsDigits(number, 9)) {
    const auto [valid, message] = VerifyCMND(number);
    if (!valid) return refuse(LocalCheckRefusal("The CMND Format Is Invalid", message));
  } else {
    return refuse(Refuse("The IdCardNumber Format Is Invalid", "realname/invalid_certificate_id",
                         "身份证号格式错误"));
  }
  // The texts are passed on exactly as entered, without trimming, and the type is carried along
  // untested. The dates change form here, from three parts each to Unix seconds.
  Model::PreCheckRealNameInfoResult result;
  result.Name = r.Name;
  result.IdCardNumber = r.IdCardNumber;
  result.PhoneNumber = r.PhoneNumber;
  result.Email = r.Email;
  result.Address = r.Address;
  result.Type = r.Type;
  result.BirthDateUnixTime = birth.second;
  result.ApprovalDateUnixTime = approval.second;
  result.ApprovalAuthPlace = r.ApprovalAuthPlace;
  return qm::Observables::Return(PreCheckOutcome::Ok(std::move(result)));
}

// Name and number come from the arguments, the remaining form values from `extra`. The type
// parameter is ignored, and the approval date and place, though PreCheck requires them, are not
// put into the request.
qm::Observable<Outcome> RealNameVerificationPolicy_Vietnam::VerifyRealNameInfo(
    Client::RealNameClientBase& client, const std::optional<std::string>& name,
    const std::optional<std::string>& idcard, const std::optional<std::string>&,
    const std::optional<std::string>& extra) {
  const auto checked = PreCheckFromJson(extra);
  if (!checked) {
    return qm::Observables::Return(
        Outcome::Err(RealNameFailure::Make(Model::Code(RealNameErrorCode::RealNameLocalCheckFailed),
                                           "The verification needs the checked form",
                                           Vietnamese("realname/empty_id", "请填写有效的证件信息"))
                         .As<Model::SetRealNameError>()));
  }
  Idcheck::V1::ValidateVNRequest request;
  // This is the signed-in account's e-mail. The one typed into the form goes into Email below, and
  // the two may differ.
  request.UserName = Utils::SignedInAccount::Email();
  request.FullName = name;
  request.Address = checked->Address;
  request.Email = checked->Email;
  request.PhoneNumber = checked->PhoneNumber;
  request.IdentifyNumber = idcard;
  request.Birthday = checked->BirthDateUnixTime;
  request.DeviceRegister = qm::engine::DevicePort::Current().DeviceName();
  // The time of this submission, so a repeated attempt carries a later value.
  request.AgreeTermTime = qm::DateTimeOffset::UtcNow().ToUnixSeconds();
  auto idcheck = client.Client;
  const std::string uid = Utils::SignedInAccount::Uid();
  return Utils::ObserveCall<Outcome, Model::SetRealNameError, Idcheck::V1::ValidateVNResponse>(
      [idcheck, request] { return idcheck->ValidateVNAsync(request); }, std::chrono::seconds(10),
      [uid, idcard](const Idcheck::V1::ValidateVNResponse& reply) {
        // The builder is passed as a callable, so MapVerdict decides whether it runs. It captures
        // the reply by reference and must not be kept beyond this call. Name and birth date are
        // taken from the reply, but the number is the one submitted.
        return MapVerdict(reply.Status, {"实名信息正在校验中", "实名信息校验未通过"}, [&] {
          if (!reply.User) throw std::runtime_error("the verification reply has no user");
          Model::RealNameInfo info;
          info.Uid = uid;
          info.Name = reply.User->FullName;
          info.IdCardNumber = idcard;
          info.BirthDateUnixTime = reply.User->Birthday;
          return info;
        });
      },
      Model::FailureTerms::VerifyVietnam());
}

// Nothing opens until someone subscribes. The client is held weakly so that an open form does not
// keep it alive; for weak_from_this to give a usable pointer, the client must be owned by a
// shared_ptr.
qm::Observable<Outcome> RealNameVerificationPolicy_Vietnam::StartSetRealNameViewObservable(
    Client::RealNameClientBase& client) {
  const std::weak_ptr<Client::RealNameClientBase> owner = client.weak_from_this();
  return qm::Observable<Outcome>([owner](const qm::ObserverPtr<Outcome>& down) {
    auto& views = Utils::RealNameViews::Current();
    if (!views.LaunchVietnamForm) {
      qm::Log::Error("[MT] The Vietnam real-name form is not installed");
      return;
    }
    FormSubmission submission;
    // A separate shared instance, so that a submission does not depend on this policy object still
    // existing.
    submission.policy = std::make_shared<RealNameVerificationPolicy_Vietnam>();
    submission.owner = owner;
    // Packs the checked form into the `extra` argument that VerifyRealNameInfo later reads back.
    // Without it each attempt would end in the local-check error.
    submission.extra = [](const Model::PreCheckRealNameInfoResult& checked) {
      return std::optional<std::string>(PreCheckToJson(checked));
    };
    submission.closeForm = &Utils::RealNameViews::CloseVietnamForm;
    // Holds the running verification attempts apart from the form's own subscription. Both the
    // teardown and the launch callback need it, hence the shared pointer. The teardown is
    // registered before the form is launched, so that ending the subscription also cancels an
    // attempt in progress.
    auto attempts = std::make_shared<qm::SubscriptionBag>();
    down->Add(qm::Subscription([attempts] { attempts->Clear(); }));
    down->Add(views.LaunchVietnamForm().Subscribe(
        [down, submission, attempts](const Model::LaunchSetRealNameView::Base& launch) {
          // A failed launch result is dropped without ending the subscription, so later values
          // from the form are still handled.
          if (!launch.IsOk()) return;
          if (!launch.Data().IsSkip) {
            Submit(submission, launch.Data(), down, attempts);
            return;
          }
          // A skip travels as a success with only the uid filled in. Receivers have to look at
          // IsSkip before they treat RealNameInfo as a verified identity.
          Model::SetRealNameResult skipped;
          skipped.IsSkip = true;
          skipped.RealNameInfo.Uid = Utils::SignedInAccount::Uid();
          skipped.LocalizationMessage =
              RealNameFailure::Localize("realname/set_realname_skip", "跳过实名认证");
          down->OnNext(Outcome::Ok(std::move(skipped)));
        }));
  });
}

// Has to name the same region as the source policy's method of this name, so that fetching and
// verifying use the same gateway.
void RealNameVerificationPolicy_Vietnam::SwitchGatewayUrl(
    Client::RealNameClientBase& realNameClient, const std::optional<std::string>& url) {
  Utils::IdcheckGateway::Switch(*realNameClient.Client, Utils::IdcheckRegion::Vietnam, url);
}

}  // namespace RealNameVerificationPolicy

}  // namespace Quillmarsh::RealName
