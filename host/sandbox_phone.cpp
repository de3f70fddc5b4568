#include "host/sandbox_phone.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "ad_agents/ad_sdk_port.h"
#include "ad_agents/consent_sdk_port.h"
#include "platform/base/console.h"
#include "platform/base/log_line.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/files/device_files.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "sandbox/ads/ad_java_stand_in.h"
#include "sandbox/ads/ad_sdk_stand_in.h"
#include "sandbox/ads/consent_sdk_stand_in.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/android/consent_stand_in.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/android/fusion_login_wrapper_stand_in.h"
#include "sandbox/android/google_play_pay_stand_in.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/distributions/sample_distributions.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/messaging/message_broker.h"
#include "sandbox/web_view/web_view_stand_in.h"

namespace qm::host {
namespace {

namespace fs = std::filesystem;

// The desk's own key texts. They protect nothing: the sandbox's files stay on this machine.
Settings DeskSettings() {
  Settings settings;
  settings.configKey = "qmdesk";
  settings.cipherIv = "qmdeskiv";
  settings.messageKey = "quillmarsh-desk1";
  settings.orderCacheKey = "qmorders";
  settings.realNameCacheKey = "qmrealname-desk";
  settings.webViewMessageScheme = "quillmarsh";
  // The account pages (binding, deletion) and the cloud-save page open in the web view's
  // stand-in, which fetches nothing: the addresses only name the pages and their origin.
  settings.accountsUrl = "https://accounts.corp.test";
  settings.cloudSaveWebUrl = "https://accounts.corp.test/cloud-save";
  settings.consentWrapperClass = "com.quillmarsh.desk.ConsentWrapper";
  settings.adSdkClass = "com.quillmarsh.desk.AdSdk";
  return settings;
}

// The app's packed files, as the build lays them out beside the host.
fs::path BuiltStreamingAssets() {
  return fs::path(QM_APP_DIR) / "StreamingAssets";
}

void CollectJavaAgents(const nlohmann::json& node, std::vector<std::string>& agents) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      if (key == "androidAgent" && value.is_string()) {
        const auto name = value.get<std::string>();
        if (std::find(agents.begin(), agents.end(), name) == agents.end()) agents.push_back(name);
      } else {
        CollectJavaAgents(value, agents);
      }
    }
  } else if (node.is_array()) {
    for (const auto& item : node)
      CollectJavaAgents(item, agents);
  }
}

// The Java agent classes that the distribution's configuration names: the phone's Java layer
// has exactly those.
std::vector<std::string> JavaAgentsOf(const HostOptions& options) {
  std::string text;
  if (options.distroFile) {
    std::ifstream in(*options.distroFile, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
  } else if (const auto sample = sandbox::SampleDistributionText(options.distro)) {
    text = std::string(*sample);
  }
  std::vector<std::string> agents;
  CollectJavaAgents(nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false), agents);
  return agents;
}

// What the sandbox's servers keep for this phone: "<device>-gateway".
fs::path GatewayFolder(const fs::path& device) {
  auto phone = device.lexically_normal();
  if (!phone.has_filename()) phone = phone.parent_path();  // "phone/" is "phone"
  return phone.parent_path() / (phone.filename().string() + "-gateway");
}

}  // namespace

SandboxPhone::SandboxPhone(const HostOptions& options, const fs::path& device) : options_(options) {
  settings_ = DeskSettings();
  std::vector<std::string> named;
  if (options.settings) named = Settings(settings_).ApplyFile(*options.settings);
  const bool ownGateway = std::find(named.begin(), named.end(), "releaseUrl") == named.end();
  if (ownGateway) {
    // It publishes the newer game package that the build packed.
    sandbox::Gateway::Options gateway;
    gateway.packageFolder = fs::path(QM_APP_DIR) / "cdn";
    // The sandbox's accounts and sessions outlive a restart of the host, as a server's do.
    gateway.dataFolder = GatewayFolder(device);
    // Its CA file beside them, not in a temporary folder that a killed host would leave behind.
    gateway.folder = GatewayFolder(device) / "ca";
    // What a service sends to a phone or mailbox (codes, links) is shown where the developer
    // reads the log.
    gateway.showMessage = [inbox = inbox_](const std::string& line) {
      std::fprintf(stderr, "[sandbox message] %s\n", qm::OneLogLine(line).c_str());
      const std::lock_guard lock(inbox->mutex);
      inbox->lines.push_back(line);
    };
    gateway_ = sandbox::Gateway::Start(std::move(gateway));
    gateway_->FillSettings(settings_);
    settings_.releaseUrl = gateway_->BaseUrl();
    // The gateway also stands for the content host of the official holiday calendar.
    settings_.svrUrlHost = gateway_->Host();
    settings_.consoleUrl = gateway_->BaseUrl();
  }
  const bool ownBroker = std::find(named.begin(), named.end(), "releaseMsgUrl") == named.end();
  if (ownBroker) {
    broker_ = sandbox::MessageBroker::Start(GatewayFolder(device) / "broker", brokerMissing_);
    if (broker_) {
      settings_.releaseMsgUrl = broker_->Host();
      settings_.consoleMsgUrl = broker_->Host();
    } else {
      std::fprintf(stderr, "[sandbox] no message broker: %s\n",
                   qm::OneLogLine(brokerMissing_).c_str());
    }
  } else {
    brokerMissing_ = "the settings name another broker";
  }
  if (options.settings) settings_.ApplyFile(*options.settings);
}

