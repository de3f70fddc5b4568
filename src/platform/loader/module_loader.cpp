#include "platform/loader/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/runtime.h"
#include "platform/loader/elf_image.h"
#include "platform/loader/module_errors.h"

namespace qm::loader {

namespace {

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

void WriteAll(int fd, std::span<const std::byte> bytes, std::string_view label) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      throw ModuleLoadError(SystemError("Module " + std::string(label) + " could not be written"));
    }
    written += static_cast<std::size_t>(count);
  }
}

// A file of the process mapped read-only, for reading its headers.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status{};
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
      size_ = static_cast<std::size_t>(status.st_size);
      void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      data_ = mapped == MAP_FAILED ? nullptr : mapped;
    }
    ::close(fd);
  }
  ~MappedFile() {
    if (data_) ::munmap(data_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::byte> Bytes() const {
    return data_ ? std::span(static_cast<const std::byte*>(data_), size_)
                 : std::span<const std::byte>();
  }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

int CollectPath(dl_phdr_info* info, std::size_t, void* out) {
  auto& paths = *static_cast<std::vector<std::string>*>(out);
  paths.emplace_back(info->dlpi_name ? info->dlpi_name : "");
  return 0;
}

}  // namespace

ModuleLoader& ModuleLoader::Current() {
  return Slot<ModuleLoader>();
}

PreparedModule::PreparedModule(int fd, std::string simpleName, std::string label,
                               std::vector<std::string> cppSymbols)
    : fd_(fd),
      simpleName_(std::move(simpleName)),
      label_(std::move(label)),
      cppSymbols_(std::move(cppSymbols)) {}

PreparedModule::~PreparedModule() {
  if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<Module> ModuleLoader::LoadFromBytes(std::span<const std::byte> bytes,
                                                    std::string_view label) {
  return Open(*Prepare(bytes, label));
}

std::shared_ptr<PreparedModule> ModuleLoader::Prepare(std::span<const std::byte> bytes,
                                                      std::string_view label) {
  // All checks first: loading runs the module's constructors, and a cut image faults.
  const auto image = ElfImage::Check(bytes, label);
  auto simpleName = SimpleNameOf(image.SoName().empty() ? label : image.SoName());

  const int fd = ::memfd_create(simpleName.empty() ? "module" : simpleName.c_str(), MFD_CLOEXEC);
  if (fd < 0) {
    throw ModuleLoadError(SystemError("Module " + std::string(label) + " has no memory file"));
  }
  auto prepared = std::make_shared<PreparedModule>(fd, std::move(simpleName), std::string(label),
                                                   image.CppSymbols());
  WriteAll(fd, bytes, label);
  return prepared;
}

std::shared_ptr<Module> ModuleLoader::Open(PreparedModule& prepared) {
  if (prepared.fd_ < 0) throw ModuleLoadError("Module " + prepared.label_ + " was opened before");
  const auto path = "/proc/self/fd/" + std::to_string(prepared.fd_);
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    throw ModuleLoadError("Module " + prepared.label_ +
                          " could not be loaded: " + (error ? error : "unknown error"));
  }
  // Loaded: the descriptor stays open for the process's life (see the header), and the module
  // is never closed.
  prepared.fd_ = -1;
  auto module =
      std::make_shared<Module>(std::move(prepared.simpleName_), std::move(prepared.label_), handle,
                               std::move(prepared.cppSymbols_));
  std::lock_guard lock(mutex_);
  modules_[path] = module;
  return module;
}

std::shared_ptr<Module> ModuleLoader::FindLoaded(std::string_view simpleName) {
  // Paths are collected first: the dynamic loader's lock is held during the walk.
  std::vector<std::string> paths;
  ::dl_iterate_phdr(&CollectPath, &paths);
  for (const auto& listed : paths) {
    const bool program = listed.empty();
    const std::string path = program ? "/proc/self/exe" : listed;
    if (path.starts_with("linux-vdso") || path.starts_with("linux-gate")) continue;
    {
      std::lock_guard lock(mutex_);
      if (auto known = modules_.find(path); known != modules_.end()) {
        if (known->second->SimpleName() == simpleName) return known->second;
        continue;
      }
      if (auto named = simpleNames_.find(path); named != simpleNames_.end()) {
        if (named->second != simpleName) continue;
      }
    }
    const MappedFile file(path);
    if (file.Bytes().empty()) continue;
    try {
      const auto image = ElfImage::Check(file.Bytes(), path, /*readSymbols=*/false);
      std::string fileName = path;
      if (program) {
        char target[4096] = {};
        if (::readlink(path.c_str(), target, sizeof target - 1) > 0) fileName = target;
      }
      const auto name = SimpleNameOf(image.SoName().empty() ? fileName : image.SoName());
      {
        std::lock_guard lock(mutex_);
        simpleNames_[path] = name;
      }
      if (name != simpleName) continue;
      void* handle =
          program ? ::dlopen(nullptr, RTLD_NOW) : ::dlopen(listed.c_str(), RTLD_NOW | RTLD_NOLOAD);
      if (!handle) continue;
      auto module = std::make_shared<Module>(name, path, handle,
                                             ElfImage::Check(file.Bytes(), path).CppSymbols());
      std::lock_guard lock(mutex_);
      return modules_.emplace(path, std::move(module)).first->second;
    } catch (const ModuleLoadError&) {
      // Not one we can read (a non-PIE program, say); look on.
    }
  }
  return nullptr;
}

}  // namespace qm::loader
