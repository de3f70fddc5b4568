#include "realname/clients/real_name_client.h"

#include <gtest/gtest.h>

#include "accounts/sdk_events.h"
#include "platform/async/owner_scope.h"
#include "platform/ui/text.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/login_adapter.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_failure.h"
#include "realname/core/server_time_poller.h"
#include "realname_gateway_fixture.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "sdk_foundation/util/file_util.h"

namespace realname_test {
namespace {

using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Utils::ServerTimePoller;
using CheckOutcome = Model::CheckRealNameStatus::Base;

class RealNameClientTest : public RealNameGatewayTest {
 protected:
  // The result so far; the check's later answer lands in `last`.
  std::optional<CheckOutcome>& Check(RealNameClient& client) {
    last.reset();
    subscription = client.CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
                       .Subscribe([this](const CheckOutcome& o) { last = o; });
    Pump([&] { return last.has_value() || formsOpened > openedBefore; });
    openedBefore = formsOpened;
    return last;
  }

  std::optional<CheckOutcome> last;
  qm::Subscription subscription;
  int openedBefore = 0;
};

TEST_F(RealNameClientTest, FirstLoginOpensTheFormVerifiesAndCachesWithoutTheNumber) {
  PutDistro(ChinaDistro(true, false));
  ServerTimePoller::Instance().SetServerTime(
      qm::DateTimeOffset(2026, 3, 6, 12, 0, 0, qm::TimeSpan::FromParts(0, 8, 0, 0)));
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  auto& got = Check(*client);
  ASSERT_FALSE(got);
  ASSERT_EQ(formsOpened, 1);  // the sandbox has no identity for this player: 404

  shown.clear();
  Confirm("", "000000199001010011");
  Pump([&] { return !shown.empty(); });
  EXPECT_EQ(shown, std::vector<std::string>{"toast 姓名不能为空 4"});
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/Validate").empty());

  shown.clear();
  Confirm("示例成人", "999000199001010011");  // the sandbox refuses numbers beginning 999
  Pump([&] { return shown.size() >= 3; });
  EXPECT_EQ(shown, (std::vector<std::string>{"overlay 30", "hide",
                                             "toast 设置实名信息失败，实名信息校验未通过 4"}));
  EXPECT_FALSE(got);

  shown.clear();
  Confirm("示例成人", "000000199001010011");
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_FALSE(got->Data().RawMessage);
  EXPECT_FALSE(got->Data().LocalizationMessage);
  EXPECT_EQ(formsClosed, 1);
  EXPECT_EQ(shown.back(), "toast 设置实名信息成功 4");
  EXPECT_TRUE(client->IsVerified());
  EXPECT_EQ(client->GetCurrentRealNameInfo()->Uid, "42");
  const auto sent = gateway->RequestsTo("/Idcheck/Validate").back().body;
  EXPECT_EQ(sent, R"({"idcard":"000000199001010011","name":"示例成人","waitms":15000})");

  const auto path =
      ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/RealName/Cache_QuillmarshServer";
  const auto cached =
      Quillmarsh::RealName::Utils::RealNameCacheManager::Instance().LoadRealNameCacheDataByUid(
          "42", path);
  ASSERT_TRUE(cached);
  EXPECT_FALSE(cached->IdCardNumber);
  EXPECT_EQ(cached->Version, "4");
  EXPECT_EQ(cached->DataFrom, Model::DataFrom::QuillmarshServer);
  for (const auto& line : runtime.Lines()) {
    EXPECT_EQ(line.find("示例成人"), std::string::npos) << line;
    EXPECT_EQ(line.find("199001010011"), std::string::npos) << line;
  }
}

TEST_F(RealNameClientTest, ACachedIdentityPassesUntilExactlyTheCacheLifetimeByTheServerClock) {
  PutDistro(ChinaDistro(true, false));
  const qm::DateTimeOffset written(2026, 3, 6, 12, 0, 0, qm::TimeSpan());
  auto& clock = ServerTimePoller::Instance();
  clock.SetServerTime(written);
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  Model::RealNameInfo info;
  info.Uid = "42";
  info.Name = "示例成人";
  info.BirthDateUnixTime = 631152000;
  client->SetRealNameInfoSourcePolicy(
      Quillmarsh::RealName::Config::RealNameConfigManager::Instance().GetRealNameInfoSourcePolicy(
          ZaraDuz::Config::UniversalSdkType::AccountName),
      false, std::nullopt);
  client->SetCacheRealNameInfo(info);

  clock.SetServerTime(written.AddDays(7));
  auto& got = Check(*client);
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_EQ(got->Data().RawMessage, "RealName Check Success");
  EXPECT_EQ(got->Data().LocalizationMessage, "实名检查通过");
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/GetIdentity").empty());

  clock.SetServerTime(written.AddDays(7).AddSeconds(1));
  Check(*client);
  EXPECT_FALSE(got);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetIdentity").size(), 1u);
}

TEST_F(RealNameClientTest, OffPassesAtOnceAndChangeAccountEndsTheCheckWith1002) {
  PutDistro(ChinaDistro(false, false));
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  auto& got = Check(*client);
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_EQ(got->Data().RawMessage, "RealName Is Not Open,Default Pass RealName Detect");
  EXPECT_FALSE(client->RealNameInfoSourcePolicy);

  Quillmarsh::RealName::Config::RealNameConfigManager::Instance().SetRealNameEnabled(true);
  Check(*client);
  ASSERT_FALSE(got);
  form.OnNext(
      Model::LaunchSetRealNameView::Base::Err(Quillmarsh::RealName::Model::RealNameFailure::Make(
                                                  1002, "use chanege account", "用户切换账号")
                                                  .As<Model::LaunchSetRealNameViewError>()));
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && !got->IsOk());
  EXPECT_EQ(got->Error().StatusCode, 1002);
  EXPECT_EQ(got->Error().RawMessage, "use chanege account");
  EXPECT_FALSE(client->IsVerified());
}

TEST_F(RealNameClientTest, AFailedLookupOffersRetryWithoutEndAndRetriesTwoSecondsAfterThePress) {
  PutDistro(ChinaDistro(true, false, "ThirdPartyChannel", 0));
  Reply("/Idcheck/GetIdentity", 500, R"({"msg":"x"})");
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  auto& got = last;
  subscription = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
                     .Subscribe([this](const CheckOutcome& o) { last = o; });
  auto* popup = static_cast<qm::engine::GameObject*>(nullptr);
  Pump([&] {
    popup = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner().ChildCount() > 0
                ? &Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner()
                : nullptr;
    return popup != nullptr;
  });
  ASSERT_TRUE(popup);
  auto* view = popup->GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>();
  ASSERT_TRUE(view);
  runtime.Frame();
  EXPECT_EQ(view->Owner().Find("title")->GetComponent<qm::ui::Text>()->GetText(),
            "获取实名信息异常");
  EXPECT_EQ(view->Owner().Find("content/Text")->GetComponent<qm::ui::Text>()->GetText(), "x");

  gateway->ClearOverrides();
  Reply("/Idcheck/GetIdentity", 200,
        R"({"user":{"name":"n","gender":"g","birthday":1,"province":"p","city":"c",)"
        R"("status":"PERMISSIVE","changes":1}})");
  view->ConfirmButton()->Press();
  runtime.Frame(std::chrono::milliseconds(1900));
  qm::testing::DrainMainThread();
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetIdentity").size(), 1u);
  runtime.Frame(std::chrono::milliseconds(200));
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetIdentity").size(), 2u);
  EXPECT_TRUE(LogsHold("Click Retry Button, Do Retry"));
}

TEST_F(RealNameClientTest, OnlyASuccessfulLogoutDropsTheIdentityAndPausesThePoller) {
  PutDistro(ChinaDistro(false, false));
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  client->LoginAdapter->RegistCallback();  // registering again keeps one subscription
  Model::RealNameInfo info;
  info.Uid = "42";
  client->SetRunTimeRealNameInfo(info);
  auto& events = Quillmarsh::Services::Accounts::Sdk::SdkEvents::All();
  events.LogoutAction.Invoke(false);
  EXPECT_TRUE(client->IsVerified());
  runtime.ClearLines();
  events.LogoutAction.Invoke(true);
  EXPECT_FALSE(client->IsVerified());
  int cleared = 0;
  for (const auto& line : runtime.Lines()) {
    cleared += line.find("[MT] Clear RunTimeRealNameInfo") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(cleared, 1);
  EXPECT_TRUE(LogsHold("[AntiAddictionPoller] Pause Polling"));
}

// A lookup answered, or a form confirmed, after the player who asked has logged out or another
// has signed in installs nobody's identity: the check ends with `OwnerEndedError`. An identity
// installed for a session is gone when that session ends, silently or not.
TEST_F(RealNameClientTest, AnIdentityIsTheAskingSessionsAndEndsWithIt) {
  PutDistro(ChinaDistro(true, false, "ThirdPartyChannel", 0));
  qm::OwnerScope sessions("session");
  sessions.Begin();
  auto& link = Quillmarsh::RealName::Utils::SignedInAccount::Link();
  link.Session = [&] { return sessions.Current(); };
  std::int64_t uid = 42;
  link.UserId = [&] { return std::optional<std::int64_t>(uid); };
  const auto intervene = [&](bool logout) {
    if (logout) {
      sessions.End();
    } else {
      sessions.Begin();
      uid = 43;
    }
  };
  const std::string identity =
      R"({"user":{"name":"示例成人","gender":"男","birthday":631152000,"province":"p",)"
      R"("city":"c","status":"PASS","changes":0}})";
  for (const bool byForm : {false, true}) {
    for (const bool logout : {true, false}) {
      SCOPED_TRACE(std::string(byForm ? "form" : "lookup") + (logout ? ", logout" : ", login"));
      sessions.Begin();
      uid = 42;
      auto client = RealNameClient::Create(http, gateway->BaseUrl());
      ReplyGate gate;
      if (byForm) {
        Reply("/Idcheck/GetIdentity", 404, R"({"error":2,"msg":"none"})");
      } else {
        gateway->Override("*", "/Idcheck/GetIdentity",
                          [opened = gate.opened, identity](const GatewayRequest&) {
                            opened.wait();
                            return GatewayReply::Json(identity, 200);
                          });
      }
      std::exception_ptr ended;
      subscription = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
                         .Subscribe([this](const CheckOutcome& o) { last = o; },
                                    [&](std::exception_ptr e) { ended = e; });
      if (byForm) ASSERT_TRUE(Pump([&] { return formsOpened > openedBefore; }));
      openedBefore = formsOpened;
      intervene(logout);
      if (byForm) {
        Confirm("示例成人", "000000199001010011");
      } else {
        gate.Release();
      }
      ASSERT_TRUE(Pump([&] { return ended != nullptr; }));
      EXPECT_THROW(std::rethrow_exception(ended), qm::OwnerEndedError);
      EXPECT_FALSE(last);
      EXPECT_FALSE(client->IsVerified());
      EXPECT_TRUE(LogsHold("came for a session that has ended and is dropped"));
      gateway->ClearOverrides();
    }
  }

  // Installed for the session under way, the identity goes with it.
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  Model::RealNameInfo info;
  info.Uid = "42";
  client->SetRunTimeRealNameInfo(info);
  EXPECT_TRUE(client->IsVerified());
  sessions.End();
  EXPECT_FALSE(client->IsVerified());
  EXPECT_FALSE(client->GetCurrentRealNameInfo());
  link.Session = nullptr;
}

TEST_F(RealNameClientTest, BeforeAnyCheckTheOperationsAnswerNotVerifiedAndTheCacheIsSilent) {
  PutDistro(ChinaDistro(true, false));
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  std::optional<Model::GetRealNameInfoResult::Base> fetched;
  auto a = client->GetRealNameInfo().Subscribe([&](const auto& o) { fetched = o; });
  ASSERT_TRUE(fetched && !fetched->IsOk());
  EXPECT_EQ(fetched->Error().StatusCode, 1016);
  std::optional<Model::SetRealName::Base> set;
  auto b = client->SetRealNameInfo("n", "1", "0").Subscribe([&](const auto& o) { set = o; });
  ASSERT_TRUE(set && !set->IsOk());
  EXPECT_EQ(set->Error().StatusCode, 1016);
  EXPECT_FALSE(client->GetCachedRealNameInfo("42"));
  EXPECT_NO_THROW(client->SetCacheRealNameInfo(Model::RealNameInfo{}));
  EXPECT_TRUE(gateway->Requests().empty());
}

TEST_F(RealNameClientTest, ACacheThatCannotBeWrittenIsLoggedAndTheCheckStillEnds) {
  PutDistro(ChinaDistro(true, false, "ThirdPartyChannel", 0));
  // A file where the cache folder belongs: the write fails as on a full disk.
  const auto folder =
      ZaraDuz::Util::FileUtil::HostPath(ZaraDuz::Util::FileUtil::InternalPersistentPath());
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "RealName") << "not a folder";
  Reply("/Idcheck/GetIdentity", 200,
        R"({"user":{"name":"n","gender":"g","birthday":1,"province":"p","city":"c",)"
        R"("status":"PASS","changes":1}})");
  auto client = RealNameClient::Create(http, gateway->BaseUrl());
  auto& got = Check(*client);
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_TRUE(client->IsVerified());
  EXPECT_TRUE(LogsHold("Save RealName cache failed"));
}

}  // namespace
}  // namespace realname_test

namespace realname_test {
namespace {

TEST_F(RealNameClientTest, ASilentLookupTimesOutAfterTenSecondsIntoTheRetryPopUp) {
  PutDistro(ChinaDistro(true, false, "ThirdPartyChannel", 0));
  gateway->Delay("/Idcheck/GetIdentity", std::chrono::seconds(60));
  // The lookup's own 10 s must end it: a shared client that gives up at the same instant would
  // race it with a transport failure.
  auto options = gateway->ClientOptions();
  options.timeout = std::chrono::seconds(30);
  auto patient = qm::http::HttpClient::Create(std::move(options));
  auto client = RealNameClient::Create(patient, gateway->BaseUrl());
  auto& got = Check(*client);
  EXPECT_FALSE(got);
  ASSERT_TRUE(gateway->WaitForRequests(1));
  auto& canvas = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner();
  runtime.Frame(std::chrono::milliseconds(9900));
  qm::testing::DrainMainThread();
  EXPECT_EQ(canvas.GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>(), nullptr);
  runtime.Frame(std::chrono::milliseconds(200));
  qm::testing::DrainMainThread();
  runtime.Frame();
  auto* view = canvas.GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Owner().Find("content/Text")->GetComponent<qm::ui::Text>()->GetText(),
            "网络请求超时");
  EXPECT_EQ(
      view->Owner().Find("content/confirmButton/Text")->GetComponent<qm::ui::Text>()->GetText(),
      "重试");
  EXPECT_EQ(shown, (std::vector<std::string>{"overlay 30", "hide"}));
  EXPECT_FALSE(got);
  // The time-out only stopped listening: the request is still waiting at the gateway.
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetIdentity").size(), 1u);
  runtime.Frame(std::chrono::seconds(1));
  gateway->Stop();
}

}  // namespace
}  // namespace realname_test
