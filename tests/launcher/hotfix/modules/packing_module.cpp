// A game module that packs an archive item by item through the library's zip helper, as a game
// backs up its own files. It links no library: the test executable exports the helper's symbols,
// as libquillmarsh.so does for a real module.
#include <filesystem>

#include "launcher/hotfix/zip_helper.h"

// "save.txt" of `folder` at the top, and its folder "shots" below "backup/".
extern "C" __attribute__((visibility("default"))) bool GamePackSaves(const char* folder,
                                                                     const char* archive) {
  using Builtin::Common::ZipHelper;
  const std::filesystem::path root(folder);
  ZipHelper::ZipOutputStream stream(archive, "game key");
  return ZipHelper::ZipFile(root / "save.txt", "", stream) &&
         ZipHelper::ZipDirectory(root / "shots", "backup", stream) && stream.Finish();
}
