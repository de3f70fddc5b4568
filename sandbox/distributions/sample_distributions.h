#pragma once

// The sample distributions of the desk: "global" (Google Play), "china" (the China mainland
// aggregator, with real-name checks and minors' limits) and "vietnam", kept as plain JSON beside
// this file, plus one project file. When the sandbox starts, `InstallDistribution` enciphers the
// chosen one into the app's streaming assets as "distroConfig.bytes" and "project.bytes", as the
// authoring tool does for a real build.
//
// Main thread, before the game reads its configuration.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace qm::sandbox {

// "global", "china", "vietnam".
std::span<const std::string_view> SampleDistributionNames();
// A sample's plain JSON; none for an unknown name.
std::optional<std::string_view> SampleDistributionText(std::string_view name);
std::string_view SampleProjectText();

// Enciphers `distro` (a sample's name, or the path of a plain JSON distribution file) with the
// settings' configuration key and the sample project with the project key, into
// `streamingAssetsFolder` (a host folder; by default the runtime's streaming-assets folder).
// The document is read as a distribution configuration first, so a bad one throws an error that
// names the file and member (`json::SyntaxError`, `json::ShapeError`); an unreadable file throws
// `files::FileError`; settings without a configuration key or IV throw `InvalidOperationError`.
void InstallDistribution(std::string_view distro,
                         std::optional<std::filesystem::path> streamingAssetsFolder = std::nullopt);

}  // namespace qm::sandbox
