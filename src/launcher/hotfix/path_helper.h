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
  // the version of the folder used.
  static std::string GetVersionLatestPath(const std::string& fileName, const std::string& dirName,
                                          const std::string& fallbackPath,
                                          std::string& hotfixVersionCode,
                                          std::string specifyVersionCode);

  // Both texts without their dots, as 32-bit integers (0 when they do not parse).
  static int VersionStringCompare(const std::string& a, const std::string& b);
  static std::string ToVersionString(const std::string& a);
};

}  // namespace Builtin::Common
