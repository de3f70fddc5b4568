#include "payments/payment.h"

#include <chrono>
#include <stdexcept>

#include "payments/clients/generic_login_result_extensions.h"
#include "payments/clients/payment_accounts_link.h"
#include "payments/payment_core.h"
#include "payments/real_name_state_manager.h"
#include "platform/async/delay.h"
#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/json/binder.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/text/culture.h"
#include "platform/text/decimal.h"
#include "platform/text/numbers.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/util/log_utils.h"
#include "sdk_foundation/util/throttle_utils.h"
#include "service_core/clients/service_client.h"
#include "service_core/core/api_exception.h"
#include "service_core/core/data_helper.h"

namespace Quillmarsh::Services::Accounts::Features {

namespace Agents = ZaraDuz::Agent;
using Agents::PayState;
using PayV1::PayClient;
using PayV1::PaymentErrorCodes;
using ApiError = Core::Errors::ApiException<Core::Errors::ErrorResponse>;

namespace {

constexpr auto kRefreshInterval = std::chrono::seconds(10);
constexpr int kMaxMetaAttempts = 3;
constexpr auto kMetaInterval = std::chrono::seconds(3);
constexpr int kMaxClaimAttempts = 15;
constexpr auto kClaimInterval = std::chrono::seconds(2);
constexpr const char* kThrottleTag = "Pay";

std::string ExceptionText(const std::exception_ptr& error) {
  return Core::detail::ErrorText(error);
}

// The item configuration of a SKU or an order; none for a text that does not parse.
std::optional<GenericItemConfig> ReadItemConfig(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    return qm::json::Read<GenericItemConfig>(*text);
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("GenericItemConfig: ") + e.what());
    return std::nullopt;
  }
}

Agents::ProductRequestInfo ToRequestInfo(const SKU& sku) {
  Agents::ProductRequestInfo info;
  std::optional<GenericItemConfig> config;
  try {
    if (sku.Item_config) config = qm::json::Read<GenericItemConfig>(*sku.Item_config);
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("item_config of sku ") + sku.Id.ToString() + ": " + e.what());
    return Agents::ProductRequestInfo{.id = "",
                                      .consumeType = Agents::ConsumeType::Consumable,
                                      .skuId = {},
                                      .SkuPayType = static_cast<Agents::SkuPayType>(0),
                                      .PropId = ""};
  }
  info.id = config && config->ProductId ? *config->ProductId : "";
  info.consumeType = sku.Type == PayV1::SKUType::Consumable     ? Agents::ConsumeType::Consumable
                     : sku.Type == PayV1::SKUType::Subscription ? Agents::ConsumeType::Subscription
                                                                : Agents::ConsumeType::UnConsumable;
  info.skuId = sku.Id;
  info.SkuPayType = static_cast<Agents::SkuPayType>(static_cast<std::int32_t>(sku.Pay_type));
  info.PropId = config && config->PropId ? *config->PropId : "";
  ZaraDuz::Util::LogUtils::ShowLog(
      "Payment", "sku " + sku.Id.ToString() + " -> product " + info.id + " prop " + info.PropId);
  return info;
}

// The price in the device's number format, rounded half to even to at most two places.
std::optional<std::string> LocalPrice(const std::string& price) {
  const auto numbers = qm::text::DeviceCulture::Current().Culture().Numbers();
  std::string invariant = price;
  if (numbers.decimalSeparator != ".") {
    if (invariant.find('.') != std::string::npos) return std::nullopt;
    const auto at = invariant.find(numbers.decimalSeparator);
    if (at != std::string::npos) invariant.replace(at, numbers.decimalSeparator.size(), ".");
  }
  const auto parsed = qm::Decimal::Parse(invariant);
  if (!parsed) return std::nullopt;
  std::string text = parsed->Round(2).ToString();
  if (numbers.decimalSeparator != ".") {
    const auto at = text.find('.');
    if (at != std::string::npos) text.replace(at, 1, numbers.decimalSeparator);
  }
  return text;
}

bool IsAggregatingAgent(const Agents::BasePayAgent& agent) {
  return agent.ShortTypeName() == "GlobalAggregationAgent";
}

// Runs one of the account UI's actions the way the UI hub does: its failure is logged, never
// passed on.
template <class F>
void GuardedUi(const char* name, F&& action) {
  try {
    action();
  } catch (...) {
    qm::Log::Error(std::string(name) + " Get Err:" + ExceptionText(std::current_exception()));
  }
}

// A member that is present, not null and not the empty text.
bool NonEmpty(const qm::json::Value* member) {
  return member && !member->IsNull() && !(member->IsString() && member->AsString().empty());
}

Payment::PurchaseOutcome PurchaseErr(PurchaseErrorKind kind) {
  return Payment::PurchaseOutcome::Err({.Error = kind});
}

constexpr const char* kBusyText = "another purchase is waiting for its pay result";

