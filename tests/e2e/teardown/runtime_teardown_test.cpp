// The app in-process on the sandbox's phone, its runtime ended at many points of the start-up
// road: before the first frame, at frame counts through it, and at the frames right after each
// of its steps (the module being loaded, the game entered). The frames that reach a point wait
// for the work of other threads, so that the road reaches it in the same frames on any machine;
// the frames after it do not, and leave what they start (a download, an unpack) under way when
// the runtime ends. Each end must finish within a bounded real time; the sanitizers of the build
// check the rest (no crash, no race, and at exit no leak).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/base/runtime.h"
#include "platform/files/device_files.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/consent_stand_in.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/distributions/sample_distributions.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "support/engine_fixture.h"
#include "support/outside_work.h"

namespace qm::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEntry = "[Orvane] Main(";

// Where a runtime is ended: `frames` frames after `line` was logged (after the start when empty).
struct EndPoint {
  std::string line;
  int frames = 0;
  std::string Describe() const {
    return std::to_string(frames) + " frames after " + (line.empty() ? "the start" : line);
  }
};

// The sandbox's phone around one runtime: the stand-ins of the Android side and the web view,
// the desk's settings pointing at the gateway, and the app's streaming assets. The stand-ins
// outlive the runtime, as an embedder's Java side does.
class Phone {
 public:
  Phone(const sandbox::Gateway& gateway, const fs::path& device)
      : runtime_(std::make_unique<EngineRuntime>(device)) {
    auto& runtime = runtime_->Get();
    bridge_ = &static_cast<sandbox::FakeJavaBridge&>(
        runtime.Set<java::JavaBridge>(std::make_unique<sandbox::FakeJavaBridge>()));
    Settings settings;
    settings.configKey = "qmdesk";
    settings.cipherIv = "qmdeskiv";
    settings.messageKey = "quillmarsh-desk1";
    settings.orderCacheKey = "qmorders";
    settings.realNameCacheKey = "qmrealname-desk";
    gateway.FillSettings(settings);
    settings.releaseUrl = gateway.BaseUrl();
    settings.consoleUrl = gateway.BaseUrl();
    activity_ = std::make_unique<sandbox::AgentStandIn>(
        *bridge_, sandbox::AgentStandIn::Options{
                      .agentTypes = {"GoogleAccount", "GooglePlayPay", "GooglePlaySpecial"}});
    device_ = std::make_unique<sandbox::DeviceStandIn>(
        *bridge_,
        sandbox::DeviceStandIn::Options{.makeActivity = false, .packageName = settings.packageId});
    packages_ = std::make_unique<sandbox::PackageManagerStandIn>(
        *bridge_, sandbox::PackageManagerStandIn::Options{.packageName = settings.packageId,
                                                          .versionName = settings.versionName});
    consent_ = std::make_unique<sandbox::ConsentStandIn>(*bridge_);
    runtime.Set<ports::WebViewPort>(std::make_unique<sandbox::WebViewStandIn>());
    app::Install(runtime, {.settings = settings, .resources = SourceFolder() / "resources"});
    const auto assets = files::DeviceFiles::Current().StreamingAssetsFolder();
    fs::create_directories(assets);
    fs::copy_file(QM_TEARDOWN_BUILTIN_MODULE, assets / "Assembly-Orvane.dll.bytes",
                  fs::copy_options::overwrite_existing);
    sandbox::InstallDistribution("global");
  }

  EngineRuntime& Runtime() { return *runtime_; }

  void Start() {
    app::Start(runtime_->Get());
    activity_->AnnounceAgents();
  }

  // One frame with the work of other threads held during it and ended after it, so that how
  // many frames the road takes never depends on the machine; false when that work would not end.
  bool SettledFrame() { return qm::testing::SettledFrame(*runtime_); }
  // One frame whose work is left under way on the other threads.
  void Frame() { runtime_->Frame(); }

  // Ends the runtime; the real time it took.
  std::chrono::steady_clock::duration End() {
    const auto start = std::chrono::steady_clock::now();
    runtime_.reset();
    return std::chrono::steady_clock::now() - start;
  }

