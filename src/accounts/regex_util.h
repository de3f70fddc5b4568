#pragma once

// Checks of what the player types on the password-account screens: phone numbers ("+<code>
// <number>"), e-mail addresses, six-digit codes and passwords. Pure; any thread. Null or empty
// input never matches.

#include <string>
#include <string_view>
#include <utility>

namespace Quillmarsh::Services::Accounts::Utils {

struct RegexUtil {
  static constexpr std::string_view PhoneNumberRegexCN = "^1[0-9]{10}$";
  static constexpr std::string_view PhoneNumberRegexVN =
      "^(?:[0][1-9][0-9]{8}|\\+84\\s?[0]?[1-9][0-9]{8})$";
  static constexpr std::string_view EmailRegex =
      "^([\\w-\\.]+)@((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.)|(([\\w-]+\\.)+))([a-zA-Z]{2,4}|"
      "[0-9]{1,3})(\\]?)$";
  static constexpr std::string_view SixNumberRegex = "^[0-9]{6}$";

  static bool IsChinaPhoneNumber(std::string_view phoneNumber);
  static bool IsVietnamPhoneNumber(std::string_view phoneNumber);
  static bool IsNationalPhoneNumber(std::string_view nationalNumber);
  // "+86 " and a China number, "+84 ..." as the Vietnam pattern, or "+<code> " and 7 to 11 digits.
  static bool IsValidNationalPhoneNumber(std::string_view nationalNumber);
  // (code, number) of "+<code> <number>"; two empty texts otherwise.
  static std::pair<std::string, std::string> GetPhoneNumberAndPhoneCode(
      std::string_view nationalNumber);
  static bool IsEmail(std::string_view email);
  static bool IsSixNumber(std::string_view number);
  // The part from the last at sign on in lower case.
  static std::string EmailToLowerCase(std::string_view email);
  // White space, length, then format (simple or complex, as the distribution says); the message
  // of the last failing rule, or "".
  static bool ValidatePassword(std::string_view userInput, std::string& ErrorMessage);
};

}  // namespace Quillmarsh::Services::Accounts::Utils