Payment::PurchaseOutcome PurchaseRefusedAsBusy() {
  qm::Log::Warning(std::string("Purchase refused: ") + kBusyText);
  return Payment::PurchaseOutcome::Err(
      {.Error = PurchaseErrorKind::PaymentModuleNotReady, .Description = kBusyText});
}

// Maps a service error code to a kind through the table; `fallback` for any other code.
template <class Kind, std::size_t N>
Kind KindOf(std::int32_t code, const std::pair<std::int32_t, Kind> (&table)[N], Kind fallback) {
  for (const auto& [c, kind] : table) {
    if (c == code) return kind;
  }
  return fallback;
}

}  // namespace

QueryOrderRetryError::QueryOrderRetryError(QueryOrderRetryConditionKind kind)
    : std::runtime_error(std::string(qm::EnumName(kind))), Kind(kind) {}

// ---- Shared steps.

bool PaymentCore::IsReady() {
  return qm::Runtime::Current().Get<PaymentReadiness>().isReady.load();
}

void PaymentCore::SetReady() {
  qm::Runtime::Current().Get<PaymentReadiness>().isReady.store(true);
}

PaymentCore::Agent& PaymentCore::GetPayAgent() {
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  const auto kind =
      config ? config->GetDefaultPayTypeKey() : ZaraDuz::Config::UniversalSdkType::Unknown;
  auto* agent = Agents::AgentHub::Instance().GetPayAgent(kind);
  if (!agent) throw std::runtime_error("PayAgent not found");
  return *agent;
}

std::shared_ptr<Core::Libs::SdkCache> PaymentCore::Cache() {
  auto& link = PaymentAccountsLink::Current();
  return link.Cache ? link.Cache() : nullptr;
}

PaymentCore::OrderList PaymentCore::CachedOrders() const {
  const auto cache = Cache();
  return cache ? OrderList::Read(*cache, Payment::CacheTag) : OrderList{};
}

std::optional<std::int64_t> PaymentCore::CachedOrderId(const OrderList::Entry& entry) {
  if (entry.item) return entry.item->Id;
  // A damaged entry still names its order when its id reads: the order is known on this device.
  const auto* id = entry.stored.Find("id");
  if (!id) return std::nullopt;
  try {
    return qm::json::FromValue<std::int64_t>(*id);
  } catch (const qm::json::Error&) {
    return std::nullopt;
  }
}

std::vector<std::int64_t> PaymentCore::CachedOrderIds() const {
  std::vector<std::int64_t> ids;
  for (const auto& entry : CachedOrders().entries)
    if (const auto id = CachedOrderId(entry)) ids.push_back(*id);
  return ids;
}

void PaymentCore::SaveOrders(const OrderList& orders) {
  const auto cache = Cache();
  if (!cache) {
    qm::Log::Error("Payment: no order cache to keep orders in");
    return;
  }
  try {
    orders.Save(*cache, Payment::CacheTag);
    // Written through at once: an app that is stopped in the middle of a purchase must still
    // find the orders that it has paid for.
    Core::Libs::DataHelper::Instance().Save();
  } catch (...) {
    // The purchase goes on: the server keeps the order, and recovery lists it.
    qm::Log::Exception(std::current_exception(), std::string("order cache ") + Payment::CacheTag);
  }
}

Order PaymentCore::UpsertOrderInCache(const Order& order) {
  if (order.Currency.empty()) return order;
  auto orders = CachedOrders();
  std::erase_if(orders.entries, [&](const auto& each) { return CachedOrderId(each) == order.Id; });
  orders.Add(order);
  SaveOrders(orders);
  return order;
}

// ---- Catalogue.

qm::Task<Payment::ListSkuOutcome> PaymentCore::ListSkuInitPayment(Self self) {
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->ListSKUAsync({});
    co_await qm::SwitchToMainThread();
    co_return Payment::ListSkuOutcome::Ok(std::move(reply.Skus));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  co_return Payment::ListSkuOutcome::Err(
      {.Error = ListSkuErrorKind::UnknownError, .Exception = failure});
}

void PaymentCore::EndWait(std::uint64_t run) {
  if (waitRun == run) waitObservable.reset();
}

