#pragma once

// Finds the newest module image or resource file among the unpacked packages of this app
// version, falling back to the copy in the streaming assets, and turns paths into URLs for the
// engine's web request. Main thread.

#include <string>

namespace Builtin::Common {

class PathHelper {
 public:
  // "file://" before a path without a scheme; backslashes become "/" in a URL.
  static std::string PathToUrl(std::string path);

  // "<fileName>.<hotfixScriptSuffix>" in the newest package's "all" folder, or in the streaming
  // assets. Raises `Constants` `hotfixScriptVersionCode` to the package used.
  static std::string GetScriptLatestPath(const std::string& fileName,
                                         const std::string& specifyVersionCode = {});
  static std::string GetCsvLatestPath(const std::string& fileName,
                                      const std::string& specifyVersionCode = {});
  // "yoo/DefaultPackage/<fileName>" likewise; raises `hotfixResVersionCode`.
  static std::string GetResLatestPath(const std::string& fileName,
                                      const std::string& specifyVersionCode = {});

  // The common search, from `specifyVersionCode` (empty: the newest folder) down to older
  // package folders; `fallbackPath` when none has the file. `hotfixVersionCode` is raised to
  // the version of the folder used. A folder tree that cannot be listed or looked at is logged
  // with its path and gives `fallbackPath`.
  static std::string GetVersionLatestPath(const std::string& fileName, const std::string& dirName,
                                          const std::string& fallbackPath,
                                          std::string& hotfixVersionCode,
                                          std::string specifyVersionCode);

  // The package folder's name ("124") of a path that the search gave inside a package folder;
  // empty for any other path, such as the streaming assets' copy.
  static std::string PackageVersionOf(const std::string& path);
  // Takes a package whose module does not load out of the search: its folder, marker and all, is
  // moved aside for deletion, so that the next online start downloads and unpacks it afresh. A
  // folder that cannot be moved (logged) is passed over by the search until the process ends.
  static void SetAsideDamagedPackage(const std::string& versionCode);

  // Both texts without their dots, as 32-bit integers (0 when they do not parse).
  static int VersionStringCompare(const std::string& a, const std::string& b);
  static std::string ToVersionString(const std::string& a);
};

}  // namespace Builtin::Common
