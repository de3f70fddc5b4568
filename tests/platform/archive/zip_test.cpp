/*
 * Writes real archives into temporary folders, then reads, unpacks or damages them to check the
 * zip reader and writer, Unzip and the staging folder. WritePackage makes the common archive of
 * three entries, which tests address by index because the archive keeps their order. An archive is
 * opened only after the writer's Commit. ErrorOf turns an expected ArchiveError into a value, so
 * that a test can look at both its kind and its message.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/archive/archive_error.h"
#include "platform/archive/staging_folder.h"
#include "platform/archive/unzip.h"
#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_reader.h"
#include "support/test_runtime.h"

namespace qm::archive {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using namespace std::chrono_literals;

// 31 January 2024, 10:20:00. The classic zip time field counts in steps of two seconds, so even
// seconds, here and in kWhen + 2s, come back exactly.
const std::chrono::sys_seconds kWhen = sys_days{std::chrono::year{2024} / 1 / 31} + 10h + 20min;

ArchiveError ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ArchiveError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  // Reached only when nothing was thrown. The test has already failed by then; this value just
  // lets it go on.
  return ArchiveError(ArchiveErrorKind::Io, "");
}

crypto::Bytes Text(std::string_view text) {
  return {text.begin(), text.end()};
}

// A package: a folder entry, a file from disk and bytes, in this order.
fs::path WritePackage(const testing::TempFolder& folder, ZipWriteOptions options = {}) {
  // A single repeated letter shrinks from 100 KiB to under 1 KiB, by which the reader test tells
  // that the entry was deflated.
  std::string module(100 * 1024, 'm');
  files::ReplaceFile(folder / "source/Assembly.dll.bytes", module);
  const fs::path zip = folder / "code.zip";
  ZipWriter writer(zip, options);
  // The name is given without a slash and is stored as "all/", the form that readers see.
  writer.AddFolder("all", kWhen);
  writer.AddFile("all/Assembly.dll.bytes", folder / "source/Assembly.dll.bytes", kWhen);
  writer.AddBytes("readme.txt", crypto::AsBytes("说明"), kWhen + 2s);
  writer.Commit();
  return zip;
}

TEST(Zip, ReadsEntriesInArchiveOrderFromFileAndMemory) {
  testing::TempFolder folder;
  const fs::path zip = WritePackage(folder);
  std::ifstream stream(zip, std::ios::binary);
  // The same checks run on an archive opened from a path, from memory and from a stream, so the
  // three ways cannot drift apart.
  std::vector<ZipReader> readers;
  readers.push_back(ZipReader::Open(zip));
  readers.push_back(ZipReader::FromMemory(files::ReadFileBytes(zip)));
  readers.push_back(ZipReader::FromStream(stream));
  for (auto& reader : readers) {
    const auto& entries = reader.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "all/");
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "all/Assembly.dll.bytes");
    EXPECT_EQ(entries[1].size, 100u * 1024);
    EXPECT_LT(entries[1].compressedSize, 1024u);  // deflated
    EXPECT_EQ(entries[1].modified, kWhen);
    EXPECT_EQ(entries[2].modified, kWhen + 2s);
    EXPECT_FALSE(entries[2].encrypted);
    EXPECT_EQ(reader.ReadAll(entries[2]), Text("说明"));
    // The index in a found entry is its position in the archive, not among the matches; an unknown
    // name gives an empty result.
    EXPECT_EQ(reader.Find("readme.txt")->index, 2u);
    EXPECT_FALSE(reader.Find("missing"));
  }
}

TEST(Zip, PasswordsBothWays) {
  testing::TempFolder folder;
  const fs::path zip = WritePackage(folder, {.password = "s3cret"});
  auto opened = ZipReader::Open(zip, "s3cret");
  ASSERT_TRUE(opened.Entries()[2].encrypted);
  EXPECT_FALSE(opened.Entries()[0].encrypted);  // folder entries carry no data
  EXPECT_EQ(opened.ReadAll(opened.Entries()[2]), Text("说明"));
  // No password and a wrong one give the same kind of error. Opening succeeds in both cases,
  // because the list of entries is readable without the password; the error comes when data is
  // read.
  for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("wrong")}) {
    auto locked = ZipReader::FromMemory(files::ReadFileBytes(zip), password);
    EXPECT_EQ(ErrorOf([&] { locked.ReadAll(locked.Entries()[1]); }).Kind(),
              ArchiveErrorKind::WrongPassword);
  }
}

TEST(Zip, StreamsThatAreNoArchiveGiveAClearError) {
  std::istringstream garbage("not a zip archive at all");
  EXPECT_EQ(ErrorOf([&] { ZipReader::FromStream(garbage); }).Kind(), ArchiveErrorKind::Damaged);
}

TEST(Unzip, WithoutMadeFoldersAFileNeedsItsFolderEntry) {
  testing::TempFolder folder;
  ZipWriter writer(folder / "loose.zip");
  writer.AddBytes("top.txt", crypto::AsBytes("t"), kWhen);
  // No folder entry is written for "sub", so the unpack has to make that folder or fail.
  writer.AddBytes("sub/inner.txt", crypto::AsBytes("i"), kWhen);
  writer.Commit();
  auto reader = ZipReader::Open(folder / "loose.zip");
  // Entries are unpacked one after the other: top.txt is already on disk when sub/inner.txt fails,
  // and it stays there.
  EXPECT_EQ(ErrorOf([&] { Unzip(reader, folder / "out", {.createFolders = false}); }).Kind(),
            ArchiveErrorKind::Io);
  EXPECT_TRUE(fs::exists(folder / "out/top.txt"));
  EXPECT_FALSE(fs::exists(folder / "out/sub"));
  // The reader can be used again after a failed unpack. The default options make the parent
  // folders that the archive does not list.
  Unzip(reader, folder / "made");
  EXPECT_TRUE(fs::exists(folder / "made/sub/inner.txt"));
}

TEST(Zip, WritesAnEmptyArchive) {
  testing::TempFolder folder;
  // An archive without entries must still become a file that opens, with an empty list.
  ZipWriter(folder / "empty.zip").Commit();
  EXPECT_TRUE(ZipReader::Open(folder / "empty.zip").Entries().empty());
}

// Archives from older tools use the traditional scheme; they must still open.
TEST(Zip, ReadsTraditionallyEncryptedEntries) {
  testing::TempFolder folder;
  int code = 0;
  // Calls libzip directly in order to choose the encryption method for the entry.
  zip_t* archive = zip_open((folder / "old.zip").c_str(), ZIP_CREATE, &code);
  // Static because zip_source_buffer does not copy: libzip reads these bytes only in zip_close.
  // The size passed below leaves out the closing zero, so nine bytes are stored.
  static const char kData[] = "old style";
  const auto index =
      zip_file_add(archive, "a.txt", zip_source_buffer(archive, kData, sizeof kData - 1, 0), 0);
  zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, "pw");
  // libzip writes the file in this call, so the reader cannot open the path any earlier.
  ASSERT_EQ(zip_close(archive), 0);
  auto reader = ZipReader::Open(folder / "old.zip", "pw");
  EXPECT_EQ(reader.ReadAll(reader.Entries()[0]), Text("old style"));
}

TEST(Unzip, StreamsEveryEntryAndReportsEach) {
  testing::TempFolder folder;
  // 8 MiB and 5 bytes, so that unpacking in blocks of a power of two ends with a partial block.
  std::string big(8 * 1024 * 1024 + 5, '\0');
  // The pattern repeats after 8192 bytes, so the data compresses well but is not one constant
  // byte.
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>((i * 131) >> 5);
  {
    ZipWriter writer(folder / "big.zip");
    writer.AddBytes("data/big.bin", crypto::AsBytes(big), kWhen);
    writer.AddFolder("empty", kWhen);
    writer.AddBytes("skip.me", crypto::AsBytes("x"), kWhen);
    writer.Commit();
  }
  auto reader = ZipReader::Open(folder / "big.zip");
  std::vector<std::string> written;
  std::uint64_t compressed = 0;
  // An entry that accept turns down gets no file, and written is not called for it.
  Unzip(reader, folder / "out",
        {.accept = [](const ZipEntry& entry) { return entry.name != "skip.me"; },
         .written =
             [&](const ZipEntry& entry) {
               written.push_back(entry.name);
               compressed += entry.compressedSize;
             }});
  EXPECT_EQ(written, (std::vector<std::string>{"data/big.bin", "empty/"}));
  // The folder entry adds 0 and the skipped entry is not counted, so the sum is the big file's
  // compressed size alone.
  EXPECT_EQ(compressed, reader.Entries()[0].compressedSize);
  const auto unpacked = files::ReadFileBytes(folder / "out/data/big.bin");
  EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), big);
  EXPECT_TRUE(fs::is_directory(folder / "out/empty"));
  EXPECT_FALSE(fs::exists(folder / "out/skip.me"));

  std::stop_source stop;
  // The stop is requested before the unpack begins, so the result does not depend on timing.
  stop.request_stop();
  EXPECT_EQ(ErrorOf([&] { Unzip(reader, folder / "again", {.stop = stop.get_token()}); }).Kind(),
            ArchiveErrorKind::Cancelled);
}

TEST(Unzip, RefusesEntriesThatClimbOutAndNamesThem) {
  testing::TempFolder folder;
  fs::create_directories(folder / "outside");
  fs::create_directories(folder / "out");
  // "link/evil.txt" has no ".." in it, so its name alone looks harmless; only the link on disk
  // leads out of the target.
  fs::create_directory_symlink(folder / "outside", folder / "out/link");
  // In turn: a direct climb, an absolute path, a climb after one step down (a/../../evil.txt comes
  // to ../evil.txt), a backslash as separator, and a way through the link.
  for (const std::string name :
       {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "..\\evil.txt", "link/evil.txt"}) {
    {
      ZipWriter writer(folder / "bad.zip");
      writer.AddBytes("good.txt", crypto::AsBytes("ok"), kWhen);
      writer.AddBytes(name, crypto::AsBytes("evil"), kWhen);
      writer.Commit();
    }
    auto reader = ZipReader::Open(folder / "bad.zip");
    // The writer must store the name as given. If it tidied the name, the refusal below would be
    // tried on a harmless entry.
    ASSERT_EQ(reader.Entries()[1].name, name);
    const auto error = ErrorOf([&] { Unzip(reader, folder / "out"); });
    EXPECT_EQ(error.Kind(), ArchiveErrorKind::UnsafeEntry) << name;
    EXPECT_NE(std::string(error.what()).find("entry \"" + name + "\""), std::string::npos)
        << error.what();
    // These are the places where the names lead: ".." from out is the test folder, and link points
    // to outside.
    EXPECT_FALSE(fs::exists(folder / "evil.txt"));
    EXPECT_FALSE(fs::exists(folder / "outside/evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
  }
}

TEST(Zip, DamagedArchivesGiveAClearError) {
  testing::TempFolder folder;
  const fs::path zip = WritePackage(folder);
  const auto bytes = files::ReadFileBytes(zip);
  // Cut short, garbage, and a file that is not there.
  const crypto::Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  files::ReplaceFile(folder / "cut.zip", cut);
  // The second path is the package's source file, 100 KiB of one letter, which serves as garbage.
  for (const auto& path : {folder / "cut.zip", zip.parent_path() / "source/Assembly.dll.bytes"}) {
    const auto error = ErrorOf([&] { ZipReader::Open(path); });
    EXPECT_EQ(error.Kind(), ArchiveErrorKind::Damaged) << path;
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
  }
  // A missing file is an Io error, so a caller can tell it from an archive that is there but
  // broken.
  EXPECT_EQ(ErrorOf([&] { ZipReader::Open(folder / "none.zip"); }).Kind(), ArchiveErrorKind::Io);
  EXPECT_EQ(ErrorOf([&] { ZipReader::FromMemory(cut); }).Kind(), ArchiveErrorKind::Damaged);
  EXPECT_EQ(ErrorOf([&] { ZipReader::FromMemory({}); }).Kind(), ArchiveErrorKind::Damaged);

  // Sound directory, damaged data: the unpack names the entry.
  auto reader = ZipReader::Open(zip);
  const auto& entry = reader.Entries()[1];
  // A local header takes 30 bytes and the name: 34 for "all/" and 52 for "all/Assembly.dll.bytes".
  // Without extra fields the module's data thus starts at byte 86.
  crypto::Bytes spoiled = bytes;
  // Byte 100 lies in the module's compressed data, after the first two local headers.
  for (std::size_t i = 100; i < 108; ++i)
    spoiled[i] ^= 0xA5;
  // Opening still works, because the directory at the end is untouched; the damage shows only when
  // the data is unpacked.
  auto damaged = ZipReader::FromMemory(spoiled);
  const auto error = ErrorOf([&] { Unzip(damaged, folder / "out"); });
  EXPECT_EQ(error.Kind(), ArchiveErrorKind::Damaged);
  EXPECT_NE(std::string(error.what()).find("entry \"" + entry.name + "\""), std::string::npos)
      << error.what();
}

TEST(StagingFolder, ReplacesTheTargetOnlyOnCommit) {
  testing::TempFolder folder;
  const fs::path target = folder / "hotfix/124/all";
  files::ReplaceFile(target / "old.bytes", "old");
  {
    auto staging = StagingFolder::For(target);
    files::ReplaceFile(staging.Path() / "half.bytes", "half");
    // A sibling of the target lies in the same parent folder, so the finished folder can take the
    // target's place by a rename.
    EXPECT_EQ(staging.Path().parent_path(), target.parent_path());
  }  // dropped: a failed unpack
  // Leaving the block without Commit drops the half-filled folder and does not touch the target.
  EXPECT_TRUE(fs::exists(target / "old.bytes"));
  // A staging folder left by a crash is cleared by the next one.
  fs::create_directories(target.parent_path() / ".all.staging-leftover/x");
  auto staging = StagingFolder::For(target);
  // For itself clears the leftover, before anything is committed.
  EXPECT_FALSE(fs::exists(target.parent_path() / ".all.staging-leftover"));
  files::ReplaceFile(staging.Path() / "new.bytes", "new");
  staging.Commit();
  EXPECT_EQ(files::ReadFileText(target / "new.bytes"), "new");
  // Commit replaces the target as a whole. Files that only the old one had do not survive in the
  // new one.
  EXPECT_FALSE(fs::exists(target / "old.bytes"));
  std::size_t siblings = 0;
  for ([[maybe_unused]] const auto& item : fs::directory_iterator(target.parent_path()))
    ++siblings;
  // Only "all" remains: neither the staging folder nor a copy of the old target is left beside it.
  EXPECT_EQ(siblings, 1u);
  // Into a target that does not exist yet.
  auto fresh = StagingFolder::For(folder / "new/all");
  files::ReplaceFile(fresh.Path() / "a", "a");
  fresh.Commit();
  EXPECT_EQ(files::ReadFileText(folder / "new/all/a"), "a");
}

}  // namespace
}  // namespace qm::archive