qm::Task<Payment::ListSkuOutcome> PaymentCore::ListSkuRun(Self self, std::uint64_t run) {
  std::optional<Payment::ListSkuOutcome> result;
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->ListSKUAsync({});
    co_await qm::SwitchToMainThread();
    auto list = Payment::ListSkuOutcome::Ok(std::move(reply.Skus));
    const bool ready = co_await InstallSkuListForNativeClient(self, list);
    co_await qm::SwitchToMainThread();
    if (!ready) {
      result = Payment::ListSkuOutcome::Err({.Error = ListSkuErrorKind::PaymentModuleNotReady});
    } else {
      result = self->ApplyStorePrices(std::move(list));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  if (failure) {
    result = Payment::ListSkuOutcome::Err(
        {.Error = ListSkuErrorKind::UnknownError, .Exception = failure});
  }
  {
    // The run is over before its result goes out: a caller that lists again from a handler of
    // this result is answered from the cache, or by a new run, never by this one.
    std::lock_guard lock(self->lockObject);
    if (result->IsOk()) {
      self->skuCache = *result;
      self->lastCacheTime = qm::DateTime::Now();
    }
    self->EndWait(run);
  }
  SetReady();
  co_return *result;
}

qm::Task<bool> PaymentCore::InstallSkuListForNativeClient(
    Self self, std::optional<Payment::ListSkuOutcome> list) {
  self->lastMetaInfo = MetaResult{};
  if (!list) list = co_await ListSkuInitPayment(self);
  co_await qm::SwitchToMainThread();
  if (!list->IsOk()) co_return false;

  qm::TaskCompletionSource<bool> outcome;
  try {
    std::vector<Agents::ProductRequestInfo> infos;
    for (const auto& sku : list->Data())
      infos.push_back(ToRequestInfo(sku));
    GetPayAgent().callRequestProductInfo(infos);
  } catch (...) {
    // Without a pay agent the products cannot be handed over: not ready.
    qm::Log::Exception(std::current_exception(), "InstallSkuListForNativeClient");
    co_return false;
  }

  // A step superseded by this one ends with this loop's outcome instead of waiting for ever.
  if (self->metaLoopOutcome && !self->metaLoopOutcome->IsDone()) {
    auto superseded = *self->metaLoopOutcome;
    outcome.Task().OnCompleted([task = outcome.Task(), superseded]() mutable {
      superseded.TrySetResult(task.IsSucceeded() && task.Get());
    });
  }
  self->metaLoopOutcome = outcome;
  const auto generation = ++self->metaLoopGeneration;
  RunMetaLoop(self, generation, outcome).Detach("product information loop");
  const bool ready = co_await outcome.Task();
  co_return ready;
}

qm::Task<void> PaymentCore::RunMetaLoop(Self self, std::uint64_t generation,
                                        qm::TaskCompletionSource<bool> outcome) {
  for (int attempt = 1;; ++attempt) {
    if (self->metaLoopGeneration != generation) co_return;
    MetaResult answer;
    bool requestFailed = false;
    try {
      answer = co_await GetPayAgent().callGetMetaProductsInfo();
    } catch (...) {
      requestFailed = true;
      qm::Log::Exception(std::current_exception(), "callGetMetaProductsInfo");
    }
    co_await qm::SwitchToMainThread();
    if (self->metaLoopGeneration != generation) co_return;
    self->lastMetaInfo = requestFailed ? MetaResult{} : answer;
    if (!requestFailed && answer.isOk) {
      qm::Log::Info("中台：获取原生商品信息成功 当前第" + std::to_string(attempt) + "次");
      outcome.TrySetResult(true);
      co_return;
    }
    qm::Log::Info("中台：获取原生商品信息失败，3秒后重试 当前第" + std::to_string(attempt) +
                  "次，总计" + std::to_string(kMaxMetaAttempts) + "次");
    co_await qm::Delay(kMetaInterval);
    co_await qm::SwitchToMainThread();
    if (self->metaLoopGeneration != generation) co_return;
    if (attempt >= kMaxMetaAttempts) {
      qm::Log::Info("中台：获取原生商品信息异常 Observable终止 当前第" + std::to_string(attempt));
      outcome.TrySetResult(false);
      co_return;
    }
  }
}

Payment::ListSkuOutcome PaymentCore::ApplyStorePrices(Payment::ListSkuOutcome list) const {
  const auto& meta = lastMetaInfo;
  if (!meta.isOk) {
    return Payment::ListSkuOutcome::Err({.Error = ListSkuErrorKind::PaymentModuleNotReady});
  }
  if (!meta.Data) return list;
  std::vector<SKU> skus = list.Data();
  if (IsAggregatingAgent(GetPayAgent())) {
    const auto isWay = [](PayV1::PayType way) {
      return [way](const SKU& sku) { return sku.Pay_type == way; };
    };
    if (std::any_of(skus.begin(), skus.end(), isWay(PayV1::PayType::GooglePlay))) {
      std::erase_if(skus, std::not_fn(isWay(PayV1::PayType::GooglePlay)));
    } else {
      std::erase_if(skus, std::not_fn(isWay(PayV1::PayType::PayerMax)));
      return Payment::ListSkuOutcome::Ok(std::move(skus));
    }
  }
  for (auto& sku : skus) {
    const auto config = ReadItemConfig(sku.Item_config);
    if (!config || !config->ProductId || config->ProductId->empty()) {
      qm::Log::Error("GM sku id" + sku.Id.ToString() +
                     "的itemConfig为null，或者其Item_config的ProductId为空，请检查");
      continue;
    }
    const auto found = std::find_if(meta.Data->begin(), meta.Data->end(), [&](const auto& info) {
      return info.id == *config->ProductId;
    });
    if (found == meta.Data->end()) continue;
    // One product's price that does not read never fails the list: the store's own text stands
    // where it gave one, and otherwise the catalogue's price.
    if (!found->price.empty()) {
      std::optional<std::string> price;
      try {
        price = LocalPrice(found->price);
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "store price of " + found->id);
      }
      if (price) {
        sku.Loc_price = found->isoCurrencyCode + " " + *price;
      } else {
        qm::Log::Error(
            "store price of " + found->id + " does not read: \"" + found->price +
            "\"; the product keeps " +
            (found->localizedPrice.empty() ? "the catalogue's price" : "the store's price text"));
      }
    }
    if (!found->localizedPrice.empty()) sku.Loc_price = found->localizedPrice;
  }
  return Payment::ListSkuOutcome::Ok(std::move(skus));
}

