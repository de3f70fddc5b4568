#pragma once

// The Android activity's consent side, on the sandbox's Java bridge: "callGetProtocolsJson"
// answers the agreement document (by default `SampleAgreementDocument()`), and
// "callShowPrivacy" stands for the activity's own consent window. Each can be scripted: another
// document, an empty answer, a Java exception; a consent window that the player refuses, which
// the activity reports to "AgentHub" as "recvDisAgreePrivacy", queued for the main thread.
//
// Make it after the `AgentStandIn` of the same activity class: it replaces that activity's two
// consent calls. Any thread; handlers run on the calling thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

// An agreement document in the activity's format: three agreements to grant and one to read,
// with the Chinese texts of the consent window in "modalConfig" (written as JSON text, as the
// activity sends it). `baseUrl` is where the agreement pages live.
std::string SampleAgreementDocument(
    const std::string& baseUrl = "https://gw.corp.test/agreements/");

class ConsentStandIn {
 public:
  struct State {
    std::mutex mutex;
    // The answer of "callGetProtocolsJson"; none answers a Java null.
    std::optional<std::string> document = SampleAgreementDocument();
    // When set, "callGetProtocolsJson" throws this Java exception class.
    std::optional<std::string> fetchThrows;
    // When set, "callShowPrivacy" throws this Java exception class.
    std::optional<std::string> showThrows;
    // The player refuses in the activity's consent window.
    bool refuseOnShow = false;
    int fetches = 0;
    int shows = 0;
  };

  explicit ConsentStandIn(FakeJavaBridge& bridge,
                          std::string activityClass = "com.quillmarsh.sample.MainActivity");

  State& Get() { return *state_; }
  void SetDocument(std::optional<std::string> document);
  int Fetches() const;
  int Shows() const;

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::sandbox
