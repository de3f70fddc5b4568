#include "service_core/clients/configurator_client.h"

#include "gateway_fixture.h"

namespace Quillmarsh::Services::Clients {
namespace {

using namespace Configurator::V1;

class ConfiguratorClientTest : public GatewayTest {
 protected:
  std::shared_ptr<ConfiguratorClient> client = std::make_shared<ConfiguratorClient>("", http);
};

TEST_F(ConfiguratorClientTest, TheSetComesBackAsTheTextItArrivedIn) {
  struct Case {
    const char* body;
    std::optional<std::string> configurations;
  };
  const Case cases[] = {
      {R"({})", std::nullopt},
      {R"({"configurations": null})", std::nullopt},
      {R"({"gameVersion": "2"})", std::nullopt},
      {R"({"configurations": "{}"})", "{}"},
      // Never parsed here: the consumer finds out.
      {R"({"configurations": "{\"Hotfix\": [1,"})", R"({"Hotfix": [1,)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Reply("/Configurator/Configurations", 200, c.body);
    EXPECT_EQ(client->ConfigurationsGetAsync().Get().Configurations, c.configurations);
    EXPECT_EQ(client->ConfigurationsPostAsync().Get().Configurations, c.configurations);
  }
}

TEST_F(ConfiguratorClientTest, WrongShapesAndStatusesEndInTheirErrorValues) {
  const std::string undecodable =
      "Could not deserialize the response body stream as "
      "Quillmarsh.Configurator.V1.ConfigurationInfo.";
  struct Case {
    int status;
    const char* body;
    std::string message;
    int code;
  };
  const Case cases[] = {
      {200, R"({"configurations": {"Hotfix": {}}})", undecodable, 100},
      {200, "[1]", undecodable, 100},
      {200, "{", undecodable, 100},
      {200, "", "Response was null which was not expected.", 100},
      {400, R"({"error": 4, "msg": "later"})", "Bad Request", 4},
      {401, R"({"error": 6})", "Unauthorized", 6},
      {500, "down", "Server Error", 100},
      {404, "", "The HTTP status code of the response was not expected (404).", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Reply("/Configurator/Configurations", c.status, c.body);
    const auto failure = ApiFailureOf(client->ConfigurationsGetAsync());
    ASSERT_TRUE(failure);
    EXPECT_EQ(MessageOf(client->ConfigurationsGetAsync()), c.message);
    EXPECT_EQ(failure->StatusCode(), c.status);
    EXPECT_EQ(failure->Result().Error, c.code);
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
