#pragma once

// A fresh folder beside a target folder, to fill and then put in the target's place in one step:
// a reader of the target sees the old contents or the new, never a half-written mix. Dropping it
// without `Commit` removes it. One staging folder per target at a time; blocking.
// Any thread; one thread uses a staging folder at a time.
//
//   auto staging = StagingFolder::For(outputPath);
//   Unzip(archive, staging.Path());
//   staging.Commit();

#include <filesystem>

namespace qm::archive {

class StagingFolder {
 public:
  // Creates the empty sibling ".<name>.staging-<random>"; staging folders left by an earlier
  // run that ended early are removed first. Throws `ArchiveError` of kind `Io`.
  static StagingFolder For(const std::filesystem::path& target);

  ~StagingFolder();
  StagingFolder(StagingFolder&& other) noexcept;
  StagingFolder& operator=(StagingFolder&&) = delete;
  StagingFolder(const StagingFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  const std::filesystem::path& Target() const { return target_; }

  // Puts the staging folder in the target's place and removes the old target. Throws
  // `ArchiveError` of kind `Io`; the target is then unchanged.
  void Commit();

 private:
  StagingFolder(std::filesystem::path target, std::filesystem::path path);
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool committed_ = false;
};

}  // namespace qm::archive
