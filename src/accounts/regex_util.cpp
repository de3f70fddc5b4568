#include "accounts/regex_util.h"

#include "accounts/account_state_manager.h"
#include "accounts/localization.h"
#include "platform/text/pattern.h"
#include "platform/text/strings.h"

namespace Quillmarsh::Services::Accounts::Utils {
namespace {

bool Matches(std::string_view pattern, std::string_view text) {
  if (text.empty()) return false;
  return qm::text::Pattern(pattern).IsMatch(text);
}

// "^\+\d+\s" and a first blank that is neither the first nor the last character.
std::optional<std::size_t> CodeSplit(std::string_view value) {
  if (value.empty() || value.front() != '+' || !Matches("^\\+\\d+\\s", value)) return std::nullopt;
  const auto blank = value.find(' ');
  if (blank == std::string_view::npos || blank == 0 || blank + 1 >= value.size()) {
    return std::nullopt;
  }
  return blank;
}

bool UseComplexPasswordCheck() {
  // The state manager holds the process's one distribution configuration.
  auto manager = Sdk::AccountStateManager::Instance();
  auto config = manager ? manager->Config : nullptr;
  if (!config || !config->Distro) return false;
  const auto& rules = config->Distro->AdditionalRules;
  // Absent rules select the simple set.
  return rules && rules->UseComplexPasswordCheck;
}

}  // namespace

bool RegexUtil::IsChinaPhoneNumber(std::string_view phoneNumber) {
  return Matches(PhoneNumberRegexCN, phoneNumber);
}

bool RegexUtil::IsVietnamPhoneNumber(std::string_view phoneNumber) {
  return Matches(PhoneNumberRegexVN, phoneNumber);
}

bool RegexUtil::IsNationalPhoneNumber(std::string_view nationalNumber) {
  return Matches("^\\d{7,11}$", nationalNumber);
}

bool RegexUtil::IsValidNationalPhoneNumber(std::string_view nationalNumber) {
  if (nationalNumber.empty()) return false;
  if (nationalNumber.starts_with("+86 ")) return IsChinaPhoneNumber(nationalNumber.substr(4));
  if (nationalNumber.starts_with("+84 ")) return IsVietnamPhoneNumber(nationalNumber);
  const auto blank = CodeSplit(nationalNumber);
  return blank && IsNationalPhoneNumber(nationalNumber.substr(*blank + 1));
}

std::pair<std::string, std::string> RegexUtil::GetPhoneNumberAndPhoneCode(
    std::string_view nationalNumber) {
  const auto blank = CodeSplit(nationalNumber);
  if (!blank) return {};
  return {std::string(nationalNumber.substr(1, *blank - 1)),
          std::string(nationalNumber.substr(*blank + 1))};
}

bool RegexUtil::IsEmail(std::string_view email) {
  return Matches(EmailRegex, email);
}

bool RegexUtil::IsSixNumber(std::string_view number) {
  return Matches(SixNumberRegex, number);
}

std::string RegexUtil::EmailToLowerCase(std::string_view email) {
  const auto at = email.rfind('@');
  if (at == std::string_view::npos || at == 0) return std::string(email);
  return std::string(email.substr(0, at)) + qm::text::ToLower(email.substr(at));
}

bool RegexUtil::ValidatePassword(std::string_view userInput, std::string& ErrorMessage) {
  auto& l = Localize::Localization::Instance();
  const bool complex = UseComplexPasswordCheck();
  const auto formatText =
      complex ? l.GetNetLocalization("account/password_special_invalid",
                                     "密码不少于八个字符，必须包含大小写字母，并包含数字或特殊字符")
              : l.GetNetLocalization("account/password_len_invalid",
                                     "密码不少于八个字符，必须包含字母和数字");
  bool ok = true;
  ErrorMessage.clear();
  const std::string input(userInput);
  if (qm::text::Pattern("^(?=.*\\s+)").IsMatch(input)) {
    ok = false;
    ErrorMessage = l.GetNetLocalization("cloudsave/password_cannot_contain_blank",
                                        "密码格式错误，请确保密码中不含空格");
  }
  if (!qm::text::Pattern("^(?=.{8,32}$)").IsMatch(input)) {
    ok = false;
    ErrorMessage = qm::text::Pattern("^(?=.{32,})").IsMatch(input)
                       ? l.GetNetLocalization("cloudsave/pass_long", "密码长度过长，不能超过32位")
                       : formatText;
  }
  bool formatOk = false;
  if (complex) {
    formatOk = qm::text::Pattern("^(?=.*[a-z])(?=.*[A-Z])").IsMatch(input) &&
               (qm::text::Pattern("^(?=.*[0-9])").IsMatch(input) ||
                qm::text::Pattern("^(?=.*[!-/:-@\\[\\]-`{-~])").IsMatch(input));
  } else {
    formatOk = qm::text::Pattern("^(?=.*[a-zA-Z])(?=.*[0-9])").IsMatch(input);
  }
  if (!formatOk) {
    ok = false;
    ErrorMessage = formatText;
  }
  return ok;
}

}  // namespace Quillmarsh::Services::Accounts::Utils