// ---- Purchase.

void PaymentCore::ShowOverlay() const {
  auto& link = PaymentAccountsLink::Current();
  const bool reachable = Clients::IsNetworkReachable();
  if (reachable && State.DisableLoadingScreen) return;
  if (!link.HasCloudSaveParent || !link.HasCloudSaveParent()) {
    throw std::runtime_error("先初始化 AccountsUI");
  }
  if (reachable) {
    GuardedUi("ShowLoadingWindow", [&] {
      if (link.ShowLoadingWindow) link.ShowLoadingWindow(30.0f, "");
    });
    return;
  }
  const std::string text =
      link.LegacyErrorText
          ? link.LegacyErrorText(PaymentAccountsLink::LegacyErrCode::Net_err_try_again,
                                 "网络异常，请稍后尝试")
          : std::string("网络异常，请稍后尝试");
  GuardedUi("ShowMsg", [&] {
    if (link.ShowMsg) link.ShowMsg(text, 4.0f);
  });
}

void PaymentCore::HideOverlay() const {
  if (State.DisableLoadingScreen) return;
  auto& link = PaymentAccountsLink::Current();
  if (!link.HasCloudSaveParent || !link.HasCloudSaveParent()) {
    qm::Log::Error("先初始化 AccountsUI");
    return;
  }
  GuardedUi("HideLoadingWindow", [&] {
    if (link.HideLoadingWindow) link.HideLoadingWindow();
  });
}

PurchaseSlot& PurchaseSlot::Current() {
  return qm::Runtime::Current().Get<PurchaseSlot>();
}

std::optional<PurchaseSlot::Ticket> PurchaseSlot::TryTake() {
  if (Busy()) return std::nullopt;
  *holder_ = ++lastId_;
  return Ticket(holder_, *holder_);
}

void PurchaseSlot::Ticket::Release() {
  if (const auto holder = holder_.lock(); holder && *holder == id_) *holder = 0;
  holder_.reset();
  id_ = 0;
}

