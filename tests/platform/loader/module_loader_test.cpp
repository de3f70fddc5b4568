/*
 * Loads small fixture libraries from memory and checks how they are opened, found by name and
 * refused. The bytes of a fixture go to LoadFromBytes, or to Prepare and then Open; the resulting
 * Module gives out symbols and the entry function. The fixtures export plain C functions that
 * report their own state, so a test can see which copy of a library it has called. Broken images
 * are made by editing the bytes of a good one, which keeps the rest of the image valid.
 */
#include "platform/loader/module_loader.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/errors.h"
#include "platform/loader/module_errors.h"
#include "support/test_runtime.h"

namespace qm::loader {
namespace {

using Bytes = std::vector<std::byte>;

Bytes ReadModule(const std::string& fixture) {
  const auto path = std::string(QM_TEST_MODULES) + "/libFixture-" + fixture + ".so";
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(chars.empty()) << path;
  Bytes bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// Calls an exported function that takes no arguments. The cast is unchecked, so T must be exactly
// the return type that the fixture declares, and the name must be that of an extern "C" function,
// as it is looked up unmangled.
template <class T>
T Call(const Module& module, const char* name) {
  auto* symbol = module.FindSymbol(name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<T (*)()>(symbol)();
}

TEST(ModuleLoaderTest, LoadsFromBytesRunsTheEntryAndKeepsEachCopyApart) {
  testing::TestRuntime runtime;
  const auto bytes = ReadModule("entry");
  auto first = ModuleLoader::Current().LoadFromBytes(bytes, "Assembly-Orvane.dll.bytes");
  // The simple name comes from the image, not from the label passed with the bytes; the label is
  // what Origin() and the error texts show.
  EXPECT_EQ(first->SimpleName(), "Fixture-entry");
  // The fixture counts in the constructor of a static object, so 1 means that loading ran the
  // initialisers once, before any entry was called.
  EXPECT_EQ(Call<int>(*first, "FixtureConstructed"), 1);
  EXPECT_STREQ(Call<const char*>(*first, "FixtureLastMode"), "never called");
  // Without names, FindEntry looks for HotfixEntry::Main(const char*).
  first->FindEntry()("EditorSimulateMode");
  EXPECT_STREQ(Call<const char*>(*first, "FixtureLastMode"), "EditorSimulateMode");

  // A second load of the same bytes is a module of its own: its descriptor has a new number, so
  // the dynamic loader cannot mistake it for the first.
  auto second = ModuleLoader::Current().LoadFromBytes(bytes, "again");
  EXPECT_NE(second->Handle(), first->Handle());
  EXPECT_STREQ(Call<const char*>(*second, "FixtureLastMode"), "never called");
  second->FindEntry({.typeName = "game::Boot", .methodName = "Run"})("x");
  EXPECT_STREQ(Call<const char*>(*second, "FixtureLastMode"), "Boot x");
  EXPECT_STREQ(Call<const char*>(*first, "FixtureLastMode"), "EditorSimulateMode");
}

// Prepared on one thread, opened on another; an image opens once, and one dropped unopened
// gives its memory file back.
TEST(ModuleLoaderTest, APreparedImageOpensOnceWhereverItWasPrepared) {
  const auto bytes = ReadModule("entry");
  std::shared_ptr<PreparedModule> prepared;
  // The join comes before the first read of prepared, so the write made on the other thread is
  // visible here.
  std::thread([&] { prepared = ModuleLoader::Prepare(bytes, "prepared.bytes"); }).join();
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->SimpleName(), "Fixture-entry");
  ModuleLoader loader;
  auto module = loader.Open(*prepared);
  EXPECT_EQ(module->Origin(), "prepared.bytes");
  EXPECT_EQ(Call<int>(*module, "FixtureConstructed"), 1);
  EXPECT_THROW(loader.Open(*prepared), ModuleLoadError);

  // Counts the open descriptors of the process. The one that the directory iterator itself holds
  // is in both counts and so cancels out.
  const auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = openFiles();
  // The reset drops the image without opening it; a descriptor left behind would make the second
  // count one higher.
  ModuleLoader::Prepare(bytes, "dropped.bytes").reset();
  EXPECT_EQ(openFiles(), before);
}

TEST(ModuleLoaderTest, FindsTheFirstModuleInTheProcessOfASimpleName) {
  // Declared outside the block so that the module outlives the loader that loaded it, and its
  // handle can be compared afterwards.
  std::shared_ptr<Module> first;
  {
    ModuleLoader loader;
    // Holds as long as no other test in this process loads the "found" fixture, because lookups
    // reach beyond a single loader.
    EXPECT_EQ(loader.FindLoaded("Fixture-found"), nullptr);
    first = loader.LoadFromBytes(ReadModule("found"), "first");
    auto second = loader.LoadFromBytes(ReadModule("found"), "second");
    EXPECT_EQ(loader.FindLoaded("Fixture-found"), first);
    EXPECT_EQ(loader.FindLoaded("Nothing-here"), nullptr);
    // Linked into the process, not loaded here: libc.so.6 goes by "c".
    auto libc = loader.FindLoaded("c");
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(libc->FindSymbol("strlen"), nullptr);
  }
  // A later loader (a restarted runtime) still finds what an earlier one loaded.
  ModuleLoader later;
  auto found = later.FindLoaded("Fixture-found");
  ASSERT_NE(found, nullptr);
  // Compares handles, not Module pointers: what must match is the library in the process,
  // whichever object stands for it.
  EXPECT_EQ(found->Handle(), first->Handle());
  EXPECT_NO_THROW(found->FindEntry());
}

TEST(ModuleLoaderTest, ImagesThatCannotLoadGiveClearErrorsAndNeverFault) {
  const auto good = ReadModule("entry");
  // Overwrites one 16-bit field in a copy of the good image. Both e_machine and e_type have that
  // width in an ELF64 header.
  auto patched = [&](std::size_t offset, std::uint16_t value) {
    auto bytes = good;
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
  };
  auto cut = [](Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  // Without section headers only the segment check stands between a cut image and SIGBUS.
  auto noSections = good;
  Elf64_Ehdr header;
  std::memcpy(&header, noSections.data(), sizeof header);
  header.e_shoff = 0;
  header.e_shnum = 0;
  std::memcpy(noSections.data(), &header, sizeof header);
  std::size_t segmentsEnd = 0;
  // Finds where the file content of the loadable segments ends. A last segment at offset 0x2000
  // with 0x300 bytes in the file gives 0x2300, and the case below keeps one byte less, so that
  // segment is no longer whole.
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, good.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) {
      segmentsEnd = std::max<std::size_t>(segmentsEnd, segment.p_offset + segment.p_filesz);
    }
  }

  struct Case {
    std::string name;
    Bytes bytes;
    std::string fault;
  };
  // The other of the two machines the library is built for: the image's own one loads.
  std::uint16_t ownMachine = 0;
  // Read from the fixture itself, so the foreign machine is chosen correctly on either
  // architecture.
  std::memcpy(&ownMachine, good.data() + offsetof(Elf64_Ehdr, e_machine), sizeof ownMachine);
  const bool onArm = ownMachine == EM_AARCH64;
  const Bytes garbage(4096, std::byte{0x5a});
  auto thirtyTwo = good;
  thirtyTwo[EI_CLASS] = std::byte{ELFCLASS32};
  // The short cuts step through the layout: 40 bytes is less than the 64-byte ELF header, and 64 +
  // 8 bytes holds that header but not one 56-byte program header.
  const Case cases[] = {
      {"empty", {}, "is not an ELF image"},
      {"garbage", garbage, "is not an ELF image"},
      {"header only", cut(good, 40), "ELF header is incomplete"},
      {"no program headers", cut(good, sizeof(Elf64_Ehdr) + 8), "program headers"},
      {"half", cut(good, good.size() / 2), "is cut"},
      {"one byte short", cut(good, good.size() - 1), "is cut"},
      {"last segment cut, no sections", cut(noSections, segmentsEnd - 1), "is cut: segment"},
      {"foreign machine", patched(offsetof(Elf64_Ehdr, e_machine), onArm ? EM_X86_64 : EM_AARCH64),
       onArm ? "is built for x86-64" : "is built for AArch64"},
      {"32-bit", thirtyTwo, "32-bit"},
      {"executable", patched(offsetof(Elf64_Ehdr, e_type), ET_EXEC), "is not a shared object"},
  };
  ModuleLoader loader;
  for (const auto& c : cases) {
    try {
      loader.LoadFromBytes(c.bytes, "bad.bytes");
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const ModuleLoadError& error) {
      const std::string message = error.what();
      // The message must name the module by its label as well as the reason, so a log line is
      // enough to tell which image was refused.
      EXPECT_NE(message.find("Module bad.bytes"), std::string::npos) << c.name << ": " << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << c.name << ": " << message;
    }
  }
  EXPECT_EQ(loader.FindLoaded("bad"), nullptr);
}

TEST(ModuleLoaderTest, EntryLookupTellsAMissingTypeFromAMissingMethod) {
  ModuleLoader loader;
  auto noType = loader.LoadFromBytes(ReadModule("no_type"), "no-type");
  EXPECT_FALSE(noType->HasType("HotfixEntry"));
  EXPECT_THROW(noType->FindEntry(), MissingTypeError);

  // `HotfixEntry::Main(int)` is there, but a Main of another shape is never taken for the entry.
  auto noMethod = loader.LoadFromBytes(ReadModule("no_method"), "no-method");
  // The class counts as present through its other functions, so the error must speak of the method
  // and not of the type.
  EXPECT_TRUE(noMethod->HasType("HotfixEntry"));
  try {
    noMethod->FindEntry();
    FAIL() << "found an entry";
  } catch (const MissingMethodError& error) {
    EXPECT_NE(std::string(error.what()).find("HotfixEntry::Main(const char*)"), std::string::npos);
  }
  // Start takes a const char*, the shape an entry needs, so the same module does yield an entry
  // when asked by name.
  EXPECT_NO_THROW(noMethod->FindEntry({.typeName = "HotfixEntry", .methodName = "Start"}));
  EXPECT_THROW(noMethod->FindEntry({.typeName = "Missing", .methodName = "Start"}),
               MissingTypeError);
}

TEST(EntryNamesTest, MangledNamesComeFromTheTwoNames) {
  // Itanium C++ mangling puts the length before each name: HotfixEntry has 11 letters and Main 4,
  // then E closes the nested name and PKc stands for const char*. A scope in the type name adds a
  // part, so game::Boot gives 4game4Boot.
  EXPECT_EQ(MangledEntryName({}), "_ZN11HotfixEntry4MainEPKc");
  EXPECT_EQ(MangledEntryName({.typeName = "game::Boot", .methodName = "Run"}),
            "_ZN4game4Boot3RunEPKc");
  // An empty type, a space, a leading digit and an empty last scope: none of them is a C++
  // identifier, so no symbol name is built.
  for (const auto& bad : {EntryNames{"", "Main"}, EntryNames{"Hotfix Entry", "Main"},
                          EntryNames{"HotfixEntry", "1Main"}, EntryNames{"a::", "Main"}}) {
    EXPECT_THROW(MangledEntryName(bad), ArgumentError) << bad.typeName << "::" << bad.methodName;
  }
}

}  // namespace
}  // namespace qm::loader
