/*
 * Turns the command line into a `HostOptions`, checks that the JSON files it names can be read as
 * objects, and creates the device and screenshot folders. CLI11 first fills the fields and some
 * local strings; files and folders are looked at only after the whole line has parsed, so a help
 * request or a mistyped option leaves the disk alone.
 */
#include "host/host_options.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace qm::host {
namespace {

// Reads `file` as a JSON object; the message names the option and the file.
void CheckJsonObject(const std::string& option, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(option + ": cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error(option + ": cannot read " + file.string());
  // With exceptions off, bad text comes back as a discarded value, an empty file included. `[1]`
  // is valid JSON, so it passes here and fails the object check.
  const auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded())
    throw std::runtime_error(option + ": " + file.string() + " is not valid JSON");
  if (!parsed.is_object())
    throw std::runtime_error(option + ": " + file.string() + " is not a JSON object");
}

}  // namespace

HostOptions ParseHostOptions(int argc, const char* const* argv) {
  HostOptions options;
  CLI::App app("The Quillmarsh desktop host: the simulated phone, its windows and the sample game.",
               "quillmarsh-host");
  std::string device;
  std::string settings;
  std::string screenshots;
  // A negative number stands for "not given". The option's own check refuses negative input, so 0
  // remains a real value: quit at the first check.
  double quitAfter = -1;
  app.add_option("--device", device, "the simulated phone's storage, kept between runs");
  app.add_option(
      "--distro", options.distro,
      "global (default), china or vietnam, or the path of a JSON distribution configuration");
  app.add_option("--settings", settings, "JSON whose keys replace the sandbox's settings");
  app.add_flag("--headless", options.headless, "no window and no tour; frames at 60 Hz");
  app.add_flag("--tour", options.tour, "plays the sample game unattended, one line per step");
  app.add_option("--screenshots", screenshots,
                 "writes a PNG of every screen that the tour reaches");
  app.add_option("--quit-after", quitAfter, "quits in good order after this many seconds")
      ->check(CLI::NonNegativeNumber);
  try {
    // `CallForHelp` derives from `ParseError`, so its handler has to stay first or help would be
    // reported as an error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    options.help = true;
    options.helpText = app.help();
    return options;
  } catch (const CLI::ParseError& error) {
    std::string message = error.what();
    if (auto newline = message.find('\n'); newline != std::string::npos) message.resize(newline);
    throw std::runtime_error(message);
  }

  if (!device.empty()) {
    options.device = device;
    std::error_code code;
    if (std::filesystem::exists(options.device, code) &&
        !std::filesystem::is_directory(options.device, code)) {
      throw std::runtime_error("--device: " + device + " is not a folder");
    }
    // Does nothing when the folder is already there. Without `--device` the path stays empty and
    // `RunHost` picks the folder.
    std::filesystem::create_directories(options.device, code);
    if (code) throw std::runtime_error("--device: cannot create " + device + ": " + code.message());
  }
  bool known = false;
  for (const char* name : kDistroNames)
    known = known || options.distro == name;
  if (!known) {
    const std::filesystem::path file = options.distro;
    // A missing `x.json` goes on to `CheckJsonObject` and is reported as unreadable; a missing
    // `chna` is reported here as an unknown name. A file that exists needs no .json extension.
    if (file.extension() != ".json" && !std::filesystem::exists(file)) {
      throw std::runtime_error("--distro: \"" + options.distro +
                               "\" is neither global, china, vietnam nor a readable file");
    }
    CheckJsonObject("--distro", file);
    options.distroFile = file;
  }
  if (!settings.empty()) {
    // The content is parsed only to refuse a bad file early; what is kept is the path.
    CheckJsonObject("--settings", settings);
    options.settings = settings;
  }
  if (!screenshots.empty()) {
    options.screenshots = screenshots;
    std::error_code code;
    std::filesystem::create_directories(*options.screenshots, code);
    if (code || !std::filesystem::is_directory(*options.screenshots)) {
      throw std::runtime_error("--screenshots: cannot create the folder " + screenshots);
    }
  }
  if (quitAfter >= 0) options.quitAfter = quitAfter;
  return options;
}

}  // namespace qm::host
