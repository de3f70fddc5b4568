/*
 * Builds one test's surroundings in the constructor and lets the test play the outside parts. A
 * test answers a form by pushing a result into a subject, changes a server reply through an
 * override, and reads what the UI was asked to show from counters and lists. Requests go through
 * `http` to the sandbox gateway, which takes its time from the runtime's clock, so stepping that
 * clock moves both sides. Derived fixtures write their distribution with PutDistro and build their
 * clients from `http`.
 */
#pragma once

// The real-name component against the sandbox gateway, both on the stepped clock: a runtime with
// the UI and the SDK's templates, the settings the caches need, a distribution, a signed-in player
// and a stand-in for the forms and the play-limit dialog that records what was asked of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "accounts/common_ui_util.h"
#include "platform/async/subject.h"
#include "platform/files/device_files.h"
#include "platform/http/http_client.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "realname/core/real_name_models.h"
#include "realname/core/real_name_ui.h"
#include "realname/core/signed_in_account.h"
#include "sandbox/gateway/gateway.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"
#include "support/service_fixture.h"

namespace realname_test {

using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;
using qm::testing::ReplyGate;
namespace Model = Quillmarsh::RealName::Model;

// Installed as `configKey` and used again by PutDistro to encrypt, so the settings and the written
// file agree on one key.
inline constexpr const char* kConfigKey = "qmtest";

// The flags switch `isEnabled` alone; both relation lists are written either way.
// `antiAddictionPolicy` goes into the JSON unescaped, so it must hold no quote or backslash.
inline std::string ChinaDistro(bool realName, bool antiAddiction,
                               const std::string& antiAddictionPolicy = "ThirdPartyChannel",
                               int cacheTtl = 7) {
  return std::string(R"({"id": "2", "distro": {"id": "cn", "name": "china-sample",)") +
         R"("realNameConfig": {"isEnabled": )" + (realName ? "true" : "false") +
         R"(, "cacheTtl": )" + std::to_string(cacheTtl) +
         R"(, "relationConfig": [{"loginSdkType": "AccountName",)"
         R"( "realNameSourcePolicy": "QuillmarshServer",)"
         R"( "realNameVerifyPolicy": "QuillmarshServerChina"}]},)"
         R"("antiAddictionConfig": {"isEnabled": )" +
         (antiAddiction ? "true" : "false") +
         R"(, "relationConfig": [{"loginSdkType": "AccountName", "antiAddictionPolicy": ")" +
         antiAddictionPolicy + R"("}]}}})";
}

class RealNameGatewayTest : public ::testing::Test {
 protected:
  RealNameGatewayTest() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    settings.realNameCacheKey = "rn-cache-key";
    // Runs before `svrUrlHost` is assigned, so the host set on the next line is the one that gets
    // installed.
    gateway->FillSettings(settings);
    settings.svrUrlHost = gateway->Host();  // the gateway also serves the content host's calendar
    qm::Settings::Install(runtime.Get(), settings);
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    runtime.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime.Engine().Start("first");
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);

    auto options = gateway->ClientOptions();
    http = qm::http::HttpClient::Create(std::move(options));
    http->SetDefaultHeader("Authorization", "Bearer player-42");

    // `AccountName` is also the `loginSdkType` in the relation lists of the test distributions,
    // which ties their policies to this login.
    auto& link = Quillmarsh::RealName::Utils::SignedInAccount::Link();
    link.UserId = [] { return std::optional<std::int64_t>(42); };
    link.LoginBy = [] { return ZaraDuz::Config::UniversalSdkType::AccountName; };

    // These hooks capture `this`, so they must not be called once the fixture is gone.
    auto& views = Quillmarsh::RealName::Utils::RealNameViews::Current();
    // Opening a form does not answer it: the caller gets the subject's observable and waits until
    // the test pushes a result.
    views.LaunchChinaForm = [this] {
      ++formsOpened;
      return form.AsObservable();
    };
    views.CloseChinaForm = [this] { ++formsClosed; };
    views.LaunchVietnamForm = [this] {
      ++formsOpened;
      return vietnamForm.AsObservable();
    };
    views.CloseVietnamForm = [this] { ++formsClosed; };
    // The prefix keeps the two kinds apart in one list: a request with `justNotice` set is stored
    // as "notice " plus its message, others as "block " plus theirs.
    views.ShowPlayLimitDialog =
        [this](const Quillmarsh::RealName::Utils::PlayLimitDialogRequest& r) {
          dialogs.push_back((r.justNotice ? "notice " : "block ") + r.message);
        };
    auto& actions = Quillmarsh::Services::Accounts::Utils::CommonUiUtil::Actions();
    // Seconds are cut to whole numbers, so a toast "x" shown for 4.0 s is stored as "toast x 4".
    actions.ShowMsgAction.Add([this](const std::any&, const std::string& text, float seconds) {
      shown.push_back("toast " + text + " " + std::to_string(static_cast<int>(seconds)));
    });
    actions.ShowLoadingAction.Add([this](const std::any&, float seconds, const std::string&) {
      shown.push_back("overlay " + std::to_string(static_cast<int>(seconds)));
    });
    actions.HideLoadingAction.Add([this](const std::any&) { shown.push_back("hide"); });
  }

  // Called from the initializer of `gateway`, before the constructor body runs, so it may use
  // `runtime` but nothing declared after it.
  qm::sandbox::Gateway::Options GatewayOptions() {
    qm::sandbox::Gateway::Options options;
    options.nowMilliseconds = [clock = &runtime.Clock()] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 clock->UtcNow().time_since_epoch())
          .count();
    };
    return options;
  }

  // Replaces an earlier distribution file. The temporary stream closes at the end of the
  // statement, so the file is complete on return.
  static void PutDistro(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(json, kConfigKey);
  }

  // The handler owns copies of `status` and `body`, so it can answer repeated requests long after
  // this call has returned.
  void Reply(const std::string& path, int status, std::string body) {
    gateway->Override("*", path, [status, body](const GatewayRequest&) {
      return GatewayReply::Json(body, status);
    });
  }

  // Confirms the fake form with these entries.
  void Confirm(std::optional<std::string> name, std::optional<std::string> idcard) {
    // Answers `form` only; tests of the Vietnam form push their results into `vietnamForm`
    // themselves.
    Model::LaunchSetRealNameViewResult entered;
    entered.Name = std::move(name);
    entered.IdCardNumber = std::move(idcard);
    entered.Type = "0";
    form.OnNext(Model::LaunchSetRealNameView::Base::Ok(entered));
  }

  bool Pump(const std::function<bool()>& done) { return qm::testing::PumpUntil(done); }

  // Searches all the lines held so far, so waiting for a second identical message needs
  // `runtime.ClearLines()` first.
  bool LogsHold(const std::string& fragment) const {
    for (const auto& line : runtime.Lines()) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  // Must stay declared before `gateway`, whose options point at this clock; members are destroyed
  // in reverse order, so the clock also goes later.
  qm::testing::EngineRuntime runtime;
  // The service counts days and months by the test's clock, as the real one does by its own.
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start(GatewayOptions());
  // Filled in the constructor body, which ends before the member initializers of derived fixtures
  // run, so they can pass it to their clients.
  std::shared_ptr<qm::http::HttpClient> http;
  qm::Subject<Model::LaunchSetRealNameView::Base> form;
  qm::Subject<Model::LaunchSetRealNameView::Base> vietnamForm;
  // Both countries' forms share these two counters.
  int formsOpened = 0;
  int formsClosed = 0;
  std::vector<std::string> dialogs;
  std::vector<std::string> shown;
};

}  // namespace realname_test