qm::Task<Payment::PurchaseOutcome> PaymentCore::PurchaseFlow(
    Self self, qm::Guid skuId, int quantity, bool ready, PurchaseSlot::Ticket ticket,
    std::optional<qm::OwnerTicket> session) {
  if (!ready) {
    ready = co_await InstallSkuListForNativeClient(self, std::nullopt);
    co_await qm::SwitchToMainThread();
  }
  std::optional<Payment::PurchaseOutcome> early;
  std::optional<std::string> prePayText;
  if (!ready) {
    early = PurchaseErr(PurchaseErrorKind::PaymentModuleNotReady);
  } else {
    const auto answer = co_await GetPayAgent().callPrePayInfo({.ProductId = "", .SkuId = skuId});
    co_await qm::SwitchToMainThread();
    if (answer.PayWayOptionType == Agents::PayWayOptionType::Cancel) {
      qm::Log::Info("Purchase cancelled at the pre-pay: " + answer.Extra.value_or(""));
      early = PurchaseErr(PurchaseErrorKind::Cancelled);
    } else {
      prePayText = answer.Extra;
    }
  }
  self->ShowOverlay();
  if (early) co_return *early;

  std::optional<PaidOrder> paid;
  if (prePayText && !prePayText->empty()) {
    std::optional<qm::json::Value> parsed;
    try {
      parsed = qm::json::Parse(*prePayText);
    } catch (const qm::json::Error& e) {
      qm::Log::Error(std::string("pre-pay extra is not JSON: ") + e.what());
    }
    if (parsed && parsed->IsObject()) {
      const auto& object = parsed->AsObject();
      if (const auto* sku = object.Find("sku_id"); NonEmpty(sku)) {
        const auto guid = sku->IsString() ? qm::Guid::Parse(sku->AsString()) : std::nullopt;
        if (!guid) throw std::invalid_argument("the pre-pay's sku_id is not a GUID");
        skuId = *guid;
      }
      if (const auto* member = object.Find("ParamPay"); NonEmpty(member)) {
        // The channel has taken the payment already: claim that order. The member is JSON text
        // as a string, or the object itself.
        std::optional<Agents::ParamPay> record;
        try {
          record = member->IsString() ? qm::json::Read<Agents::ParamPay>(member->AsString())
                                      : qm::json::FromValue<Agents::ParamPay>(*member);
        } catch (const std::exception& e) {
          qm::Log::Error(std::string("pre-pay ParamPay: ") + e.what());
        }
        const auto id =
            record && record->orderId ? qm::text::ParseDigits(*record->orderId) : std::nullopt;
        if (!id) co_return PurchaseErr(PurchaseErrorKind::NativePayFailure);
        Order order;
        order.Id = *id;
        paid = PaidOrder{order, *record};
      }
    }
  }

  if (!paid) {
    // The player who asked may have left during the gate, the catalogue or the pre-pay: nothing
    // is bought for whoever is signed in now.
    if (session) session->Check("a purchase");
    auto created = co_await CreateOrder(self, skuId, quantity, prePayText);
    co_await qm::SwitchToMainThread();
    PayV1::GenericLoginResultExtensions::ShowUINotification(created, "");
    if (!created.IsOk()) co_return created;
    qm::Log::Info("Payment: order " + std::to_string(created.Data().Id) + " created for sku " +
                  skuId.ToString());
    auto native = co_await NativePay(self, created.Data());
    co_await qm::SwitchToMainThread();
    ticket.Release();
    if (!native.IsOk()) co_return Payment::PurchaseOutcome::Err(native.Error());
    paid = native.Data();
    qm::Log::Info("Payment: order " + std::to_string(paid->first.Id) +
                  " paid, claiming it before the store is confirmed");
  } else {
    qm::Log::Info("Payment: order " + std::to_string(paid->first.Id) +
                  " already paid at the channel, claiming it");
  }
  ticket.Release();
  co_return co_await ClaimWithRetries(self, paid->first, paid->second.extra);
}

qm::Task<Payment::PurchaseOutcome> PaymentCore::CreateOrder(Self self, qm::Guid skuId, int quantity,
                                                            std::optional<std::string> extra) {
  std::exception_ptr failure;
  try {
    auto reply =
        co_await self->Client->PurchaseAsync({.Sku_id = skuId, .Qty = quantity, .Extra = extra});
    co_await qm::SwitchToMainThread();
    if (reply.Order) co_return Payment::PurchaseOutcome::Ok(*reply.Order);
    failure = std::make_exception_ptr(std::runtime_error("Purchase reply without an order"));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    static constexpr std::pair<std::int32_t, PurchaseErrorKind> kCodes[] = {
        {1, PurchaseErrorKind::InvalidArguments},
        {2, PurchaseErrorKind::SkuNotFound},
        {3, PurchaseErrorKind::OrderAlreadyClaimed},
    };
    co_return Payment::PurchaseOutcome::Err(
        {.Error = KindOf(e.Result().Error, kCodes, PurchaseErrorKind::UnKnowError),
         .Details = e.Result().Errordetails,
         .Exception = failure});
  } catch (...) {
  }
  co_return Payment::PurchaseOutcome::Err(
      {.Error = PurchaseErrorKind::UnKnowError, .Exception = failure});
}

