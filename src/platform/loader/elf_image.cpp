#include "platform/loader/elf_image.h"

#include <elf.h>

#include <cstring>
#include <limits>
#include <optional>

#include "platform/loader/module_errors.h"

namespace qm::loader {

namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
constexpr std::string_view kMachineName = "x86-64";
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
constexpr std::string_view kMachineName = "AArch64";
#else
#error "Add this machine's ELF number"
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

std::string_view MachineName(std::uint16_t machine) {
  switch (machine) {
    case EM_386:
      return "x86";
    case EM_X86_64:
      return "x86-64";
    case EM_ARM:
      return "ARM";
    case EM_AARCH64:
      return "AArch64";
    case EM_RISCV:
      return "RISC-V";
    case EM_MIPS:
      return "MIPS";
    default:
      return "another machine";
  }
}

class Reader {
 public:
  Reader(std::span<const std::byte> bytes, std::string_view label) : bytes_(bytes), label_(label) {}

  [[noreturn]] void Fail(const std::string& fault) const {
    throw ModuleLoadError("Module " + std::string(label_) + " " + fault);
  }

  // True when [offset, offset + size) lies within the bytes, without overflow.
  bool Within(std::uint64_t offset, std::uint64_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }

  template <class T>
  T Read(std::uint64_t offset) const {
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  // A NUL-terminated string starting at `offset` and ending before `limit`, or none.
  std::optional<std::string> String(std::uint64_t offset, std::uint64_t limit) const {
    if (limit > bytes_.size() || offset >= limit) return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + offset);
    const auto* end = static_cast<const char*>(std::memchr(start, '\0', limit - offset));
    if (!end) return std::nullopt;
    return std::string(start, end);
  }

  std::size_t Size() const { return bytes_.size(); }

 private:
  std::span<const std::byte> bytes_;
  std::string_view label_;
};

std::string Bytes(std::uint64_t count) {
  return std::to_string(count) + " bytes";
}

}  // namespace

