#include "service_core/clients/agreement_client.h"

#include "gateway_fixture.h"

namespace Quillmarsh::Services::Clients {
namespace {

using namespace Agreement::V1;

class AgreementClientTest : public GatewayTest {
 protected:
  std::shared_ptr<AgreementClient> client =
      std::make_shared<AgreementClient>(gateway->BaseUrl() + "/", http);
};

TEST_F(AgreementClientTest, TheGatewayUrlIsUsedWhateverTheSharedClientsBaseAddress) {
  auto elsewhere = SharedClient("https://cdn.corp.test/assets/");
  auto direct = std::make_shared<AgreementClient>(gateway->BaseUrl() + "/api//", elsewhere);
  Reply("/api/Agreement/Agreements", 200, R"({"id": "a"})");
  EXPECT_EQ(direct->AgreementsGetAsync().Get().Id, "a");
  EXPECT_EQ(direct->AgreementsPostAsync().Get().Id, "a");
  EXPECT_EQ(direct->HttpClient(), elsewhere);
}

TEST_F(AgreementClientTest, FreeConfigurationAndAbsentLists) {
  Reply("/Agreement/Agreements", 200, "{}");
  auto info = client->AgreementsGetAsync().Get();
  EXPECT_FALSE(info.Id);
  EXPECT_FALSE(info.GameVersion);
  EXPECT_FALSE(info.Agreements);
  EXPECT_FALSE(info.ModalConfig);

  Reply("/Agreement/Agreements", 200,
        R"({"agreements": null, "modalConfig": "plain", "extra": 1})");
  info = client->AgreementsGetAsync().Get();
  EXPECT_FALSE(info.Agreements);
  ASSERT_TRUE(info.ModalConfig);
  EXPECT_EQ(info.ModalConfig->AsString(), "plain");

  Reply("/Agreement/Agreements", 200,
        R"({"agreements": [{"name": null, "url": "u"}, {"isAuthorized": true}],)"
        R"( "modalConfig": {"b": [1, {"c": null}], "a": 2}})");
  info = client->AgreementsPostAsync().Get();
  ASSERT_EQ(info.Agreements->size(), 2u);
  EXPECT_FALSE(info.Agreements->at(0).Name);
  EXPECT_EQ(info.Agreements->at(0).Url, "u");
  EXPECT_FALSE(info.Agreements->at(0).IsAuthorized);
  EXPECT_TRUE(info.Agreements->at(1).IsAuthorized);
  // Held unchanged, key order included.
  EXPECT_EQ(qm::json::Write(*info.ModalConfig), R"({"b":[1,{"c":null}],"a":2})");
}

TEST_F(AgreementClientTest, ANullAuthorizationOrANullAgreementFailsTheWholeReply) {
  for (const char* body :
       {R"({"agreements": [{"isAuthorized": null}]})", R"({"agreements": [null]})",
        R"({"agreements": [{"url": "u"}, null]})"}) {
    Reply("/Agreement/Agreements", 200, body);
    EXPECT_EQ(MessageOf(client->AgreementsGetAsync()),
              "Could not deserialize the response body stream as "
              "Quillmarsh.Agreement.V1.AgreementInfo.")
        << body;
  }
}

TEST_F(AgreementClientTest, ThePostBodyStaysEmptyWithCompressionOn) {
  client->SetEnableRequestCompression(true);
  client->AgreementsPostAsync().Get();
  const auto request = gateway->Requests().back();
  EXPECT_TRUE(request.body.empty());
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_FALSE(request.HasHeader("Content-Encoding"));
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
