#pragma once

// What the mail tests share: a runtime with a stepped clock, a loopback TLS server, an HTTP
// client that trusts it, and reading the `ApiException` out of a task.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "service_core/core/api_exception.h"
#include "support/service_fixture.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace Quillmarsh::MailService::V1::testing {

using Exception = Services::Core::Errors::ApiException<Services::Core::Errors::ErrorResponse>;

template <class T>
std::shared_ptr<const Exception> ApiFailureOf(const qm::Task<T>& task) {
  return qm::testing::FailureAs<Exception>(task);
}

class MailFixture : public ::testing::Test {
 protected:
  std::shared_ptr<qm::http::HttpClient> Http(bool trusting = true) {
    qm::http::HttpClientOptions options;
    if (trusting) options.caFile = server.CaFile();
    options.baseAddress = server.Url() + "/";
    options.timeout = std::chrono::seconds(10);
    return qm::http::HttpClient::Create(std::move(options));
  }

  void SetOffline() { qm::testing::SetOffline(); }

  void Reply(const std::string& path, int status, std::string body) {
    server.Reply("*", path, status, std::move(body), "application/json");
  }

  qm::testing::TestRuntime runtime;
  qm::testing::TestServer server{{}};
};

}  // namespace Quillmarsh::MailService::V1::testing