 private:
  std::unique_ptr<sandbox::AgentStandIn> activity_;
  std::unique_ptr<sandbox::DeviceStandIn> device_;
  std::unique_ptr<sandbox::PackageManagerStandIn> packages_;
  std::unique_ptr<sandbox::ConsentStandIn> consent_;
  sandbox::FakeJavaBridge* bridge_ = nullptr;
  std::unique_ptr<EngineRuntime> runtime_;
};

class RuntimeTeardownTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sandbox::Gateway::Options options;
    options.packageFolder = QM_TEARDOWN_CDN;
    gateway_ = sandbox::Gateway::Start(std::move(options));
  }
  static void TearDownTestSuite() {
    gateway_->Stop();
    gateway_.reset();
  }

  // Runs the app on `device` until `point`, then ends its runtime. False when the road never
  // reached the point's line.
  static bool EndAt(const fs::path& device, const EndPoint& point, bool start = true) {
    Phone phone(*gateway_, device);
    bool reached = point.line.empty();
    if (start) {
      phone.Start();
      constexpr int kFrameLimit = 3000;
      for (int frame = 0; !reached && frame < kFrameLimit && phone.SettledFrame(); ++frame)
        reached = phone.Runtime().Logged(point.line);
      for (int frame = 0; reached && frame < point.frames; ++frame)
        phone.Frame();
    }
    const auto took = phone.End();
    // Far beyond any ending: one that hangs on a thread or waits out a time-out reaches it.
    EXPECT_LT(took, kOutsideWorkLimit) << point.Describe();
    return reached;
  }

  // One for the suite: it outlives every runtime's requests, as a server does.
  static inline std::shared_ptr<sandbox::Gateway> gateway_;
};

TEST_F(RuntimeTeardownTest, EndsAtFrameCountsThroughTheRoadOnAFreshPhone) {
  TempFolder scratch;
  int phone = 0;
  EXPECT_TRUE(EndAt(scratch / "phone-unstarted", {}, /*start=*/false));
  for (const int frames : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144}) {
    SCOPED_TRACE(frames);
    EXPECT_TRUE(
        EndAt(scratch / ("phone-" + std::to_string(phone++)), {.line = "", .frames = frames}));
  }
}

TEST_F(RuntimeTeardownTest, EndsRightAfterEachStepOfTheRoad) {
  // The download and the unpack run on other threads: the frames after their lines end the
  // runtime while the work those frames started is under way.
  const std::vector<std::string> lines = {
      "--> Builtin.Runtime.FsmNode.FsmInit",
      "--> Builtin.Runtime.FsmNode.FsmGetConfig",
      "--> Builtin.Runtime.FsmNode.FsmDownload",
      "will download",
      "--> Builtin.Runtime.FsmNode.FsmUnZip",
      "[FsmUnZip] zipPath:",
      "解压完成",
      "LoadFromPath",
      kEntry,
  };
  TempFolder scratch;
  int phone = 0;
  for (const auto& line : lines) {
    for (const int frames : {0, 1, 3}) {
      const EndPoint point{.line = line, .frames = frames};
      SCOPED_TRACE(point.Describe());
      EXPECT_TRUE(EndAt(scratch / ("phone-" + std::to_string(phone++)), point));
    }
  }
}

TEST_F(RuntimeTeardownTest, EndsThroughTheWarmStartOfAPhoneThatHoldsThePackage) {
  TempFolder scratch;
  const auto device = scratch / "phone";
  ASSERT_TRUE(EndAt(device, {.line = kEntry, .frames = 2}));
  for (const auto& line : {std::string("--> Builtin.Runtime.FsmNode.FsmCleanCache"),
                           std::string("LoadFromPath"), kEntry}) {
    const EndPoint point{.line = line, .frames = 0};
    SCOPED_TRACE(point.Describe());
    EXPECT_TRUE(EndAt(device, point));
  }
  // Still whole: the next start enters the update.
  Phone phone(*gateway_, device);
  phone.Start();
  for (int frame = 0; frame < 3000 && !phone.Runtime().Logged(kEntry) && phone.SettledFrame();
       ++frame) {
  }
  EXPECT_TRUE(phone.Runtime().Logged(kEntry + "EditorSimulateMode): update"));
  phone.End();
}

}  // namespace
}  // namespace qm::testing
