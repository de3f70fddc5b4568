#pragma once

// What the pipeline tests share: a runtime, a loopback TLS server, a shared HTTP client that
// trusts it, and reading `ApiException`s out of tasks.

#include <gtest/gtest.h>
#include <httplib.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/device_port.h"
#include "platform/http/http_client.h"
#include "service_core/core/api_exception.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace Quillmarsh::Services::Clients {

using Core::Errors::ApiException;
using Core::Errors::ErrorResponse;
using Exception = ApiException<ErrorResponse>;

// The failure of a task, or null after success.
template <class T>
std::exception_ptr FailureOf(const qm::Task<T>& task) {
  try {
    task.Get();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The `ApiException` a task failed with; a test failure when it failed otherwise.
template <class T>
std::shared_ptr<const Exception> ApiFailureOf(const qm::Task<T>& task) {
  const auto failure = FailureOf(task);
  if (!failure) {
    ADD_FAILURE() << "the call succeeded";
    return nullptr;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return std::make_shared<Exception>(e);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failed with another exception: " << e.what();
  }
  return nullptr;
}

class PipelineTest : public ::testing::Test {
 protected:
  std::shared_ptr<qm::http::HttpClient> SharedClient(qm::http::HttpClientOptions options = {}) {
    options.caFile = server.CaFile();
    if (options.baseAddress.empty()) options.baseAddress = server.Url() + "/";
    options.timeout = std::chrono::seconds(10);
    return qm::http::HttpClient::Create(std::move(options));
  }

  void SetOffline() {
    static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current())
        .SetReachability(qm::engine::NetworkReachability::NotReachable);
  }

  void Reply(const std::string& path, int status, std::string body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    server.Reply("*", path, status, std::move(body), "application/json", std::move(headers));
  }

  qm::testing::TestRuntime runtime;
  qm::testing::TestServer server;
};

}  // namespace Quillmarsh::Services::Clients
