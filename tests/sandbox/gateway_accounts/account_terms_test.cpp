// The accounts module's term table: it loads from the app's resources into the localization
// package, gives every term and every legacy error code in English and Vietnamese, and in Chinese
// wherever no built-in text stands in, and is what the accounts module's localization answers with.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "accounts/account_sdk.h"
#include "accounts/legacy_err_code.h"
#include "accounts/localization.h"
#include "platform/engine/localization.h"
#include "platform/files/resources.h"
#include "platform/text/enum_names.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts {
namespace {

TEST(AccountTermsTest, EveryTermIsTranslatedAndTheAccountsModuleReadsThem) {
  qm::testing::TestRuntime runtime;
  runtime.Get().Get<qm::files::Resources>().SetRoot(qm::testing::SourceFolder() / "resources");
  auto& package = qm::engine::Localization::Current();
  ASSERT_TRUE(package.LoadResourceTable(kAccountTermsPath));
  for (const char* language : {"Chinese", "English", "Vietnamese"}) {
    EXPECT_TRUE(package.HasLanguage(language)) << language;
  }

  // These two keep their several Chinese defaults, one for each place that shows them.
  const std::set<std::string> severalDefaults = {"cloudsave/email_already_in_use",
                                                 "cloudsave/phone_already_in_use"};
  std::set<Sdk::LegacyErrCode> codes;
  int accountTerms = 0;
  for (const auto& term : package.Terms()) {
    for (const char* language : {"English", "Vietnamese"}) {
      EXPECT_TRUE(package.Translate(term, language)) << term << " in " << language;
    }
    if (!term.starts_with("Err/")) {
      ++accountTerms;
      EXPECT_TRUE(package.Translate(term, "Chinese") || severalDefaults.contains(term)) << term;
      continue;
    }
    const auto code = qm::ParseEnum<Sdk::LegacyErrCode>(term.substr(4));
    ASSERT_TRUE(code) << term << " names no error code";
    codes.insert(*code);
    // The built-in text stands in for an empty Chinese cell; a code without one needs the cell.
    const bool builtIn = ErrCodeLocalize::GetMessage(*code) != term.substr(4);
    EXPECT_TRUE(package.Translate(term, "Chinese") || builtIn) << term;
  }
  EXPECT_EQ(codes.size(), 71u);  // every legacy code
  EXPECT_EQ(accountTerms, 60);

  package.SetCurrentLanguage("Vietnamese");
  ConcreteLocalization localization;
  EXPECT_EQ(localization.GetErrorCodeLocalization(Sdk::LegacyErrCode::Unknow_error, ""),
            "Lỗi không xác định");
  EXPECT_EQ(localization.GetNetLocalization("cloudsave/login_error", std::nullopt, "登录失败"),
            "Đăng nhập thất bại");
  const auto content =
      localization.GetNetLocalization("account/account_deactivating_content", "English", "");
  EXPECT_NE(content.find("sign in?\n\nNote:"), std::string::npos) << content;
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts
