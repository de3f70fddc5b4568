// The consent wrapper, the GDPR bridge and the OAID wrapper, over the scriptable consent SDK and
// the sandbox's Java classes.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ad_agents/android_oaid_wrapper.h"
#include "ad_agents/ump_bridge.h"
#include "ad_agents/ump_wrapper.h"
#include "ad_fixture.h"
#include "platform/async/thread_pool.h"
#include "support/outside_work.h"

namespace ZaraDuz::testing {
namespace {

using Wrapper::AndroidOAIDWrapper;
using Wrapper::UMPWrapper;
using Wrapper::Ump::Common::UmpBridge;

// Callback answers, with whether each came on a pool thread.
struct Answers {
  // Guards both vectors, because an answer can arrive on a pool thread while the test thread
  // reads.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> values;
  std::vector<bool> onPool;

  // The callback keeps a pointer to this object, so an `Answers` has to outlive every call the
  // wrapper may still make to it.
  UMPWrapper::InitCallback Callback() {
    return [this](const std::string& answer) {
      std::lock_guard lock(mutex);
      values.push_back(answer);
      onPool.push_back(qm::ThreadPool::Current().IsWorkerThread());
      changed.notify_all();
    };
  }
  // Gives false after ten seconds without an answer. The predicate looks at the stored values, so
  // an answer that came before the wait began is not missed.
  bool WaitForOne() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return !values.empty(); });
  }
  // Returns a copy made under the lock, so a later answer cannot change what a test is comparing.
  std::vector<std::string> Get() {
    std::lock_guard lock(mutex);
    return values;
  }
};

class ConsentTest : public AdTest {
 protected:
  // Only the consent SDK varies in this family of fixtures; the ad SDK keeps its default options.
  explicit ConsentTest(qm::sandbox::ConsentSdkStandIn::Options options = {})
      : AdTest({}, std::move(options)) {}
};

class KeptConsentTest : public ConsentTest {
 protected:
  KeptConsentTest() : ConsentTest({.canRequestAds = true}) {}
};

class FailingConsentTest : public ConsentTest {
 protected:
  // Both steps fail, each with its own code, so the log lines can be told apart: 3 comes from the
  // update and 5 from the form.
  FailingConsentTest()
      : ConsentTest({.consentGivenInForm = false,
                     .updateError = Wrapper::Ump::FormError{3, "no network"},
                     .formError = Wrapper::Ump::FormError{5, "form broke"}}) {}
};

TEST_F(ConsentTest, WithoutUmpListedEveryInitSaysTrueAtOnce) {
  PutBuild(R"({"nuvraSdks": []})");
  Answers answers;
  UMPWrapper::Init(answers.Callback());
  UMPWrapper::Init(answers.Callback());
  // A null callback has to be accepted. It adds nothing to the answers, so three calls leave two
  // of them.
  UMPWrapper::Init(nullptr);
  EXPECT_EQ(answers.Get(), (std::vector<std::string>{"true", "true"}));
  EXPECT_TRUE(consent_.Calls().empty());
  EXPECT_TRUE(UMPWrapper::CanRequestAds());
  EXPECT_TRUE(
      runtime_.Logged("[MT] call CanRequestAds fail. this channel not Enable UMP return true"));
  EXPECT_FALSE(UMPWrapper::IsUmpFormOptionRequired());
  // With the kind not listed, `Init` answered without starting the wrapper, so `Reset` still sees
  // Init:False and only logs.
  UMPWrapper::Reset();
  EXPECT_TRUE(runtime_.Logged(
      "[MT] call Reset fail. UMP Not Ready,If the Channel Not Use UMP ,Please Ignore It.Init:False "
      "Enable:False "));
}

TEST_F(ConsentTest, AMissingBuildConfigurationReadsAsNoKindListed) {
  // No `PutBuild` here: the wrappers have no distribution from the test to read, and both
  // `Enable()` calls must still answer false.
  Answers answers;
  UMPWrapper::Init(answers.Callback());
  EXPECT_EQ(answers.Get(), std::vector<std::string>{"true"});
  EXPECT_FALSE(UMPWrapper::Enable());
  EXPECT_FALSE(AndroidOAIDWrapper::Enable());
}

