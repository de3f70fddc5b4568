/*
 * Checks how a text is found: by an injected implementation that reads the engine's terms, then
 * from the caller's default, then from a built-in text, and at last from the error's own name or
 * number. The fixture fills the engine's language package, but its terms stay out of reach until a
 * test calls Inject. The last test counts language notices to show that replacing the
 * implementation does not double them.
 */
#include "accounts/localization.h"

#include <gtest/gtest.h>

#include "platform/engine/localization.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Localize::Localization;
using Sdk::LegacyErrCode;

class LocalizationTest : public ::testing::Test {
 protected:
  // The runtime member is constructed before SetUp runs, so the package is filled while it exists.
  void SetUp() override {
    auto& package = qm::engine::Localization::Current();
    package.AddLanguage("Chinese", "zh");
    package.AddLanguage("English", "en");
    package.AddLanguage("Portuguese", "pt");
    package.SetCurrentLanguage("English");
    package.SetTerm("cloudsave/ok", "English", "OK");
    package.SetTerm("cloudsave/empty", "English", "");
    package.SetTerm("Err/Passwd_err", "English", "Wrong password");
  }
  qm::testing::TestRuntime runtime;
};

TEST_F(LocalizationTest, BeforeInjectionEveryCallGivesTheDefault) {
  auto& l = Localization::Instance();
  // The package already holds "OK" for this key; without an implementation the default wins.
  EXPECT_EQ(l.GetNetLocalization("cloudsave/ok", "默认"), "默认");
  EXPECT_EQ(l.CurrentLanguage(), "");
  EXPECT_EQ(l.GetErrorCodeLocalization(LegacyErrCode::Account_forbidden, ""), "");
  EXPECT_EQ(l.GetCultureFromCurrentLanguage(), "en-US");
}

TEST_F(LocalizationTest, InjectedTermsFallBackToDefaultsThenBuiltInTextsThenNames) {
  auto& l = Localization::Instance();
  l.Inject(std::make_shared<ConcreteLocalization>());
  EXPECT_EQ(l.GetNetLocalization("cloudsave/ok", "d"), "OK");
  // Chinese is a known language but has no such term, and the English one does not stand in for
  // it.
  EXPECT_EQ(l.GetNetLocalization("cloudsave/ok", std::string("Chinese"), "d"), "d");
  // A term that exists but is empty counts as absent.
  EXPECT_EQ(l.GetNetLocalization("cloudsave/empty", "d"), "d");
  EXPECT_EQ(l.GetNetLocalization("cloudsave/none", "d"), "d");
  EXPECT_EQ(l.GetErrorCodeLocalization(LegacyErrCode::Passwd_err, "d"), "Wrong password");
  // No term is set for this error and the default is empty, so the built-in text is used; the next
  // call shows that a non-empty default comes before it.
  EXPECT_EQ(l.GetErrorCodeLocalization(LegacyErrCode::Account_forbidden, ""), "您的账号已冻结了");
  EXPECT_EQ(l.GetErrorCodeLocalization(LegacyErrCode::Account_forbidden, "mine"), "mine");
  // This error has no term, default or built-in text, so its name is shown; a value without a name
  // is shown as its digits.
  EXPECT_EQ(l.GetErrorCodeLocalization(LegacyErrCode::Owned, ""), "Owned");
  EXPECT_EQ(l.GetErrorCodeLocalization(static_cast<LegacyErrCode>(777), ""), "777");
}

TEST_F(LocalizationTest, LanguagesMapToServerValuesAndCultures) {
  // Case does not matter in the name, an unknown name gives En, and a text of digits is read as
  // the value itself.
  EXPECT_EQ(Localization::ClientLanguage2ServerLanguage("vietnamese"), ServerLanguage::Viet);
  EXPECT_EQ(Localization::ClientLanguage2ServerLanguage("Klingon"), ServerLanguage::En);
  EXPECT_EQ(Localization::ClientLanguage2ServerLanguage("7"), ServerLanguage::Pt_Br);
  auto& l = Localization::Instance();
  l.Inject(std::make_shared<ConcreteLocalization>());
  l.SetCurrentLanguage("Portuguese");
  EXPECT_EQ(l.GetCultureFromCurrentLanguage(), "pt-PT");
}

TEST_F(LocalizationTest, OnlyTheLatestImplementationForwardsTheLanguageNotice) {
  auto& l = Localization::Instance();
  int raised = 0;
  auto sub = l.OnLocalizeEvent.Subscribe([&] { ++raised; });
  auto first = std::make_shared<ConcreteLocalization>();
  l.Inject(first);
  l.SetCurrentLanguage("Chinese");
  EXPECT_EQ(raised, 1);
  l.Inject(std::make_shared<ConcreteLocalization>());
  // Attaching and detaching the replaced implementation by hand must leave the count to the new
  // one: a single raise for the next change, from 1 to 2.
  first->InjectEvent();
  first->RemoveEvent();  // the old one, detached again, must not add a raise
  l.SetCurrentLanguage("English");
  EXPECT_EQ(raised, 2);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts
