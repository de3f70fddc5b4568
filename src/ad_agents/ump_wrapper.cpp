/*
 * Runs the consent flow once per runtime: an update of the consent information, then the form if
 * one is required, then the callbacks with "true" or "false" for whether ads may be requested.
 * `Init` goes on from step to step on the threads that report to it; `InitAsync` moves the update
 * to a dedicated thread and the later steps to the pool. One mutex guards the shared state, and
 * callbacks run without it. If this SDK is not enabled there is no flow, and the answer is "true"
 * at once.
 */
#include "ad_agents/ump_wrapper.h"

#include <mutex>
#include <optional>

#include "ad_agents/at_tracking_manager_wrapper_cs.h"
#include "ad_agents/consent_sdk_port.h"
#include "ad_agents/nuvra_sdks.h"
#include "platform/async/foreign_report.h"
#include "platform/async/thread_pool.h"
#include "platform/async/worker_thread.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/java/java_bridge.h"
#include "platform/text/format.h"
#include "sdk_foundation/agent/agent_hub.h"

namespace ZaraDuz::Wrapper {

namespace {

using Ump::ConsentRequestParameters;
using Ump::ConsentSdkPort;
using Ump::FormError;

struct UmpState {
  std::mutex mutex;
  // Set when a call is admitted, before the consent SDK has answered, and not cleared afterwards.
  bool inited = false;
  bool useAsync = false;
  // These may run twice, while the entries of `waitingForFormStep` are taken out and run once.
  std::vector<UMPWrapper::InitCallback> onInitlize;
  bool isDebugEnable = false;
  int debugGeography = 0;
  std::vector<std::string> testDeviceids;
  bool formStepEnded = false;
  std::vector<UMPWrapper::InitCallback> waitingForFormStep;
  // The dedicated thread of `InitAsync`'s update; made when first needed.
  std::unique_ptr<qm::WorkerThread> updateThread;

  void Stop() {
    std::unique_ptr<qm::WorkerThread> thread;
    {
      std::lock_guard lock(mutex);
      // Taken out under the lock and stopped outside it, so the mutex is free while the thread is
      // being stopped; a second `Stop` finds nothing to do.
      thread = std::move(updateThread);
    }
    if (thread) thread->Stop();
  }
};

UmpState& State() {
  return qm::Runtime::Current().Get<UmpState>();
}

std::string Bool(bool value) {
  return value ? "True" : "False";
}

void Invoke(const std::vector<UMPWrapper::InitCallback>& callbacks, const std::string& answer) {
  for (const auto& callback : callbacks) {
    try {
      if (callback) callback(answer);
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "a consent callback failed");
    }
  }
}

// Returns a copy so that the callbacks run without the mutex: it is not recursive, and a callback
// that called `Ready` would otherwise deadlock.
std::vector<UMPWrapper::InitCallback> StoredCallbacks() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.onInitlize;
}

bool SdkCanRequestAds() {
  return ConsentSdkPort::Current().CanRequestAds();
}

// The form step has ended: callers waiting for it learn the answer.
void FormStepEnded(const std::string& answer) {
  std::vector<UMPWrapper::InitCallback> waiting;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The flag and the swap share one lock, as do the check and the queueing in
    // `WhenConsentStepEnds`. So a caller is either in the list taken here or sees the flag and is
    // answered directly.
    state.formStepEnded = true;
    waiting.swap(state.waitingForFormStep);
  }
  Invoke(waiting, answer);
}

// Admits the first enabled call: stores its callback and builds the request.
std::optional<ConsentRequestParameters> Admit(const UMPWrapper::InitCallback& onInit) {
  if (!UMPWrapper::Enable()) return std::nullopt;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (state.inited) return std::nullopt;
  // Only the admitted call's callback is stored; a later caller that wants the answer goes through
  // `WhenConsentStepEnds`.
  if (onInit) state.onInitlize.push_back(onInit);
  state.inited = true;
  ConsentRequestParameters request;
  // The debug settings are read only here, so `SetDebugEnable` has to come before the first `Init`
  // or `InitAsync`.
  if (state.isDebugEnable) {
    qm::Log::Error("[MT] UMP DebugMode is Enabled,In the Relese version,You Nedd to Close It");
    request.ConsentDebugSettings =
        Ump::ConsentDebugSettings{state.debugGeography, state.testDeviceids};
  }
  return request;
}

// An error does not end the flow: the callers go on to the form step, whose end releases the
// waiting callbacks.
void LogUpdated(const std::optional<FormError>& error) {
  if (error) {
    qm::Log::Error("[MT] UMP Error，consentError：" + error->ToString());
    ATTrackingManagerWrapperCS::RequestIDFA();
  }
  qm::Log::Info("[MT] UMP Get Info Success");
  qm::Log::Info("[MT] UMP To LoadAndShowConsentFormIfRequired start");
}

void LogFormDismissed(const std::optional<FormError>& error) {
  if (error) {
    qm::Log::Error(qm::text::Format(
        "[MT] UMP To LoadAndShowConsentFormIfRequired formError Error Code: {0} Error Message:{1}",
        error->ErrorCode, error->Message));
    ATTrackingManagerWrapperCS::RequestIDFA();
  }
  qm::Log::Info("[MT] UMP To LoadAndShowConsentFormIfRequired Success");
}

void OnFormDismissed(const std::optional<FormError>& error) {
  LogFormDismissed(error);
  // The answer comes from the consent SDK and not from `error`, so a failed form still gives
  // "true" if ads are already allowed.
  const std::string answer = SdkCanRequestAds() ? "true" : "false";
  Invoke(StoredCallbacks(), answer);
  FormStepEnded(answer);
}

void OnUpdated(const std::optional<FormError>& error) {
  LogUpdated(error);
  ConsentSdkPort::Current().LoadAndShowConsentFormIfRequired(
      qm::ForeignReport(OnFormDismissed, "the consent form report"));
}

void OnFormDismissedAsync(const std::optional<FormError>& error) {
  LogFormDismissed(error);
  // Frees the SDK's reporting thread; the consent query and the callbacks run on a pool thread.
  qm::RunOnPool([] {
    const bool can = SdkCanRequestAds();
    const std::string answer = can ? "true" : "false";
    qm::Log::Info(qm::text::Format("[MT] UMP onInitlize Invoke {0},Current Thread:{1}", answer,
                                   qm::CurrentThreadNumber()));
    Invoke(StoredCallbacks(), answer);
    FormStepEnded(answer);
  }).Detach("the consent callback failed");
}

void OnUpdatedAsync(const std::optional<FormError>& error) {
  LogUpdated(error);
  qm::RunOnPool([] {
    const bool attached = Agent::AgentHub::TryAttachCurrentThreadToJvm();
    // Undoes the attach when the task ends, also by an exception, but only if the attach answered
    // true. The destructor swallows errors because one leaving it would end the program.
    struct Detach {
      bool attached;
      ~Detach() {
        if (!attached) return;
        try {
          qm::java::JavaBridge::Current().DetachCurrentThread();
        } catch (...) {
        }
      }
    } detach{attached};
    qm::Log::Info(
        qm::text::Format("[MT] UMP To LoadAndShowConsentFormIfRequired Current Thread:{0}",
                         qm::CurrentThreadNumber()));
    ConsentSdkPort::Current().LoadAndShowConsentFormIfRequired(
        qm::ForeignReport(OnFormDismissedAsync, "the consent form report"));
  }).Detach("the consent form step failed");
}

void InitEnd(const std::string& answerWhenKept) {
  qm::Log::Info("[MT] " + NuvraSdkName(UMPWrapper::SdkType) + " Wrapper Init End");
  // Ads may already be allowed before the form step has ended, so the stored callbacks run now and
  // once more after the form. One callback can get "true" here and "false" later, so it must bear
  // a second run. Callers in `waitingForFormStep` are not released here.
  if (UMPWrapper::CanRequestAds()) {
    qm::Log::Info("[MT] Action Need Not to Wait Init");
    Invoke(StoredCallbacks(), answerWhenKept);
  }
}

}  // namespace

bool UMPWrapper::Enable() {
  return NuvraSdkListed(SdkType);
}

// True from admission on, also while the update or the form is still running; it does not mean
// that consent is settled.
bool UMPWrapper::Ready() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.inited && Enable();
}

bool UMPWrapper::UseAsync() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.useAsync;
}

void UMPWrapper::Init(InitCallback onInit) {
  if (const auto request = Admit(onInit)) {
    ConsentSdkPort::Current().Update(*request,
                                     qm::ForeignReport(OnUpdated, "the consent update report"));
    InitEnd("true");
  }
  if (onInit && !Enable()) onInit("true");
}

