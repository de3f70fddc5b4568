#pragma once

// The simulated phone around the app: the sandbox's settings (keys for the desk, and the local
// gateway's address and pins unless the `--settings` file names a `releaseUrl`), the Android
// side's stand-ins on the sandbox's Java bridge, the web view's stand-in, and the app's streaming
// assets (the built-in game module and the enciphered distribution). Main thread.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "platform/settings/settings.h"

namespace qm {
class Runtime;
}
namespace qm::sandbox {
class AdJavaStandIn;
class AdSdkStandIn;
class AgentStandIn;
class ChannelAccountsStandIn;
class ConsentStandIn;
class DeviceStandIn;
class FakeJavaBridge;
class FusionLoginWrapperStandIn;
class Gateway;
class GooglePlayPayStandIn;
class MessageBroker;
class PackageManagerStandIn;
}  // namespace qm::sandbox

namespace qm::host {

class SandboxPhone {
 public:
  // Starts the gateway (when the settings do not name another) before any runtime exists, so
  // that it outlives the runtime's requests; what its services keep lives beside the phone's
  // `device` folder, in "<device>-gateway". Throws with one line on a bad settings file.
  SandboxPhone(const HostOptions& options, const std::filesystem::path& device);
  ~SandboxPhone();

  // The settings that the app is to install.
  const Settings& AppSettings() const { return settings_; }
  sandbox::Gateway* LocalGateway() const { return gateway_.get(); }

  // Supplies the ports of the stand-ins to `runtime`; before the app is installed.
  void SupplyPorts(Runtime& runtime);
  // Puts the app's packed files in place and publishes the newer game package; after the app
  // installed its settings.
  void InstallPackage();
  // The Java side reports its agents, as the activity does once the game has started.
  void AfterStart();
  // The store side of Google Play billing; null when the distribution does not pay through it.
  sandbox::GooglePlayPayStandIn* GooglePlayStore() const { return store_.get(); }

  // The channels' account agents, which the tour scripts.
  sandbox::ChannelAccountsStandIn& ChannelAccounts() const { return *channelAccounts_; }
  // The phone's own dialogs, such as the date picker.
  sandbox::DeviceStandIn& Device() const { return *device_; }
  // What the gateway sent to this phone or a mailbox (codes, links), oldest first, as the
  // phone shows it: "[phone] code for <number>: 123456".
  std::vector<std::string> Messages() const;

  // The ad SDK of the phone; after `SupplyPorts`, while that runtime lives.
  sandbox::AdSdkStandIn& Ads() const { return *ads_; }
  // The desk's message broker (whose host the settings' broker hosts name); null when it did
  // not start, and `BrokerMissing` says why.
  const sandbox::MessageBroker* Broker() const { return broker_.get(); }
  const std::string& BrokerMissing() const { return brokerMissing_; }

  // Whether the phone held an unpacked package before this start.
  bool HadPackage() const { return hadPackage_; }
  // The package downloads that the local gateway served; none without it.
  std::optional<std::size_t> PackageDownloads() const;

 private:
  const HostOptions& options_;
  Settings settings_;
  std::shared_ptr<sandbox::Gateway> gateway_;
  bool hadPackage_ = false;
  sandbox::FakeJavaBridge* bridge_ = nullptr;
  std::unique_ptr<sandbox::AgentStandIn> activity_;
  std::unique_ptr<sandbox::ChannelAccountsStandIn> channelAccounts_;
  std::unique_ptr<sandbox::FusionLoginWrapperStandIn> fusionLogin_;
  std::unique_ptr<sandbox::DeviceStandIn> device_;
  std::unique_ptr<sandbox::PackageManagerStandIn> packages_;
  std::unique_ptr<sandbox::ConsentStandIn> consent_;
  std::unique_ptr<sandbox::GooglePlayPayStandIn> store_;
  std::unique_ptr<sandbox::AdJavaStandIn> adJava_;
  sandbox::AdSdkStandIn* ads_ = nullptr;
  std::unique_ptr<sandbox::MessageBroker> broker_;
  std::string brokerMissing_;
  struct Inbox {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  // Written on the gateway's threads.
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace qm::host
