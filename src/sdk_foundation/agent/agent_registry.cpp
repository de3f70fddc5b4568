#include "sdk_foundation/agent/agent_registry.h"

#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/agent/base_native_agent.h"
#include "sdk_foundation/agent/channel_agents.h"
#include "sdk_foundation/agent/empty_agents.h"

namespace ZaraDuz::Agent {

// The agents' message methods: the "recv*" answers of the Java side, and every operation that
// takes one text, which `SdkAgent::InvokeSdkMethod` reaches by name as well.
void RegisterAgentTypes(qm::engine::TypeRegistry& registry) {
  registry.Register<AgentHub>("ZaraDuz.Agent.AgentHub")
      .Message("recvAndroidAgentCreated", &AgentHub::recvAndroidAgentCreated)
      .Message("recvAudioFocusResult", &AgentHub::recvAudioFocusResult)
      .Message("recvDisAgreePrivacy", &AgentHub::recvDisAgreePrivacy)
      .Message("recvCancelUpdate", &AgentHub::recvCancelUpdate)
      .Message("recvConfigurationChanged", &AgentHub::recvConfigurationChanged);
  registry.Register<Sdk::Agent::QuillmarshMainThreadDispatcher>(
      "ZaraDuz.Sdk.Agent.QuillmarshMainThreadDispatcher");

  registry.Register<SdkAgent>("ZaraDuz.Agent.SdkAgent")
      .Message("recvSdkInitSuccess", &SdkAgent::recvSdkInitSuccess);
  registry.Register<BaseAccountAgent>("ZaraDuz.Agent.BaseAccountAgent")
      .Base<SdkAgent>()
      .Message("recvLogin", &BaseAccountAgent::recvLogin)
      .Message("recvLoginFail", &BaseAccountAgent::recvLoginFail)
      .Message("recvLogout", &BaseAccountAgent::recvLogout)
      .Message("recvSwitchUser", &BaseAccountAgent::recvSwitchUser)
      .Message("recvRealNameResult", &BaseAccountAgent::recvRealNameResult)
      .Message("recvAddition", &BaseAccountAgent::recvAddition)
      .Message("callLogin", &BaseAccountAgent::callLogin)
      .Message("callLoginConfirmSuccess", &BaseAccountAgent::callLoginConfirmSuccess)
      .Message("callLogout", &BaseAccountAgent::callLogout)
      .Message("callSwitchUser", &BaseAccountAgent::callSwitchUser)
      .Message("callVisitorBindAccount", &BaseAccountAgent::callVisitorBindAccount)
      .Message("callShowAccountSetting", &BaseAccountAgent::callShowAccountSetting);
  registry.Register<BasePayAgent>("ZaraDuz.Agent.BasePayAgent")
      .Base<SdkAgent>()
      .Message("recvPaySuccess", &BasePayAgent::recvPaySuccess)
      .Message("recvPayFail", &BasePayAgent::recvPayFail)
      .Message("recvPayCancel", &BasePayAgent::recvPayCancel)
      .Message("recvPayUnknown", &BasePayAgent::recvPayUnknown)
      .Message("recvHistoryOrders", &BasePayAgent::recvHistoryOrders)
      .Message("recvInitProductInfos", &BasePayAgent::recvInitProductInfos)
      .Message("recvProductInfoSuccess", &BasePayAgent::recvProductInfoSuccess)
      .Message("recvProductInfoFail", &BasePayAgent::recvProductInfoFail)
      .Message("recvRestoreOrder", &BasePayAgent::recvRestoreOrder)
      .Message("callConfirmPaySuccess", &BasePayAgent::callConfirmPaySuccess)
      .Message("callSetExtra", &BasePayAgent::callSetExtra)
      .Message("callConsumeChannelOrder", &BasePayAgent::callConsumeChannelOrder);
  registry.Register<BaseAdAgent>("ZaraDuz.Agent.BaseAdAgent")
      .Base<SdkAgent>()
      .Message("recvAdShow", &BaseAdAgent::recvAdShow)
      .Message("recvAdClose", &BaseAdAgent::recvAdClose)
      .Message("recvAdFail", &BaseAdAgent::recvAdFail)
      .Message("recvAdClick", &BaseAdAgent::recvAdClick)
      .Message("recvAdComplete", &BaseAdAgent::recvAdComplete)
      .Message("callEntryAdScenario", &BaseAdAgent::callEntryAdScenario)
      .Message("callSetAdPersonalized", &BaseAdAgent::callSetAdPersonalized)
      .Message("callLoadAd", &BaseAdAgent::callLoadAd);
  registry.Register<BaseSpecialAgent>("ZaraDuz.Agent.BaseSpecialAgent")
      .Base<SdkAgent>()
      .Message("recvCaptureImage", &BaseSpecialAgent::recvCaptureImage)
      .Message("recvDoShare", &BaseSpecialAgent::recvDoShare)
      .Message("recvShareSuccess", &BaseSpecialAgent::recvShareSuccess)
      .Message("callShare", &BaseSpecialAgent::callShare)
      .Message("callCustomerService", &BaseSpecialAgent::callCustomerService)
      .Message("callPurchaseDLC", &BaseSpecialAgent::callPurchaseDLC);
  registry.Register<BaseNativeAgent>("ZaraDuz.Agent.BaseNativeAgent")
      .Base<SdkAgent>()
      .Message("recvOnCreate", &BaseNativeAgent::recvOnCreate)
      .Message("recvConfirmExit", &BaseNativeAgent::recvConfirmExit)
      .Message("recvScreenShotNoPermission", &BaseNativeAgent::recvScreenShotNoPermission)
      .Message("recvDetectScreenShot", &BaseNativeAgent::recvDetectScreenShot)
      .Message("recvMediaChange", &BaseNativeAgent::recvMediaChange)
      .Message("onStartGame", &BaseNativeAgent::onStartGame)
      .Message("showExitDialog", &BaseNativeAgent::showExitDialog)
      .Message("toast", &BaseNativeAgent::toast);

  RegisterAgent<AndroidAccountAgent, BaseAccountAgent>(registry, "AndroidAccountAgent");
  RegisterAgent<EmptyAccountAgent, BaseAccountAgent>(registry, "EmptyAccountAgent");
  RegisterAgent<AndroidPayAgent, BasePayAgent>(registry, "AndroidPayAgent");
  RegisterAgent<EmptyPayAgent, BasePayAgent>(registry, "EmptyPayAgent");
  RegisterAgent<AndroidAdAgent, BaseAdAgent>(registry, "AndroidAdAgent");
  RegisterAgent<EmptyAdAgent, BaseAdAgent>(registry, "EmptyAdAgent");
  RegisterAgent<AndroidSpecialAgent, BaseSpecialAgent>(registry, "AndroidSpecialAgent");
  RegisterAgent<EmptySpecialAgent, BaseSpecialAgent>(registry, "EmptySpecialAgent");

  RegisterAgent<ShangYouAccountAgent, AndroidAccountAgent>(registry, "ShangYouAccountAgent");
  RegisterAgent<ShangYouAdAgent, BaseAdAgent>(registry, "ShangYouAdAgent");
  RegisterAgent<Game4399AdAgent, BaseAdAgent>(registry, "Game4399AdAgent");
  RegisterAgent<TapTapSpecialAgent, AndroidSpecialAgent>(registry, "TapTapSpecialAgent")
      .Message("recvCancelUpdate", &TapTapSpecialAgent::recvCancelUpdate)
      .Message("recvDLCQueryResult", &TapTapSpecialAgent::recvDLCQueryResult)
      .Message("recvDLCPurchaseResult", &TapTapSpecialAgent::recvDLCPurchaseResult);
  RegisterAgent<GooglePlaySpecialAgent, BaseSpecialAgent>(registry, "GooglePlaySpecialAgent");
  RegisterAgent<iOSSpecialAgent, BaseSpecialAgent>(registry, "iOSSpecialAgent");
  RegisterAgent<Game4399SpecialAgent, BaseSpecialAgent>(registry, "Game4399SpecialAgent");
}

}  // namespace ZaraDuz::Agent
