// Packs a game module into a hot-fix package and prints its description:
//
//   qm-packager --module libgame.so --version-code 124 --out packages
//               [--resources DIR] [--zip code.zip] [--name Assembly-Orvane.dll.bytes]
//               [--cdn https://gw.corp.test/cdn]
//
// writes packages/124/code.zip and packages/124/description.json. Status 2 for a bad option.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/text/numbers.h"
#include "sandbox/packager/module_packer.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "qm-packager: " << problem
            << "\nusage: qm-packager --module FILE --version-code N --out DIR [--resources DIR]"
               " [--zip NAME] [--name NAME] [--cdn BASE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qm::sandbox::PackOptions options;
  bool haveVersion = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage("missing value after " + std::string(option));
    const std::string value = argv[++i];
    if (option == "--module") {
      options.module = value;
    } else if (option == "--version-code") {
      const auto code = qm::text::ParseInt32(value);
      if (!code) return Usage("--version-code takes a number, not \"" + value + "\"");
      options.versionCode = *code;
      haveVersion = true;
    } else if (option == "--out") {
      options.outputFolder = value;
    } else if (option == "--resources") {
      options.resources = value;
    } else if (option == "--zip") {
      options.zipName = value;
    } else if (option == "--name") {
      options.moduleName = value;
    } else if (option == "--cdn") {
      options.cdnBase = value;
    } else {
      return Usage("unknown option " + std::string(option));
    }
  }
  if (options.module.empty() || !haveVersion || options.outputFolder.empty()) {
    return Usage("--module, --version-code and --out are required");
  }
  try {
    const auto result = qm::sandbox::PackModule(options);
    const std::string description = result.Json();
    std::ofstream(result.zip.parent_path() / "description.json") << description << "\n";
    std::cout << description << "\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
