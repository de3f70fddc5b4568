/*
 * Checks that SdkContext keeps the headers of an attached HTTP client in step with its own values.
 * PrepareHttpClient writes the stored values to the client's default headers, and later setters
 * replace the matching header, or remove it when the value is empty or refused. Most tests read
 * the default headers directly; one goes through the gateway to see what is really sent, and one
 * copies the headers while another thread changes them. Expected languages depend on the device
 * culture zh-CN that FacadeTest sets.
 */
#include "service_core/core_facade/sdk_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_client.h"
#include "service_core/core_facade/facade_fixture.h"

namespace Quillmarsh::Services::Core::testing {
namespace {

// Takes the device culture, the sandbox bridge and the gateway from FacadeTest; each test builds
// its own context.
class SdkContextTest : public FacadeTest {
 protected:
  // Only the language and the delivery platform vary between tests, so the distribution, version
  // and game id are fixed here and appear in the expected headers.
  std::shared_ptr<SdkContext> MakeContext(std::string lang = "Chinese",
                                          std::optional<std::string> platform = "taptap") {
    return SdkContext::From("d1", std::move(lang), "2.0.1", "g1", std::move(platform));
  }

  // A client that can reach the gateway. The other tests use a plain client, since they send
  // nothing.
  std::shared_ptr<qm::http::HttpClient> GatewayClient() {
    auto options = gateway->ClientOptions();
    return qm::http::HttpClient::Create(std::move(options));
  }

