#pragma once

// Whole start-ups of the launcher: the first scene with the loading screen's listener and the
// entry object, a record of every loading-screen update and of every call of a game module's
// entry, real game modules and real packages served by the gateway as the content host, and the
// frame loop that keeps the work of other threads out of the frames and waits for it between them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/framework/event_listener.h"
#include "launcher/framework/event_sender.h"
#include "launcher/hotfix/zip_helper.h"
#include "launcher/loading/events.h"
#include "launcher/loading/loading_types.h"
#include "launcher/loading/progress_listener.h"
#include "launcher/states/builtin_entry.h"
#include "launcher/states/register_launcher_types.h"
#include "launcher_fixture.h"
#include "platform/crypto/digest.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/scene.h"
#include "platform/ui/text.h"
#include "support/outside_work.h"

namespace Builtin::testing {

// One call of a module's entry, as the module reported it.
struct EntryCall {
  std::string module;  // "builtin", "package", "throwing", ...
  std::string mode;
  bool hasSdk = false;
  std::string scriptVersionCode;
  std::int64_t frame = 0;
};

// The calls of the current runtime; a runtime slot.
struct EntryCalls {
  std::vector<EntryCall> calls;
};

struct Progress {
  std::string tips;
  float progress = 0;
};

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The image of one of the test's modules.
inline std::string ModuleImage(const std::string& module) {
  if (module == "builtin") return ReadBytes(QM_STATES_MODULE_BUILTIN);
  if (module == "package") return ReadBytes(QM_STATES_MODULE_PACKAGE);
  if (module == "nomethod") return ReadBytes(QM_STATES_MODULE_NOMETHOD);
  if (module == "notype") return ReadBytes(QM_STATES_MODULE_NOTYPE);
  return ReadBytes(QM_STATES_MODULE_THROWING);
}

class StartUpTest : public LauncherTest {
 protected:
  static constexpr const char* kModuleFile = "Assembly-Orvane.dll.bytes";
  static constexpr const char* kCdnPath = "/packages/code.zip";
  static constexpr auto kStep = std::chrono::nanoseconds(15'625'000);  // 1/64 s, exact in binary

  struct Package {
    std::string zip;  // the archive's bytes
    std::string md5;  // upper-case hexadecimal
  };

  // A package archive holding `module`'s image at its root.
  Package MakePackage(const std::string& module) {
    qm::testing::TempFolder folder;
    std::ofstream(folder / kModuleFile, std::ios::binary) << ModuleImage(module);
    const auto zip = folder / "code.zip";
    EXPECT_TRUE(Common::ZipHelper::Zip({folder / kModuleFile}, zip));
    Package package;
    package.zip = ReadBytes(zip);
    package.md5 =
        qm::crypto::HashHex(qm::crypto::DigestKind::Md5, package.zip, qm::crypto::HexCase::Upper);
    return package;
  }

  // The content host serves `package` at `kCdnPath`, and the remote configuration describes it
  // as package `versionCode` of type "all" with the one file "code.zip".
  void Publish(const Package& package, int versionCode = 124) {
    gateway->Override("GET", kCdnPath, [zip = package.zip](const GatewayRequest&) {
      GatewayReply reply;
      reply.body = zip;
      reply.contentType = "application/zip";
      return reply;
    });
    gateway->SetDocument("configurations", Description(package, versionCode));
  }

  static std::string Description(const Package& package, int versionCode = 124,
                                 const std::string& originName = "code.zip") {
    return R"({"Hotfix": {"configs": [{"type": "all", "versionCode": )" +
           std::to_string(versionCode) + R"(, "files": [{"cdn": "https://cdn.corp.test)" +
           kCdnPath + R"(", "md5": ")" + package.md5 + R"(", "size": )" +
           std::to_string(package.zip.size()) + R"(, "originName": ")" + originName + R"("}]}]}})";
  }

  // The fallback module of the streaming assets.
  void ShipBuiltinModule() {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    fs::create_directories(folder);
    std::ofstream(folder / kModuleFile, std::ios::binary) << ModuleImage("builtin");
  }

