#pragma once

// The sandbox's stand-in for the company's Java HTTP-DNS class
// "com.quillmarsh.sdk.wrapper.AlipdnsWrapper", on the scriptable Java bridge. It answers lookups
// from a table of host names, with loopback addresses for any other name (127.0.0.1, ::1), keeps
// the settings it is given and answers its queries from them. A test can make the lookups fail
// with a Java exception, answer null, or stay silent until released, and can count and wait for
// them.
//
// Lookups run on the thread that calls the bridge; a silent one blocks that thread until
// `Release()` or the stand-in's end. Any thread may script it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/java_value.h"
#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

class FakeHttpDns {
 public:
  static constexpr const char* kClassName = "com.quillmarsh.sdk.wrapper.AlipdnsWrapper";

  enum class Mode {
    Answer,  // from the table
    Null,    // a null String
    Fail,    // throws java.net.UnknownHostException
    Silent,  // waits for `Release()`, then answers from the table
  };

  // Registers the class on `bridge`, which must outlive the stand-in's use.
  explicit FakeHttpDns(FakeJavaBridge& bridge);
  ~FakeHttpDns();
  FakeHttpDns(const FakeHttpDns&) = delete;
  FakeHttpDns& operator=(const FakeHttpDns&) = delete;

  void SetAddresses(const std::string& host, std::vector<std::string> v4,
                    std::vector<std::string> v6 = {});
  void SetMode(Mode mode);
  // Lets every silent lookup answer, those waiting and those to come.
  void Release();

  // Lookups of any kind asked for `host` so far.
  std::size_t Lookups(const std::string& host) const;
  std::size_t TotalLookups() const;
  // False when fewer than `count` lookups arrived within `timeout` of real time.
  bool WaitForLookups(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The arguments of the last call of a setting ("setEnableCache", "preLoadDomains", ...).
  std::optional<std::vector<java::JavaValue>> Setting(const std::string& javaMethod) const;

 private:
  struct State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> table;
    std::map<std::string, std::vector<java::JavaValue>> settings;
    std::map<std::string, std::size_t> lookups;
    std::size_t total = 0;
    Mode mode = Mode::Answer;
    bool released = false;
    bool ending = false;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::sandbox