  // Returns every value of the header, so an appended duplicate shows up where a single lookup
  // could hide it.
  static std::vector<std::string> Values(const qm::http::HttpClient& client,
                                         const std::string& name) {
    return client.DefaultHeaders().GetAll(name);
  }
};

TEST_F(SdkContextTest, AttachingPutsEveryStoredValueOnTheClient) {
  auto context = MakeContext();
  // Both values are set before there is a client, so they have to be kept in the context and
  // written when it is attached.
  context->SetToken("tok0");
  context->SetDistroId("d2");
  EXPECT_EQ(context->HttpClient(), nullptr);

  auto client = qm::http::HttpClient::Create();
  EXPECT_EQ(context->PrepareHttpClient(client), client);

  const auto headers = client->DefaultHeaders();
  // The later SetDistroId wins over the d1 that the context was created with, and leaves one
  // value.
  EXPECT_EQ(headers.GetAll("x-distro-id"), std::vector<std::string>{"d2"});
  EXPECT_EQ(headers.Get("x-locale"), "zh-CN");
  EXPECT_EQ(headers.Get("x-game-version"), "2.0.1");
  EXPECT_EQ(headers.GetAll("x-game-lang"), std::vector<std::string>{"Chinese"});
  EXPECT_EQ(headers.Get("x-game-id"), "g1");
  EXPECT_EQ(headers.Get("x-delivery-platform"), "taptap");
  EXPECT_EQ(headers.Get("x-sdk-version"), "1.19.20.0");
  EXPECT_EQ(headers.Get("x-unique-id"), context->UniqueId());
  EXPECT_FALSE(context->UniqueId().empty());
  // The game language comes first, with the region of the device culture (zh-Hans plus CN), and
  // the device culture follows.
  EXPECT_EQ(headers.GetAll("Accept-Language"), (std::vector<std::string>{"zh-Hans-CN", "zh-CN"}));
  EXPECT_EQ(headers.Get("Authorization"), "Bearer tok0");
}

TEST_F(SdkContextTest, TokenAndDeliveryPlatformHeadersExistOnlyWhileNonEmpty) {
  auto context = MakeContext("Chinese", "");
  auto client = qm::http::HttpClient::Create();
  context->PrepareHttpClient(client);
  EXPECT_FALSE(client->DefaultHeaders().Contains("x-delivery-platform"));
  EXPECT_FALSE(client->DefaultHeaders().Contains("Authorization"));

  context->SetToken("tok1");
  EXPECT_EQ(Values(*client, "Authorization"), std::vector<std::string>{"Bearer tok1"});
  context->SetToken("tok2");
  EXPECT_EQ(Values(*client, "Authorization"), std::vector<std::string>{"Bearer tok2"});
  // An empty string and no value at all both remove the header. The token is set again in each
  // round so that there is something to remove.
  for (const std::optional<std::string>& cleared :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    context->SetToken("tok3");
    context->SetToken(cleared);
    EXPECT_FALSE(client->DefaultHeaders().Contains("Authorization"));
  }

  context->SetDeliveryPlatform("hw");
  EXPECT_EQ(Values(*client, "x-delivery-platform"), std::vector<std::string>{"hw"});
  context->SetDeliveryPlatform("");
  EXPECT_FALSE(client->DefaultHeaders().Contains("x-delivery-platform"));
  EXPECT_EQ(context->DeliveryPlatform(), "");
}

// A name the language table does not know adds no entry, and only the device culture is left;
// x-game-lang still carries the name as given.
TEST_F(SdkContextTest, AcceptLanguageHasTheGameLanguageEntryOnlyForAClientLanguage) {
  struct Case {
    std::string lang;
    std::vector<std::string> expected;
  };
  // "1" is read as the number of a language and gives the same as "Chinese", while 99 matches
  // none. Names are case-sensitive, so "chinese" is unknown. FarsiIran brings its own region, so
  // the device's CN is not added to it.
  const std::vector<Case> cases = {
      {"Chinese", {"zh-Hans-CN", "zh-CN"}},
      {"1", {"zh-Hans-CN", "zh-CN"}},
      {"English", {"en-CN", "zh-CN"}},
      {"FarsiIran", {"fa-IR", "zh-CN"}},
      {"chinese", {"zh-CN"}},
      {"Klingon", {"zh-CN"}},
      {"99", {"zh-CN"}},
  };
  for (const auto& c : cases) {
    auto context = MakeContext(c.lang);
    auto client = qm::http::HttpClient::Create();
    context->PrepareHttpClient(client);
    EXPECT_EQ(Values(*client, "Accept-Language"), c.expected) << c.lang;
    EXPECT_EQ(Values(*client, "x-game-lang"), std::vector<std::string>{c.lang}) << c.lang;
  }
}

TEST_F(SdkContextTest, SettersReplaceTheirHeaderAndNeverAppend) {
  auto context = MakeContext();
  auto client = qm::http::HttpClient::Create();
  context->PrepareHttpClient(client);

  // Called twice on purpose: appending would leave four Accept-Language values instead of two.
  context->SettingAcceptLanguage("Chinese");
  context->SettingAcceptLanguage("Chinese");
  EXPECT_EQ(Values(*client, "Accept-Language"), (std::vector<std::string>{"zh-Hans-CN", "zh-CN"}));
  EXPECT_EQ(Values(*client, "x-game-lang"), std::vector<std::string>{"Chinese"});

  // The game language switch refreshes both headers; x-game-lang carries the stored name.
  context->SetGameLang("English");
  EXPECT_EQ(Values(*client, "Accept-Language"), (std::vector<std::string>{"en-CN", "zh-CN"}));
  EXPECT_EQ(Values(*client, "x-game-lang"), std::vector<std::string>{"English"});
  // This call changes Accept-Language alone; the stored game language stays English, and
  // x-game-lang follows the stored one.
  context->SettingAcceptLanguage("Japanese");
  EXPECT_EQ(Values(*client, "Accept-Language"), (std::vector<std::string>{"ja-CN", "zh-CN"}));
  EXPECT_EQ(Values(*client, "x-game-lang"), std::vector<std::string>{"English"});

  context->SetDistroId("sub7");
  context->SetGameId("g2");
  context->SetGameVersion("3");
  context->SetLocale("en-US");
  context->SetUniqueId("u9");
  context->SetSDKVersion("9.9.9.9");
  EXPECT_EQ(Values(*client, "x-distro-id"), std::vector<std::string>{"sub7"});
  EXPECT_EQ(Values(*client, "x-game-id"), std::vector<std::string>{"g2"});
  EXPECT_EQ(Values(*client, "x-game-version"), std::vector<std::string>{"3"});
  EXPECT_EQ(Values(*client, "x-locale"), std::vector<std::string>{"en-US"});
  EXPECT_EQ(Values(*client, "x-unique-id"), std::vector<std::string>{"u9"});
  EXPECT_EQ(Values(*client, "x-sdk-version"), std::vector<std::string>{"9.9.9.9"});
  EXPECT_EQ(context->DistroId(), "sub7");
}

// The old value goes even when the new one is refused. Keeping it would let requests go out with a
// token the context no longer holds. Line breaks are refused because they could start another
// header.
TEST_F(SdkContextTest, AValueTheHeaderStoreRefusesIsLeftOut) {
  auto context = MakeContext();
  auto client = qm::http::HttpClient::Create();
  context->PrepareHttpClient(client);
  context->SetToken("tok1");
  context->SetToken("tok\r\nX-Evil: 1");
  EXPECT_FALSE(client->DefaultHeaders().Contains("Authorization"));
  context->SetDistroId("d\n2");
  EXPECT_FALSE(client->DefaultHeaders().Contains("x-distro-id"));
  EXPECT_FALSE(client->DefaultHeaders().Contains("X-Evil"));
}

TEST_F(SdkContextTest, ConvertsClientLanguageNamesToCultureNames) {
  EXPECT_EQ(SdkContext::ConvertSystemLanguageToGameLanguage("Chinese"), "zh-Hans");
  EXPECT_EQ(SdkContext::ConvertSystemLanguageToGameLanguage("ArabicEgypt"), "ar-EG");
  // A name outside the table falls back to the device's UI culture, which is set apart from the
  // general culture.
  qm::text::DeviceCulture::Current().SetUiCulture("vi-VN");
  EXPECT_EQ(SdkContext::ConvertSystemLanguageToGameLanguage("Elvish"), "vi-VN");
}

TEST_F(SdkContextTest, TheGatewaySeesTheHeadersOfRequestsStartedAfterAChange) {
  gateway->Override("GET", "/probe",
                    [](const GatewayRequest&) { return GatewayReply::Json("{}"); });
  auto context = MakeContext();
  auto client = context->PrepareHttpClient(GatewayClient());

  // The first request is awaited before the token is set, so the two recorded requests stand for
  // the state before and after the change.
  client->GetAsync("probe").Get();
  context->SetToken("tok1");
  client->GetAsync("probe").Get();

  const auto requests = gateway->RequestsTo("/probe");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("x-sdk-version"), "1.19.20.0");
  EXPECT_EQ(requests[0].Header("x-game-lang"), "Chinese");
  EXPECT_EQ(requests[0].Header("x-locale"), "zh-CN");
  EXPECT_FALSE(requests[0].HasHeader("Authorization"));
  EXPECT_EQ(requests[1].BearerToken(), "tok1");
}

// A request copies the client's headers when it starts; the copies here are taken the same way,
// under the client's lock, while the setters run on another thread.
TEST_F(SdkContextTest, ARequestStartedWhileASetterRunsCarriesEveryHeaderOnce) {
  auto context = MakeContext();
  // Set before the client is attached, so that Authorization is present from the first copy on;
  // otherwise an early copy would count as incomplete.
  context->SetToken("tok");
  auto client = context->PrepareHttpClient(qm::http::HttpClient::Create());
  std::atomic<bool> done{false};
  std::thread setters([&] {
    for (int i = 0; i < 2000; ++i) {
      context->SetGameLang(i % 2 ? "English" : "Chinese");
      context->SetDistroId("d" + std::to_string(i));
      context->SetToken("tok" + std::to_string(i));
      context->SetDeliveryPlatform("taptap");
    }
    done = true;
  });
  int copies = 0;
  int incomplete = 0;
  // Goes on until the setters have finished, and for at least 100 copies even if they finish
  // first.
  while (!done.load() || copies < 100) {
    const auto headers = client->DefaultHeaders();
    ++copies;
    // Both languages the setters use give a game entry, so Accept-Language has to hold two values
    // at every moment. A size of 0 would show a gap between removing and adding, a larger one a
    // duplicate.
    const bool whole = headers.GetAll("x-distro-id").size() == 1 &&
                       headers.GetAll("x-game-lang").size() == 1 &&
                       headers.GetAll("Accept-Language").size() == 2 &&
                       headers.GetAll("Authorization").size() == 1 &&
                       headers.GetAll("x-delivery-platform").size() == 1;
    if (!whole) ++incomplete;
  }
  // The thread uses locals of this test by reference, so it has to end before they go out of
  // scope.
  setters.join();
  EXPECT_EQ(incomplete, 0) << "of " << copies;
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::testing