ElfImage ElfImage::Check(std::span<const std::byte> bytes, std::string_view label,
                         bool readSymbols) {
  const Reader reader(bytes, label);
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
    reader.Fail("is not an ELF image");
  }
  const auto* ident = reinterpret_cast<const unsigned char*>(bytes.data());
  if (ident[EI_CLASS] != ELFCLASS64) {
    reader.Fail(ident[EI_CLASS] == ELFCLASS32 ? "is a 32-bit ELF image; this process loads 64-bit"
                                              : "has an unknown ELF class");
  }
  if (ident[EI_DATA] != kByteOrder) reader.Fail("has the wrong byte order for this machine");
  if (bytes.size() < sizeof(Elf64_Ehdr)) reader.Fail("is cut: its ELF header is incomplete");
  const auto header = reader.Read<Elf64_Ehdr>(0);
  if (header.e_machine != kMachine) {
    reader.Fail("is built for " + std::string(MachineName(header.e_machine)) + " (machine " +
                std::to_string(header.e_machine) + "), not " + std::string(kMachineName));
  }
  if (header.e_type != ET_DYN) {
    reader.Fail("is not a shared object (ELF type " + std::to_string(header.e_type) + ")");
  }
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0) {
    reader.Fail("has no usable program headers");
  }
  const std::uint64_t tableSize = std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (!reader.Within(header.e_phoff, tableSize)) {
    reader.Fail("is cut: its program headers end past its " + Bytes(bytes.size()));
  }

  std::vector<Elf64_Phdr> segments;
  std::optional<Elf64_Phdr> dynamic;
  bool loadable = false;
  for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
    const auto segment = reader.Read<Elf64_Phdr>(header.e_phoff + i * sizeof(Elf64_Phdr));
    // Every segment that holds file bytes must have them all: the loader maps the whole range.
    if (segment.p_filesz > 0 && !reader.Within(segment.p_offset, segment.p_filesz)) {
      reader.Fail("is cut: segment " + std::to_string(i) + " ends at byte " +
                  std::to_string(segment.p_offset + segment.p_filesz) + " of " +
                  Bytes(bytes.size()));
    }
    if (segment.p_type == PT_LOAD) {
      if (segment.p_filesz > segment.p_memsz) {
        reader.Fail("has a segment larger on file than in memory");
      }
      loadable = true;
      segments.push_back(segment);
    }
    if (segment.p_type == PT_DYNAMIC) dynamic = segment;
  }
  if (!loadable) reader.Fail("has no loadable segment");
  if (!dynamic) reader.Fail("has no dynamic section");

  ElfImage image;
  // The dynamic section names the library by an address; the loadable segments map it to bytes.
  auto fileOffset = [&](std::uint64_t address) -> std::optional<std::uint64_t> {
    for (const auto& segment : segments) {
      if (address >= segment.p_vaddr && address - segment.p_vaddr < segment.p_filesz) {
        return segment.p_offset + (address - segment.p_vaddr);
      }
    }
    return std::nullopt;
  };
  std::optional<std::uint64_t> soNameAt;
  std::optional<std::uint64_t> stringsAt;
  std::uint64_t stringsSize = 0;
  for (std::uint64_t at = dynamic->p_offset;
       at + sizeof(Elf64_Dyn) <= dynamic->p_offset + dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
    const auto entry = reader.Read<Elf64_Dyn>(at);
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_SONAME) soNameAt = entry.d_un.d_val;
    if (entry.d_tag == DT_STRTAB) stringsAt = fileOffset(entry.d_un.d_ptr);
    if (entry.d_tag == DT_STRSZ) stringsSize = entry.d_un.d_val;
  }
  if (soNameAt && stringsAt && reader.Within(*stringsAt, stringsSize) && *soNameAt < stringsSize) {
    image.soName_ = reader.String(*stringsAt + *soNameAt, *stringsAt + stringsSize).value_or("");
  }

  // Section headers are not needed to load, but a cut image loses them first, and they hold the
  // symbol table.
  if (header.e_shoff != 0 && header.e_shnum != 0) {
    if (header.e_shentsize != sizeof(Elf64_Shdr)) reader.Fail("has malformed section headers");
    if (!reader.Within(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
      reader.Fail("is cut: its section headers end past its " + Bytes(bytes.size()));
    }
    std::vector<Elf64_Shdr> sections;
    for (std::uint16_t i = 0; i < header.e_shnum; ++i) {
      const auto section = reader.Read<Elf64_Shdr>(header.e_shoff + i * sizeof(Elf64_Shdr));
      if (section.sh_type != SHT_NOBITS && !reader.Within(section.sh_offset, section.sh_size)) {
        reader.Fail("is cut: section " + std::to_string(i) + " ends past its " +
                    Bytes(bytes.size()));
      }
      sections.push_back(section);
    }
    for (const auto& section : sections) {
      if (!readSymbols) break;
      if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
      const auto& strings = sections[section.sh_link];
      const std::uint64_t count = section.sh_size / sizeof(Elf64_Sym);
      for (std::uint64_t i = 0; i < count; ++i) {
        const auto symbol = reader.Read<Elf64_Sym>(section.sh_offset + i * sizeof(Elf64_Sym));
        if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size) continue;
        auto name =
            reader.String(strings.sh_offset + symbol.st_name, strings.sh_offset + strings.sh_size);
        if (name && name->starts_with("_Z")) image.cppSymbols_.push_back(std::move(*name));
      }
    }
  }
  return image;
}

std::string SimpleNameOf(std::string_view fileName) {
  if (const auto slash = fileName.rfind('/'); slash != std::string_view::npos) {
    fileName.remove_prefix(slash + 1);
  }
  const auto so = fileName.find(".so");
  if (so != std::string_view::npos) {
    if (fileName.starts_with("lib") && so > 3) fileName.remove_prefix(3);
    return std::string(fileName.substr(0, fileName.find(".so")));
  }
  return std::string(fileName.substr(0, fileName.find('.')));
}

}  // namespace qm::loader
