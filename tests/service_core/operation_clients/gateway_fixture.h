#pragma once

// What the operation-client tests share: a runtime, the sandbox gateway over real TLS, and a
// shared HTTP client that reaches it by name through the address map, trusting and pinning the
// gateway's CA, with a bearer token in its default headers.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "sandbox/gateway/gateway.h"
#include "service_core/core/api_exception.h"
#include "support/service_fixture.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Clients {

using Exception = Core::Errors::ApiException<Core::Errors::ErrorResponse>;
using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

using qm::testing::FailureOf;

// The `ApiException` a task failed with; a test failure when it failed otherwise.
template <class T>
std::shared_ptr<const Exception> ApiFailureOf(const qm::Task<T>& task) {
  return qm::testing::FailureAs<Exception>(task);
}

// The start of the message, before the status lines the exception appends.
template <class T>
std::string MessageOf(const qm::Task<T>& task) {
  const auto failure = ApiFailureOf(task);
  if (!failure) return {};
  const std::string what = failure->what();
  return what.substr(0, what.find("\n\n"));
}

class GatewayTest : public ::testing::Test {
 protected:
  GatewayTest() { http->SetDefaultHeader("Authorization", "Bearer tok1"); }

  std::shared_ptr<qm::http::HttpClient> SharedClient(std::string baseAddress = "") {
    auto options = gateway->ClientOptions();
    if (!baseAddress.empty()) options.baseAddress = std::move(baseAddress);
    return qm::http::HttpClient::Create(std::move(options));
  }

  void SetOffline() { qm::testing::SetOffline(); }

  // A test's reply for every method on `path`.
  void Reply(const std::string& path, int status, std::string body) {
    qm::testing::ReplyJson(*gateway, path, status, std::move(body));
  }

  qm::testing::TestRuntime runtime;
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  std::shared_ptr<qm::http::HttpClient> http = SharedClient();
};

}  // namespace Quillmarsh::Services::Clients
