#include "sandbox/process/processes.h"

#include <unistd.h>

#include <charconv>
#include <system_error>

#include "platform/files/file_error.h"
#include "platform/files/file_reader.h"

namespace qm::sandbox {

std::vector<pid_t> ProcessesRunningWith(const std::string& argument,
                                        const std::filesystem::path& processes) {
  // The arguments are separated by NUL bytes, the last one ended by one too.
  const std::string whole = '\0' + argument + '\0';
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(processes, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto name = entry->path().filename().string();
    pid_t pid = 0;
    const auto [rest, failure] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (failure != std::errc() || rest != name.data() + name.size() || pid <= 1 ||
        pid == ::getpid()) {
      continue;
    }
    std::string line(1, '\0');
    try {
      const auto bytes = files::ReadFileBytes(entry->path() / "cmdline");
      line.append(bytes.begin(), bytes.end());
    } catch (const files::FileError&) {
      continue;  // gone since the folder was listed, or not ours to read
    }
    if (line.find(whole) != std::string::npos) found.push_back(pid);
  }
  return found;
}

}  // namespace qm::sandbox
