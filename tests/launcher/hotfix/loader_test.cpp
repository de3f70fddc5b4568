#include "launcher/hotfix/loader.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "hotfix_fixture.h"
#include "launcher/framework/singleton_creator.h"
#include "platform/engine/device_port.h"
#include "platform/http/http_environment.h"

// Each memory file the process makes, by name, with the thread that made it: the loader makes
// one per module image, once the image has been read and checked.
struct MemoryFiles {
  std::mutex mutex;
  std::vector<std::pair<std::string, long>> made;
};
MemoryFiles& Made() {
  static MemoryFiles files;
  return files;
}

extern "C" int memfd_create(const char* name, unsigned int flags) noexcept {
  {
    std::lock_guard lock(Made().mutex);
    Made().made.emplace_back(name, ::syscall(SYS_gettid));
  }
  return static_cast<int>(::syscall(SYS_memfd_create, name, flags));
}

namespace Builtin::testing {
namespace {

using Runtime::Util::Loader;

std::string ReadModule() {
  std::ifstream in(QM_HOTFIX_GAME_MODULE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class LoaderTest : public HotfixTest {
 protected:
  struct Outcome {
    std::shared_ptr<qm::loader::Module> module;
    int failures = 0;
    bool Done() const { return module || failures > 0; }
  };

  // Runs `LoadFromPath` on the singleton driver until one of its callbacks ran.
  std::shared_ptr<Outcome> Load(const std::string& path) {
    auto outcome = std::make_shared<Outcome>();
    Common::Framework::SingletonCreator::StartRoutine(Loader::LoadFromPath(
        path, [outcome](std::shared_ptr<qm::loader::Module> m) { outcome->module = std::move(m); },
        [outcome] { ++outcome->failures; }));
    EXPECT_TRUE(FramesUntil([&] { return outcome->Done(); }));
    return outcome;
  }
};

TEST_F(LoaderTest, LoadsAModuleImageFromTheDeviceAndFindsItsEntry) {
  const std::string path = Package(124) + "/all/Assembly-Orvane.dll.bytes";
  Write(path, ReadModule());
  const auto outcome = Load(path);
  ASSERT_TRUE(outcome->module);
  EXPECT_EQ(outcome->failures, 0);
  EXPECT_TRUE(runtime.Logged("[I] LoadFromPath url: file://" + path));
  outcome->module->FindEntry()("EditorSimulateMode");
  const auto lastMode =
      reinterpret_cast<const char* (*)()>(outcome->module->FindSymbol("GameLastMode"));
  ASSERT_TRUE(lastMode);
  EXPECT_STREQ(lastMode(), "EditorSimulateMode");
}

// The image is read, checked and written to its memory file on a worker; the main thread only
// loads it, so the module's static constructors run there.
TEST_F(LoaderTest, TheFileWorkIsOffTheMainThreadAndTheModuleIsLoadedOnIt) {
  const long mainThread = ::syscall(SYS_gettid);
  const std::string path = Package(124) + "/all/Assembly-Orvane.dll.bytes";
  Write(path, ReadModule());
  {
    std::lock_guard lock(Made().mutex);
    Made().made.clear();
  }
  const auto outcome = Load(path);
  ASSERT_TRUE(outcome->module);
  std::vector<std::pair<std::string, long>> made;
  {
    std::lock_guard lock(Made().mutex);
    made = Made().made;
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].first, outcome->module->SimpleName());
  EXPECT_NE(made[0].second, mainThread);
  const auto constructedOn =
      reinterpret_cast<long (*)()>(outcome->module->FindSymbol("GameConstructedOnThread"));
  ASSERT_TRUE(constructedOn);
  EXPECT_EQ(constructedOn(), mainThread);
}

TEST_F(LoaderTest, FailuresLogTheLoadersLineAndCallTheFailureCallback) {
  auto& server = Server();
  server.Reply("GET", "/StreamingAssets/garbage", 200, "not a module", "application/octet-stream");
  Write(Package(124) + "/all/cut.dll.bytes", ReadModule().substr(0, 2000));
  struct Case {
    std::string name;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"missing file", Package(124) + "/all/none.dll.bytes", "no such file"},
      {"cut image", Package(124) + "/all/cut.dll.bytes", "is cut: segment"},
      {"bytes that are no module", server.Url() + "/StreamingAssets/garbage",
       "is not an ELF image"},
      {"404 on loopback", server.Url() + "/StreamingAssets/none", "fail: HTTP/1.1 404 Not Found"},
      {"plain HTTP elsewhere", "http://dev.example.test/StreamingAssets/m.dll.bytes",
       "code is loaded only from"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.ClearLines();
    const auto outcome = Load(c.path);
    EXPECT_FALSE(outcome->module);
    EXPECT_EQ(outcome->failures, 1);
    const auto url = c.path.starts_with("http") ? c.path : "file://" + c.path;
    EXPECT_EQ(CountLogged("[E] [BuiltinEntry] LoadFromPath request url: " + url + " fail: "), 1);
    EXPECT_GE(CountLogged(c.reason), 1);
  }
  // Nothing was asked of the untrusted host: the server saw only the two loopback requests.
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(LoaderTest, ARedirectToPlainHttpElsewhereIsRefused) {
  auto& server = Server();
  server.Reply("GET", "/code.bin", 200, ReadModule(), "application/octet-stream");
  // "code.example.test" reaches the same server, but by a name that is no loopback.
  auto& environment = runtime.Get().Get<qm::http::HttpEnvironment>();
  environment.SetAddressMap({{"code.example.test:" + std::to_string(server.Port()),
                              "127.0.0.1:" + std::to_string(server.Port())}});
  server.Redirect("/moved",
                  "http://code.example.test:" + std::to_string(server.Port()) + "/code.bin");
  const auto outcome = Load(server.Url() + "/moved");
  EXPECT_FALSE(outcome->module);
  EXPECT_TRUE(runtime.Logged("(redirected to http://code.example.test:"));
  const auto direct = Load(server.Url() + "/code.bin");
  EXPECT_TRUE(direct->module);
}

TEST(LoaderUrls, OnlyLocalLoopbackAndHttpsSourcesMaySupplyCode) {
  const std::pair<const char*, bool> cases[] = {
      {"file:///data/data/app/files/m.dll.bytes", true},
      {"jar:file:///data/app/base.apk!/assets/m.dll.bytes", true},
      {"https://cdn.example.test/m.dll.bytes", true},
      {"http://127.0.0.1:8080/StreamingAssets/m", true},
      {"http://127.1.2.3/StreamingAssets/m", true},
      {"http://localhost/StreamingAssets/m", true},
      {"http://[::1]:9/StreamingAssets/m", true},
      {"http://192.168.1.20/StreamingAssets/m", false},
      {"http://127.0.0.1.example.test/m", false},
      {"http://localhost.example.test/m", false},
      {"ftp://127.0.0.1/m", false},
      {"/data/data/app/files/m", false},
  };
  for (const auto& [url, trusted] : cases) {
    EXPECT_EQ(Loader::IsTrustedCodeUrl(url), trusted) << url;
  }
}

TEST_F(LoaderTest, TheBlockingFormHandsOverTheBytesWithoutFrames) {
  const std::string path = Package(124) + "/all/data.bytes";
  Write(path, "bytes");
  std::vector<std::uint8_t> got;
  int failures = 0;
  Loader::LoadFromPathSync(
      path, [&](std::vector<std::uint8_t> bytes) { got = std::move(bytes); }, [&] { ++failures; });
  EXPECT_EQ(std::string(got.begin(), got.end()), "bytes");
  Loader::LoadFromPathSync(path + ".none", {}, [&] { ++failures; });
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(runtime.Logged("[E] [BuiltinEntry] LoadFromPathSync 请求失败 url: file://" + path +
                             ".none 原因: "));
}

}  // namespace
}  // namespace Builtin::testing
