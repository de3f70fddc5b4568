// The accounts module's term table: it loads from the app's resources into the localization
// package, gives every term in Chinese, English and Vietnamese, agrees in Chinese with the built-in
// error texts, and is what the accounts module's localization answers with.

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  ASSERT_TRUE(package.LoadResourceTable("Localization/Accounts"));
  for (const char* language : {"Chinese", "English", "Vietnamese"}) {
    EXPECT_TRUE(package.HasLanguage(language)) << language;
  }

  int errorTerms = 0;
  int accountTerms = 0;
  for (const auto& term : package.Terms()) {
    for (const char* language : {"Chinese", "English", "Vietnamese"}) {
      EXPECT_TRUE(package.Translate(term, language)) << term << " in " << language;
    }
    if (!term.starts_with("Err/")) {
      ++accountTerms;
      continue;
    }
    ++errorTerms;
    const auto code = qm::ParseEnum<Sdk::LegacyErrCode>(term.substr(4));
    ASSERT_TRUE(code) << term << " names no error code";
    EXPECT_EQ(package.Translate(term, "Chinese"), ErrCodeLocalize::GetMessage(*code)) << term;
  }
  EXPECT_EQ(errorTerms, 66);  // every code with a built-in text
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
