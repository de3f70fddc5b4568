/*
 * Holds the ad operations back until the runtime's state for the build says enabled and started. A
 * start copies the handlers out of the events into listener sets, then starts the SDK with a
 * report that runs the caller's success action. `Init` for Google Play waits for the consent step
 * but counts as ready as soon as it has an app id; the China Android one counts as ready only when
 * the SDK reports success.
 */
#include "ad_agents/trad_plus_wrapper.h"

#include <memory>
#include <mutex>

#include "ad_agents/android_oaid_wrapper.h"
#include "ad_agents/nuvra_sdks.h"
#include "ad_agents/ump_bridge.h"
#include "ad_agents/ump_wrapper.h"
#include "platform/async/foreign_report.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"

namespace ZaraDuz::Wrapper {

namespace {

constexpr const char* kPrivacyHookClass = "com.quillmarsh.sdk.wrapper.TradplusAndroidWrapper";

template <TradPlusBuild B>
struct TradPlusState {
  // True once `enable` holds an answer, looked up or forced; until then `enable` means nothing.
  std::atomic<bool> setEnable{false};
  std::atomic<bool> enable{false};
  // Google Play sets this before the SDK has started, China Android only in a successful start
  // report.
  std::atomic<bool> inited{false};
#define QM_TRAD_PLUS_EVENT_FIELD(name, sink) WrapperEvent<sink> name;
  QM_REWARD_VIDEO_AD_EVENTS(QM_TRAD_PLUS_EVENT_FIELD)
  QM_INTERSTITIAL_AD_EVENTS(QM_TRAD_PLUS_EVENT_FIELD)
  QM_BANNER_AD_EVENTS(QM_TRAD_PLUS_EVENT_FIELD)
#undef QM_TRAD_PLUS_EVENT_FIELD
};

template <TradPlusBuild B>
TradPlusState<B>& State() {
  return qm::Runtime::Current().Get<TradPlusState<B>>();
}

AdSdkPort& Sdk() {
  return AdSdkPort::Current();
}

bool IsEmpty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

// The handlers that the events hold now go to the SDK, replacing what it was given before.
template <TradPlusBuild B>
void RegisterEvents() {
  if (!TradPlusWrapperOf<B>::Enable()) return;
  auto& state = State<B>();
#define QM_TRAD_PLUS_SNAPSHOT(name, sink) listeners.name = state.name.Snapshot();
  {
    RewardVideoListeners listeners;
    QM_REWARD_VIDEO_AD_EVENTS(QM_TRAD_PLUS_SNAPSHOT)
    Sdk().SetRewardVideoListeners(std::move(listeners));
  }
  {
    InterstitialListeners listeners;
    QM_INTERSTITIAL_AD_EVENTS(QM_TRAD_PLUS_SNAPSHOT)
    Sdk().SetInterstitialListeners(std::move(listeners));
  }
  {
    BannerListeners listeners;
    QM_BANNER_AD_EVENTS(QM_TRAD_PLUS_SNAPSHOT)
    Sdk().SetBannerListeners(std::move(listeners));
  }
#undef QM_TRAD_PLUS_SNAPSHOT
}

// An exception from the action is logged and goes no further, so it does not unwind into the SDK's
// report; an empty action is skipped.
void RunSuccessAction(const std::function<void()>& action) {
  try {
    if (action) action();
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "the ad SDK's start action failed");
  }
}

// Google Play: after any finish, the area check, then the success action.
// The SDK reports on threads of its own, also after the app has ended.
std::function<void(bool)> GooglePlayFinished(std::function<void()> onInitSuccess) {
  return qm::ForeignReport(
      [onInitSuccess](bool) {
        // The success action below does not depend on the answer of this check. If the check
        // fails, the empty error handler leaves the CCPA setting untouched.
        Sdk().CheckCurrentArea(qm::ForeignReport(
                                   [](bool, bool, bool california) {
                                     if (california) Sdk().SetCCPADoNotSell(false);
                                   },
                                   "the ad SDK's area check"),
                               [](const std::string&) {});
        RunSuccessAction(onInitSuccess);
      },
      "the ad SDK's start report");
}

RewardVideoLoadExtra RewardLoadExtra(TradPlusBuild build) {
  if (build == TradPlusBuild::GooglePlay) return {true, {}};
  return {false, {{"baidu_pk_change_rc", "false"}, {"baidu_mi_market_rc", "false"}}};
}

// China Android: the OAID to the SDK's Java class, then the company's privacy hook.
void HandOverOaidAndPrivacy(const std::optional<std::string>& oaid) {
  // The two steps fail separately: an error while passing the OAID is logged and the privacy hook
  // is still called. Without an OAID or an activity the first step is skipped silently.
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    const auto activity = bridge.CurrentActivity();
    if (!IsEmpty(oaid) && activity) {
      try {
        bridge.CallStatic<void>(bridge.FindClass(qm::Settings::Current().adSdkClass), "setDevOAID",
                                activity, *oaid);
      } catch (...) {
        qm::Log::Error("Tradplus setDevOAID fail");
      }
    }
  } catch (...) {
    qm::Log::Error("Tradplus setDevOAID fail");
  }
  qm::Log::Info("Nuvra Call TradPlus HandleChinaMainLandPrivacyBeforeInitlize Strart");
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    bridge.CallStatic<void>(bridge.FindClass(kPrivacyHookClass),
                            "HandleChinaMainLandPrivacyBeforeInitlize");
    qm::Log::Info("Nuvra Call TradPlus HandleChinaMainLandPrivacyBeforeInitlize End");
  } catch (...) {
    qm::Log::Error("Nuvra Call Tradplus HandleChinaMainLandPrivacyBeforeInitlize fail");
  }
}

}  // namespace

