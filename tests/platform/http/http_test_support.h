#pragma once

// What the HTTP tests share: a runtime, a loopback TLS server, and reading failures out of tasks.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace qm::http {

// The failure a task ended with, or null after success. Keep the task alive while the failure is
// read: the thread sanitizer cannot see the reference counting of exceptions in the uninstrumented
// standard library, only that of the task.
inline std::exception_ptr FailureOf(const Task<HttpResponse>& task) {
  try {
    task.Get();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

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

template <class T>
bool Is(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const T&) {
    return true;
  } catch (...) {
    return false;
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
