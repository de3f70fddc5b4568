#pragma once

// What must hold of the sample game's package on a simulated phone, for the kill tests: right
// after any kill, and once a start entered the module. The test target defines
// QM_E2E_UPDATE_MODULE, the newer module that the sandbox publishes.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "host_kill_harness.h"

namespace qm::testing {

inline const std::string kEntry = "[Orvane] Main(";
inline const std::string kModuleFile = "Assembly-Orvane.dll.bytes";

// Whole, in one read: the module is large, and byte-wise reading under the sanitizers takes
// seconds.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline bool IsMarkerName(const std::string& name) {
  if (name.size() != 32) return false;
  for (const char c : name) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The package version folders: "<files>/hotfix/<app version>/<package version>".
inline std::vector<std::filesystem::path> Packages(const PhoneFolder& phone) {
  std::vector<std::filesystem::path> packages;
  std::error_code error;
  for (std::filesystem::directory_iterator app(phone.Files() / "hotfix", error), end;
       !error && app != end; ++app) {
    if (!app->is_directory()) continue;
    for (std::filesystem::directory_iterator package(app->path(), error); !error && package != end;
         ++package) {
      if (package->is_directory()) packages.push_back(package->path());
    }
  }
  return packages;
}

// Right after any kill: an "all" is the whole newer module, and a marker stands only beside one.
inline std::string PackageDamage(const PhoneFolder& phone) {
  const std::string module = ReadBytes(QM_E2E_UPDATE_MODULE);
  std::string damage = DamagedPreferences(phone);
  for (const auto& package : Packages(phone)) {
    const auto all = package / "all";
    bool wholeAll = false;
    if (std::filesystem::exists(all)) {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(all))
        names.push_back(std::filesystem::relative(entry.path(), all).string());
      wholeAll =
          names == std::vector<std::string>{kModuleFile} && ReadBytes(all / kModuleFile) == module;
      if (!wholeAll) damage += all.string() + " is not the whole module; ";
    }
    for (const auto& entry : std::filesystem::directory_iterator(package)) {
      if (IsMarkerName(entry.path().filename().string()) && !wholeAll)
        damage += "marker " + entry.path().string() + " without a whole \"all\"; ";
    }
  }
  return damage;
}

// Once a start entered the module: the one package, marked, and nothing half-done beside it.
inline std::string PackageUnsettled(const PhoneFolder& phone) {
  std::string wrong = PackageDamage(phone);
  const auto packages = Packages(phone);
  if (packages.size() != 1) return wrong + std::to_string(packages.size()) + " packages; ";
  bool marker = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(packages[0])) {
    const auto name = entry.path().filename().string();
    marker = marker || IsMarkerName(name);
    if (name.ends_with(".temp") || name.find(".staging-") != std::string::npos ||
        name.ends_with(".zip"))
      wrong += "left over: " + entry.path().string() + "; ";
  }
  if (!marker) wrong += "no marker; ";
  return wrong;
}

// The module that the settled start loaded: the package's whole "all", never a ".temp" file.
inline std::string LoadedModule(const ChildProcess& host) {
  const auto line = host.LineWith("LoadFromPath url: ");
  if (!line.ends_with("/all/" + kModuleFile)) return "loaded: \"" + line + "\"";
  return "";
}

}  // namespace qm::testing
