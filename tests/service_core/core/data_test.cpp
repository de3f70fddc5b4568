#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/device_files.h"
#include "platform/files/file_error.h"
#include "platform/files/preferences.h"
#include "service_core/core/concrete_data_file_agent.h"
#include "service_core/core/concrete_log.h"
#include "service_core/core/json_helper.h"
#include "service_core/core/sdk_cache.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Core::Libs {
namespace {

struct Order {
  std::string id;
  int count = 0;
  static constexpr auto kFields = qm::json::Fields(qm::json::Required("id", &Order::id),
                                                   qm::json::Optional("count", &Order::count));
};

// The wiring the service core does when it is made.
class DataTest : public ::testing::Test {
 protected:
  DataTest() {
    LogHelper::Instance().Init(std::make_shared<ConcreteLog>(), false);
    JsonHelper::Instance().Inject(std::make_shared<ConcreteJson>());
    auto agent = std::make_shared<ConcreteDataFileAgent>();
    DataHelper::Instance().Init(agent, agent, false);
  }

  qm::testing::TestRuntime runtime;
};

TEST_F(DataTest, CacheKeysCarryTheGameIdSoGamesKeepTheirOwnValues) {
  SdkCache first("g1");
  SdkCache second("g2");
  first.SetString("tag", "one");
  second.SetString("tag", "two");
  EXPECT_EQ(first.GetString("tag"), "one");
  EXPECT_EQ(second.GetString("tag"), "two");
  EXPECT_EQ(qm::files::Preferences::Current().GetString("tag#g1"), "one");
  EXPECT_EQ(first.GetString("missing"), "");
  EXPECT_EQ(first.GetString("missing", "d"), "d");
  first.Delete("tag");
  EXPECT_FALSE(qm::files::Preferences::Current().HasKey("tag#g1"));
}

TEST_F(DataTest, UsedAccountsAreStoredOnFirstReadAndStayLoadedAfterDelete) {
  SdkCache cache("g1");
  auto& accounts = cache.UsedAccounts();
  EXPECT_TRUE(accounts.empty());
  EXPECT_EQ(qm::files::Preferences::Current().GetString("UsedAccounts#g1"), "[]");
  accounts.push_back("alice");
  cache.SaveUsedAccounts();
  EXPECT_EQ(qm::files::Preferences::Current().GetString("UsedAccounts#g1"), "[\n  \"alice\"\n]");
  cache.DeleteUsedAccounts();
  EXPECT_FALSE(qm::files::Preferences::Current().HasKey("UsedAccounts#g1"));
  EXPECT_EQ(cache.UsedAccounts(), std::vector<std::string>{"alice"});
  // Another cache object loads what is stored: nothing, so a fresh empty list.
  SdkCache again("g1");
  EXPECT_TRUE(again.UsedAccounts().empty());
}

TEST_F(DataTest, ObjectsAreIndentedJsonAndAnEmptyEntryIsAbsent) {
  SdkCache cache("g1");
  cache.SaveObject("Orders", Order{.id = "o1", .count = 2});
  EXPECT_EQ(qm::files::Preferences::Current().GetString("Orders#g1"),
            "{\n  \"id\": \"o1\",\n  \"count\": 2\n}");
  EXPECT_EQ(cache.GetObject<Order>("Orders")->id, "o1");
  cache.SetString("Empty", "");
  EXPECT_FALSE(cache.GetObject<Order>("Empty").has_value());
  cache.SetString("Broken", "{");
  EXPECT_THROW(cache.GetObject<Order>("Broken"), qm::json::SyntaxError);
  cache.SetLastLoginSuccessAccount("bob");
  EXPECT_EQ(cache.LastLoginSuccessAccount(), "bob");
  qm::files::Preferences::Current().SetString("LastLoginSuccessPassword#g1", "old");
  EXPECT_EQ(cache.LastLoginSuccessPassword(), "old");
  cache.ClearLastLoginSuccessPassword();
  EXPECT_EQ(cache.LastLoginSuccessPassword(), "");
}

TEST_F(DataTest, WritesOutsideTheirPlacesAreRefusedWithALoggedError) {
  auto& device = qm::files::DeviceFiles::Current();
  auto& data = DataHelper::Instance();
  const std::string persistent = device.PersistentDataPath() + "/a/b.bin";
  data.WriteByte(persistent, {1, 2, 3});
  EXPECT_EQ(data.ReadByte(persistent), (std::vector<std::uint8_t>{1, 2, 3}));

  const std::string elsewhere = device.FilesPath() + "/c.bin";
  data.WriteByte(elsewhere, {1});
  EXPECT_FALSE(data.Exists(elsewhere));
  EXPECT_TRUE(runtime.Logged("无法在非编辑器平台中向persistentDataPath以外的路径写入数据"));

  data.WriteFile(device.StreamingAssetsPath() + "/x.txt", "no");
  EXPECT_TRUE(runtime.Logged("无法在非编辑器平台中向streamingAssetsPath写入数据"));

  // Text may go anywhere else.
  data.WriteFile(elsewhere + ".txt", "text");
  EXPECT_EQ(data.ReadFile(elsewhere + ".txt"), "text");
  data.WriteObject(Order{.id = "o2"}, elsewhere + ".json");
  EXPECT_EQ(data.ReadObject<Order>(elsewhere + ".json")->id, "o2");
  data.DeleteFile(elsewhere + ".txt");
  EXPECT_FALSE(data.Exists(elsewhere + ".txt"));
}

// Where a write lands is judged on the path as it resolves: dots, another spelling of the same
// place, and links below the device folder.
TEST_F(DataTest, WritesAreJudgedByWhereThePathResolves) {
  namespace fs = std::filesystem;
  auto& device = qm::files::DeviceFiles::Current();
  auto& data = DataHelper::Instance();
  const std::string persistent = device.PersistentDataPath();
  const std::string package = device.PackageName();
  const auto assets = device.StreamingAssetsFolder();
  fs::create_directories(assets);
  fs::create_directories(device.ToHost(persistent));
  fs::create_directories(device.ToHost(device.FilesPath()));
  fs::create_directory_symlink(device.ToHost(device.FilesPath()),
                               device.ToHost(persistent + "/ln"));
  fs::create_directory_symlink(assets, device.ToHost(device.FilesPath() + "/toassets"));
  struct Case {
    std::string path;
    bool written;
  };
  const Case bytes[] = {
      {persistent + "/../../x.bin", false},
      {persistent + "/a/../../../x.bin", false},
      {persistent + "2/x.bin", false},
      {persistent + "/ln/x.bin", false},
      {"/../../etc/x.bin", false},
      {"file://" + persistent + "/file.bin", true},
      {device.FilesPath() + "/../../../../storage/emulated/0/Android/data/" + package +
           "/files/round.bin",
       true},
  };
  for (const auto& c : bytes) {
    SCOPED_TRACE(c.path);
    data.WriteByte(c.path, {7});
    fs::path host;
    try {
      host = device.ToHost(c.path);
    } catch (const qm::files::PathError&) {
      EXPECT_FALSE(c.written);
      continue;
    }
    EXPECT_EQ(fs::exists(host), c.written);
  }
  EXPECT_FALSE(fs::exists(device.ToHost(device.FilesPath() + "/x.bin")));
  const Case texts[] = {
      {device.StreamingAssetsPath() + "/x.txt", false},
      {"/data/app/" + package + "/assets/y.txt", false},
      {"file:///data/app/" + package + "/assets/sub/z.txt", false},
      {"/data/app/" + package + "/other/../assets/w.txt", false},
      {device.FilesPath() + "/toassets/v.txt", false},
      {"/data/app/" + package + "/assets2/u.txt", true},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.path);
    data.WriteFile(c.path, "text");
    EXPECT_EQ(fs::exists(device.ToHost(c.path)), c.written);
  }
  EXPECT_TRUE(fs::is_empty(assets));
}

