/*
 * Runs the core's call wrappers against the sandbox gateway and checks what a subscriber gets for
 * good, malformed and failed replies. Most tests script a reply for a path, call the core and run
 * the returned observable to its end, which yields a result record, a plain value or an error. The
 * gateway's request log then shows how often and with what body the core asked, which tells a
 * shared or remembered answer from a fresh request. The date checks need no gateway, and the tests
 * at the end use hosts whose TLS handshake fails instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/base/runtime.h"
#include "service_core/core_facade/core_fixture.h"
#include "support/tls_server.h"

namespace Quillmarsh::Services::Core::testing {
namespace {

using ConfigMap = std::map<std::string, std::string>;

// Adds a ready core and two ways to run an observable to its end. gtest builds a new fixture for
// each test, so a token or a replaced client set on this core does not carry over to the next
// test.
class WrapperTest : public CoreTest {
 protected:
  // Turns the observable into a task, waits for it and returns its value. Each call subscribes
  // anew, which matters wherever requests are counted. An observable expected to end with an error
  // goes through ErrorOf instead.
  template <class T>
  T First(const qm::Observable<T>& observable) {
    auto task = observable.ToTask();
    Await(task);
    return task.Get();
  }
  // The error an observable ended with, or null.
  template <class T>
  std::exception_ptr ErrorOf(const qm::Observable<T>& observable) {
    auto task = observable.ToTask();
    // The exception can be read only once the task has ended, so the wait comes first.
    Await(task);
    return task.Exception();
  }

  // Initialised after the base fixture is complete, so MakeCore can rely on the runtime and the
  // gateway that the base sets up.
  std::shared_ptr<QuillmarshServiceCore> core = MakeCore();
};

// Both ends of the window are inclusive and compared to the millisecond, a missing end leaves the
// window open, and offsets are taken into account.
TEST_F(WrapperTest, AnnouncementsAreKeptWhileTheServerTimeLiesInTheirWindow) {
  Reply("/Announcement/Announcements", 200, R"([
    {"title": "both bounds", "availableSince": "2026-05-01T10:00:00+00:00",
     "availableUntil": "2026-05-01T18:00:00+08:00"},
    {"title": "ended a millisecond ago", "availableSince": "2026-04-01T00:00:00Z",
     "availableUntil": "2026-05-01T09:59:59.999Z"},
    {"title": "open-ended", "availableSince": "2020-01-01T00:00:00Z"},
    {"title": "not yet", "availableSince": "2026-05-01T10:00:00.001Z"}
  ])");
  // The first entry's window is this single instant: 18:00 at +08:00 is 10:00 UTC, equal to its
  // start. The second ends 1 ms before it and the fourth starts 1 ms after it, so a strict
  // comparison or one that ignores offsets would change the list.
  const qm::DateTimeOffset at(2026, 5, 1, 10, 0, 0, qm::TimeSpan());
  const auto result = First(core->FetchAnnouncements(at));
  ASSERT_TRUE(result->IsOk());
  std::vector<std::string> titles;
  for (const auto& announcement : result->Data())
    titles.push_back(announcement.Title.value_or(""));
  EXPECT_EQ(titles, (std::vector<std::string>{"both bounds", "open-ended"}));

  // Each subscription asks again; a failure is an item, not an error.
  Reply("/Announcement/Announcements", 200, R"([{"id": null}])");
  const auto broken = First(core->FetchAnnouncements(at));
  ASSERT_FALSE(broken->IsOk());
  EXPECT_EQ(broken->Error().Error, FetchAnnouncementsErrorKind::InternalError);
  EXPECT_NE(broken->Error().Exception, nullptr);
  // One request for each of the two First calls, so the second result came from the new reply and
  // not from a kept list.
  EXPECT_EQ(gateway->RequestsTo("/Announcement/Announcements").size(), 2u);
}

// The reply's "configurations" field is a string that itself holds JSON text, so there are two
// layers to parse and either can fail.
TEST_F(WrapperTest, RemoteConfigurationReadsTheConfigurationsTextAsTheAskedType) {
  struct Case {
    int status;
    std::string body;
    std::optional<FetchConfigurationsErrorKind> error;  // none: ok
  };
  // Text that parses but has the wrong shape, such as an array for a map, is a serialization
  // error. Broken text, a missing field and a 500 are all unknown errors. An empty string counts
  // as success.
  const std::vector<Case> cases = {
      {200, R"({"configurations": "{\"Hotfix\": \"h1\"}"})", std::nullopt},
      {200, R"({"configurations": "{}"})", std::nullopt},
      {200, R"({"configurations": ""})", std::nullopt},
      {200, R"({"configurations": "[1]"})", FetchConfigurationsErrorKind::JsonSerializationError},
      {200, R"({"configurations": "{"})", FetchConfigurationsErrorKind::UnknownError},
      {200, R"({})", FetchConfigurationsErrorKind::UnknownError},
      {500, "oops", FetchConfigurationsErrorKind::UnknownError},
  };
  for (const auto& c : cases) {
    Reply("/Configurator/Configurations", c.status, c.body);
    const auto result = First(core->FetchServerDynamicConfig<ConfigMap>());
    ASSERT_EQ(result->IsOk(), !c.error) << c.body;
    if (c.error) {
      EXPECT_EQ(result->Error().Error, *c.error) << c.body;
      EXPECT_NE(result->Error().Exception, nullptr) << c.body;
    }
  }
  // The loop checks only success or failure, so the values are read here. An empty object gives an
  // empty map, while an empty string gives no value at all; callers have to tell the two apart.
  Reply("/Configurator/Configurations", 200, R"({"configurations": "{\"Hotfix\": \"h1\"}"})");
  EXPECT_EQ(First(core->FetchServerDynamicConfig<ConfigMap>())->Data(),
            (ConfigMap{{"Hotfix", "h1"}}));
  Reply("/Configurator/Configurations", 200, R"({"configurations": "{}"})");
  EXPECT_EQ(First(core->FetchServerDynamicConfig<ConfigMap>())->Data(), ConfigMap{});
  Reply("/Configurator/Configurations", 200, R"({"configurations": ""})");
  EXPECT_EQ(First(core->FetchServerDynamicConfig<ConfigMap>())->Data(), std::nullopt);
}

// A refusal passes on the body's own code and message, with an empty message when the body has
// none. A 200 counts as success only if it carries content; otherwise the result is code 300 with
// a fixed message.
TEST_F(WrapperTest, GiftCodeOutcomesCarryTheBodysCodeOr300) {
  struct Case {
    int status;
    std::string body;
    bool ok;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {200, R"({"id": "6f9619ff-8b86-d011-b42d-00cf4fc964ff", "content": "gold x5"})", true, 0, ""},
      {400, R"({"error": 7, "msg": "used already"})", false, 7, "used already"},
      {400, R"({"error": 8})", false, 8, ""},
      {200, R"({"id": "6f9619ff-8b86-d011-b42d-00cf4fc964ff", "content": ""})", false, 300,
       "Unknown Error"},
      {200, R"({})", false, 300, "Unknown Error"},
  };
  for (const auto& c : cases) {
    Reply("/v1/GiftCode/Exchange", c.status, c.body);
    const auto result = First(core->ExchangeAsync("CODE1"));
    ASSERT_EQ(result->IsOk(), c.ok) << c.body;
    if (c.ok) {
      EXPECT_EQ(result->Data().PayLoad, "gold x5");
      EXPECT_EQ(result->Data().Guid.ToString(), "6f9619ff-8b86-d011-b42d-00cf4fc964ff");
    } else {
      EXPECT_EQ(result->Error().StatusCode, c.code) << c.body;
      EXPECT_EQ(result->Error().Message, c.message) << c.body;
    }
  }
  // back() is the request of the last case; the code travels as the only field of the JSON body.
  EXPECT_EQ(gateway->RequestsTo("/v1/GiftCode/Exchange").back().body, R"({"code":"CODE1"})");
}

TEST_F(WrapperTest, AGiftExchangeIsSentAtTheCallAndSharedByEverySubscriber) {
  Reply("/v1/GiftCode/Exchange", 400, R"({"error": 9, "msg": "m"})");
  const auto exchange = core->ExchangeAsync("C");
  // Nothing has subscribed yet, so a request arriving here proves that the call itself sends it. A
  // gift code may be good for one use, so a second subscriber must get the first outcome and not
  // cause another exchange.
  ASSERT_TRUE(gateway->WaitForRequests(1));
  EXPECT_EQ(First(exchange)->Error().StatusCode, 9);
  EXPECT_EQ(First(exchange)->Error().StatusCode, 9);
  EXPECT_EQ(gateway->RequestsTo("/v1/GiftCode/Exchange").size(), 1u);
}

// Only a true answer is stored, under a key made from the address and the session token; a false
// one may still change, so it is asked for again.
TEST_F(WrapperTest, IsAnsweredRemembersATrueAnswerPerSessionToken) {
  int asked = 0;
  gateway->Override("POST", "/Questionnaire/AnswerStatus", [&asked](const GatewayRequest& request) {
    ++asked;
    return GatewayReply::Json(request.BearerToken() == "tok1" ? R"({"answered": true})"
                                                              : R"({"answered": false})");
  });
  // The address is empty and no token has been set, and the result is false without any request.
  EXPECT_FALSE(First(core->IsAnswered("")));
  EXPECT_EQ(asked, 0);

  core->Context()->SetToken("tok1");
  // Records the thread on which the answer is delivered; subscribers are called on the main
  // thread.
  std::atomic<bool> onMain{false};
  const auto answer = core->IsAnswered("u").Do(
      [&onMain](const bool&) { onMain = qm::Runtime::Current().IsMainThread(); });
  EXPECT_TRUE(First(answer));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(asked, 1);
  const auto tag = QuillmarshServiceCore::QuestionnaireTag("u", "tok1");
  // The token does not appear in the key: a digest of 64 hex digits takes its place. The exact
  // text is pinned because a different key would no longer find answers stored under this one.
  EXPECT_EQ(tag,
            "questionnaire_u_80b3ad2d438bfafa1ea690c5a59f54548dcc76ad6a839c6704ac1d9d565d9c80");
  EXPECT_EQ(core->Cache()->GetString(tag), "1");

  EXPECT_TRUE(First(core->IsAnswered("u")));
  EXPECT_EQ(asked, 1) << "a remembered answer asks nothing";

  // A new session asks again; a false answer is not remembered.
  core->Context()->SetToken("tok2");
  // The count goes from 1 to 3: the answer stored for tok1 does not match tok2, and the first
  // false leaves nothing behind for the second call.
  EXPECT_FALSE(First(core->IsAnswered("u")));
  EXPECT_FALSE(First(core->IsAnswered("u")));
  EXPECT_EQ(asked, 3);

  Reply("/Questionnaire/AnswerStatus", 500, "down");
  // A failed request reads as not answered; the observable does not end with an error.
  EXPECT_FALSE(First(core->IsAnswered("u")));
}

// The observable form yields the bare address and the task form the whole reply record. Unlike
// IsAnswered, a server failure here ends the observable with an error.
TEST_F(WrapperTest, QuestionnaireAddressesAndTheirFailures) {
  Reply("/Questionnaire/GetByUrl", 200, R"({"url": "https://q.example/1"})");
  EXPECT_EQ(First(core->GetQuestionnaire("u")), "https://q.example/1");
  EXPECT_EQ(core->GetQuestionnaireAsync("u").Get().Url, "https://q.example/1");
  EXPECT_EQ(gateway->RequestsTo("/Questionnaire/GetByUrl").back().body, R"({"url":"u"})");
  Reply("/Questionnaire/GetByUrl", 500, "down");
  EXPECT_NE(ErrorOf(core->GetQuestionnaire("u")), nullptr);
}

// The V2 call reports failure inside its result, while the older call ends with an error, so both
// are checked against the same replies.
TEST_F(WrapperTest, ServerTimeIsUnixMillisecondsAtOffsetZero) {
  Reply("/Time/UtcNow", 200, R"({"time": "1000"})");
  const auto result = First(core->GetUtcDateTimeFromRemoteServerV2());
  ASSERT_TRUE(result->IsOk());
  EXPECT_EQ(result->Data(), qm::DateTimeOffset::FromUnixMilliseconds(1000));
  EXPECT_EQ(result->Data().Offset().Ticks(), 0);
  EXPECT_EQ(First(core->GetUtcDateTimeFromRemoteServer()),
            qm::DateTimeOffset::FromUnixMilliseconds(1000));

  struct Case {
    int status;
    std::string body;
    GetUtcDateTimeErrorKind kind;
  };
  // The third text is a valid number but lies about 31.7 million years after 1970, so it has to
  // end as a failure result and not as a wrapped date. Unusable text in a 200 is an unknown error,
  // a failed status an internal one.
  const std::vector<Case> cases = {
      {200, R"({"time": "abc"})", GetUtcDateTimeErrorKind::UnknownError},
      {200, R"({})", GetUtcDateTimeErrorKind::UnknownError},
      {200, R"({"time": "999999999999999999"})", GetUtcDateTimeErrorKind::UnknownError},
      {500, "down", GetUtcDateTimeErrorKind::InternalError},
  };
  for (const auto& c : cases) {
    Reply("/Time/UtcNow", c.status, c.body);
    const auto failed = First(core->GetUtcDateTimeFromRemoteServerV2());
    ASSERT_FALSE(failed->IsOk()) << c.body;
    EXPECT_EQ(failed->Error().Error, c.kind) << c.body;
    EXPECT_NE(ErrorOf(core->GetUtcDateTimeFromRemoteServer()), nullptr) << c.body;
  }
}

// The getter hands out the same object on repeated calls until a setter replaces it.
TEST_F(WrapperTest, ClientsAreMadeOnceOnTheSharedClientAndMayBeReplaced) {
  auto time = core->GetTimeClient();
  EXPECT_EQ(core->GetTimeClient(), time);
  auto other =
      std::make_shared<ServerTime::V1::TimeClient>("", core->Client()->Client->AsHttpClient());
  core->SetTime(other);
  EXPECT_EQ(core->GetTimeClient(), other);
  EXPECT_EQ(core->GetAnnouncementClient(), core->GetAnnouncementClient());
}

// Weeks run from Monday to Sunday, a passed day means a full 24 hours, and the argument order
// matters.
TEST(DateTests, DaysAndWeeksCompareByTicks) {
  using Core = QuillmarshServiceCore;
  const qm::DateTime sunday(2026, 5, 3, 12, 0, 0);
  const qm::DateTime monday(2026, 5, 4, 0, 0, 0);
  const qm::DateTime nextSunday(2026, 5, 10, 23, 59, 59);
  // These two are only 12 hours apart but fall on either side of the week's start, while the next
  // pair spans almost seven days within one week.
  EXPECT_FALSE(Core::IsInSameWeek(sunday, monday));
  EXPECT_TRUE(Core::IsInSameWeek(monday, nextSunday));
  EXPECT_FALSE(Core::HasPassedOneDay(monday, monday));
  EXPECT_TRUE(Core::HasPassedOneDay(monday, monday.AddDays(1)));
  // One second short of 24 hours is not yet a day, and a later first argument gives false as well.
  EXPECT_FALSE(Core::HasPassedOneDay(monday, monday.AddDays(1) - qm::TimeSpan::FromSeconds(1)));
  EXPECT_FALSE(Core::HasPassedOneDay(monday.AddDays(2), monday));
  const qm::DateTime mondayNoon(2026, 5, 4, 12, 0, 0);
  // True when the first time is later than the second on the same date; swapping the two gives
  // false.
  EXPECT_TRUE(Core::IsAfterAndSameDay(mondayNoon, monday));
  EXPECT_FALSE(Core::IsAfterAndSameDay(monday, mondayNoon));
  EXPECT_FALSE(Core::IsAfterAndSameDay(monday, sunday));
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::testing

namespace Quillmarsh::Services::Core::testing {
namespace {

// A certificate refusal has its own code so that callers can tell it from other transport
// failures.
TEST_F(CoreTest, AGiftExchangeWithARefusedCertificateGives510) {
  // A company host whose chain holds no pinned certificate.
  qm::testing::TestServer::Options options;
  options.names = {"other.corp.test"};
  qm::testing::TestServer impostor(options);
  impostor.Reply("*", "/v1/GiftCode/Exchange", 200, R"({"content": "x"})", "application/json");
  const auto result = ExchangeAtOtherCorp(impostor.Port());
  ASSERT_FALSE(result->IsOk());
  EXPECT_EQ(result->Error().StatusCode, 510);
  EXPECT_EQ(result->Error().Message, "Certificate AuthenticationException");
  // The handshake fails before any HTTP is sent, so the gift code does not reach the host.
  EXPECT_EQ(impostor.RequestCount(), 0u);
}

// A handshake that the host breaks before any certificate is no certificate failure: the gift
// exchange gives the transport code 30, not 510.
TEST_F(CoreTest, AGiftExchangeWhoseHandshakeBreaksGivesTheTransportCode) {
  using Mode = qm::testing::RawServer::Mode;
  // The modes break the connection at different points: by reset, by close, by a reply that is not
  // TLS, and by closing at once.
  for (const auto mode : {Mode::ResetAfterFirstBytes, Mode::CloseAfterFirstBytes,
                          Mode::AnswerInPlainText, Mode::CloseAtOnce}) {
    qm::testing::RawServer broken(mode);
    const auto result = ExchangeAtOtherCorp(broken.Port());
    ASSERT_FALSE(result->IsOk());
    EXPECT_EQ(result->Error().StatusCode, 30) << result->Error().Message;
    // Shows that the host was reached, so code 30 comes from the broken handshake and not from a
    // failed connect.
    EXPECT_GE(broken.Accepted(), 1u);
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Core::testing
