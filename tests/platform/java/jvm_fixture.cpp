/*
 * Starts one Java VM per process, records what it prints, and gives each test a bridge on that VM.
 * The VM writes through a hook into a locked log that only grows; a test notes the log's length
 * when it is built and searches the part after it for warnings at the end.
 */
#include "jvm_fixture.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>

// The VM's own allocations outlive every test and are none of the leak checker's business.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace qm::testing {

namespace {

// The mutex guards the text, since VM threads may print while a test reads.
struct VmLog {
  std::mutex mutex;
  std::string text;
};

VmLog& Log() {
  static VmLog log;
  return log;
}

// Replaces the VM's vfprintf. The arguments are formatted once, as a va_list cannot be walked
// twice, and log and stream get the same text.
jint JNICALL KeepOutput(FILE* stream, const char* format, va_list args) {
  char buffer[2048];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  {
    std::lock_guard lock(Log().mutex);
    Log().text += buffer;
  }
  std::fputs(buffer, stream);
  return length;
}

}  // namespace

JavaVM* SharedJavaVm() {
  // A static initialiser runs once even with competing threads. The thread that gets here first
  // becomes the VM's main thread and stays attached.
  static JavaVM* vm = [] {
    // Must outlive JNI_CreateJavaVM, because the option points into this string.
    std::string classPath = std::string("-Djava.class.path=") + QM_JVM_CLASS_PATH;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&KeepOutput)},
    };
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_8;
    init.nOptions = static_cast<jint>(std::size(options));
    init.options = options;
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* made = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &init) != JNI_OK) {
      throw std::runtime_error("Could not start the Java VM");
    }
    return made;
  }();
  return vm;
}

std::string JavaVmOutput() {
  std::lock_guard lock(Log().mutex);
  return Log().text;
}

JvmTest::JvmTest() {
  java::JniBridge::Options options;
  options.playerClass = "com.quillmarsh.fixtures.Player";
  bridge_ = &runtime_.Get().Set<java::JavaBridge>(
      std::make_unique<java::JniBridge>(SharedJavaVm(), options));
  // Output of earlier tests lies before this mark and is not held against this one.
  outputBefore_ = JavaVmOutput().size();
}

void JvmTest::TearDown() {
  const auto output = JavaVmOutput().substr(outputBefore_);
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
}

}  // namespace qm::testing