TEST_F(DataTest, InternalPathFallsBackToThePersistentPathWithoutJava) {
  EXPECT_EQ(DataHelper::Instance().InternalPersistentPath(),
            qm::files::DeviceFiles::Current().PersistentDataPath());
  EXPECT_TRUE(runtime.Logged("InternalPersistentPath"));
}

TEST_F(DataTest, SecondInitIsRefusedUnlessForced) {
  class CountingAgent : public ConcreteDataFileAgent {
   public:
    bool HasKey(const std::string&) override { return true; }
  };
  auto other = std::make_shared<CountingAgent>();
  DataHelper::Instance().Init(other, other, false);
  EXPECT_FALSE(DataHelper::Instance().HasKey("nothing"));
  EXPECT_EQ(LogHelper::Instance().GetAllLog()->back(),
            "请勿重复设置数据代理，如果需要重置代理，请将force参数改为true强制设置，重复设置数据代"
            "理可能造成当前数据状态丢失");
  DataHelper::Instance().Init(other, other, true);
  EXPECT_TRUE(DataHelper::Instance().HasKey("nothing"));
  // DeleteData wipes every key, also those of others.
  qm::files::Preferences::Current().SetString("someone else's", "x");
  DataHelper::Instance().DeleteData();
  EXPECT_FALSE(qm::files::Preferences::Current().HasKey("someone else's"));
}

TEST(DataHelperTest, FacadeBeforeInitThrows) {
  qm::testing::TestRuntime runtime;
  EXPECT_THROW(DataHelper::Instance().GetString("k"), qm::InvalidOperationError);
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::Libs