// To force an answer, store it in `Enable_` first and then true here. With `Enable_` false and
// `SetEnable_` true, `Enable` answers false without looking at the SDK list, and `Ready` is false
// even after a start.
template <TradPlusBuild B>
std::atomic<bool>& TradPlusWrapperOf<B>::SetEnable_() {
  return State<B>().setEnable;
}

template <TradPlusBuild B>
std::atomic<bool>& TradPlusWrapperOf<B>::Enable_() {
  return State<B>().enable;
}

template <TradPlusBuild B>
bool TradPlusWrapperOf<B>::Enable() {
  auto& state = State<B>();
  if (state.setEnable.load()) return state.enable.load();
  const bool listed = NuvraSdkListed(SdkType);
  // The value goes in before the flag: a thread that sees `setEnable` true must already find the
  // answer in `enable`.
  state.enable.store(listed);
  state.setEnable.store(true);
  return listed;
}

template <TradPlusBuild B>
bool TradPlusWrapperOf<B>::Ready() {
  return Enable() && State<B>().inited.load();
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::Init(const std::optional<std::string>& appId,
                                std::function<void()> onInitSuccess) {
  auto& state = State<B>();
  if constexpr (kGooglePlay) {
    if (!Enable() || state.inited.load()) return;
    // Without an app id the SDK is never started, so the wrapper must not count as ready.
    state.inited.store(!IsEmpty(appId));
    auto started = std::make_shared<std::atomic<bool>>(false);
    // This callback may run at once or later on another thread, and more than once: if earlier
    // consent already allows ads, it runs straight away and again after the form is dismissed. So
    // it captures copies, and all copies of it share one `started` flag.
    UMPWrapper::WhenConsentStepEnds([appId, onInitSuccess, started](const std::string&) {
      // Runs before the `started` check, so a second run still passes on a GDPR state that the
      // form may have changed.
      UpdateADUmpSetting();
      if (started->load()) {
        qm::Log::Info("防止多次初始化TradPlus");
        return;
      }
      if (IsEmpty(appId)) {
        qm::Log::Error("未发现Tradplus appid,请检查");
        return;
      }
      // The check above is a shortcut; this exchange decides. Of two threads that both read false
      // there, one gets false back and starts the SDK, the other gets true and returns.
      if (started->exchange(true)) {
        qm::Log::Info("防止多次初始化TradPlus");
        return;
      }
      // The handlers are copied here, not when `Init` was called, so those added while the consent
      // step was running are included.
      RegisterEvents<B>();
      qm::Log::Info("TradPlus Init start");
      Sdk().Start(*appId, GooglePlayFinished(onInitSuccess));
    });
  } else {
    // `inited` stays false until a start succeeds, so a call after a failed start, or while one is
    // still pending, starts the SDK again.
    if (!Enable() || state.inited.load() || IsEmpty(appId)) return;
    RegisterEvents<B>();
    AndroidOAIDWrapper::Init();
    const auto oaid = AndroidOAIDWrapper::GetOAID();
    qm::Log::Info("oaid" + oaid.value_or(""));
    // The OAID and the privacy hook come before `Start`, so that the SDK does not begin its work
    // ahead of them.
    HandOverOaidAndPrivacy(oaid);
    Sdk().SetAuthUID(true);
    qm::Log::Info("TradPlus Init start");
    // Every start keeps its own handler: whichever start the SDK reports a success for, its
    // action runs, a start retried before the first one reported included.
    Sdk().Start(*appId, qm::ForeignReport(
                            [onInitSuccess](bool success) {
                              qm::Log::Info("TradPlus Init Finish");
                              if (!success) return;
                              // Set before the action runs, because an action that loads ads would
                              // otherwise find `Ready` false and load nothing. A failed start has
                              // returned above and leaves this false.
                              State<B>().inited.store(true);
                              RunSuccessAction(onInitSuccess);
                            },
                            "the ad SDK's start report"));
  }
}

// Shares `inited` with `Init`, so whichever comes first with an app id wins and the other returns
// at once. It sends no GDPR state itself; that takes a separate `UpdateADUmpSetting` call.
template <TradPlusBuild B>
void TradPlusWrapperOf<B>::InitByCustom(const std::optional<std::string>& appId,
                                        std::function<void()> onInitSuccess)
  requires kGooglePlay
{
  auto& state = State<B>();
  if (!Enable() || state.inited.load()) return;
  // Checked before `inited` is set, so a call without an app id does not block a later one that
  // has it.
  if (IsEmpty(appId)) {
    qm::Log::Error("未发现Tradplus appid,请检查");
    return;
  }
  state.inited.store(true);
  RegisterEvents<B>();
  qm::Log::Info("TradPlus Init start");
  Sdk().Start(*appId, GooglePlayFinished(std::move(onInitSuccess)));
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::UpdateADUmpSetting()
  requires kGooglePlay
{
  const int state = Ump::Common::UmpBridge::GetGDPRState();
  qm::Log::Info("获取GDPR收集状态，-1：不处理（默认），0：关闭，1：开启  当前GDPR收集状态：" +
                std::to_string(state));
  // A state of 1 switches collection on and 0 switches it off; -1, which a failed read also gives,
  // matches neither line and leaves the SDK's setting as it was.
  if (state == 1) Sdk().SetGDPRDataCollection(true);
  if (state == 0) Sdk().SetGDPRDataCollection(false);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::SetOpenPersonalizedAd(bool open) {
  // Not held back by `Ready`, so a choice made before the start is still passed to the SDK.
  Sdk().SetOpenPersonalizedAd(open);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::LoadRewardedVideoPluginsForAdUnits(const std::string& unit) {
  if (Ready()) Sdk().LoadRewardVideo(unit, RewardLoadExtra(B));
}

// Does the same as the plugin load above; the second argument is ignored.
template <TradPlusBuild B>
void TradPlusWrapperOf<B>::RequestRewardedVideo(const std::string& unit, bool) {
  if (Ready()) Sdk().LoadRewardVideo(unit, RewardLoadExtra(B));
}

template <TradPlusBuild B>
bool TradPlusWrapperOf<B>::HasRewardedVideo(const std::string& unit) {
  return Ready() && Sdk().RewardVideoReady(unit);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::ShowRewardedVideo(const std::string& unit, const std::string& sceneId) {
  if (Ready()) Sdk().ShowRewardVideo(unit, sceneId);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::RewardedVideoEntryAdScenario(const std::string& unit,
                                                        const std::string& sceneId) {
  if (Ready()) Sdk().RewardVideoEntryScenario(unit, sceneId);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::LoadInterstitialPluginsForAdUnits(const std::string& unit) {
  if (Ready()) Sdk().LoadInterstitial(unit);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::RequestInterstitialAd(const std::string& unit, bool) {
  if (Ready()) Sdk().LoadInterstitial(unit);
}

template <TradPlusBuild B>
bool TradPlusWrapperOf<B>::IsInterstialReady(const std::string& unit) {
  return Ready() && Sdk().InterstitialReady(unit);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::ShowInterstitialAd(const std::string& unit, const std::string& sceneId) {
  if (Ready()) Sdk().ShowInterstitial(unit, sceneId);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::InterstitialEntryAdScenario(const std::string& unit) {
  if (Ready()) Sdk().InterstitialEntryScenario(unit, "");
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::LoadBannerPluginsForAdUnits(const std::string& unit) {
  if (Ready()) Sdk().LoadBanner(unit, "", std::nullopt);
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::CreateBanner(const std::string& unit, BannerPosition position) {
  if (Ready()) Sdk().LoadBanner(unit, "", BannerLoadExtra{position});
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::CreateBanner(const std::string& unit, BannerPosition position,
                                        const std::string& sceneId) {
  if (Ready()) Sdk().LoadBanner(unit, sceneId, BannerLoadExtra{position});
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::BannerEntryAdScenario(const std::string& unit,
                                                 const std::string& sceneId) {
  if (Ready()) Sdk().BannerEntryScenario(unit, sceneId);
}

// The flag is ignored: passing false shows the banner as well.
template <TradPlusBuild B>
void TradPlusWrapperOf<B>::ShowBanner(const std::string& unit, bool) {
  if (Ready()) Sdk().ShowBanner(unit, "");
}

template <TradPlusBuild B>
void TradPlusWrapperOf<B>::DestroyBanner(const std::string& unit) {
  if (Ready()) Sdk().DestroyBanner(unit);
}

#define QM_TRAD_PLUS_EVENT_ACCESSOR(name, sink)      \
  template <TradPlusBuild B>                         \
  WrapperEvent<sink>& TradPlusWrapperOf<B>::name() { \
    return State<B>().name;                          \
  }
QM_REWARD_VIDEO_AD_EVENTS(QM_TRAD_PLUS_EVENT_ACCESSOR)
QM_INTERSTITIAL_AD_EVENTS(QM_TRAD_PLUS_EVENT_ACCESSOR)
QM_BANNER_AD_EVENTS(QM_TRAD_PLUS_EVENT_ACCESSOR)
#undef QM_TRAD_PLUS_EVENT_ACCESSOR

template class TradPlusWrapperOf<TradPlusBuild::GooglePlay>;
// Both instantiations must follow the member definitions, the macro-made accessors included, since
// only members defined by this point are instantiated. Members that require `kGooglePlay` are left
// out of this one.
template class TradPlusWrapperOf<TradPlusBuild::Android>;

}  // namespace ZaraDuz::Wrapper
