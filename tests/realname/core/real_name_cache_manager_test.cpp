/*
 * Checks the cache files behind RealNameCacheManager: identity and playtime records held per uid,
 * and a holiday calendar kept as plain JSON. The tests save through the manager, then load again
 * or inspect the file directly, and overwrite the file by hand to see how bad content reads. A
 * load answers with an empty optional for several different reasons, so many checks pair it with
 * the log line that tells the reasons apart. The runtime comes first in a test, since paths,
 * settings and captured log lines are used after it.
 */
#include "realname/core/real_name_cache_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings/settings.h"
#include "realname_fixture.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "sdk_foundation/util/file_util.h"

namespace {

using namespace Quillmarsh::RealName::Utils;
using ZaraDuz::Util::FileUtil;

// The result is a path for FileUtil and the manager. Code that opens the file with a standard
// stream has to pass it through FileUtil::HostPath first.
std::string PathOf(const std::string& folder, const std::string& file) {
  return FileUtil::InternalPersistentPath() + "/" + folder + "/" + file;
}

// Version "4" is one the manager reads back. The name starts with "Test Person" so that a search
// of the log can find any leak of it.
RealNameCacheDataItem Identity(const std::string& uid, std::string version = "4") {
  RealNameCacheDataItem item;
  item.Version = std::move(version);
  item.Tag = "QuillmarshServer";
  item.DataFrom = Quillmarsh::RealName::Model::DataFrom::QuillmarshServer;
  item.BirthDay = 1'200'000'000;
  item.Name = "Test Person " + uid;
  item.Uid = uid;
  item.LastUpdateTime = 1'700'000'000;
  return item;
}

// Uses the cache key of the current settings, which must be the key the manager saved with, or the
// text would not come out readable.
std::string Deciphered(const std::string& path) {
  return ZaraDuz::Util::EncryptHandler::Decrypt(FileUtil::ReadFile(path),
                                                qm::Settings::Current().realNameCacheKey);
}

TEST(RealNameCacheManagerTest, SavingOneUserKeepsTheOthersAndWritesTheIndentedFieldsInOrder) {
  realname_test::RealNameRuntime runtime;
  const auto& cache = RealNameCacheManager::Instance();
  const auto path = PathOf("RealName", "Cache_QuillmarshServer");
  EXPECT_FALSE(cache.LoadRealNameCacheDataByUid("42", path));
  EXPECT_TRUE(runtime.Logged("RealNameCacheData file not exist"));

  cache.SaveRealNameCacheData(Identity("7"), path);
  cache.SaveRealNameCacheData(Identity("42"), path);
  // Saving uid 42 a second time has to replace that entry and leave uid 7 with its own, older
  // time.
  auto changed = Identity("42");
  changed.LastUpdateTime = 1'800'000'000;
  cache.SaveRealNameCacheData(changed, path);

  EXPECT_EQ(cache.LoadRealNameCacheDataByUid("7", path)->LastUpdateTime, 1'700'000'000);
  EXPECT_EQ(cache.LoadRealNameCacheDataByUid("42", path)->LastUpdateTime, 1'800'000'000);
  const auto text = Deciphered(path);
  // The space after the colon and the line break show the indented form, and the null shows that
  // an empty field is written rather than left out.
  EXPECT_NE(text.find("\"IdCardNumber\": null,\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"DataFrom\": \"QuillmarshServer\""), std::string::npos);
  // Comparing the positions of two finds checks member order: Version before Tag, and
  // LastUpdateTime before Extra.
  EXPECT_LT(text.find("\"Version\": \"4\""), text.find("\"Tag\""));
  EXPECT_LT(text.find("\"LastUpdateTime\""), text.find("\"Extra\": null"));
  EXPECT_TRUE(runtime.Logged("SaveRealNameCacheData success"));
  // Personal data must stay out of the log, also when a save succeeds and is logged.
  for (const auto& line : runtime.Lines())
    EXPECT_EQ(line.find("Test Person"), std::string::npos);
}

TEST(RealNameCacheManagerTest, NewerOrMissingVersionsAndNullEntriesReadAsAbsent) {
  realname_test::RealNameRuntime runtime;
  const auto& cache = RealNameCacheManager::Instance();
  const auto path = PathOf("RealName", "Cache_Vietnam");
  // Saving accepts any version; it is the load that judges it. "3" is older than "4" and still
  // reads, "5" is newer and "four" is not a number, so both of those read as absent.
  cache.SaveRealNameCacheData(Identity("5", "5"), path);
  cache.SaveRealNameCacheData(Identity("3", "3"), path);
  cache.SaveRealNameCacheData(Identity("x", "four"), path);
  EXPECT_FALSE(cache.LoadRealNameCacheDataByUid("5", path));
  EXPECT_TRUE(cache.LoadRealNameCacheDataByUid("3", path));
  EXPECT_FALSE(cache.LoadRealNameCacheDataByUid("x", path));
  EXPECT_TRUE(runtime.Logged("RealNameCacheDataItem version is not readable by this build: four"));

  const auto key = qm::Settings::Current().realNameCacheKey;
  // Replaces the file with a dictionary whose uid key exists but holds null. It is encrypted with
  // the same key, so the load gets as far as the entry and logs this case apart from a missing
  // uid.
  std::ofstream(FileUtil::HostPath(path), std::ios::trunc)
      << ZaraDuz::Util::EncryptHandler::Encrypt(R"({"Datas": {"9": null}})", key);
  EXPECT_FALSE(cache.LoadRealNameCacheDataByUid("9", path));
  EXPECT_TRUE(runtime.Logged("RealNameCacheDataItem is null, but uid key exist in cache data"));
}

TEST(RealNameCacheManagerTest, ADamagedFileReadsAsAbsentAndTheNextSaveStartsAfresh) {
  realname_test::RealNameRuntime runtime;
  const auto& cache = RealNameCacheManager::Instance();
  const auto path = PathOf("AntiAddiction", "Cache_ChinaMainLand");
  AntiAddictionCacheDataItem item;
  item.Version = "4";
  item.Tag = "ChinaMainLand";
  item.Uid = "42";
  AntiAddictionPlaytimeRecord record;
  record.HasReportedTimes = 60;
  record.StartUnix = 100;
  record.EndUnix = 400;
  record.Playtime = 300;
  item.PlaytimeRecords.push_back(record);
  cache.SaveAntiAddictionCacheData(item, path);
  EXPECT_EQ(
      cache.LoadAntiAddictionCacheDataByUid("42", path)->PlaytimeRecords.at(0).HasReportedTimes,
      60);
  EXPECT_TRUE(runtime.Logged("[MT]SaveAntiAddictionCacheData success"));

  // Spaces and "!" are outside the base64 alphabet, so this content cannot be decoded. The load
  // must answer with an empty optional and not throw.
  std::ofstream(FileUtil::HostPath(path), std::ios::trunc) << "not base64 at all!";
  EXPECT_FALSE(cache.LoadAntiAddictionCacheData(path));
  // The new uid makes the outcome visible: one entry, "7", means that the save began with an empty
  // dictionary and nothing of "42" was carried over.
  item.Uid = "7";
  cache.SaveAntiAddictionCacheData(item, path);
  const auto dict = cache.LoadAntiAddictionCacheData(path);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->Datas.size(), 1u);
  EXPECT_TRUE(dict->Datas.Find("7"));
}

TEST(RealNameCacheManagerTest, TheCalendarCopyIsPlainCompactJsonAndANullCalendarWritesNothing) {
  realname_test::RealNameRuntime runtime;
  const auto& cache = RealNameCacheManager::Instance();
  const auto path = PathOf("AntiAddiction", "VacationAndWorkdayConfig.data");
  EXPECT_FALSE(cache.LoadNetHolidayConfigCache(path));
  EXPECT_TRUE(runtime.Logged("NetHolidayConfigCache file not exist"));
  Quillmarsh::RealName::Wrapper::VacationAndWorkdayConfig config;
  config.VacationDays.push_back({1727712000, 7});
  config.WorkingDays = {1727539200, 1728662400};
  cache.SaveNetHolidayConfigCache(path, config);
  const std::string expected =
      R"({"VacationDays":[{"Item1":1727712000,"Item2":7}],"WorkingDays":[1727539200,1728662400]})";
  EXPECT_EQ(FileUtil::ReadFile(path), expected);
  // A null calendar must leave the existing file as it is, neither emptied nor overwritten with
  // "null".
  cache.SaveNetHolidayConfigCache(path, std::nullopt);
  EXPECT_EQ(FileUtil::ReadFile(path), expected);
  EXPECT_EQ(cache.LoadNetHolidayConfigCache(path)->WorkingDays.size(), 2u);

  // This entry lacks Item1 and has an Item2 of 70000, more than 16 bits can hold. The whole
  // calendar then reads as absent and the error is logged.
  std::ofstream(FileUtil::HostPath(path), std::ios::trunc)
      << R"({"VacationDays":[{"Item2":70000}]})";
  EXPECT_FALSE(cache.LoadNetHolidayConfigCache(path));
  EXPECT_TRUE(runtime.Logged("LoadNetHolidayConfigCache error: "));
}

}  // namespace
