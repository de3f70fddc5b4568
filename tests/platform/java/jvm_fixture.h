#pragma once

// A Java VM for the bridge tests, made once per test process with -Xcheck:jni, and a runtime with
// a `JniBridge` on it for each test. Everything the VM prints is kept, so that a test fails on
// any JNI warning.

#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "platform/java/jni_bridge.h"
#include "support/test_runtime.h"

namespace qm::testing {

JavaVM* SharedJavaVm();
// What the VM has printed so far.
std::string JavaVmOutput();

class JvmTest : public ::testing::Test {
 protected:
  JvmTest();
  void TearDown() override;

  java::JavaBridge& Bridge() { return *bridge_; }
  java::JavaClass Class(const std::string& simpleName) {
    return bridge_->FindClass("com.quillmarsh.fixtures." + simpleName);
  }

  TestRuntime runtime_;
  java::JavaBridge* bridge_ = nullptr;

 private:
  std::size_t outputBefore_ = 0;
};

}  // namespace qm::testing