TEST_F(ConsentTest, PendingConsentIsAnsweredOnceAfterTheFormAndOnlyTheFirstCallbackIsKept) {
  PutBuild(R"({"nuvraSdks": [{"sdkType": "UMP"}]})");
  bool closed = false;
  // The lambda sets `closed` whatever it is passed, so a false afterwards shows that the callback
  // was not called at all, rather than called with false.
  UMPWrapper::ShowPrivacyOptionsForm([&](bool) { closed = true; });
  EXPECT_FALSE(closed);
  EXPECT_TRUE(runtime_.Logged("Ignore It.Init:False Enable:True "));

  // Debug settings count only before `Init`. This call shows up in the update as "debug=2
  // ids=a,b", while the one with 1 and "late" after `Init` leaves no trace in the recorded calls.
  UMPWrapper::SetDebugEnable(2, {"a", "b"});
  Answers first;
  Answers second;
  UMPWrapper::Init(first.Callback());
  // The second `Init` starts no second update: the recorded calls hold a single one, and its
  // callback stays without an answer.
  UMPWrapper::Init(second.Callback());
  UMPWrapper::SetDebugEnable(1, {"late"});
  EXPECT_EQ(consent_.Calls(), (std::vector<std::string>{"Update debug=2 ids=a,b",
                                                        "LoadAndShowConsentFormIfRequired"}));
  EXPECT_TRUE(runtime_.Logged(
      "Error: [MT] UMP DebugMode is Enabled,In the Relese version,You Nedd to Close It"));
  EXPECT_TRUE(runtime_.Logged("[MT] UMP Wrapper Init End"));
  // The stand-in answers inside the update, so consent is known by the end of `Init` too.
  EXPECT_EQ(first.Get().front(), "true");
  EXPECT_TRUE(second.Get().empty());
  EXPECT_TRUE(UMPWrapper::Ready());

  // This lambda stores the argument itself, so the check below needs the form to have reported
  // true, not just to have called back.
  UMPWrapper::ShowPrivacyOptionsForm([&](bool shown) { closed = shown; });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(
      runtime_.Logged("[MT] UMP Privacy form opened successfully.onDismissed is null:False"));
  UMPWrapper::Reset();
  EXPECT_EQ(consent_.Calls().back(), "Reset");
  EXPECT_TRUE(UMPWrapper::Ready()) << "a reset keeps the wrapper started";
}

TEST_F(KeptConsentTest, KeptConsentAnswersDuringInitAndAgainAfterTheForm) {
  PutBuild(R"({"nuvraSdks": [{"sdkType": "UMP"}]})");
  Answers answers;
  UMPWrapper::Init(answers.Callback());
  // One callback hears "true" twice: once because consent is already known while `Init` runs, and
  // once after the form step. Whoever passes a callback has to bear the repeat.
  EXPECT_EQ(answers.Get(), (std::vector<std::string>{"true", "true"}));
  EXPECT_TRUE(runtime_.Logged("[MT] Action Need Not to Wait Init"));
}

TEST_F(FailingConsentTest, ErrorsAreLoggedAndTheStepStillAnswers) {
  PutBuild(R"({"nuvraSdks": [{"sdkType": "UMP"}]})");
  Answers answers;
  UMPWrapper::Init(answers.Callback());
  // Neither error ends the run. After update error 3 the form step still takes place, and after
  // form error 5 the callback still gets its one answer, "false", since the form gave no consent.
  EXPECT_EQ(answers.Get(), std::vector<std::string>{"false"});
  EXPECT_TRUE(
      runtime_.Logged("Error: [MT] UMP Error，consentError：Error code: 3, message: no network"));
  EXPECT_TRUE(runtime_.Logged(
      "Error: [MT] UMP To LoadAndShowConsentFormIfRequired formError Error Code: 5 Error "
      "Message:form broke"));
  EXPECT_TRUE(runtime_.Logged("[MT] UMP To LoadAndShowConsentFormIfRequired Success"));
  EXPECT_TRUE(runtime_.Logged("IDFA请求只在iOS真机平台上有效"));
}