qm::Task<Core::Result<PaymentCore::PaidOrder, Failure<PurchaseErrorKind>>> PaymentCore::NativePay(
    Self self, Order order) {
  using Outcome = Core::Result<PaidOrder, Failure<PurchaseErrorKind>>;
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  auto& hub = Agents::AgentHub::Instance();
  auto* agent = hub.GetPayAgent(config ? config->GetDefaultPayTypeKey()
                                       : ZaraDuz::Config::UniversalSdkType::Unknown);
  if (!agent) throw std::runtime_error("invalid agent");

  auto& callback = hub.Callback();
  if (!self->queryOrderInstalled) {
    self->queryOrderInstalled = true;
    self->queryOrderSubscription = callback.onQueryOrder.Subscribe(
        [weak = std::weak_ptr<PaymentCore>(self)](std::int64_t orderId) {
          return OnQueryOrder(weak, orderId);
        });
  }

  // Listening starts before `callPay`, so a result that an agent raises inside the call counts.
  struct Wait {
    qm::TaskCompletionSource<std::tuple<std::optional<Agents::ParamPay>, PayState, std::string>>
        result;
    qm::Subscription subscription;
  };
  auto wait = std::make_shared<Wait>();
  wait->subscription = callback.onPay.Subscribe(
      [weak = std::weak_ptr<Wait>(wait)](const std::optional<Agents::ParamPay>& param,
                                         PayState state, Agents::SdkAgent* from) {
        auto wait = weak.lock();
        if (!wait || wait->result.IsDone()) return;
        wait->result.TrySetResult({param, state, from ? from->ShortTypeName() : std::string()});
        wait->subscription = {};
      });

  const auto payload = ReadItemConfig(order.Payload);
  if (!payload) throw std::runtime_error("ProductId not found in payload");
  agent->callPay(std::to_string(order.Id), payload->ProductId.value_or(""),
                 order.Sku_name.value_or(""), order.Charged, order.Extra.value_or(""));

  std::optional<Outcome> mapped;
  try {
    auto [param, state, from] = co_await wait->result.Task();
    qm::Log::Info("Payment: pay result " + std::string(qm::EnumName(state)) + " for order " +
                  std::to_string(order.Id));
    if (from != agent->ShortTypeName()) {
      qm::Log::Info("pay result from " + from + " for a payment through " + agent->ShortTypeName());
    }
    const auto record = param.value_or(Agents::ParamPay{});
    switch (state) {
      case PayState::Success: {
        if (record.orderId && !record.orderId->empty()) {
          const auto id = qm::text::ParseDigits(*record.orderId);
          if (!id) throw std::invalid_argument("orderId is not a number: " + *record.orderId);
          order.Id = *id;
        }
        mapped = Outcome::Ok({order, record});
        break;
      }
      case PayState::Fail:
        mapped = Outcome::Err(
            {.Error = PurchaseErrorKind::NativePayFailure,
             .Details = std::map<std::string, std::string>{{"Reason", record.extra.value_or("")}}});
        break;
      case PayState::Cancel:
        mapped = Outcome::Err({.Error = PurchaseErrorKind::Cancelled});
        break;
      default:
        mapped = Outcome::Err({.Error = PurchaseErrorKind::UnKnowError});
    }
  } catch (...) {
    qm::Log::Error("call native purchase failed");
    mapped = Outcome::Err(
        {.Error = PurchaseErrorKind::UnKnowError, .Exception = std::current_exception()});
  }
  co_await qm::SwitchToMainThread();
  co_return *mapped;
}

qm::Task<Payment::PurchaseOutcome> PaymentCore::ClaimWithRetries(Self self, Order order,
                                                                 std::optional<std::string> extra) {
  for (int attempt = 1;; ++attempt) {
    auto claimed = co_await ClaimOrderTask(self, order, extra);
    co_await qm::SwitchToMainThread();
    std::string retryReason;
    if (!claimed.IsOk()) {
      const auto& error = claimed.Error();
      if (error.Error == ClaimOrderErrorKind::OrderAlreadyClaimed ||
          error.Error == ClaimOrderErrorKind::InvalidArguments) {
        co_return Payment::PurchaseOutcome::Err(
            {.Error = error.Error == ClaimOrderErrorKind::OrderAlreadyClaimed
                          ? PurchaseErrorKind::OrderAlreadyClaimed
                          : PurchaseErrorKind::InvalidArguments,
             .Details = error.Details,
             .Exception = error.Exception});
      }
      retryReason = error.ToString();
    } else {
      const Order& got = claimed.Data();
      switch (got.Status) {
        case OrderStatus::Claimed: {
          self->UpsertOrderInCache(got);
          qm::Log::Info("Payment: order " + std::to_string(got.Id) + " claimed, purchase finished");
          try {
            if (self->OnPurchaseResolved) self->OnPurchaseResolved(got);
          } catch (...) {
            // The server has claimed the order: what the game's handler met does not undo that.
            qm::Log::Exception(std::current_exception(), "OnPurchaseResolved");
          }
          co_return Payment::PurchaseOutcome::Ok(got);
        }
        case OrderStatus::Expired:
          co_return PurchaseErr(PurchaseErrorKind::OrderHasBeenExpired);
        case OrderStatus::New:
        case OrderStatus::Placed:
        case OrderStatus::Paid:
          retryReason =
              QueryOrderRetryError(QueryOrderRetryConditionKind::OrderNotClaimable).what();
          break;
        default:
          throw std::out_of_range("order status " + std::string(qm::EnumName(got.Status)));
      }
    }
    if (attempt >= kMaxClaimAttempts) {
      throw QueryOrderRetryError(QueryOrderRetryConditionKind::OrderNotClaimable);
    }
    qm::Log::Warning("claimOrder retrying... " + retryReason);
    co_await qm::Delay(kClaimInterval);
    co_await qm::SwitchToMainThread();
  }
}

