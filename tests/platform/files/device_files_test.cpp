/*
 * Checks how device paths are mapped onto a folder of the host, and the file helpers that this
 * rests on: finding links, testing whether a path is inside a folder, and replacing a file as a
 * whole. The device tests start a runtime first, since the current device files map below its
 * device folder. The rest work in plain temporary folders without a runtime. Paths that leave the
 * device are refused with an exception instead of being cut down to something valid.
 */
#include "platform/files/device_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/file_error.h"
#include "platform/files/file_reader.h"
#include "platform/files/safe_path.h"
#include "platform/settings/settings.h"
#include "platform/text/utf.h"
#include "support/test_runtime.h"

namespace qm::files {
namespace {

namespace fs = std::filesystem;

TEST(DeviceFiles, MapsDevicePathsBelowTheDeviceFolder) {
  testing::TestRuntime runtime;
  auto& device = DeviceFiles::Current();
  const fs::path root = runtime.DeviceFolder();
  EXPECT_EQ(device.FilesPath(), "/data/data/com.quillmarsh.sample/files");
  struct Case {
    std::string device;
    fs::path host;
  };
  // The second case is the one that needs cleaning up: the scheme goes, `x/..` cancels out and the
  // double slash becomes one, which leaves `data/data/y/z`. The last case maps the device's root
  // to the folder itself.
  const Case cases[] = {
      {"/data/data/com.quillmarsh.sample/files/hotfix/a.zip",
       root / "data/data/com.quillmarsh.sample/files/hotfix/a.zip"},
      {"file:///data/data/x/../y//z", root / "data/data/y/z"},
      {device.PersistentDataPath() + "/Privacy/cache.txt",
       root / "storage/emulated/0/Android/data/com.quillmarsh.sample/files/Privacy/cache.txt"},
      {device.StreamingAssetsPath() + "/distroConfig.bytes",
       device.StreamingAssetsFolder() / "distroConfig.bytes"},
      {"/", root},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(device.ToHost(c.device), c.host) << c.device;
    // The round trip compares host paths, because the device path need not come back as it was
    // spelled: `x/../y//z` has lost its detour by then. Streaming paths start with `jar:` and are
    // left out of it.
    if (!c.device.starts_with("jar:")) {
      EXPECT_EQ(device.ToHost(device.ToDevice(c.host)), c.host) << c.device;
    }
  }
}

TEST(DeviceFiles, RefusesPathsThatLeaveTheDevice) {
  testing::TestRuntime runtime;
  auto& device = DeviceFiles::Current();
  // The string with a NUL needs its length of 8 given, or it would end at `/data` and be a valid
  // path. In the next case the escape sequence counts as a folder, so three `..` after two folders
  // climb one level too far.
  for (const std::string& bad : std::vector<std::string>{
           "/..", "/data/../../etc/passwd", "file:///../x", "relative/file",
           device.StreamingAssetsPath() + "/../../../../secret", std::string("/data\0/x", 8),
           "/data/\x1b[2J/../../../x", "\x1b[2J"}) {
    // The message is examined as well as the type, so this is a plain try and catch. A path that
    // is wrongly accepted reaches the failure after the call.
    try {
      device.ToHost(bad);
      ADD_FAILURE() << bad;
    } catch (const PathError& error) {
      // A path with control bytes is not shown: no stray byte reaches the log.
      EXPECT_TRUE(text::IsPrintableText(error.what())) << error.what();
    }
  }
  EXPECT_THROW(device.ToDevice("/etc/passwd"), PathError);
  // A prefix of the streaming path that is not a folder boundary is an ordinary device path.
  EXPECT_FALSE(device.IsStreamingAssetsPath(device.StreamingAssetsPath() + "x/y"));
  EXPECT_THROW(device.SetPackageName("../evil"), ArgumentError);
}

TEST(DeviceFiles, TakesThePackageFromTheSettingsAndChecksIt) {
  testing::TestRuntime runtime;
  Settings settings;
  settings.packageId = "../../escape";
  // Installing the settings does not reject the bad package name. It is refused when a path is
  // built from it, and setting a valid name afterwards puts the same object right.
  Settings::Install(runtime.Get(), settings);
  auto& device = DeviceFiles::Current();
  EXPECT_THROW(device.FilesPath(), ArgumentError);
  device.SetPackageName("com.example.game");
  EXPECT_EQ(device.ToHost(device.FilesPath()),
            runtime.DeviceFolder() / "data/data/com.example.game/files");
}

TEST(SafePath, FindsLinksOnTheWayToATarget) {
  testing::TempFolder root;
  testing::TempFolder elsewhere;
  fs::create_directories(root / "real");
  fs::create_directory_symlink(elsewhere.Path(), root / "link");
  // `new/file` does not exist yet: missing parts of a path are not links, so a target still to be
  // created passes.
  EXPECT_FALSE(PassesThroughLink(root.Path(), root / "real/new/file"));
  EXPECT_TRUE(PassesThroughLink(root.Path(), root / "link/file"));
  EXPECT_TRUE(IsInside(root.Path(), root / "real/../real/x"));
  EXPECT_FALSE(IsInside(root.Path(), root / "../x"));
}

mode_t ModeOf(const fs::path& path) {
  struct stat info{};
  ::stat(path.c_str(), &info);
  // The mask keeps the permission bits and drops those that tell the file's type.
  return info.st_mode & 0777;
}

TEST(AtomicFile, ReplacesWholeAndPrivateOrNotAtAll) {
  testing::TempFolder folder;
  const fs::path target = folder / "sub/state.json";
  // The folder `sub` does not exist before this call, so replacing a file also creates its parent.
  // The mode is then widened to 0644, to show that a later replacement goes back to 0600 and does
  // not copy the old mode.
  ReplaceFile(target, "first");
  ::chmod(target.c_str(), 0644);
  {
    AtomicFile file(target);
    file.Write("half of the new");
    // Not committed: the old file stays and the temporary one goes.
  }
  EXPECT_EQ(ReadFileText(target), "first");
  ReplaceFile(target, "\xEF\xBB\xBFsecond");
  EXPECT_EQ(ReadFileText(target), "second");
  EXPECT_EQ(ModeOf(target), 0600u);
  // A single entry means that neither the abandoned write nor the two finished ones left a
  // temporary file beside the target.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target.parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(AtomicFile, ReportsAFolderInTheWayAndLeavesNoTemporary) {
  testing::TempFolder folder;
  // The child keeps the folder from being empty, so a file cannot be moved into its place and the
  // commit has to fail.
  fs::create_directories(folder / "busy/child");
  AtomicFile file(folder / "busy");
  file.Write("x");
  EXPECT_THROW(file.Commit(), FileError);
  EXPECT_TRUE(fs::is_directory(folder / "busy"));
  EXPECT_THROW(ReadFileBytes(folder / "missing"), FileError);
}

}  // namespace
}  // namespace qm::files
