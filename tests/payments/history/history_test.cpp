#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "payments/history/local_order_module.h"
#include "payments/history/order_history_panel.h"
#include "payments/history/purchase_recorder.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/crypt_util.h"
#include "support/engine_fixture.h"

namespace payments_test {
namespace {

using ZaraDuz::Module::LocalOrderInfo;
using ZaraDuz::Module::LocalOrderModule;
using ZaraDuz::Util::PurchaseRecorder;

// The engine runtime of `EngineRuntime`, on a device folder of the test's choosing.
class PhoneRuntime : public qm::testing::TestRuntime {
 public:
  using TestRuntime::TestRuntime;
  qm::engine::Engine& Engine() { return Get().Get<qm::engine::Engine>(); }
  void Frame(std::chrono::nanoseconds step = qm::testing::EngineRuntime::kFrame) {
    Clock().Advance(step);
    Engine().Frame();
  }
  void Frames(int count, std::chrono::nanoseconds step) {
    for (int i = 0; i < count; ++i)
      Frame(step);
  }
};

// A phone whose files outlive one runtime: `Restart` ends it and makes the next on the folder.
class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() { Start(); }
  void Start() {
    phone_.reset();
    runtime_.reset();
    runtime_ = std::make_unique<PhoneRuntime>(folder_.Path());
    auto& bridge = static_cast<qm::sandbox::FakeJavaBridge&>(
        runtime_->Get().Set<qm::java::JavaBridge>(std::make_unique<qm::sandbox::FakeJavaBridge>()));
    bridge_ = &bridge;
    phone_ =
        std::make_unique<qm::sandbox::AgentStandIn>(bridge, qm::sandbox::AgentStandIn::Options{});
    bridge.DefineClass("com.quillmarsh.sample.MainActivity")
        .Method("getDataDir", [](qm::sandbox::FakeJavaCall& call) {
          auto file = call.bridge.MakeObject("java.io.File");
          call.bridge.Set(file, "path", qm::java::JavaValue("/data/data/com.quillmarsh.sample"));
          return qm::java::JavaValue(file);
        });
    bridge.DefineClass("com.quillmarshsdk.purchaserecorder.PurchaseManager")
        .Static("showInfos", [this](qm::sandbox::FakeJavaCall& call) {
          shown_ = call.args[1].As<std::vector<std::string>>();
          return qm::java::JavaValue();
        });
    qm::Settings settings;
    settings.cipherIv = "12345678";
    qm::Settings::Install(runtime_->Get(), settings);
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    ZaraDuz::Module::RegisterOrderHistoryTypes(qm::engine::TypeRegistry::Current());
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
    runtime_->Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime_->Engine().Start("first");
  }
  std::filesystem::path Host(const std::string& devicePath) {
    return qm::files::DeviceFiles::Current().ToHost(devicePath);
  }
  void Write(const std::string& devicePath, const std::string& text) {
    const auto path = Host(devicePath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static ZaraDuz::Agent::ParamPay Pay(const std::string& id) {
    ZaraDuz::Agent::ParamPay pay;
    pay.orderId = id;
    pay.productId = "gems_" + id;
    return pay;
  }

  qm::testing::TempFolder folder_;
  std::unique_ptr<PhoneRuntime> runtime_;
  qm::sandbox::FakeJavaBridge* bridge_ = nullptr;
  std::unique_ptr<qm::sandbox::AgentStandIn> phone_;
  std::vector<std::string> shown_;
};

constexpr const char* kCurrent = "/data/data/com.quillmarsh.sample/files/historyOrders";
constexpr const char* kOld = "/data/data/com.quillmarsh.sample/historyOrders";

TEST_F(HistoryTest, TheOldFileIsReadUntilTheFirstRestoreWritesTheCurrentOne) {
  Write(kOld, R"({"orders": [{"orderId": "1", "productName": "gems", "timeTick": 0,
                              "isPayed": true, "isPending": false},
                             {"orderId": "2", "productName": "hat", "timeTick": 5,
                              "isPayed": false, "isPending": true}]})");
  auto& module = LocalOrderModule::Instance();
  ASSERT_EQ(module.orders.size(), 2u);
  EXPECT_TRUE(runtime_->Logged("LocalOrderModule load"));
  module.StartPay(Pay("3"));
  module.StartPay(Pay("3"));
  EXPECT_TRUE(runtime_->Logged("StartPay错误,存在相同的订单号3!"));
  ASSERT_EQ(module.orders.size(), 3u);
  module.ConfirmOrder(Pay("3"));
  module.ConfirmOrder(Pay("404"));
  EXPECT_TRUE(module.orders.back().isPayed);
  EXPECT_FALSE(std::filesystem::exists(Host(kCurrent)));  // only a restore writes
  module.RestorePendingOrders();

  Start();
  const auto& reloaded = LocalOrderModule::Instance().orders;
  ASSERT_EQ(reloaded.size(), 3u);
  EXPECT_FALSE(reloaded[1].isPending);
  EXPECT_EQ(reloaded[2].orderId, "3");
}

TEST_F(HistoryTest, AFailedWriteIsLoggedAndTheRestoreGoesOn) {
  std::filesystem::create_directories(Host(kCurrent));  // a folder holds the file's place
  auto& module = LocalOrderModule::Instance();
  module.StartPay(Pay("5"));
  module.ConfirmOrder(Pay("5"));
  module.StartPay(Pay("6"));
  EXPECT_NO_THROW(module.RestorePendingOrders());
  EXPECT_TRUE(runtime_->Logged(std::string("LocalOrderModule write ") + kCurrent));
  ASSERT_EQ(module.orders.size(), 2u);
  EXPECT_TRUE(module.orders[0].isPayed);
  EXPECT_FALSE(module.orders[1].isPending);
}