qm::Task<Payment::ClaimOrderOutcome> PaymentCore::ClaimOrderTask(Self self, Order order,
                                                                 std::optional<std::string> extra) {
  self->UpsertOrderInCache(order);
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->ClaimAsync({.Order_id = order.Id, .Claim_extra = extra});
    co_await qm::SwitchToMainThread();
    if (reply.Order) {
      self->UpsertOrderInCache(*reply.Order);
      GetPayAgent().callConfirmPaySuccess(reply.Order->Third_party_order_id.value_or(""));
      co_return Payment::ClaimOrderOutcome::Ok(*reply.Order);
    }
    failure = std::make_exception_ptr(std::runtime_error("Claim reply without an order"));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    static constexpr std::pair<std::int32_t, ClaimOrderErrorKind> kCodes[] = {
        {1, ClaimOrderErrorKind::InvalidArguments},
        {2, ClaimOrderErrorKind::OrderNotFound},
        {3, ClaimOrderErrorKind::OrderAlreadyClaimed},
        {static_cast<std::int32_t>(PaymentErrorCodes::OrderClosed),
         ClaimOrderErrorKind::OrderClosed},
        {static_cast<std::int32_t>(PaymentErrorCodes::OrderNotClaimable),
         ClaimOrderErrorKind::OrderNotClaimable},
        {static_cast<std::int32_t>(PaymentErrorCodes::OrderAlreadyClaimed),
         ClaimOrderErrorKind::OrderAlreadyClaimed},
    };
    const auto& body = e.Result();
    if (body.Error == static_cast<std::int32_t>(PaymentErrorCodes::OrderAlreadyClaimed) &&
        body.Errordetails) {
      if (const auto found = body.Errordetails->find("third_party_order_id");
          found != body.Errordetails->end()) {
        try {
          GetPayAgent().callConfirmPaySuccess(found->second);
        } catch (...) {
          qm::Log::Exception(std::current_exception(), "callConfirmPaySuccess");
        }
      }
    }
    co_return Payment::ClaimOrderOutcome::Err(
        {.Error = KindOf(body.Error, kCodes, ClaimOrderErrorKind::UnknownError),
         .Details = body.Errordetails,
         .Exception = failure});
  } catch (...) {
  }
  co_return Payment::ClaimOrderOutcome::Err(
      {.Error = ClaimOrderErrorKind::UnknownError, .Exception = failure});
}

qm::Task<Payment::QueryOrderOutcome> PaymentCore::QueryOrderTask(Self self, std::int64_t orderId) {
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->QueryOrderAsync({.Order_id = orderId});
    co_await qm::SwitchToMainThread();
    co_return Payment::QueryOrderOutcome::Ok(reply.Order);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  co_return Payment::QueryOrderOutcome::Err(
      {.Error = QueryOrderErrorKind::UnknownError, .Exception = failure});
}

qm::Task<bool> PaymentCore::OnQueryOrder(std::weak_ptr<PaymentCore> weak, std::int64_t orderId) {
  auto self = weak.lock();
  if (!self) co_return false;
  qm::Log::Info("OnQueryOrder start: " + std::to_string(orderId));
  bool paid = false;
  try {
    const auto result = co_await QueryOrderTask(self, orderId);
    if (!result.IsOk()) {
      qm::Log::Error("OnQueryOrder: " + result.Error().ToString());
    } else if (!result.Data()) {
      qm::Log::Error("OnQueryOrder: no order " + std::to_string(orderId));
    } else {
      const auto status = result.Data()->Status;
      qm::Log::Info("OnQueryOrder status: " + std::string(qm::EnumName(status)));
      paid = status == OrderStatus::Paid || status == OrderStatus::Claimed;
    }
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "OnQueryOrder");
  }
  co_return paid;
}

// ---- Payment.

Payment::Payment(std::shared_ptr<qm::http::HttpClient> httpClient, bool disableLoadingScreen)
    : core_(std::make_shared<PaymentCore>()), OnPurchaseResolved(core_->OnPurchaseResolved) {
  const auto base = httpClient ? httpClient->BaseAddress() : std::nullopt;
  const std::string baseUrl = base ? base->ToString() : std::string();
  core_->Client = std::make_shared<PayClient>(baseUrl, std::move(httpClient));
  core_->State.DisableLoadingScreen = disableLoadingScreen;
  ZaraDuz::Util::ThrottleConfig throttle;
  throttle.Tag = kThrottleTag;
  throttle.DeltaTimes = 3000;
  throttle.DetectTimes = 1000;
  throttle.LimitCounts = 3;
  throttle.BaseLockTime = 3000;
  throttle.CurrentCounts = 0;
  ZaraDuz::Util::ThrottleUtils::AddThrottleMethod(throttle);
  core_->loginSubscription = PaymentAccountsLink::Current().LoginResult.Subscribe(
      [weak = std::weak_ptr<PaymentCore>(core_)](bool ok) {
        if (!ok || weak.expired()) return;
        // The shared list run holds the core itself; the subscription ends with the run.
        auto core = weak.lock();
        Payment::ListSkuShared(core, false).Subscribe().Detach();
      });
}

Payment::~Payment() {
  core_->loginSubscription = {};
  core_->queryOrderSubscription = {};
}

const std::shared_ptr<PayV1::PayClient>& Payment::Client() const {
  return core_->Client;
}

Payment::PaymentState& Payment::State() {
  return core_->State;
}

