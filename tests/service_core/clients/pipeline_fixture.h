#pragma once

// What the pipeline tests share: a runtime, a loopback TLS server, a shared HTTP client that
// trusts it, and reading `ApiException`s out of tasks.

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "service_core/core/api_exception.h"
#include "support/service_fixture.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace Quillmarsh::Services::Clients {

using Core::Errors::ApiException;
using Core::Errors::ErrorResponse;
using Exception = ApiException<ErrorResponse>;

using qm::testing::FailureOf;

// The `ApiException` a task failed with; a test failure when it failed otherwise.
template <class T>
std::shared_ptr<const Exception> ApiFailureOf(const qm::Task<T>& task) {
  return qm::testing::FailureAs<Exception>(task);
}

class PipelineTest : public ::testing::Test {
 protected:
  std::shared_ptr<qm::http::HttpClient> SharedClient(qm::http::HttpClientOptions options = {}) {
    options.caFile = server.CaFile();
    if (options.baseAddress.empty()) options.baseAddress = server.Url() + "/";
    options.timeout = std::chrono::seconds(10);
    return qm::http::HttpClient::Create(std::move(options));
  }

  void SetOffline() { qm::testing::SetOffline(); }

  void Reply(const std::string& path, int status, std::string body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    server.Reply("*", path, status, std::move(body), "application/json", std::move(headers));
  }

  qm::testing::TestRuntime runtime;
  qm::testing::TestServer server;
};

}  // namespace Quillmarsh::Services::Clients
