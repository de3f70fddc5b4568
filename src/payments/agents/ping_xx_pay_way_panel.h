#pragma once

// The web-payment channel's panel. In pay-way mode it lists the pay ways that the distribution's
// "payway" setting (a bit mask of `PingXXPayWay`) allows and answers the pending pre-pay with the
// pick; the back button answers `Cancel`. In QR mode it shows the order's WeChat QR code, the
// order number and the price, polls the order every 3 s for up to 600 s, and offers a confirm
// button after 3 s. A panel closes on the next frame after its answer, once.
//
// Main thread. The pending answer is one per process; a panel that goes away without a button,
// or is replaced, answers `Cancel`, so a purchase never waits on a panel that is gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/text/enum_names.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/text.h"
#include "sdk_foundation/agent/pay_records.h"

namespace ZaraDuz::Agent {
class PingXXPayAgent;
}

namespace ZaraDuz::Module {

enum class PingXXPayWay : std::int32_t { wxpay = 1, alipay = 2, wx_pub_qr = 8 };
QM_ENUM_NAMES(PingXXPayWay, wxpay, alipay, wx_pub_qr)

struct PayWayConfigInfo {
  PayWayConfigInfo(std::string name, std::string spriteName, std::string payWay)
      : spriteName(std::move(spriteName)), Name(std::move(name)), PayWay(std::move(payWay)) {}
  std::string spriteName;
  std::string Name;
  std::string PayWay;
};

class PingXXPayWayPanel : public qm::engine::Component {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/PingXXPayWayPanel";
  static constexpr const char* ATLAS_PATH = "ArtAsset/Atlas/PayWayAtlas";
  static constexpr double maxQueryTime = 600;
  static constexpr double timeToShowConfirmBtn = 3;
  static constexpr double queryInterval = 3;

  static qm::Task<Agent::PrePayResult> LaunchPanel(qm::engine::GameObject* parentTransform);
  static void ShowQRCode(const std::string& orderId, int price, const std::string& qrCodeUrl,
                         Agent::PingXXPayAgent& agent, qm::engine::GameObject* parentTransform);
  // "¥6.00" for 600.
  static std::string HandlePriceText(int price);

  void OnCreated() override;
  void OnUpdate() override;
  void OnDestroyed() override;

  std::int64_t orderId = 0;

 private:
  static PingXXPayWayPanel& Create(qm::engine::GameObject* parentTransform);
  void PrepareContent();
  void InitButton(const PayWayConfigInfo& info);
  void Answer(Agent::PayWayOptionType option, std::optional<std::string> channel);
  // Raises the QR payment's result: paid (success) or not (cancel).
  void Report(bool paid);
  void ScheduleClose();
  void CloseView();
  void Poll();

  qm::engine::Handle<Agent::PingXXPayAgent> agent;
  qm::engine::Handle<qm::ui::Button> m_ConfirmBtn;
  qm::engine::Handle<qm::ui::Button> m_CancelBtn;
  qm::engine::GameObject* m_CenterNode = nullptr;
  qm::engine::GameObject* m_ContentNode = nullptr;
  qm::engine::GameObject* m_QRCodeNode = nullptr;
  qm::engine::Handle<qm::ui::RawImage> m_QRCodeRawImage;
  qm::engine::Handle<qm::ui::Image> m_paywayIcon_QR;
  qm::engine::Handle<qm::ui::Text> m_OrderInfoText;
  qm::engine::Handle<qm::ui::Text> m_priceText;
  qm::engine::GameObject* unit = nullptr;
  std::shared_ptr<qm::ui::SpriteAtlas> atlas;
  bool _isShouldQueryOrder = false;
  double lastRecordTime = 0;
  double startTime = 0;
  bool closeScheduled_ = false;
  bool ownsAnswer_ = false;
  // QR mode: a pay result was raised (a button or a paid answer). A QR panel that goes without
  // one reports a cancel, so the purchase ends instead of waiting for ever.
  bool reported_ = false;
  std::vector<qm::Subscription> tokens_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ZaraDuz::Module