TEST_F(ConsentTest, InitAsyncUpdatesOnItsOwnThreadAndAnswersOnThePool) {
  PutBuild(R"({"nuvraSdks": [{"sdkType": "UMP"}]})");
  Answers answers;
  {
    // The form step, on the pool, must not give consent before `InitAsync` has looked whether
    // consent is kept: that look would answer too, on this thread.
    qm::testing::OutsideWorkHold hold(runtime_.Get());
    UMPWrapper::InitAsync(answers.Callback());
  }
  EXPECT_TRUE(UMPWrapper::UseAsync());
  // This wait has to come after the braces above: while the hold lasts, the form step on the pool
  // cannot give its answer, and the wait would run into its ten-second limit.
  ASSERT_TRUE(answers.WaitForOne());
  ASSERT_EQ(answers.Get(), std::vector<std::string>{"true"});
  EXPECT_TRUE(answers.onPool.front());
  EXPECT_TRUE(runtime_.Logged("[MT] UMP Update,Current Thread id:"));
  EXPECT_TRUE(runtime_.Logged("[MT] UMP onInitlize Invoke true,Current Thread:"));
}

TEST_F(ConsentTest, TheGdprStateIsReadFromTheConsentWrapperClassOrIsMinusOne) {
  EXPECT_EQ(UmpBridge::GetGDPRState(), 1);
  EXPECT_EQ(UmpBridge::GetMetaLDUState(), 1);
  // No class is defined anew here. Reading 0 straight after 1 also shows that the bridge asks Java
  // each time and keeps no earlier answer.
  gdprState = qm::java::JavaValue(0);
  EXPECT_EQ(UmpBridge::GetGDPRState(), 0);
  // The state would still read 0 from the class, so the -1 comes from the absent activity alone
  // and stays distinct from a real state of 0.
  bridge_.SetCurrentActivity({});
  EXPECT_EQ(UmpBridge::GetGDPRState(), -1);
  EXPECT_TRUE(runtime_.Logged("joActivity is null"));
}

TEST_F(ConsentTest, AMissingConsentWrapperClassReadsMinusOne) {
  bridge_.FailClassLookup(kConsentWrapper, "java.lang.ClassNotFoundException", "gone");
  EXPECT_EQ(UmpBridge::GetGDPRState(), -1);
}

TEST_F(ConsentTest, TheOaidClassStartsOnceAndTheIdIsReadOnlyWhenListed) {
  PutBuild(R"({"nuvraSdks": [{"sdkType": "AndroidOAID"}]})");
  // The kind is listed, but `Init` has not run yet: no id is given, and the log tells why.
  EXPECT_EQ(AndroidOAIDWrapper::GetOAID(), std::nullopt);
  EXPECT_TRUE(runtime_.Logged("AndroidOAID Wrapper Not Init "));
  AndroidOAIDWrapper::Init();
  AndroidOAIDWrapper::Init();
  EXPECT_EQ(bridge_.CountCalls("DoInit"), 1u);
  EXPECT_TRUE(runtime_.Logged("AndroidOAID Wrapper Init End"));
  EXPECT_EQ(AndroidOAIDWrapper::GetOAID(), "oaid-123");

  // A Java failure gives no id and does not reach the caller.
  bridge_.DefineClass("com.quillmarsh.sdk.wrapper.AndroidOAIDWrapper")
      .ThrowsStatic("getOAID", "java.lang.IllegalStateException", "not ready");
  // The earlier call gave "oaid-123", so an empty result here also shows that the id is read from
  // Java each time and not kept.
  EXPECT_EQ(AndroidOAIDWrapper::GetOAID(), std::nullopt);
}

TEST_F(ConsentTest, WithoutAndroidOaidListedTheClassStillStartsButGivesNoId) {
  PutBuild(R"({"nuvraSdks": []})");
  // The list does not gate `Init`, which calls `DoInit` here too. It gates `GetOAID`, which gives
  // nothing although the fixture's class would answer "oaid-123".
  AndroidOAIDWrapper::Init();
  EXPECT_EQ(bridge_.CountCalls("DoInit"), 1u);
  EXPECT_EQ(AndroidOAIDWrapper::GetOAID(), std::nullopt);
}

}  // namespace
}  // namespace ZaraDuz::testing
