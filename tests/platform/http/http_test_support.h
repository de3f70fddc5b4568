#pragma once

// What the HTTP tests share: a runtime, a loopback TLS server, and reading failures out of tasks.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace qm::http {

// Keep a task alive while its failure is read: the thread sanitizer cannot see the reference
// counting of exceptions in the uninstrumented standard library, only that of the task.
using testing::FailureOf;
using testing::Is;

// The exception directly wrapped by `error`.
inline std::exception_ptr InnerOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ChainedFailure& e) {
    return e.Inner();
  } catch (...) {
    return nullptr;
  }
}

class HttpTest : public ::testing::Test {
 protected:
  // A client that trusts the server's CA through `caFile`.
  std::shared_ptr<HttpClient> TrustingClient(HttpClientOptions options = {}) {
    options.caFile = server.CaFile();
    if (options.baseAddress.empty()) options.baseAddress = server.Url();
    return HttpClient::Create(std::move(options));
  }

  testing::TestRuntime runtime;
  testing::TestServer server;
};

}  // namespace qm::http
