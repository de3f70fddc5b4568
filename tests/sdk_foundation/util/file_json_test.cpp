/*
 * Checks file access by device path, JSON saving and loading, plain and enciphered, and numbered
 * save slots, all on a test runtime. Device paths go through FileUtil, JsonUtil reads and writes
 * files in turn, and SerializedData keeps one current value and slot above that. Streaming assets
 * are read-only to the code under test, so the fixture puts them in place through the host's own
 * file system. Refused writes show up as log lines and unchanged files rather than exceptions. The
 * slot test is one long sequence in which each step relies on the slot chosen before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/device_port.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_extensions.h"
#include "sdk_foundation/util/json_util.h"
#include "sdk_foundation/util/serialized_data.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Util {
namespace {

namespace fs = std::filesystem;
namespace json = qm::json;

// The name given to the fields also decides the save file: "Game.Save" becomes "game.save.data" in
// the slot test.
struct Note {
  std::string text;
  int count = 0;
  static constexpr auto kFields =
      json::Fields(json::Optional("text", &Note::text), json::Optional("count", &Note::count))
          .Named("Game.Save");
};

// Has a field list like the others, but the flag makes JsonUtil refuse to write it.
struct Secret {
  std::string value;
  static constexpr bool kSerializable = false;
  static constexpr auto kFields = json::Fields(json::Optional("value", &Secret::value));
};

// Abstract, so a reader cannot create one by itself and needs a type name in the JSON to pick a
// record.
struct Shape {
  virtual ~Shape() = default;
  virtual int Corners() const = 0;
};
// Its name is what "$type" is matched against, once the type is registered for the interface.
struct Circle : Shape {
  int radius = 0;
  int Corners() const override { return 0; }
  static constexpr auto kFields =
      json::Fields(json::Optional("radius", &Circle::radius)).Named("Game.Circle");
};
struct Drawing {
  std::shared_ptr<Shape> shape;
  static constexpr auto kFields = json::Fields(json::Optional("shape", &Drawing::shape));
};

class FileJsonTest : public ::testing::Test {
 protected:
  FileJsonTest() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    qm::Settings::Install(runtime_.Get(), settings);
  }

  // Gives a device path, not a host path; direct use of the host's file system has to go through
  // ToHost first.
  static std::string Persistent(const std::string& name) {
    return qm::engine::PersistentDataPath() + "/" + name;
  }
  static std::string Streaming(const std::string& name) {
    return qm::engine::StreamingAssetsPath() + "/" + name;
  }
  // Writes straight to the host folder, since FileUtil refuses this target. The stream is a
  // temporary that closes at the end of its statement, so the text is on disk before the test
  // reads it. Only the folder itself is created, so the name must not contain a subfolder.
  static void PutAsset(const std::string& name, const std::string& text) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    fs::create_directories(folder);
    std::ofstream(folder / name) << text;
  }

  qm::testing::TestRuntime runtime_;
};

TEST_F(FileJsonTest, ReadsStreamingAssetsAndRefusesToWriteThem) {
  PutAsset("a.txt", "\xEF\xBB\xBFpacked");
  EXPECT_TRUE(FileUtil::Exists(Streaming("a.txt")));
  // The three-byte UTF-8 mark at the start of the asset is not part of the text read back.
  EXPECT_EQ(FileUtil::ReadFile(Streaming("a.txt")), "packed");
  EXPECT_FALSE(FileUtil::Exists(Streaming("none.txt")));
  // An absent streaming asset reads as empty text, while an absent file below the persistent path
  // throws.
  EXPECT_EQ(FileUtil::ReadFile(Streaming("none.txt")), "");

  FileUtil::WriteFile(Streaming("a.txt"), "changed");
  EXPECT_TRUE(runtime_.Logged("Error: 无法在非编辑器平台中向streamingAssetsPath写入数据"));
  EXPECT_EQ(FileUtil::ReadFile(Streaming("a.txt")), "packed");

  EXPECT_THROW(FileUtil::ReadFile(Persistent("none.txt")), FileNotFoundError);
  // The folder "sub" does not exist yet; the write creates it.
  FileUtil::WriteFile(Persistent("sub/b.txt"), "written");
  EXPECT_EQ(FileUtil::ReadFile(Persistent("sub/b.txt")), "written");
  FileUtil::WriteFile(Persistent("abc.txt"), "abc");
  // Upper case here, unlike the lower-case digest of CryptUtil::GetMD5.
  EXPECT_EQ(FileUtil::GetMD5HashFromFile(Persistent("abc.txt")),
            "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(FileUtil::GetMD5HashFromFile(Persistent("none.txt")), "");
}

TEST_F(FileJsonTest, WriteByteOnlyBelowThePersistentPath) {
  const std::uint8_t bytes[] = {1, 2, 3};
  FileUtil::WriteByte(Persistent("x.bin"), bytes);
  EXPECT_EQ(FileUtil::ReadByte(Persistent("x.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
  // The internal files directory is not below the persistent data path on a phone.
  const auto internal = qm::files::DeviceFiles::Current().FilesPath() + "/x.bin";
  // WriteByte logs and writes nothing for this path, while WriteFile accepts the very same one
  // below.
  FileUtil::WriteByte(internal, bytes);
  EXPECT_TRUE(runtime_.Logged("Error: 无法在非编辑器平台中向persistentDataPath以外的路径写入数据"));
  EXPECT_FALSE(FileUtil::Exists(internal));
  FileUtil::WriteFile(internal, "text");
  EXPECT_TRUE(FileUtil::Exists(internal));
}

// The same judgement as every writer's: where the path resolves, not how it begins.
TEST_F(FileJsonTest, WritesAreJudgedWhereThePathResolves) {
  auto& device = qm::files::DeviceFiles::Current();
  PutAsset("a.txt", "packed");
  fs::create_directories(device.ToHost(Persistent("")));
  fs::create_directories(device.ToHost(device.FilesPath()));
  // A link inside the writable files directory that leads into the assets: the path begins in an
  // allowed place and ends in a read-only one.
  fs::create_directory_symlink(device.StreamingAssetsFolder(),
                               device.ToHost(device.FilesPath() + "/assets"));
  const std::uint8_t bytes[] = {1};
  // Both begin with the persistent path and climb out of it. The second lands in a sibling whose
  // name merely starts like "files", which a bare prefix comparison could let through.
  for (const auto& climb : {Persistent("../x.bin"), Persistent("../files2/x.bin")}) {
    FileUtil::WriteByte(climb, bytes);
    EXPECT_FALSE(FileUtil::Exists(climb)) << climb;
  }
  const auto package = device.PackageName();
  // Two other ways to the same asset, through the install folder and through the link; reading it
  // by its streaming path shows whether either write got there.
  for (const auto& packed :
       {"/data/app/" + package + "/assets/a.txt", device.FilesPath() + "/assets/a.txt"}) {
    FileUtil::WriteFile(packed, "changed");
    EXPECT_EQ(FileUtil::ReadFile(Streaming("a.txt")), "packed") << packed;
  }
}

TEST_F(FileJsonTest, InternalPathFallsBackWithoutAnActivity) {
  // Without an activity to ask, the persistent data path is returned and the failure is logged,
  // not thrown.
  EXPECT_EQ(FileUtil::InternalPersistentPath(), qm::engine::PersistentDataPath());
  EXPECT_TRUE(runtime_.Logged("Error: InternalPersistentPath"));
}

TEST_F(FileJsonTest, JsonIsIndentedAndLoadsReportEmptyFiles) {
  EXPECT_EQ(JsonUtil::ToJson(Note{"a", 2}, false), "{\n  \"text\": \"a\",\n  \"count\": 2\n}");
  // Refusal gives empty text and a log line, so a caller has to tell that apart from real JSON.
  EXPECT_EQ(JsonUtil::ToJson(Secret{"x"}), "");
  EXPECT_TRUE(runtime_.Logged("Error: Serialized Type should be serializable: "));

  FileUtil::WriteFile(Persistent("empty.json"), "");
  // An empty file gives null and a log line, but an absent or malformed one throws. A literal
  // "null" is valid JSON and gives null as well.
  EXPECT_EQ(JsonUtil::LoadJson<Note>(Persistent("empty.json")), std::nullopt);
  EXPECT_TRUE(runtime_.Logged("Error: File content is empty:" + Persistent("empty.json")));
  EXPECT_THROW(JsonUtil::LoadJson<Note>(Persistent("missing.json")), FileNotFoundError);
  FileUtil::WriteFile(Persistent("bad.json"), "{");
  EXPECT_THROW(JsonUtil::LoadJson<Note>(Persistent("bad.json")), json::SyntaxError);
  EXPECT_EQ(JsonUtil::ParseJson<Note>("null"), std::nullopt);
}

TEST_F(FileJsonTest, AnUnserializableValueNeverOverwritesAFile) {
  FileUtil::WriteFile(Persistent("keep.json"), "{\"value\": \"old\"}");
  // The refused value turns into empty text, so saving has to stop before the file is opened or
  // the old content would be lost. The enciphered form needs the same stop, because empty text
  // enciphers to a block that would replace the file.
  JsonUtil::SaveJson(Secret{"new"}, Persistent("keep.json"));
  JsonUtil::SaveJsonWithCrypt(Secret{"new"}, Persistent("keep.json"), "key12345");
  EXPECT_EQ(FileUtil::ReadFile(Persistent("keep.json")), "{\"value\": \"old\"}");
}

TEST_F(FileJsonTest, EncipheredFilesRoundTripAndNeverThrow) {
  const auto path = Persistent("note.bytes");
  JsonUtil::SaveJsonWithCrypt(Note{"hi", 3}, path, "key12345");
  const auto loaded = JsonUtil::LoadJsonWithCrypt<Note>(path, "key12345");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->text, "hi");
  EXPECT_EQ(loaded->count, 3);

  // A missing file is silent in the typed form and logged in the free one.
  runtime_.ClearLines();
  // The lines were cleared just before, so an empty log proves that this call itself was silent.
  EXPECT_EQ(JsonUtil::LoadJsonWithCrypt<Note>(Persistent("none.bytes"), "key12345"), std::nullopt);
  EXPECT_TRUE(runtime_.Lines().empty());
  EXPECT_EQ(JsonUtil::LoadJsonWithCrypt(Persistent("none.bytes"), "key12345"), std::nullopt);
  EXPECT_FALSE(runtime_.Lines().empty());

  runtime_.ClearLines();
  EXPECT_EQ(JsonUtil::LoadJsonWithCrypt<Note>(path, "otherkey"), std::nullopt);
  EXPECT_TRUE(runtime_.Logged("密钥错误,数据包解密失败."));

  // Deciphers correctly but holds cut-off JSON. LoadJson would throw a syntax error for such text;
  // the enciphered form returns null.
  FileUtil::WriteFile(path, EncryptHandler::Encrypt(std::string("[1,"), "key12345"));
  EXPECT_EQ(JsonUtil::LoadJsonWithCrypt<Note>(path, "key12345"), std::nullopt);
}

TEST_F(FileJsonTest, TypeNamesPickOnlyRegisteredRecords) {
  // Has to come before the parse: the registration ties the name "Game.Circle" to this interface.
  JsonReadSettings::Current().RegisterType<Shape, Circle>();
  const auto drawing =
      JsonUtil::ParseJson<Drawing>(R"({"shape": {"$type": "Game.Circle", "radius": 4}})");
  // Asserted rather than expected, because the next line dereferences both.
  ASSERT_TRUE(drawing && drawing->shape);
  // The cast to a reference throws if another type was created, so it checks the type along with
  // the radius.
  EXPECT_EQ(dynamic_cast<Circle&>(*drawing->shape).radius, 4);
  // A name that is not registered for the interface is a read error, never a type looked up.
  EXPECT_THROW(JsonUtil::ParseJson<Drawing>(R"({"shape": {"$type": "Game.Square", "side": 1}})"),
               json::ShapeError);
}

TEST_F(FileJsonTest, IsValidJsonWantsAnObjectOrArray) {
  EXPECT_TRUE(Extension::JsonExtensions::IsValidJson("  [1, 2] "));
  EXPECT_TRUE(Extension::JsonExtensions::IsValidJson("{\"a\": {}}"));
  // Valid JSON, but a bare string at the top level does not count. The next case has the right
  // brackets and fails because the content is parsed too.
  EXPECT_FALSE(Extension::JsonExtensions::IsValidJson("\"text\""));
  EXPECT_FALSE(Extension::JsonExtensions::IsValidJson("{not json}"));
  EXPECT_FALSE(Extension::JsonExtensions::IsValidJson("   "));
}

TEST_F(FileJsonTest, SerializedDataSlots) {
  using Data = SerializedData<Note>;
  // Index -1 is the slot without a number; other indexes go between the name and ".data", as 2
  // does in "game.save2.data".
  EXPECT_EQ(Data::GetPath(-1), Data::Path());
  EXPECT_TRUE(Data::Path().ends_with("/game.save.data"));
  EXPECT_TRUE(Data::GetPath(2).ends_with("/game.save2.data"));

  // Nothing stored yet: a new default, logged.
  EXPECT_EQ(Data::data().count, 0);
  EXPECT_TRUE(runtime_.Logged("Error: Load Data Save Fail, Create New. "));
  Data::data().count = 7;
  Data::Save();
  // Load also makes slot 1 the target of later saves, even though it has no file yet, so the 5
  // saved below leaves the 7 in the unnumbered slot alone.
  Data::Load(1);
  EXPECT_EQ(Data::data().count, 0) << "a slot that does not load starts afresh";
  Data::data().count = 5;
  Data::Save();
  Data::Load(-1);
  EXPECT_EQ(Data::data().count, 7);

  // A damaged slot of another index must not take over the data loaded before.
  FileUtil::WriteFile(Data::GetPath(3), "{damaged");
  Data::Load(3);
  // A new default, not the 7 still held from the slot loaded before.
  EXPECT_EQ(Data::data().count, 0);
  // Goes to slot 3, the damaged one, so slots 1 and -1 still hold 5 and 7.
  Data::Save();
  EXPECT_EQ(JsonUtil::LoadJson<Note>(Data::GetPath(1))->count, 5);
  EXPECT_EQ(JsonUtil::LoadJson<Note>(Data::GetPath(-1))->count, 7);
}

}  // namespace
}  // namespace ZaraDuz::Util