TEST_F(HistoryTest, EmptyOrDamagedHistoryFilesGiveAnEmptyList) {
  for (const char* text : {"", "null", "{not json"}) {
    Write(kCurrent, text);
    Start();
    EXPECT_TRUE(LocalOrderModule::Instance().orders.empty()) << text;
  }
}

TEST_F(HistoryTest, ThePanelShowsOneRowPerOrderWithLocalTimesAndTheRightButton) {
  auto& module = LocalOrderModule::Instance();
  module.orders = {{"1", "gems", 0, true, false}, {"2", "hat", 86400000, false, false}};
  module.ShowHistoryOrders(nullptr);
  EXPECT_FALSE(ZaraDuz::Module::OrderHistoryPanel::Show(nullptr));  // no canvas in the scene yet
  EXPECT_TRUE(runtime_->Logged("Root Transform Not Exist!"));

  auto& canvas = qm::engine::GameObject::Create("Canvas");
  canvas.AddComponent<qm::ui::Canvas>();
  auto* history = ZaraDuz::Module::OrderHistoryPanel::Show(nullptr);
  ASSERT_TRUE(history);
  runtime_->Frame();
  auto* content = history->Owner().Find("Table/Viewport/Content");
  std::vector<qm::engine::GameObject*> rows;
  for (auto* child : content->Children()) {
    if (child->ActiveSelf()) rows.push_back(child);
  }
  ASSERT_EQ(rows.size(), 2u);
  const auto text = [](qm::engine::GameObject* row, const char* path) {
    return row->Find(path)->GetComponent<qm::ui::Text>()->GetText();
  };
  EXPECT_EQ(text(rows[0], "OrderIdText"), "1");
  EXPECT_EQ(text(rows[0], "StateText"), "支付成功");
  EXPECT_EQ(text(rows[1], "StateText"), "支付失败");
  EXPECT_EQ(text(rows[0], "DateText"),
            LocalOrderModule::LocalEpoch().Format("yyyy-MM-dd HH:mm:ss"));
  EXPECT_EQ(text(rows[1], "DateText").back() == 'Z', false);
  EXPECT_TRUE(rows[0]->Find("Operation/DoneButton")->ActiveSelf());
  EXPECT_FALSE(rows[0]->Find("Operation/CheckButton")->ActiveSelf());
  EXPECT_TRUE(rows[1]->Find("Operation/CheckButton")->ActiveSelf());
  rows[1]->Find("Operation/CheckButton")->GetComponent<qm::ui::Button>()->Press();
  EXPECT_TRUE(runtime_->Logged("OnClick_CheckOrder : 2"));
  history->Owner().Find("TopBar/BackButton")->GetComponent<qm::ui::Button>()->Press();
  runtime_->Frame();
  EXPECT_FALSE(canvas.GetComponentInChildren<ZaraDuz::Module::OrderHistoryPanel>());
}

TEST_F(HistoryTest, ThePayingOrderIsCheckedOnce750MillisecondsAfterTheLastFocus) {
  auto& module = LocalOrderModule::Instance();
  module.payingOrder = Pay("9");
  module.RestorePayingOrders(true);
  runtime_->Frame(std::chrono::milliseconds(500));
  module.RestorePayingOrders(true);
  runtime_->Frame(std::chrono::milliseconds(500));
  EXPECT_TRUE(module.payingOrder);
  runtime_->Frame(std::chrono::milliseconds(300));
  EXPECT_FALSE(module.payingOrder);

  module.payingOrder = Pay("10");
  module.RestorePayingOrders(true);
  module.RestorePayingOrders(false);
  runtime_->Frames(3, std::chrono::milliseconds(500));
  EXPECT_TRUE(module.payingOrder);
}

TEST_F(HistoryTest, RecordsSurviveARestartEncipheredAndReachTheViewer) {
  PurchaseRecorder::RecordPurchase("gem", "42");
  const auto file = Host(PurchaseRecorder::FilePath());
  std::ifstream in(file);
  const std::string stored((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(stored.find("gem"), std::string::npos);
  EXPECT_EQ(ZaraDuz::Util::CryptUtil::DecryptDES(stored, "ledger_chronicles").find("42"),
            std::string::npos);

  Start();
  PurchaseRecorder::ShowRecords();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].rfind("gem;", 0), 0u);
  EXPECT_EQ(shown_[0].size(), std::string("gem;yyyy-MM-dd HH:mm:ss").size());
}

TEST_F(HistoryTest, AnEmptyRecordsFileIsAnEmptyListAndAnUnreadableOneIsSetAside) {
  Write(PurchaseRecorder::FilePath(), "");
  EXPECT_TRUE(PurchaseRecorder::Records().empty());
  Write(PurchaseRecorder::FilePath(), "bm90IGNpcGhlcnRleHQ=");
  Start();
  EXPECT_TRUE(PurchaseRecorder::Records().empty());
  EXPECT_TRUE(std::filesystem::exists(Host(PurchaseRecorder::FilePath()).string() + ".unreadable"));
  PurchaseRecorder::RecordPurchase("hat", "1");
  EXPECT_EQ(PurchaseRecorder::Records().size(), 1u);
}

}  // namespace
}  // namespace payments_test
