#include "launcher/loading/easy_language.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/errors.h"
#include "platform/engine/localization.h"
#include "platform/files/resources.h"
#include "support/test_runtime.h"

namespace Builtin::Runtime {
namespace {

class EasyLanguageTest : public ::testing::Test {
 protected:
  void PutTable(const std::string& json) {
    std::filesystem::create_directories(folder / "Builtin/Language");
    std::ofstream(folder / "Builtin/Language/easy.json") << json;
    qm::files::Resources::Current().SetRoot(folder.Path());
  }
  void UseLanguage(const std::string& language) {
    auto& localization = qm::engine::Localization::Current();
    localization.AddLanguage(language);
    localization.SetCurrentLanguage(language);
  }

  qm::testing::TestRuntime runtime;
  qm::testing::TempFolder folder;
};

TEST_F(EasyLanguageTest, LooksUpTheCurrentLanguageAndFormatsItsOneArgument) {
  PutTable(R"({"English": {"Builtin/UnzipProgress": "Unpacking {0:F1}", "Plain": "No {0}"}})");
  UseLanguage("English");
  EXPECT_EQ(EasyLanguage::EasyTranslate("Builtin/UnzipProgress", 0.25f), "Unpacking 0.3");
  EXPECT_EQ(EasyLanguage::EasyTranslate("Plain"), "No {0}");
  // A missing key is the key itself, unformatted.
  EXPECT_EQ(EasyLanguage::EasyTranslate("Builtin/Nope {0}", 1), "Builtin/Nope {0}");
}

TEST_F(EasyLanguageTest, ALanguageMissingFromTheTableShowsEveryKey) {
  PutTable(R"({"Chinese": {"Builtin/InitGame": "正在初始化游戏"}})");
  UseLanguage("English");
  EXPECT_EQ(EasyLanguage::EasyTranslate("Builtin/InitGame"), "Builtin/InitGame");
}

TEST_F(EasyLanguageTest, TheLanguageIsKeptOnceKnown) {
  PutTable(R"({"Chinese": {"k": "中"}, "English": {"k": "en"}})");
  UseLanguage("Chinese");
  EXPECT_EQ(EasyLanguage::EasyTranslate("k"), "中");
  UseLanguage("English");
  EXPECT_EQ(EasyLanguage::EasyTranslate("k"), "中");
}

TEST_F(EasyLanguageTest, AMissingTableFailsTheLookupAndIsReadOnceItExists) {
  qm::files::Resources::Current().SetRoot(folder.Path());
  UseLanguage("English");
  EXPECT_THROW(EasyLanguage::EasyTranslate("k"), qm::MissingObjectError);
  PutTable(R"({"English": {"k": "here"}})");
  EXPECT_EQ(EasyLanguage::EasyTranslate("k"), "here");
}

// A table that fails half-way is not kept half-loaded: every lookup fails until it is repaired.
TEST_F(EasyLanguageTest, ATableThatFailsHalfWayIsNotKept) {
  PutTable(R"({"English": {"k": "here"}, "Chinese": {"k": 5}})");
  UseLanguage("English");
  EXPECT_ANY_THROW(EasyLanguage::EasyTranslate("k"));
  EXPECT_ANY_THROW(EasyLanguage::EasyTranslate("k"));
  PutTable(R"({"English": {"k": "here"}, "Chinese": {"k": "中"}})");
  EXPECT_EQ(EasyLanguage::EasyTranslate("k"), "here");
}

class ShippedTableTest : public EasyLanguageTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedTableTest, HasEveryKeyOfTheStartUpStates) {
  qm::files::Resources::Current().SetRoot(qm::testing::SourceFolder() / "resources");
  UseLanguage(GetParam());
  const char* keys[] = {"StartLoading",     "InitGame",    "GetUpdateConfig", "InitScript",
                        "DownloadProgress", "StartUpdate", "UpdateProgress",  "UnzipProgress",
                        "UpdateDone",       "TestUpdate",  "SimulateRun",     "StartGame"};
  for (const char* key : keys) {
    const std::string full = std::string("Builtin/") + key;
    const auto text = EasyLanguage::EasyTranslate(full, 0.5f);
    EXPECT_NE(text, full);
    EXPECT_EQ(text.find('{'), std::string::npos) << key << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedTableTest, ::testing::Values("Chinese", "English"));

}  // namespace
}  // namespace Builtin::Runtime