qm::Observable<Payment::ListSkuOutcome> Payment::ListSku(bool forceRefresh) {
  return ListSkuShared(core_, forceRefresh);
}

qm::Observable<Payment::ListSkuOutcome> Payment::ListSkuShared(
    const std::shared_ptr<PaymentCore>& core, bool forceRefresh) {
  std::lock_guard lock(core->lockObject);
  if (core->waitObservable) return *core->waitObservable;
  if (core->skuCache && core->skuCache->IsOk() && !forceRefresh) {
    const auto age = qm::DateTime::Now() - core->lastCacheTime;
    const auto limit = qm::TimeSpan::FromDuration(kRefreshInterval);
    if (age <= limit && -age <= limit) return qm::Observables::Return(*core->skuCache);
  }
  if (!ZaraDuz::Util::ThrottleUtils::CanExecute(kThrottleTag)) {
    return qm::Observables::Return(ListSkuOutcome::Err(
        {.Error = ListSkuErrorKind::ListSkutThrottled,
         .Exception = std::make_exception_ptr(std::runtime_error("调用接口太频繁！"))}));
  }
  const std::weak_ptr<PaymentCore> weak = core;
  const auto run = ++core->waitRun;
  auto shared = qm::Observables::Defer([core, run] {
                  return qm::Observables::FromTask(PaymentCore::ListSkuRun(core, run));
                })
                    .Finally([weak, run] {
                      // Also when every subscriber has left; a newer run stays.
                      if (auto alive = weak.lock()) {
                        std::lock_guard lock(alive->lockObject);
                        alive->EndWait(run);
                      }
                    })
                    .Share();
  core->waitObservable = shared;
  return shared;
}

qm::Observable<Payment::PurchaseOutcome> Payment::Purchase(qm::Guid skuId, int quantity,
                                                           double price) {
  qm::Log::Info("[MT] Start Purchase: skuid:" + skuId.ToString() + ", quantity:" +
                std::to_string(quantity) + ",price: " + qm::text::FormatDouble(price));
  // Refused before the gate, which may show a dialog of its own.
  if (PurchaseSlot::Current().Busy()) return qm::Observables::Return(PurchaseRefusedAsBusy());
  auto core = core_;
  // The gate judged the player who asked; its answer acts only while that session lasts.
  const auto session = PaymentAccountsLink::Current().CurrentSession();
  auto gate = RealNameStateManager::Instance().CanPurchase(price).ObserveOnMainThread();
  if (session) gate = qm::OwnedBy(*session, "the purchase gate's answer", std::move(gate));
  return gate.SelectMany([core, skuId, quantity, session](const CanPurchaseOutcome& allowed) {
    if (!allowed.IsOk()) {
      return qm::Observables::Return(
          PurchaseOutcome::Err({.Error = PurchaseErrorKind::AntiaddictionLimit,
                                .Description = allowed.Error().LocalizationMessage}));
    }
    return PurchaseOn(core, skuId, quantity, session);
  });
}

qm::Observable<Payment::PurchaseOutcome> Payment::Purchase(qm::Guid skuId, int quantity) {
  if (PurchaseSlot::Current().Busy()) return qm::Observables::Return(PurchaseRefusedAsBusy());
  return PurchaseOn(core_, skuId, quantity, PaymentAccountsLink::Current().CurrentSession());
}

qm::Observable<Payment::PurchaseOutcome> Payment::PurchaseOn(
    const std::shared_ptr<PaymentCore>& core, qm::Guid skuId, int quantity,
    std::optional<qm::OwnerTicket> session) {
  const bool ready = PaymentCore::IsReady();
  const std::weak_ptr<PaymentCore> weak = core;
  return qm::Observables::Defer([core, weak, skuId, quantity, ready, session] {
    // Taken when the purchase starts; a refused one shows and hides no overlay, which belongs
    // to the purchase under way.
    auto ticket = PurchaseSlot::Current().TryTake();
    if (!ticket) return qm::Observables::Return(PurchaseRefusedAsBusy());
    return qm::Observables::FromTask(
               PaymentCore::PurchaseFlow(core, skuId, quantity, ready, std::move(*ticket), session))
        .Finally([weak] {
          if (auto alive = weak.lock()) alive->HideOverlay();
        });
  });
}

qm::Observable<Payment::ClaimOrderOutcome> Payment::ClaimOrder(Order order,
                                                               std::optional<std::string> extra) {
  auto core = core_;
  return qm::Observables::Defer([core, order, extra] {
    return qm::Observables::FromTask(PaymentCore::ClaimOrderTask(core, order, extra));
  });
}

qm::Observable<Payment::QueryOrderOutcome> Payment::QueryOrder(std::int64_t orderId) {
  return qm::Observables::FromTask(PaymentCore::QueryOrderTask(core_, orderId));
}

}  // namespace Quillmarsh::Services::Accounts::Features
