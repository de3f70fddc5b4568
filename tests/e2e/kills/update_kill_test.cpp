// The host as a process, killed with SIGKILL at chosen moments of an update and started again on
// the same phone: every next start reaches the newer module's entry, and at no moment does the
// package folder offer a module that is not whole.
//
// The normal run takes a handful of kill points. QM_E2E_LONG=1 takes many more, at random delays
// after each line of the start-up road and from the start, and kills chains of starts in a row;
// QM_E2E_SEED=N repeats the random choices of an earlier run (the seed is printed).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "kill_points.h"
#include "support/test_runtime.h"

// The thread-sanitizer build has no host.
#ifdef QM_E2E_HOST

namespace qm::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const std::string kEntry = "[Orvane] Main(";
const std::string kModuleFile = "Assembly-Orvane.dll.bytes";
const std::string kUpdate = std::string("Update ") + QM_E2E_UPDATE_VERSION;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsMarkerName(const std::string& name) {
  if (name.size() != 32) return false;
  for (const char c : name) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The phone's hot-fix folder: "<files>/hotfix/<app version>/<package version>/...".
class PhoneFolder {
 public:
  explicit PhoneFolder(fs::path device) : device_(std::move(device)) {}
  ~PhoneFolder() {
    std::error_code error;
    fs::remove_all(device_, error);
    fs::remove_all(fs::path(device_.string() + "-gateway"), error);
  }

  const fs::path& Device() const { return device_; }
  fs::path Hotfix() const { return device_ / "data/data/com.quillmarsh.sample/files/hotfix"; }

  // The package version folders there are.
  std::vector<fs::path> Packages() const {
    std::vector<fs::path> packages;
    std::error_code error;
    for (fs::directory_iterator app(Hotfix(), error), end; !error && app != end; ++app) {
      if (!app->is_directory()) continue;
      for (fs::directory_iterator package(app->path(), error); !error && package != end;
           ++package) {
        if (package->is_directory()) packages.push_back(package->path());
      }
    }
    return packages;
  }

  // What is wrong with the package folders at any moment, even right after a kill: an "all"
  // that is not the whole newer module, or a marker without a whole "all" beside it.
  std::string Damage() const {
    const std::string module = ReadBytes(QM_E2E_UPDATE_MODULE);
    std::string damage;
    for (const auto& package : Packages()) {
      const auto all = package / "all";
      bool wholeAll = false;
      if (fs::exists(all)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(all))
          names.push_back(fs::relative(entry.path(), all).string());
        wholeAll = names == std::vector<std::string>{kModuleFile} &&
                   ReadBytes(all / kModuleFile) == module;
        if (!wholeAll) damage += all.string() + " is not the whole module; ";
      }
      for (const auto& entry : fs::directory_iterator(package)) {
        if (IsMarkerName(entry.path().filename().string()) && !wholeAll)
          damage += "marker " + entry.path().string() + " without a whole \"all\"; ";
      }
    }
    return damage;
  }

  // What is wrong once a start has entered the module: the one package, with its marker and
  // "all", and nothing half-done left beside them.
  std::string Unsettled() const {
    std::string wrong = Damage();
    const auto packages = Packages();
    if (packages.size() != 1) return wrong + std::to_string(packages.size()) + " packages; ";
    bool marker = false;
    for (const auto& entry : fs::recursive_directory_iterator(packages[0])) {
      const auto name = entry.path().filename().string();
      marker = marker || IsMarkerName(name);
      if (name.ends_with(".temp") || name.find(".staging-") != std::string::npos ||
          name.ends_with(".zip"))
        wrong += "left over: " + entry.path().string() + "; ";
    }
    if (!marker) wrong += "no marker; ";
    return wrong;
  }

 private:
  fs::path device_;
};

std::vector<std::string> HostArguments(const PhoneFolder& phone) {
  // The time limit only bounds a host that hangs; every run here is killed long before.
  return {"--headless", "--quit-after", "120", "--device", phone.Device().string()};
}

class UpdateKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = KillSeed();
    random_.seed(seed_);
    std::printf("kill seed %u (QM_E2E_SEED=%u repeats it)\n", seed_, seed_);
  }

  // One start killed at `point`; true when the kill came before the host ended by itself.
  bool StartAndKill(const PhoneFolder& phone, const KillPoint& point) {
    ChildProcess host(QM_E2E_HOST, HostArguments(phone));
    if (!point.after.empty()) {
      // A phone that holds the package skips the download and the unpack: the entry ends the
      // wait, and the kill then lands in the game.
      if (host.WaitForAny({point.after, kEntry}, milliseconds(60'000)) < 0) {
        ADD_FAILURE() << point.Describe() << ": neither the line nor the entry came\n"
                      << host.Tail();
        return false;
      }
    }
    host.ReadFor(point.delay);
    const bool running = host.Running();
    host.Kill();
    return running;
  }

  // The next start: it enters the newer module, and leaves the package settled.
  void RestartReachesTheModule(const PhoneFolder& phone, const std::string& context) {
    ChildProcess host(QM_E2E_HOST, HostArguments(phone));
    ASSERT_TRUE(host.WaitForLine(kEntry, milliseconds(60'000)))
        << context << ": no entry after the restart\n"
        << host.Tail();
    EXPECT_NE(host.LineWith(kEntry).find(kUpdate), std::string::npos)
        << context << ": " << host.LineWith(kEntry);
    host.Kill();
    EXPECT_EQ(phone.Unsettled(), "") << context;
  }

  void Run(const std::vector<KillPoint>& points) {
    TempFolder scratch;
    int fresh = 0;
    std::unique_ptr<PhoneFolder> phone;
    for (const auto& point : points) {
      if (!phone || point.freshPhone)
        phone = std::make_unique<PhoneFolder>(scratch / ("phone-" + std::to_string(fresh++)));
      const auto context = point.Describe();
      for (int kill = 0; kill < point.chain; ++kill) {
        StartAndKill(*phone, point);
        EXPECT_EQ(phone->Damage(), "") << context << ", kill " << kill + 1;
      }
      RestartReachesTheModule(*phone, context);
      if (HasFatalFailure()) return;
    }
  }

  std::vector<KillPoint> RandomPoints(int count) {
    std::vector<KillPoint> points;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(kRoadLines.size()));
    std::uniform_int_distribution<int> chain(1, 3);
    std::bernoulli_distribution fresh(0.5);
    for (int i = 0; i < count; ++i) {
      const int line = pick(random_);
      KillPoint point;
      if (line < static_cast<int>(kRoadLines.size())) {
        point.after = kRoadLines[static_cast<std::size_t>(line)].text;
        point.delay = microseconds(std::uniform_int_distribution<int>(
            0, kRoadLines[static_cast<std::size_t>(line)].spreadMicroseconds)(random_));
      } else {
        // From the process's start: its loading, the runtime's making, the first frames.
        point.delay = microseconds(std::uniform_int_distribution<int>(0, 1'500'000)(random_));
      }
      point.freshPhone = fresh(random_);
      point.chain = chain(random_);
      points.push_back(point);
    }
    return points;
  }

  unsigned seed_ = 0;
  std::mt19937 random_;
};

TEST_F(UpdateKillTest, EveryKillOfAnUpdateIsFollowedByAStartThatEntersTheWholeNewerModule) {
  // On a fresh phone: in the download, between the download and the unpack, in the unpack,
  // after it and in the load; on a phone that holds the package: while the kept package loads,
  // and after the entry.
  Run({
      {.after = "--> Builtin.Runtime.FsmNode.FsmDownload", .freshPhone = true},
      {.after = "will download", .delay = microseconds(40'000), .freshPhone = true},
      {.after = "--> Builtin.Runtime.FsmNode.FsmUnZip", .freshPhone = true},
      {.after = "[FsmUnZip] zipPath:", .delay = microseconds(4'000), .freshPhone = true},
      {.after = "解压完成", .freshPhone = true},
      {.after = "LoadFromPath", .freshPhone = false},
      {.after = kEntry, .freshPhone = false},
      {.after = "", .delay = microseconds(300'000), .freshPhone = true, .chain = 2},
  });
}

TEST_F(UpdateKillTest, RandomKillsThroughTheRoad) {
  if (!LongRun()) GTEST_SKIP() << "QM_E2E_LONG=1 runs the random kill points";
  Run(RandomPoints(KillCount(60)));
}

}  // namespace
}  // namespace qm::testing

#endif  // QM_E2E_HOST
