// The sandbox's publishing road: the packer makes a package of a real module, the gateway
// describes and serves it over TLS, and the download and unpack states put it in place for
// offline play to load.

#include <set>

#include "hotfix_fixture.h"
#include "launcher/framework/singleton_creator.h"
#include "launcher/framework/state_machine.h"
#include "launcher/hotfix/fsm_download.h"
#include "launcher/hotfix/fsm_unzip.h"
#include "launcher/hotfix/loader.h"
#include "launcher/hotfix/path_helper.h"
#include "platform/engine/web_request.h"
#include "platform/json/parser.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/packager/module_packer.h"

namespace Builtin::testing {
namespace {

class PackagePublishingTest : public HotfixTest {
 protected:
  PackagePublishingTest() {
    qm::sandbox::PackOptions pack;
    pack.module = QM_HOTFIX_GAME_MODULE;
    pack.versionCode = 124;
    pack.outputFolder = folder / "packages";
    packed = qm::sandbox::PackModule(pack);
    qm::sandbox::Gateway::Options options;
    options.packageFolder = folder / "packages";
    gateway = qm::sandbox::Gateway::Start(options);
    gateway->FillSettings(settings);
  }

  qm::testing::TempFolder folder;
  qm::sandbox::PackResult packed;
};

TEST_F(PackagePublishingTest, ThePackersDescriptionMatchesWhatTheGatewayPublishes) {
  const auto& file = packed.description.configs.at(0).files.at(0);
  EXPECT_EQ(file.originName, "code.zip");
  EXPECT_EQ(file.size, static_cast<std::int64_t>(fs::file_size(packed.zip)));
  EXPECT_EQ(packed.md5.size(), 32u);
  EXPECT_TRUE(fs::exists(folder / "packages/124/code.zip"));
  const auto json = qm::json::Parse(packed.Json());
  EXPECT_EQ(json.AsObject().At("md5").AsString(), packed.md5);

  // The configurator carries the description as a string, under "Hotfix".
  auto request = qm::engine::WebRequest::Get(gateway->BaseUrl() + "/Configurator/Configurations");
  request->SendBlocking();
  ASSERT_EQ(request->Error(), "");
  const auto reply = qm::json::Parse(request->Text());
  const auto configurations = qm::json::Parse(reply.AsObject().At("configurations").AsString());
  auto published = qm::json::FromValue<Common::HotfixData>(configurations.AsObject().At("Hotfix"));
  ASSERT_EQ(published.configs.size(), 1u);
  const auto& served = published.configs[0].files.at(0);
  EXPECT_EQ(published.configs[0].versionCode, 124);
  EXPECT_EQ(published.configs[0].type, "all");
  EXPECT_EQ(served.md5, packed.md5);
  EXPECT_EQ(served.size, file.size);
  EXPECT_EQ(served.cdn, "https://gw.corp.test/cdn/124/code.zip");

  // Downloaded, checked and unpacked over TLS; then the module loads from its place.
  Runtime::Global::Current().hotfixData = std::make_shared<Common::HotfixData>(published);
  Common::Framework::StateMachine machine;
  machine.AddNode<Runtime::FsmNode::FsmDownload>();
  machine.AddNode<Runtime::FsmNode::FsmUnZip>();
  machine.Run("Builtin.Runtime.FsmNode.FsmDownload");
  // Offline play is not part of this folder: the machine stays in `FsmUnZip` once it is done.
  ASSERT_TRUE(FramesUntil([&] {
    machine.Update();
    return runtime.Logged("解压完成:") || runtime.Logged("Download error");
  }));
  EXPECT_FALSE(runtime.Logged("Download error"));
  const std::string path = Common::PathHelper::GetScriptLatestPath("Assembly-Orvane");
  EXPECT_EQ(path, Package(124) + "/all/Assembly-Orvane.dll.bytes");
  std::shared_ptr<qm::loader::Module> module;
  Common::Framework::SingletonCreator::StartRoutine(Runtime::Util::Loader::LoadFromPath(
      path, [&](std::shared_ptr<qm::loader::Module> m) { module = std::move(m); }));
  ASSERT_TRUE(FramesUntil([&] { return module != nullptr; }));
  EXPECT_NO_THROW(module->FindEntry());
  EXPECT_EQ(gateway->RequestsTo("/cdn/124/code.zip").size(), 1u);
}

}  // namespace
}  // namespace Builtin::testing

namespace Builtin::testing {
namespace {

TEST(PackagePublishing, AMissingPackageFolderPublishesNothing) {
  qm::sandbox::Gateway::Options options;
  options.packageFolder = "/nonexistent/packages";
  const auto gateway = qm::sandbox::Gateway::Start(options);
  EXPECT_EQ(gateway->Document("configurations", "{}"), "{}");
}

}  // namespace
}  // namespace Builtin::testing
