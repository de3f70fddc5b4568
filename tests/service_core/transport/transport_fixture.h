#pragma once

// What the transport tests share: a runtime with the company's settings (main domain
// "corp.test", echo host "echo.corp.test", pins given per test), the sandbox's Java bridge at
// an API level of choice, and reading failures out of tasks.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/base/errors.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "sandbox/java/fake_java_bridge.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"

namespace Quillmarsh::RPC::testing {

using qm::testing::FailureOf;
using qm::testing::Is;

class TransportTest : public ::testing::Test {
 protected:
  // Installs the settings and the Java bridge; call once, before anything reads either.
  void Start(qm::Settings settings, int sdkInt = 33) {
    settings.companyDomain = settings.companyDomain.empty() ? "corp.test" : settings.companyDomain;
    settings.echoHost = settings.echoHost.empty() ? "echo.corp.test" : settings.echoHost;
    qm::Settings::Install(runtime.Get(), std::move(settings));
    qm::sandbox::FakeJavaBridge::Options options;
    options.sdkInt = sdkInt;
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(options)));
  }

  qm::testing::TestRuntime runtime;
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
};

}  // namespace Quillmarsh::RPC::testing