  // The first scene: the loading screen's listener, then the entry. Records every loading-screen
  // update from the start on.
  void StartApp(bool withLoadingScreen = true) {
    ShipBuiltinModule();
    // As the composition root does: the launcher's types are known, and the download and unpack
    // report to the loading screen.
    Runtime::RegisterLauncherTypes(qm::engine::TypeRegistry::Current());
    Runtime::InstallLoadingProgress();
    progress_ = std::make_shared<std::vector<Progress>>();
    Common::Framework::EventSender::AddListener<Runtime::Events::UpdateProgress>(
        Common::Framework::Listener<Runtime::Events::UpdateProgress>(std::function(
            [record = progress_](const std::shared_ptr<Runtime::Events::UpdateProgress>& message) {
              record->push_back({message->tips, message->progress});
            })));
    runtime().Engine().RegisterScene("launcher", [this, withLoadingScreen](qm::engine::Scene&) {
      if (withLoadingScreen) {
        qm::engine::GameObject::Create("Loading").AddComponent<Runtime::ProgressListener>();
      }
      entry_ = qm::engine::Handle<Runtime::BuiltinEntry>(
          qm::engine::GameObject::Create("BuiltinEntry").AddComponent<Runtime::BuiltinEntry>());
    });
    runtime().Engine().Start("launcher");
  }

  // Frames of `step` until `done`, the work of other threads held during each frame and ended
  // after it, so that only the launcher's own waits take frames. False when `maxFrames` pass
  // first.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000,
                   std::chrono::nanoseconds step = kStep) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      if (!qm::testing::SettledFrame(runtime(), step)) return false;
    }
    return done();
  }
  // `count` frames of the engine's usual length, kept apart from the work of other threads.
  void SettledFrames(int count) { EXPECT_TRUE(qm::testing::SettledFrames(runtime(), count)); }

  std::string CurrentState() const {
    auto* entry = entry_.TryGet();
    return entry && entry->machine() ? entry->machine()->currentNode() : std::string();
  }
  bool In(const std::string& state) const {
    return CurrentState() == "Builtin.Runtime.FsmNode." + state;
  }
  bool Done() const { return In("FsmHotfixDone"); }

  std::vector<EntryCall> Entries() { return runtime().Get().Get<EntryCalls>().calls; }
  const std::vector<Progress>& ProgressSent() const { return *progress_; }

  // The state changes logged so far, "FsmPrepare -> FsmInit" and so on.
  std::vector<std::string> Changes() const {
    std::vector<std::string> changes;
    const std::string prefix = "Log: [I] Builtin.Runtime.FsmNode.";
    for (const auto& line : runtime().Lines()) {
      if (!line.starts_with(prefix)) continue;
      auto text = line.substr(prefix.size());
      const auto arrow = text.find(" --> Builtin.Runtime.FsmNode.");
      if (arrow == std::string::npos) continue;
      changes.push_back(text.substr(0, arrow) + " -> " +
                        text.substr(arrow + std::string(" --> Builtin.Runtime.FsmNode.").size()));
    }
    return changes;
  }

  // The app's files directory F, on the host.
  static fs::path Files() {
    return qm::files::DeviceFiles::Current().ToHost(Common::Constants::persistentDataPath());
  }
  // Every file below F, relative to it.
  static std::set<std::string> FilesBelowF() {
    std::set<std::string> files;
    if (!fs::exists(Files())) return files;
    for (const auto& entry : fs::recursive_directory_iterator(Files())) {
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), Files()).string());
    }
    return files;
  }

  // Whether an active text widget of any scene shows `text`.
  bool Shows(const std::string& text) {
    std::vector<qm::engine::Scene*> scenes = runtime().Engine().LoadedScenes();
    scenes.push_back(&runtime().Engine().KeptScene());
    for (auto* scene : scenes) {
      for (auto* root : scene->Roots()) {
        for (auto* widget : root->GetComponentsInChildren<qm::ui::Text>()) {
          if (widget->GetText() == text) return true;
        }
      }
    }
    return false;
  }

  std::size_t CdnGets() const { return gateway->RequestsTo(kCdnPath).size(); }
  std::size_t ConfigurationGets() const {
    return gateway->RequestsTo("/Configurator/Configurations").size();
  }

 private:
  qm::engine::Handle<Runtime::BuiltinEntry> entry_;
  std::shared_ptr<std::vector<Progress>> progress_ = std::make_shared<std::vector<Progress>>();
};

}  // namespace Builtin::testing