void UMPWrapper::InitAsync(InitCallback onInit) {
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.useAsync = true;
  }
  if (const auto request = Admit(onInit)) {
    qm::Log::Info(qm::text::Format("[MT] UMP before Update,Current Thread id:{0}",
                                   qm::CurrentThreadNumber()));
    auto& state = State();
    qm::WorkerThread* thread;
    {
      std::lock_guard lock(state.mutex);
      if (!state.updateThread) state.updateThread = std::make_unique<qm::WorkerThread>("consent");
      thread = state.updateThread.get();
    }
    // The task takes its own copy of the request, since `InitAsync` may return before the thread
    // gets to it.
    thread->Post([request = *request] {
      qm::Log::Info(
          qm::text::Format("[MT] UMP Update,Current Thread id:{0}", qm::CurrentThreadNumber()));
      // Declared outside the try block so that the thread stays attached through the `Update`
      // call. If attaching fails, the update is tried anyway.
      std::optional<qm::java::ThreadAttachment> attachment;
      try {
        attachment.emplace(qm::java::JavaBridge::Current());
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "attaching the consent thread failed");
      }
      ConsentSdkPort::Current().Update(
          request, qm::ForeignReport(OnUpdatedAsync, "the consent update report"));
    });
    InitEnd("true");
  }
  if (onInit && !Enable()) onInit("true");
}

bool UMPWrapper::CanRequestAds() {
  if (!Enable()) {
    qm::Log::Info("[MT] call CanRequestAds fail. this channel not Enable UMP return true");
    return true;
  }
  return SdkCanRequestAds();
}

bool UMPWrapper::IsUmpFormOptionRequired() {
  if (Ready()) {
    return ConsentSdkPort::Current().PrivacyOptionsRequirement() ==
           Ump::PrivacyOptionsRequirementStatus::Required;
  }
  bool inited;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    inited = state.inited;
  }
  qm::Log::Info(qm::text::Format(
      "[MT] call IsUmpFormOptionRequired fail, UMP Not Ready,If the Channel Not Use UMP ,Please "
      "Ignore It Init:{0} Enable:{1}",
      Bool(inited), Bool(Enable())));
  return false;
}

void UMPWrapper::ShowPrivacyOptionsForm(CloseCallback onClose) {
  // When not ready, this leaves only a log line: `onClose` is not run.
  if (!Ready()) {
    bool inited;
    {
      auto& state = State();
      std::lock_guard lock(state.mutex);
      inited = state.inited;
    }
    qm::Log::Info(qm::text::Format(
        "[MT] call ShowPrivacyOptionsForm fail. UMP Not Ready,If the Channel Not Use UMP ,Please "
        "Ignore It.Init:{0} Enable:{1} ",
        Bool(inited), Bool(Enable())));
    return;
  }
  qm::Log::Info("[MT] UMP Showing privacy options form.");
  ConsentSdkPort::Current().ShowPrivacyOptionsForm(qm::ForeignReport(
      [onClose](const std::optional<FormError>& error) {
        if (error) {
          if (onClose) onClose(false);
          qm::Log::Error("[MT] UMP Error showing privacy options form with error: " +
                         error->Message);
          return;
        }
        if (onClose) onClose(true);
        qm::Log::Info(
            std::string("[MT] UMP Privacy form opened successfully.onDismissed is null:") +
            (onClose ? "False" : "True"));
      },
      "the privacy options report"));
}

void UMPWrapper::SetDebugEnable(int debugGeography, std::vector<std::string> testDeviceids) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.isDebugEnable = true;
  state.debugGeography = debugGeography;
  state.testDeviceids = std::move(testDeviceids);
}

void UMPWrapper::Reset() {
  // The reset goes to the consent SDK alone; `inited` and `formStepEnded` keep their values, so a
  // later `Init` is not admitted again.
  if (Ready()) {
    ConsentSdkPort::Current().Reset();
    return;
  }
  bool inited;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    inited = state.inited;
  }
  qm::Log::Info(qm::text::Format(
      "[MT] call Reset fail. UMP Not Ready,If the Channel Not Use UMP ,Please Ignore It.Init:{0} "
      "Enable:{1} ",
      Bool(inited), Bool(Enable())));
}

void UMPWrapper::WhenConsentStepEnds(InitCallback callback) {
  bool started;
  bool ended;
  {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    started = state.inited;
    ended = state.formStepEnded;
    if (started && !ended) state.waitingForFormStep.push_back(callback);
  }
  // Before any `Init`, this call starts the flow itself, and its callback may then run twice.
  // During the flow the callback was queued above and runs once; afterwards it is answered at once
  // from the SDK's current state. If not enabled, `Init` answers "true".
  if (!started || !Enable()) {
    Init(std::move(callback));
  } else if (ended) {
    Invoke({callback}, SdkCanRequestAds() ? "true" : "false");
  }
}

void UMPWrapper::RegistCallBack() {
  // When not enabled, the hub's entry is left as it was.
  if (!Enable()) {
    qm::Log::Info("[MT] call RegistCallBack fail.  UMP Not Enable");
    return;
  }
  Agent::AgentHub::Instance().Callback().isUmpFormRequired = &UMPWrapper::IsUmpFormOptionRequired;
}

}  // namespace ZaraDuz::Wrapper
