#pragma once

// What the payment tests share: a runtime, the sandbox gateway over real TLS with its payment
// service, and a shared HTTP client that reaches it by name through the address map.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/engine/device_port.h"
#include "platform/http/http_client.h"
#include "sandbox/gateway/gateway.h"
#include "service_core/core/api_exception.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"

namespace payments_test {

using ApiError = Quillmarsh::Services::Core::Errors::ApiException<
    Quillmarsh::Services::Core::Errors::ErrorResponse>;
using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

using qm::testing::FailureAs;
using qm::testing::FailureOf;

// The message before the status lines that the exception appends; "" when it is no ApiException.
inline std::string ApiMessage(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    const std::string what = e.what();
    return what.substr(0, what.find("\n\n"));
  } catch (...) {
  }
  return {};
}

class GatewayTestBase : public ::testing::Test {
 protected:
  GatewayTestBase() { http->SetDefaultHeader("Authorization", "Bearer tok1"); }

  std::shared_ptr<qm::http::HttpClient> SharedClient() {
    auto options = gateway->ClientOptions();
    return qm::http::HttpClient::Create(std::move(options));
  }

  void SetReachable(bool reachable) {
    static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current())
        .SetReachability(reachable ? qm::engine::NetworkReachability::LocalNetwork
                                   : qm::engine::NetworkReachability::NotReachable);
  }

  void Reply(const std::string& path, int status, std::string body) {
    gateway->Override("*", path, [status, body](const GatewayRequest&) {
      return GatewayReply::Json(body, status);
    });
  }

  // Made first and so stopped last, once the runtime has ended and with it every client: a stop
  // that a client's kept connection outlived would wait out the connection's keep-alive.
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  qm::testing::TestRuntime runtime;
  std::shared_ptr<qm::http::HttpClient> http = SharedClient();
};

}  // namespace payments_test
