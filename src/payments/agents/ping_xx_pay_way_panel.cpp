#include "payments/agents/ping_xx_pay_way_panel.h"

#include "payments/agents/ping_xx_pay_agent.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/json/binder.h"
#include "platform/text/numbers.h"
#include "platform/ui/color.h"
#include "platform/ui/rect_transform.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/ui/screen_adapt_component.h"
#include "sdk_foundation/util/qr_code_utils.h"

namespace ZaraDuz::Module {

using Agent::PayWayOptionType;
using Agent::PrePayResult;

namespace {

// The answer the open pre-pay panel will give, and the one being prepared: one per process.
struct PingXXPanelAnswer {
  std::optional<qm::TaskCompletionSource<PrePayResult>> task;
  PrePayResult prepared;
};

PingXXPanelAnswer& Shared() {
  return qm::Runtime::Current().Get<PingXXPanelAnswer>();
}

PrePayResult ResetValue() {
  return {.Extra = qm::json::Write(Agent::PingppExtra{}),
          .PayWayOptionType = PayWayOptionType::Cancel};
}

// The known pay ways: key, then `Name`, `spriteName` and `PayWay`.
struct ChannelEntry {
  const char* key;
  const char* name;
  const char* spriteName;
  const char* payWay;
};
constexpr ChannelEntry kChannelList[] = {
    {"alipay", "支付宝App支付", "icon_ali", "alipay"},
    {"wxpay", "微信App支付", "icon_wx", "wx"},
    {"wx_pub_qr", "微信扫码支付", "icon_wx_pub_qr", "wx_pub_qr"},
    {"qpay", "QQ钱包App支付", "icon_qq", "qpay"},
};

std::optional<PayWayConfigInfo> ChannelOf(std::string_view key) {
  for (const auto& entry : kChannelList) {
    if (key == entry.key) return PayWayConfigInfo(entry.name, entry.spriteName, entry.payWay);
  }
  return std::nullopt;
}

// The "payway" setting of the last channel configuration that has one.
std::optional<std::string> PayWaySetting() {
  const auto config = Config::SdkConfigManager::gameConfig();
  if (!config) return std::nullopt;
  std::optional<std::string> found;
  for (const auto& pay : config->Distro->BuildConfig->payAgentConfigs) {
    if (!pay || pay->nuvraAgent != Config::NuvraPayAgent::PingXXPayAgent) continue;
    if (const auto* value = pay->sdkParams.Find("payway")) found = *value;
  }
  return found;
}

template <class T>
qm::engine::Handle<T> Part(qm::engine::GameObject& root, const char* path) {
  auto* node = root.Find(path);
  auto* part = node ? node->GetComponent<T>() : nullptr;
  if (!part) throw qm::MissingObjectError(std::string("pay-way panel lacks ") + path);
  return qm::engine::Handle<T>(part);
}

double Now() {
  return qm::engine::Engine::Current().RealTime();
}

}  // namespace

std::string PingXXPayWayPanel::HandlePriceText(int price) {
  const auto whole = price / 100;
  const auto cents = std::abs(price % 100);
  return "¥" + std::string(price < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." +
         (cents < 10 ? "0" : "") + std::to_string(cents);
}

PingXXPayWayPanel& PingXXPayWayPanel::Create(qm::engine::GameObject* parentTransform) {
  auto& root = qm::engine::Templates::Current().Instantiate(PREFAB_PATH, parentTransform);
  return root.AddComponent<PingXXPayWayPanel>();
}

qm::Task<PrePayResult> PingXXPayWayPanel::LaunchPanel(qm::engine::GameObject* parentTransform) {
  auto& shared = Shared();
  // A replaced answer ends as a closed panel's would.
  if (shared.task && !shared.task->IsDone()) shared.task->TrySetResult(ResetValue());
  shared.task.emplace();
  auto pending = shared.task->Task();
  auto& panel = Create(parentTransform);
  panel.ownsAnswer_ = true;
  return pending;
}

void PingXXPayWayPanel::ShowQRCode(const std::string& orderId, int price,
                                   const std::string& qrCodeUrl, Agent::PingXXPayAgent& agent,
                                   qm::engine::GameObject* parentTransform) {
  // Read before the panel exists: polling an order that is not the one shown would never end.
  const auto id = qm::text::ParseDigits(orderId);
  if (!id) throw qm::ArgumentError("the order id is not a run of decimal digits: " + orderId);
  auto& panel = Create(parentTransform);
  panel.agent = qm::engine::Handle<Agent::PingXXPayAgent>(&agent);
  panel.m_ContentNode->SetActive(false);
  panel.m_QRCodeNode->SetActive(true);
  panel.m_ConfirmBtn->Owner().SetActive(false);
  panel.m_QRCodeRawImage->SetTexture(Util::QRCodeUtils::GenerateByMultiFormatWriter(
      qrCodeUrl, 256, 256, qm::ui::Color::Rgba(0, 0, 0)));
  panel.orderId = *id;
  panel._isShouldQueryOrder = true;
  panel.m_OrderInfoText->SetText("订单号：" + orderId);
  panel.m_priceText->SetText(HandlePriceText(price));
  panel.startTime = Now();
}

void PingXXPayWayPanel::OnCreated() {
  auto& root = Owner();
  m_ContentNode = root.Find("ContentNode");
  m_QRCodeNode = root.Find("QRCodeNode");
  m_CenterNode = root.Find("ContentNode/Scroll View/Viewport/Content/Center");
  if (!m_ContentNode || !m_QRCodeNode || !m_CenterNode) {
    throw qm::MissingObjectError("pay-way panel lacks its content nodes");
  }
  m_QRCodeRawImage = Part<qm::ui::RawImage>(root, "QRCodeNode/QRCode");
  m_OrderInfoText = Part<qm::ui::Text>(root, "QRCodeNode/oderIdText");
  m_priceText = Part<qm::ui::Text>(root, "QRCodeNode/priceText");
  m_paywayIcon_QR = Part<qm::ui::Image>(root, "QRCodeNode/paywayIcon");
  m_ConfirmBtn = Part<qm::ui::Button>(root, "QRCodeNode/buttonConfirm");
  m_CancelBtn = Part<qm::ui::Button>(root, "QRCodeNode/buttonCancel");
  if (auto* adapt = root.GetComponentInChildren<ZaraDuz::ScreenAdaptComponent>(true)) {
    adapt->scaleOfLandScape = qm::engine::Vector3::One();
    adapt->scaleOfPortrait = qm::engine::Vector3::One();
    adapt->onOrientationChange = [](auto) {};
  }
  PrepareContent();
}

void PingXXPayWayPanel::PrepareContent() {
  Shared().prepared = ResetValue();
  unit = m_CenterNode->Find("UnitBtn");
  if (!unit) throw qm::MissingObjectError("pay-way panel lacks its pay-way button");
  const qm::engine::Handle<PingXXPayWayPanel> self(this);
  tokens_.push_back(m_ConfirmBtn->OnClick().AddListener([self] {
    auto* panel = self.TryGet();
    if (!panel) return;
    panel->Report(true);
    panel->ScheduleClose();
  }));
  tokens_.push_back(m_CancelBtn->OnClick().AddListener([self] {
    auto* panel = self.TryGet();
    if (!panel) return;
    panel->Report(false);
    panel->ScheduleClose();
  }));
  tokens_.push_back(
      Part<qm::ui::Button>(Owner(), "ContentNode/TopBar/BackButton")->OnClick().AddListener([self] {
        if (auto* panel = self.TryGet()) panel->Answer(PayWayOptionType::Cancel, "");
      }));

  const auto setting = PayWaySetting();
  if (!setting) {
    qm::Log::Error("PingXX未配置需要支持的Payway,请在中台配置面板选择需要的PayWay");
    return;
  }
  if (*setting == "0") qm::Log::Warning("PingXX配置中未选择任何支付方式，请检查是否正确");
  const auto mask = qm::text::ParseInt32(*setting);
  if (!mask) {
    qm::Log::Error("PingXX的Payway配置不是数字：" + *setting);
    return;
  }
  for (const auto way : {PingXXPayWay::wxpay, PingXXPayWay::alipay, PingXXPayWay::wx_pub_qr}) {
    if ((*mask & static_cast<int>(way)) == 0) continue;
    if (const auto info = ChannelOf(qm::EnumName(way))) InitButton(*info);
  }
}

void PingXXPayWayPanel::InitButton(const PayWayConfigInfo& info) {
  if (!atlas) {
    try {
      atlas = qm::ui::SpriteAtlas::Load(ATLAS_PATH);
    } catch (const std::exception&) {
      qm::Log::Warning("路径ArtAsset/Atlas/PayWayAtlas下的图集资源不存在，请检查!!!!");
    }
  }
  // One row below the other, in the order the buttons are made.
  const auto row = static_cast<float>(m_CenterNode->Children().size() - 1);
  auto& copy = qm::engine::Instantiate(*unit, m_CenterNode);
  copy.SetActive(true);
  copy.SetName(info.Name);
  if (auto* rect = qm::ui::RectOf(copy)) rect->SetAnchoredPosition({0, -row * 136});
  if (auto* text = copy.GetComponentInChildren<qm::ui::Text>(true)) text->SetText(info.Name);
  auto* icon = copy.Find("Icon");
  if (auto* image = icon ? icon->GetComponent<qm::ui::Image>() : nullptr; image && atlas) {
    image->SetSprite(atlas->GetSprite(info.spriteName));
  }
  const qm::engine::Handle<PingXXPayWayPanel> self(this);
  if (auto* button = copy.GetComponent<qm::ui::Button>()) {
    tokens_.push_back(button->OnClick().AddListener([self, way = info.PayWay] {
      if (auto* panel = self.TryGet()) panel->Answer(PayWayOptionType::Select, way);
    }));
  }
}

void PingXXPayWayPanel::Answer(PayWayOptionType option, std::optional<std::string> channel) {
  Agent::PingppExtra pick;
  pick.Channel = std::move(channel);
  pick.ClientIp = "";
  Shared().prepared = {.Extra = qm::json::Write(pick), .PayWayOptionType = option};
  ScheduleClose();
}

void PingXXPayWayPanel::ScheduleClose() {
  closeScheduled_ = true;
}

void PingXXPayWayPanel::CloseView() {
  closeScheduled_ = false;
  auto& shared = Shared();
  if (ownsAnswer_ && shared.task && !shared.task->IsDone()) {
    shared.task->TrySetResult(shared.prepared);
  }
  Owner().Destroy();
}

void PingXXPayWayPanel::OnUpdate() {
  if (closeScheduled_) {
    CloseView();
    return;
  }
  if (_isShouldQueryOrder) Poll();
}

void PingXXPayWayPanel::Poll() {
  const double now = Now();
  if (std::abs(lastRecordTime) < 1e-6) lastRecordTime = now;
  if (now - startTime >= timeToShowConfirmBtn) m_ConfirmBtn->Owner().SetActive(true);
  if (now - lastRecordTime > queryInterval && now - startTime < maxQueryTime) {
    lastRecordTime = now;
    auto query = agent ? agent->Hub().Callback().QueryOrder(orderId) : std::nullopt;
    if (!query) return;
    // The answer is dropped when the panel has gone in the meantime.
    query->OnCompleted([task = *query, self = qm::engine::Handle<PingXXPayWayPanel>(this)] {
      qm::MainThreadQueue::Current().Post([task, self] {
        auto* panel = self.TryGet();
        if (!panel || !task.IsSucceeded() || !task.Get()) return;
        panel->Report(true);
        panel->_isShouldQueryOrder = false;
        panel->ScheduleClose();
      });
    });
  }
}

void PingXXPayWayPanel::Report(bool paid) {
  reported_ = true;
  auto* payAgent = agent.TryGet();
  if (!payAgent) return;
  auto& callback = payAgent->Hub().Callback();
  if (paid) {
    callback.OnPaySuccess(payAgent->ConvertArgToPurchaseInfo(""), payAgent);
  } else {
    callback.OnPayCancel(payAgent->ConvertArgToPurchaseInfo(""), payAgent);
  }
}

void PingXXPayWayPanel::OnDestroyed() {
  // A QR panel gone without a pay result (its canvas destroyed): the purchase ends as cancelled;
  // a payment made meanwhile is still claimed when the orders are listed.
  if (agent.TryGet() && !reported_) Report(false);
  auto& shared = Shared();
  // Gone without an answer: the pre-pay ends as cancelled rather than waiting for ever.
  if (ownsAnswer_ && shared.task && !shared.task->IsDone()) shared.task->TrySetResult(ResetValue());
  if (ownsAnswer_) shared.task.reset();
  if (atlas) atlas->Unload();
}

}  // namespace ZaraDuz::Module
