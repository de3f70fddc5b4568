#include "payments/agents/pay_agent_registry.h"

#include "payments/agents/channel_pay_agents.h"
#include "payments/agents/global_aggregation_agent.h"
#include "payments/agents/google_play_pay_agent.h"
#include "payments/agents/nuvra_iap_agent.h"
#include "payments/agents/ping_xx_pay_agent.h"
#include "payments/agents/web_pay_agents.h"
#include "sdk_foundation/agent/agent_registry.h"

namespace ZaraDuz::Agent {

void RegisterPayAgents(qm::engine::TypeRegistry& registry) {
  RegisterAgent<GooglePlayPayAgent, AndroidPayAgent>(registry, "GooglePlayPayAgent")
      .Message("recvSdkNotInit", &GooglePlayPayAgent::recvSdkNotInit);

  RegisterAgent<GlobalAggregationAgent, BasePayAgent>(registry, "GlobalAggregationAgent");
  RegisterAgent<WebPayAgent, BasePayAgent>(registry, "WebPayAgent");
  RegisterAgent<PayerMaxPayAgent, WebPayAgent>(registry, "PayerMaxPayAgent");
  RegisterAgent<VvAgent, WebPayAgent>(registry, "VvAgent");

  RegisterAgent<PingXXPayAgent, AndroidPayAgent>(registry, "PingXXPayAgent");
  RegisterAgent<NuvraIAPAgent, BasePayAgent>(registry, "NuvraIAPAgent");

  RegisterAgent<ChannelPayAgent, AndroidPayAgent>(registry, "ChannelPayAgent");
  RegisterAgent<BaiDuPayAgent, ChannelPayAgent>(registry, "BaiDuPayAgent");
  RegisterAgent<BiliBiliPayAgent, ChannelPayAgent>(registry, "BiliBiliPayAgent");
  RegisterAgent<ByteDancePayAgent, ChannelPayAgent>(registry, "ByteDancePayAgent");
  RegisterAgent<Game7723PayAgent, ChannelPayAgent>(registry, "Game7723PayAgent");
  RegisterAgent<HuaWeiPayAgent, ChannelPayAgent>(registry, "HuaWeiPayAgent");
  RegisterAgent<KuaiShouPayAgent, ChannelPayAgent>(registry, "KuaiShouPayAgent");
  RegisterAgent<ShangYouPayAgent, ChannelPayAgent>(registry, "ShangYouPayAgent");
  RegisterAgent<UCPayAgent, ChannelPayAgent>(registry, "UCPayAgent");
  RegisterAgent<Game4399PayAgent, ChannelPayAgent>(registry, "Game4399PayAgent")
      .Message("recvLoopOrder", &Game4399PayAgent::recvLoopOrder);
}

}  // namespace ZaraDuz::Agent
