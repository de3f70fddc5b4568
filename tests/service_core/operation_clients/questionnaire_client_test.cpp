/*
 * Drives QuestionnaireClient and AccessTokenClient against the fixture's gateway and pins down who
 * an answer belongs to, what JSON leaves the client, and how odd status and body pairs become
 * values or error messages. Some replies come from the gateway's own state, others are planted
 * with Reply just before the call that consumes them. Expectations build on headers and answers
 * left by earlier lines, so the statements cannot be reordered freely.
 */
#include "service_core/clients/questionnaire_client.h"

#include "gateway_fixture.h"
#include "service_core/clients/access_token_client.h"

namespace Quillmarsh::Services::Clients {
namespace {

using namespace Questionnaire::V1;

class QuestionnaireClientTest : public GatewayTest {
 protected:
  // Both clients share the fixture's http object, so a default header set on it counts for their
  // later calls too.
  std::shared_ptr<QuestionnaireClient> client = std::make_shared<QuestionnaireClient>("", http);
  std::shared_ptr<AccessTokenClient> tokens = std::make_shared<AccessTokenClient>("", http);
};

TEST_F(QuestionnaireClientTest, AnAnswerIsThePlayersOwn) {
  const QuestionnaireRequest request{"https://q/7"};
  EXPECT_FALSE(client->AnswerStatusAsync(request).Get().Answered);
  // The sandbox's questionnaire page submits for the signed-in player.
  http->PostAsync("/sandbox/Questionnaire/Answer", R"({"url":"https://q/7"})", "application/json")
      .Get();
  EXPECT_TRUE(client->AnswerStatusAsync(request).Get().Answered);

  // The url stays the same and just the identity changes, so a true here would mean answers are
  // stored per url and not per player.
  http->SetDefaultHeader("Authorization", "Bearer someone-else");
  EXPECT_FALSE(client->AnswerStatusAsync(request).Get().Answered);
  // With no identity at all the call fails instead of reporting "not answered".
  http->RemoveDefaultHeader("Authorization");
  const auto failure = ApiFailureOf(client->AnswerStatusAsync(request));
  ASSERT_TRUE(failure);
  EXPECT_EQ(MessageOf(client->GetByUrlAsync(request)), "Unauthorized");
  EXPECT_EQ(failure->Result().Error, 6);
}

TEST_F(QuestionnaireClientTest, RequestBodiesAndReplyShapes) {
  // An unset url is left out of the JSON, giving "{}", while an absent request is sent as the
  // literal null two calls further down.
  client->GetByUrlAsync(QuestionnaireRequest{}).Get();
  EXPECT_EQ(gateway->Requests().back().body, "{}");
  Reply("/Questionnaire/GetByUrl", 200, R"({"url": null})");
  EXPECT_FALSE(client->GetByUrlAsync(std::nullopt).Get().Url);
  EXPECT_EQ(gateway->Requests().back().body, "null");

  Reply("/Questionnaire/AnswerStatus", 200, "{}");
  // A missing key leaves Answered at false, but an explicit null cannot become a bool and fails
  // the whole reply, as the next case shows.
  EXPECT_FALSE(client->AnswerStatusAsync(QuestionnaireRequest{"u"}).Get().Answered);
  Reply("/Questionnaire/AnswerStatus", 200, R"({"answered": null})");
  EXPECT_EQ(MessageOf(client->AnswerStatusAsync(QuestionnaireRequest{"u"})),
            "Could not deserialize the response body stream as "
            "Quillmarsh.Questionnaire.V1.AnswerStatusReply.");
}

TEST_F(QuestionnaireClientTest, AccessTokenReplies) {
  struct Case {
    int status;
    const char* body;
    std::string message;
  };
  // The three rows fail at different stages: a body of the wrong JSON type, valid JSON that is
  // null, and a status other than 200.
  const Case cases[] = {
      {200, R"({"token": "t"})",
       "Could not deserialize the response body stream as System.String."},
      {200, "null", "Response was null which was not expected."},
      {204, "", "The HTTP status code of the response was not expected (204)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Reply("/AccessToken/Get", c.status, c.body);
    EXPECT_EQ(MessageOf(tokens->GetAsync()), c.message);
  }
  Reply("/AccessToken/Get", 200, R"("a \"quoted\" token")");
  EXPECT_EQ(tokens->GetAsync().Get(), R"(a "quoted" token)");

  // Any 200 ends a refresh, body unread; 204 does not.
  Reply("/AccessToken/Refresh", 200, "{{ not json");
  // Compression is switched on to show that a call without a body still sends nothing, not an
  // empty gzip stream.
  tokens->SetEnableRequestCompression(true);
  tokens->RefreshAsync().Get();
  EXPECT_TRUE(gateway->Requests().back().body.empty());
  Reply("/AccessToken/Refresh", 204, "");
  EXPECT_EQ(MessageOf(tokens->RefreshAsync()),
            "The HTTP status code of the response was not expected (204).");
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