SandboxPhone::~SandboxPhone() {
  if (gateway_) gateway_->Stop();
}

void SandboxPhone::SupplyPorts(Runtime& runtime) {
  const auto agents = JavaAgentsOf(options_);
  bridge_ = &static_cast<sandbox::FakeJavaBridge&>(
      runtime.Set<java::JavaBridge>(std::make_unique<sandbox::FakeJavaBridge>()));
  activity_ = std::make_unique<sandbox::AgentStandIn>(
      *bridge_, sandbox::AgentStandIn::Options{.agentTypes = agents});
  channelAccounts_ = std::make_unique<sandbox::ChannelAccountsStandIn>(*activity_);
  fusionLogin_ = std::make_unique<sandbox::FusionLoginWrapperStandIn>(*bridge_);
  device_ = std::make_unique<sandbox::DeviceStandIn>(
      *bridge_, sandbox::DeviceStandIn::Options{.makeActivity = false,
                                                .packageName = settings_.packageId,
                                                .googlePlay = options_.distro != "china"});
  packages_ = std::make_unique<sandbox::PackageManagerStandIn>(
      *bridge_, sandbox::PackageManagerStandIn::Options{.packageName = settings_.packageId,
                                                        .versionName = settings_.versionName});
  consent_ = std::make_unique<sandbox::ConsentStandIn>(*bridge_);
  adJava_ = std::make_unique<sandbox::AdJavaStandIn>(
      *bridge_,
      sandbox::AdJavaStandIn::Options{.consentWrapperClass = settings_.consentWrapperClass,
                                      .adSdkClass = settings_.adSdkClass});
  ads_ = &static_cast<sandbox::AdSdkStandIn&>(runtime.Set<ZaraDuz::Wrapper::AdSdkPort>(
      std::make_unique<sandbox::AdSdkStandIn>(sandbox::AdSdkStandIn::Options{.playsAds = true})));
  runtime.Set<ZaraDuz::Wrapper::Ump::ConsentSdkPort>(
      std::make_unique<sandbox::ConsentSdkStandIn>());
  if (std::find(agents.begin(), agents.end(), "GooglePlayPay") != agents.end()) {
    store_ = std::make_unique<sandbox::GooglePlayPayStandIn>(*bridge_, *activity_);
    store_->Get().products = sandbox::GooglePlayPayStandIn::SampleCatalogue();
  }
  runtime.Set<ports::WebViewPort>(std::make_unique<sandbox::WebViewStandIn>());
  auto& device = runtime.Get<engine::DevicePort>();
  if (auto* desk = dynamic_cast<engine::DesktopDevicePort*>(&device)) {
    desk->SetLanguage(options_.distro == "china" ? engine::SystemLanguage::Chinese
                                                 : engine::SystemLanguage::English);
  }
}

void SandboxPhone::InstallPackage() {
  const auto hotfix =
      files::DeviceFiles::Current().ToHost(files::DeviceFiles::Current().FilesPath() + "/hotfix");
  std::error_code error;
  for (fs::recursive_directory_iterator it(hotfix, error), end; !error && it != end;
       it.increment(error)) {
    hadPackage_ = hadPackage_ || (it->is_directory() && it->path().filename() == "all");
  }

  // What installing the app puts on the phone: its packed files.
  const auto assets = files::DeviceFiles::Current().StreamingAssetsFolder();
  fs::create_directories(assets);
  fs::copy(BuiltStreamingAssets(), assets,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  sandbox::InstallDistribution(options_.distroFile ? options_.distroFile->string()
                                                   : options_.distro);
}

std::optional<std::size_t> SandboxPhone::PackageDownloads() const {
  if (!gateway_) return std::nullopt;
  std::size_t count = 0;
  for (const auto& request : gateway_->Requests())
    count += request.path.starts_with("/cdn/") ? 1 : 0;
  return count;
}

std::vector<std::string> SandboxPhone::Messages() const {
  const std::lock_guard lock(inbox_->mutex);
  return inbox_->lines;
}

void SandboxPhone::AfterStart() {
  // The store app keeps a paid purchase on the phone until the app confirms it, across restarts.
  if (store_) {
    store_->KeepIn(files::DeviceFiles::Current().ToHost(
        "/data/data/com.android.vending/files/purchases.json"));
  }
  activity_->AnnounceAgents();
}

}  // namespace qm::host
