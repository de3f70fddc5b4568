/*
 * Runs in-app purchases through the installed store port and leads each store transaction back to
 * the numeric order that started it. A purchase turns the order id into a UUID, records it in the
 * keychain with its creation time and gives it to the store as the application user name. When the
 * store reports back, the order comes from that name or, without one, from matching receipt times
 * against the records. Transactions stay open until confirmed by transaction id. Initialisation
 * state is shared by the agents, and price requests wait for it. A restore joins receipt records
 * and cached keychain orders into one list.
 */
#include "payments/agents/nuvra_iap_agent.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/crypto/encoding.h"
#include "platform/engine/device_port.h"
#include "platform/json/binder.h"
#include "platform/json/entries.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/text/culture.h"
#include "platform/text/numbers.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/log_utils.h"

namespace ZaraDuz::Agent {

namespace {

// Bounds how long a price request waits for store initialisation before it answers with isOk
// false.
constexpr auto kPriceWait = std::chrono::seconds(15);
// A purchase in the store's deferred state, as written inside an escaped receipt payload.
constexpr const char* kDeferredMarker = "purchaseState\\\\\\\":4";

// The store state shared by every instance for the life of the process.
struct IapStoreState {
  bool initialized = false;  // controller and extension provider are set
  // Created by Init or by an early price request, whichever comes first; the IsDone checks keep it
  // to one completion.
  std::optional<qm::TaskCompletionSource<bool>> initTask;
};

IapStoreState& StoreState() {
  return qm::Runtime::Current().Get<IapStoreState>();
}

Iap::IapStorePort* Store() {
  // Null until a port is installed. Code that uses the result without a test runs after an Inited
  // check, which needs a port to have called back before.
  return Iap::IapStorePort::Current();
}

Iap::QuillmarshKeychainHelper& Keychain() {
  return Iap::QuillmarshKeychainHelper::Current();
}

// "yyyy-MM-ddTHH:mm:ss[.f{1,7}]Z": the creation-time formats, tried longest fraction first;
// more than seven digits match none of them.
std::optional<qm::DateTimeOffset> ParseCreatedAt(const std::string& text) {
  // The form without a fraction, yyyy-MM-ddTHH:mm:ssZ, has exactly 20 characters, so the fixed
  // offsets read below lie inside the text.
  if (text.size() < 20 || text.back() != 'Z') return std::nullopt;
  // Reads a run of ASCII digits at a fixed offset and gives nothing on another character, so signs
  // and spaces are refused. The longest run asked for is seven digits, which fits an int.
  const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<int> {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
             minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  std::int64_t fractionTicks = 0;
  // Beyond 20 characters the text must have a dot at index 19 and ends in Z, which leaves size
  // minus 21 fraction digits. A fraction of ".5" makes 22 characters and so one digit; a dot with
  // no digits gives 0 and is refused.
  if (text.size() > 20) {
    if (text[19] != '.') return std::nullopt;
    const std::size_t count = text.size() - 21;
    if (count < 1 || count > 7) return std::nullopt;
    const auto fraction = digits(20, count);
    if (!fraction) return std::nullopt;
    fractionTicks = *fraction;
    // Scales the fraction to ticks of 100 ns, which is seven places: ".25" reads as 25 with two
    // digits, is multiplied by ten five times and becomes 2500000 ticks, a quarter of a second.
    for (std::size_t i = count; i < 7; ++i)
      fractionTicks *= 10;
  }
  // The digits have the right shape here but may still name no real time, such as month 13;
  // TryMake then gives nothing and so does this function.
  const auto clock = qm::DateTime::TryMake(*year, *month, *day, *hour, *minute, *second);
  if (!clock) return std::nullopt;
  return qm::DateTimeOffset(clock->AddTicks(fractionTicks), qm::TimeSpan());
}

// A store reason by its name, or its number when the store sends one this build does not know.
template <class Reason, std::size_t N>
std::string NameIn(Reason reason, const char* const (&names)[N]) {
  // A negative reason turns into a huge index through the cast, so it takes the number branch like
  // one past the end; with eight names, reason 9 prints as "9".
  const auto index = static_cast<std::size_t>(reason);
  return index < N ? names[index] : std::to_string(static_cast<int>(reason));
}

std::string ReasonName(Iap::InitializationFailureReason reason) {
  static constexpr const char* kNames[] = {"PurchasingUnavailable", "NoProductsAvailable",
                                           "AppNotKnown"};
  return NameIn(reason, kNames);
}

std::string ReasonName(Iap::PurchaseFailureReason reason) {
  static constexpr const char* kNames[] = {"PurchasingUnavailable", "ExistingPurchasePending",
                                           "ProductUnavailable",    "SignatureInvalid",
                                           "UserCancelled",         "PaymentDeclined",
                                           "DuplicateTransaction",  "Unknown"};
  return NameIn(reason, kNames);
}

// The wall-clock reading of `at`, labelled UTC.
qm::DateTimeOffset RelabelUtc(const qm::DateTimeOffset& at) {
  // Keeps the clock digits and drops the offset: 10:00 at +08:00 becomes 10:00 at offset zero,
  // which is another instant, not a conversion. Purchase applies this before it records an order,
  // and GetOrderId applies it to a recorded time before comparing.
  return qm::DateTimeOffset(at.ClockDateTime(), qm::TimeSpan());
}

}  // namespace

// Passes store callbacks on to the agent through an engine handle, so one that arrives after the
// agent is gone has no effect on it. The agent has to hold this object in listener_, because the
// port keeps just a weak reference.
class NuvraIAPAgent::Listener : public Iap::IapStoreListener {
 public:
  explicit Listener(qm::engine::Handle<NuvraIAPAgent> agent) : agent_(std::move(agent)) {}
  void OnInitialized() override {
    if (auto* agent = agent_.TryGet()) agent->OnInitialized();
  }
  void OnInitializeFailed(Iap::InitializationFailureReason reason,
                          std::optional<std::string>) override {
    if (auto* agent = agent_.TryGet()) agent->OnInitializeFailed(reason);
  }
  Iap::PurchaseProcessingResult ProcessPurchase(const Iap::Product& product) override {
    auto* agent = agent_.TryGet();
    // Without an agent the purchase stays pending; Complete would finish the transaction although
    // no order had been reported for it.
    return agent ? agent->ProcessPurchase(product) : Iap::PurchaseProcessingResult::Pending;
  }
  void OnPurchaseFailed(const Iap::Product& product, Iap::PurchaseFailureReason reason) override {
    if (auto* agent = agent_.TryGet()) agent->OnPurchaseFailed(product, reason);
  }

 private:
  qm::engine::Handle<NuvraIAPAgent> agent_;
};

// ---- Order id and UUID text.

std::string NuvraIAPAgent::StringToUUID(const std::string& number) {
  // Puts the 64-bit order id into the first eight bytes, lowest byte first, and leaves the other
  // eight zero: order 258 gives the bytes 02 01 and then zeros. Text that is not such a number
  // throws.
  const auto value = qm::text::ParseDigits(number);
  if (!value) throw std::invalid_argument("order id is not a 64-bit number: " + number);
  std::array<std::uint8_t, 16> bytes{};
  const auto raw = static_cast<std::uint64_t>(*value);
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
  return qm::Guid::FromByteArray(bytes).ToString();
}

std::string NuvraIAPAgent::UUIDToString(const std::string& uuid) {
  // Reverses StringToUUID from the first eight bytes, so 02 01 and zeros give "258" again. The
  // last eight bytes are ignored, hence a UUID from elsewhere yields some number too; text that is
  // no UUID throws. The signed cast brings a negative id back as it went in.
  const auto guid = qm::Guid::Parse(uuid);
  if (!guid) throw std::invalid_argument("not a UUID: " + uuid);
  const auto bytes = guid->ToByteArray();
  std::uint64_t raw = 0;
  for (int i = 0; i < 8; ++i)
    raw |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return std::to_string(static_cast<std::int64_t>(raw));
}

std::string NuvraIAPAgent::TransactionExtra(const std::optional<std::string>& transactionId) {
  // The key is written even when the id is absent, with a default JSON value, so a reader finds
  // OriginalTransactionId in either case.
  qm::json::Value extra{qm::json::Object()};
  extra.AsObject().Set("OriginalTransactionId",
                       transactionId ? qm::json::Value(*transactionId) : qm::json::Value());
  return qm::json::Write(extra, qm::json::Format::Indented);
}

bool NuvraIAPAgent::Inited() {
  // The flag belongs to the process, not to the agent: a second agent counts as initialised once
  // the first has had its OnInitialized.
  return StoreState().initialized;
}

void NuvraIAPAgent::toLog(const std::string& msg) const {
  Util::LogUtils::ShowLog("NuvraIAP", msg);
}

// ---- Set-up and store initialisation.

void NuvraIAPAgent::Init() {
  Util::LogUtils::SetLogEnbale("NuvraIAP", true);
  // WriteProductState writes to this same path, so it has to be set before a purchase records its
  // product.
  PRODUCT_STATE_CACHE_PATH = qm::engine::PersistentDataPath() + "/productstate";
  if (!Util::FileUtil::Exists(PRODUCT_STATE_CACHE_PATH)) {
    toLog("Can not Find Product Cache");
  } else {
    // A cache that does not read is logged and set-up goes on. Products missing from the table are
    // simply free to be bought without the wait that AvailableProductToPurchase applies.
    try {
      const auto text = Util::FileUtil::ReadFile(PRODUCT_STATE_CACHE_PATH);
      // An empty file or JSON null leaves the table empty and usable.
      if (auto table = qm::json::ReadOrAbsent<std::map<std::string, qm::DateTimeOffset>>(text)) {
        pendingProductList = std::move(*table);
      }
    } catch (const std::exception& e) {
      toLog(std::string("LoadProductStateFromCache Error: ") + e.what());
    }
  }
  BasePayAgent::Init();
  auto& state = StoreState();
  // Made here so that a price request before OnInitialized has something to wait on. An existing
  // source is kept, because waiters may already hold its task.
  if (!state.initTask) state.initTask.emplace();
  // The store gets this listener in recvInitProductInfos, so it has to exist before products are
  // requested.
  listener_ = std::make_shared<Listener>(qm::engine::Handle<NuvraIAPAgent>(this));
  // Reports the SDK as ready without waiting for the store; OnInitialized makes the same call
  // again once the store is up, so the handler has to bear being called twice.
  recvSdkInitSuccess("");
}

void NuvraIAPAgent::callRequestProductInfo(const std::vector<ProductRequestInfo>& requestInfos) {
  // Kept after the request because it is needed twice more: Purchase starts a new initialisation
  // from it after a failure, and callPrePayInfo maps a SkuId to the store's product id with it.
  _requestInfoCaches = requestInfos;
  toLog("callRequestProductInfo " + std::to_string(requestInfos.size()));
  recvInitProductInfos("");
}

void NuvraIAPAgent::recvInitProductInfos(const std::string&) {
  // Does nothing before the products are known or once the store is up; a later product list
  // therefore replaces the cached one but is not sent to a store that is already initialised.
  if (!_requestInfoCaches || Inited()) return;
  toLog("[中台] recvInitProductInfos " + std::to_string(_requestInfoCaches->size()));
  std::vector<std::pair<std::string, Iap::ProductType>> products;
  for (const auto& request : *_requestInfoCaches) {
    // A consume type other than the two named here is registered as a subscription.
    const auto type = request.consumeType == ConsumeType::Consumable ? Iap::ProductType::Consumable
                      : request.consumeType == ConsumeType::UnConsumable
                          ? Iap::ProductType::NonConsumable
                          : Iap::ProductType::Subscription;
    products.emplace_back(request.id, type);
  }
  // Without a port no callback follows, and price requests end through their time limit.
  if (auto* store = Store()) store->Initialize(listener_, std::move(products));
}

void NuvraIAPAgent::OnInitialized() {
  toLog("[中台] IAP OnInitialized: PASS");
  auto& state = StoreState();
  // Goes up before the task completes, because a price request that resumes from the task checks
  // Inited once more and would otherwise answer as failed.
  state.initialized = true;
  if (state.initTask && !state.initTask->IsDone()) state.initTask->TrySetResult(true);
  if (auto* store = Store()) {
    for (const auto& product : store->Products())
      toLog(product.id);
  }
  recvSdkInitSuccess("");
}

void NuvraIAPAgent::OnInitializeFailed(Iap::InitializationFailureReason reason) {
  // The shared task stays open on a failure, so a later attempt that succeeds can still serve
  // waiting price requests. The flag lets the next Purchase start that attempt.
  _initFail = true;
  qm::Log::Error(std::string("[中台] IAP InitializationFailureReason:") + ReasonName(reason));
}

// ---- Prices.

qm::Task<IResult<std::vector<MetaProductInfo>>> NuvraIAPAgent::callGetMetaProductsInfo() {
  using Result = IResult<std::vector<MetaProductInfo>>;
  if (!Inited()) {
    toLog("[中台] IAP callGetMetaProductsInfo FAIL. Not initialized.");
    auto& state = StoreState();
    if (!state.initTask) state.initTask.emplace();
    auto inited = state.initTask->Task();
    auto timeout = qm::Delay(kPriceWait);
    // Index 1 means the delay ended first. The shared task is left open in that case, so other
    // waiters and later requests can still use it.
    const auto first = co_await qm::WhenAnyIndex(inited, timeout);
    if (first == 1 || !Inited()) {
      toLog("[中台] IAP 初始化超时 获取本地化价格信息失败！");
      co_return Result{.isOk = false, .extra = "", .Data = std::vector<MetaProductInfo>{}};
    }
  }
  std::vector<MetaProductInfo> list;
  // The price in the device's number format, as the catalogue reads it.
  const auto culture = qm::text::DeviceCulture::Current().Culture();
  // An initialised store with no products still answers isOk true with an empty list; isOk false
  // means that initialisation did not come in time.
  if (auto* store = Store()) {
    for (const auto& product : store->Products()) {
      list.push_back({.id = product.id,
                      .price = qm::text::FormatDecimal(product.localizedPrice, -1, culture),
                      .isoCurrencyCode = product.isoCurrencyCode,
                      .localizedPrice = ""});
    }
  }
  co_return Result{.isOk = true, .extra = "", .Data = std::move(list)};
}

// ---- Pre-pay.

qm::Task<PrePayResult> NuvraIAPAgent::callPrePayInfo(PrePayExtraInfo extra) {
  // Answers at once through a task that is already complete. A refusal is Cancel with its reason
  // in Extra; otherwise the answer is Select, whose Extra is absent or holds JSON about an
  // unfinished purchase.
  const auto cancel = [](const char* reason) {
    return qm::Task<PrePayResult>::FromResult(
        {.Extra = reason, .PayWayOptionType = PayWayOptionType::Cancel});
  };
  // Has to come first: the next check dereferences the port, which is sure to exist once the store
  // has initialised.
  if (!Inited()) return cancel("[中台] IAP还未初始化完成，无法购买！");
  if (!Store()->CanMakePayments()) return cancel("[中台]应用内购 (IAP) 可能在设备设置中受到限制");
  const ProductRequestInfo* request = nullptr;
  if (_requestInfoCaches) {
    // When several requested products share a SkuId, the first one is taken.
    for (const auto& each : *_requestInfoCaches) {
      if (each.skuId == extra.SkuId) {
        request = &each;
        break;
      }
    }
  }
  if (!request || request->id.empty()) {
    return cancel("[中台]应用内购 (IAP) 未根据SkuId找到对应的可支付商品ID");
  }
  const auto answer = Keychain().PendingPurchase(request->id);
  std::vector<std::string> fields;
  // Splits the answer at commas and keeps empty fields: "1,gem,77" gives "1", "gem" and "77".
  // After the last comma the length counts from npos, which substr cuts to the rest of the text.
  for (std::size_t start = 0;;) {
    const auto comma = answer.find(',', start);
    fields.push_back(answer.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // An unfinished purchase needs the leading 1, a product id and a transaction id. "0", which is
  // one field, or an answer cut short counts as nothing pending, and payment goes on without
  // Extra.
  if (fields.empty() || fields[0] != "1" || fields.size() < 3) {
    return qm::Task<PrePayResult>::FromResult(
        {.Extra = std::nullopt, .PayWayOptionType = PayWayOptionType::Select});
  }
  toLog("[中台] pending transaction " + fields[2] + " of " + fields[1]);
  qm::json::Value result{qm::json::Object()};
  // LookUpOrderId throws when the receipt has no record of the product. That must not block the
  // payment: the result object then stays empty and the answer is still Select.
  try {
    std::string transactionId;
    if (const auto orderId = LookUpOrderId(fields[1], fields[2], transactionId, "PrePay")) {
      ParamPay pay;
      pay.orderId = *orderId;
      pay.channelOrderId = transactionId;
      pay.extra = TransactionExtra(transactionId);
      // The order goes in as JSON text inside a string, so a reader has to parse it a second time.
      result.AsObject().Set("ParamPay", qm::json::Value(qm::json::Write(pay)));
    }
  } catch (const std::exception& e) {
    toLog(std::string("[中台] PrePay Parse UUID to OrderId Exception ") + e.what());
  }
  return qm::Task<PrePayResult>::FromResult(
      {.Extra = qm::json::Write(result, qm::json::Format::Indented),
       .PayWayOptionType = PayWayOptionType::Select});
}

std::optional<std::string> NuvraIAPAgent::LookUpOrderId(const std::string& productId,
                                                        const std::string& pendingTransactionId,
                                                        std::string& transactionId,
                                                        const char* road) const {
  // Finds the order of a purchase that carries no user name: the product's receipt record gives a
  // time, and GetOrderId picks the order recorded last before it. No keychain records or no match
  // gives nothing; a missing receipt record throws, so callers need a catch. transactionId is set
  // once a receipt record is found, even if no order is; road names the caller in the log.
  const auto records = GetOrderRecord();
  if (!records) return std::nullopt;
  const auto record = RecordOf(ReceiptFrom(GetAppReceipt()), productId);
  if (!record) throw std::runtime_error("no receipt record of " + productId);
  qm::DateTimeOffset time;
  const auto type = static_cast<AppleStoreProductType>(record->productType);
  if (type == AppleStoreProductType::NonConsumable || type == AppleStoreProductType::Consumable) {
    // Apple gives a restored non-consumable a new transaction but keeps the original id and date,
    // which lead back to the first purchase; a consumable has just its own.
    const bool original = type == AppleStoreProductType::NonConsumable;
    transactionId = original ? record->originalTransactionIdentifier : record->transactionID;
    time = original ? record->originalPurchaseDate : record->purchaseDate;
    // The receipt's newest record may belong to another transaction than the one that is open.
    // With 76 in the receipt and 77 pending, 77 is returned, as that is the one to be confirmed.
    if (!pendingTransactionId.empty() && transactionId != pendingTransactionId) {
      toLog("[中台] transaction mismatch " + transactionId + " " + pendingTransactionId);
      transactionId = pendingTransactionId;
    }
  } else {
    // The remaining types, such as subscriptions, return no transaction id here. The current time
    // lets GetOrderId choose the latest order recorded up to now.
    transactionId.clear();
    time = qm::DateTimeOffset::Now();
  }
  const auto uuid = GetOrderId(*records, productId, time);
  if (uuid.empty()) return std::nullopt;
  // A record key that is not a UUID counts as no order found and does not reach the caller as an
  // exception.
  try {
    return UUIDToString(uuid);
  } catch (const std::exception&) {
    toLog(std::string("[中台] ") + road + " Parse UUID to OrderId Fail ");
    return std::nullopt;
  }
}

// ---- Purchase.

void NuvraIAPAgent::callPay(const std::string& orderId, const std::string& productId,
                            const std::string& productName, int, const std::string& extra) {
  // An order id that is not a number throws in StringToUUID, before anything is recorded or sent
  // to the store.
  Purchase(StringToUUID(orderId), Config::ProductInfoIAP(productId, productName, ""), extra);
}

void NuvraIAPAgent::Purchase(const std::string& uuid, const Config::ProductInfoIAP& productInfo,
                             const std::string& extra) {
  if (!Inited()) {
    // Clearing the flag allows one new attempt per failure: a second purchase while the attempt
    // runs takes the other branch and does not start another. The purchase at hand ends as failed
    // either way.
    if (_initFail) {
      _initFail = false;
      recvInitProductInfos("");
      toLog(" [中台] IAP BuyProductID FAIL. Try Again");
    } else {
      toLog("[中台] IAP BuyProductID FAIL. Not initialized.");
    }
    // The purchase ends instead of waiting for a store that is not there.
    Hub().Callback().OnPayFail(ParamPay{}, this);
    return;
  }
  const auto product = Store()->WithId(productInfo.id);
  const auto parsed = qm::json::Parse(extra);
  // Throws before the product state and the order record are saved, so a malformed extra leaves
  // nothing behind.
  if (!parsed.IsObject()) throw std::invalid_argument("the pay extra is not a JSON object");
  std::string createdText;
  if (const auto* created = parsed.Find("CreatedAt")) {
    // Written back to JSON text and stripped of its quotes, a string yields its content and
    // another type its literal. A null gives "null", which ParseCreatedAt refuses, so the current
    // time stands.
    createdText = qm::json::Write(*created);
    while (!createdText.empty() && createdText.front() == '"')
      createdText.erase(createdText.begin());
    while (!createdText.empty() && createdText.back() == '"')
      createdText.pop_back();
  }
  auto at = qm::DateTimeOffset::Now();
  if (!createdText.empty()) {
    if (const auto exact = ParseCreatedAt(createdText)) at = *exact;
  }
  // ParseCreatedAt returns offset zero, so this concerns the fallback to the current time: its
  // clock digits are kept and its offset is dropped.
  if (at.OffsetMinutes() != 0) {
    toLog("[中台] order time at offset " + std::to_string(at.OffsetMinutes()));
    at = RelabelUtc(at);
  }
  if (!product || !product->availableToPurchase) {
    toLog(
        "[中台] IAP BuyProductID: FAIL. Not purchasing product, either is not found or is not "
        "available for purchase");
    Hub().Callback().OnPayFail(ParamPay{}, this);
    return;
  }
  if (!AvailableProductToPurchase(product->id, at)) {
    Hub().Callback().OnPayFail(ParamPay{}, this);
    return;
  }
  // Both records are stored before the store is asked, since the purchase may finish after the app
  // has been closed. The order record is then what leads from the receipt time back to this order.
  SaveProductStateToCache(product->id, at);
  SaveOrderItem(product->id, {.OrderId = uuid, .TransActionId = "", .DateTimeOffset = at});
  // Has to precede the purchase: ProcessPurchase and OnPurchaseFailed read this name back from the
  // product to recover the order id.
  Store()->SetApplicationUsername(uuid);
  Store()->InitiatePurchase(product->id, uuid);
}

bool NuvraIAPAgent::AvailableProductToPurchase(const std::string& id,
                                               const qm::DateTimeOffset& at) const {
  // A product without an entry is free to buy. Otherwise the new order must be at least
  // _expireTime milliseconds later than the cached one: if that were 5000, an order 4.9 s later is
  // refused and one 5 s later passes. An order older than the cached one gives a negative span and
  // is refused.
  const auto found = pendingProductList.find(id);
  if (found == pendingProductList.end()) return true;
  const auto elapsed = at - found->second;
  // The cast keeps the multiplication in 64 bits: 300000 ms are already 3000000000 ticks, more
  // than a signed 32-bit number holds.
  return elapsed.Ticks() >=
         static_cast<std::int64_t>(_expireTime) * qm::TimeSpan::kTicksPerMillisecond;
}

void NuvraIAPAgent::WriteProductState() {
  // Writes the whole table. A failure is logged and the purchase goes on with the table in memory;
  // what is lost is that the wait survives a restart.
  try {
    Util::FileUtil::WriteFile(PRODUCT_STATE_CACHE_PATH, qm::json::Write(pendingProductList));
  } catch (const std::exception& e) {
    toLog(std::string("在发起支付并尝试缓存商品状态时出现了异常：") + e.what());
  }
}

void NuvraIAPAgent::SaveProductStateToCache(const std::string& id, const qm::DateTimeOffset& at) {
  if (id.empty()) {
    toLog("商品id或者时间戳为空，不能保存到缓存。");
    return;
  }
  // A newer order of the product replaces the time, so the wait counts from the latest one.
  pendingProductList[id] = at;
  WriteProductState();
}

void NuvraIAPAgent::RemoveProductStateFromCache(const std::string& id) {
  if (id.empty()) {
    toLog("清除对应商品的缓存状态是，出现空productInfoID");
    return;
  }
  // Erasing an id that is not in the table changes nothing, and the file is written in that case
  // too.
  pendingProductList.erase(id);
  WriteProductState();
}

Iap::PurchaseProcessingResult NuvraIAPAgent::ProcessPurchase(const Iap::Product& product) {
  // The store has answered for this product, so its wait ends here, also for a deferred purchase
  // that is left pending below.
  RemoveProductStateFromCache(product.id);
  // A deferred purchase is not paid yet. It is neither cached nor reported as a success, and
  // Pending leaves it open in the store.
  if (product.hasReceipt && product.receipt.find(kDeferredMarker) != std::string::npos) {
    toLog("[中台]奇怪的支付状态进入了！标记为Pending ,不处理！");
    return Iap::PurchaseProcessingResult::Pending;
  }
  // callConfirmPaySuccess finds the product by this transaction id, so the entry has to exist
  // before the success event, whose receiver may confirm at once. The same transaction delivered
  // again overwrites its entry.
  _pendingProductsCache[product.transactionID] = product;
  ParamPay pay;
  pay.productId = product.id;
  pay.channelOrderId = product.transactionID;
  // The user name set by Purchase is the direct way back to the order. If it is present but not a
  // UUID, the order id stays unset and the receipt is not tried.
  if (!product.appleApplicationUsername.empty()) {
    try {
      pay.orderId = UUIDToString(product.appleApplicationUsername);
    } catch (const std::exception&) {
      toLog("[中台] ProcessPurchase Parse UUID to OrderId Fail ");
    }
  } else {
    try {
      std::string transactionId;
      // Just the order id is taken from the look-up; the channel order id is the transaction that
      // the store itself reported.
      pay.orderId =
          LookUpOrderId(product.id, product.transactionID, transactionId, "ProcessPurchase");
    } catch (const std::exception& e) {
      toLog(std::string("[中台] ProcessPurchase Parse UUID to OrderId Exception ") + e.what());
    }
  }
  pay.extra = TransactionExtra(product.transactionID);
  // Sent even when no order id was found, so the receiver has to cope with an unset one.
  Hub().Callback().OnPaySuccess(pay, this);
  // The transaction stays open until callConfirmPaySuccess, so a purchase is not lost when the app
  // ends before its goods are delivered.
  return Iap::PurchaseProcessingResult::Pending;
}

void NuvraIAPAgent::OnPurchaseFailed(const Iap::Product& product,
                                     Iap::PurchaseFailureReason reason) {
  // Ends the wait, so a cancelled or failed purchase can be tried again straight away.
  RemoveProductStateFromCache(product.id);
  ParamPay pay;
  // Holds the transaction id until the user name yields the order number; with no user name, or
  // one that does not parse, it stays.
  pay.orderId = product.transactionID;
  pay.productId = product.id;
  pay.extra = product.receipt;
  if (!product.appleApplicationUsername.empty()) {
    try {
      pay.orderId = UUIDToString(product.appleApplicationUsername);
    } catch (const std::exception&) {
      toLog("[中台] Parse UUID to OrderId Fail ");
    }
  }
  // A failed purchase that has a transaction is confirmed so that it does not stay open in the
  // store. The confirmation looks the product up by transaction id, hence the cache entry just
  // before it. A cancelled purchase or one without a transaction has nothing to close.
  if (reason != Iap::PurchaseFailureReason::UserCancelled && !product.transactionID.empty()) {
    _pendingProductsCache[product.transactionID] = product;
    callConfirmPaySuccess(product.transactionID);
  }
  Hub().Callback().OnPayFail(pay, this);
  qm::Log::Error("[中台] IAP OnPurchaseFailed: FAIL. Product: " + product.storeSpecificId +
                 ", PurchaseFailureReason: " + ReasonName(reason));
}

void NuvraIAPAgent::callConfirmPaySuccess(const std::string& orderId) {
  // Despite the parameter's name the key is the store's transaction id, as ProcessPurchase cached
  // it. The store confirms by product id, which is why the whole product is kept. A second call
  // for the same id finds no entry and does not confirm again, but the clean-up below runs for
  // unknown ids as well.
  const auto found = _pendingProductsCache.find(orderId);
  if (found != _pendingProductsCache.end()) {
    toLog("[中台] confirm thirdorderId:" + orderId);
    if (auto* store = Store()) store->ConfirmPendingPurchase(found->second.id);
    _pendingProductsCache.erase(found);
  } else {
    toLog("[中台] confirm thirdorderId:" + orderId + "not record");
  }
  RemoveOrderItemByThirdOrderId(orderId);
  RemoveOrderFromPendingKeychain(orderId);
  if (!resultOrderList.empty()) {
    // Restored orders carry the transaction id in channelOrderId; the matching one tells which
    // product's wait has to end.
    const auto entry =
        std::find_if(resultOrderList.begin(), resultOrderList.end(),
                     [&](const ParamPay& pay) { return pay.channelOrderId == orderId; });
    if (entry != resultOrderList.end()) {
      RemoveProductStateFromCache(entry->productId.value_or(""));
    } else {
      toLog("未根据thirdpartorderId:" + orderId + ",找到对应的productid.");
    }
  }
}

std::optional<ParamPay> NuvraIAPAgent::ConvertArgToPurchaseInfo(const std::string& arg) {
  ParamPay pay;
  // Reads "order;product;rest": "12;gem;x" gives order 12 and product gem, and what follows the
  // second semicolon is ignored. Without a semicolon the whole text is the order id and the
  // product id stays unset.
  const auto semicolon = arg.find(';');
  pay.orderId = arg.substr(0, semicolon);
  if (semicolon != std::string::npos) {
    const auto next = arg.find(';', semicolon + 1);
    pay.productId =
        arg.substr(semicolon + 1, next == std::string::npos ? next : next - semicolon - 1);
  }
  return pay;
}

// ---- Order records and the order cache in the keychain.

// The keychain documents are read entry by entry: a record or cached order that does not read is
// logged, left out and kept as it was stored, so one damaged entry hides and loses no other. A
// document that does not read as a whole is moved to the first free service name
// "<service>.damaged", "<service>.damaged-1", ..., so the next save starts a new one without
// losing it.

std::optional<qm::json::Value> NuvraIAPAgent::KeychainDocument(const char* service) const {
  // An empty entry means that nothing is stored; it is not damage, so nothing is set aside or
  // logged.
  const auto text = Keychain().Load(service);
  if (text.empty()) return std::nullopt;
  std::string fault;
  try {
    auto value = qm::json::Parse(text);
    if (value.IsObject()) return value;
    fault = "it is not a JSON object";
  } catch (const std::exception& e) {
    fault = e.what();
  }
  std::string aside = std::string(service) + ".damaged";
  // Looks for a free name so that earlier damaged texts survive: with ".damaged" and ".damaged-1"
  // taken, this one goes to ".damaged-2".
  for (int n = 1; !Keychain().Load(aside).empty(); ++n)
    aside = std::string(service) + ".damaged-" + std::to_string(n);
  // The copy is written before the original is emptied, so an interruption between the two steps
  // still leaves the text in one of them.
  Keychain().Save(aside, text);
  Keychain().Save(service, "");
  qm::Log::Error(std::string("keychain ") + service + " does not read (" + fault +
                 "); it is kept as " + aside);
  return std::nullopt;
}

std::optional<AppleOrderRecordList> NuvraIAPAgent::GetOrderRecord() const {
  const auto document = KeychainDocument(SERVER_NAME);
  if (!document) return std::nullopt;
  AppleOrderRecordList records;
  const auto* products = document->Find("DataDictionary");
  // The document has two levels: a product id leads to an object whose keys are order UUIDs and
  // whose values are the records. An entry that does not read is skipped in this list, which is
  // not written back.
  for (const auto& product :
       qm::json::ObjectEntries<qm::json::Value>::Read(products, "NuvraIAPOrderRecord").entries) {
    auto items = qm::json::ObjectEntries<OrderRecordItem>::Read(
        &*product.item, "NuvraIAPOrderRecord of " + product.key);
    // Makes the product's entry even if none of its records read; GetOrderId then walks an empty
    // map and finds no order.
    auto& kept = records.DataDictionary[product.key];
    for (auto& entry : items.entries)
      if (entry.item) kept.emplace(entry.key, std::move(*entry.item));
  }
  return records;
}

void NuvraIAPAgent::SaveOrderItem(const std::string& productId, const OrderRecordItem& item) {
  // Edits the stored document instead of the list from GetOrderRecord, which lacks the entries
  // that did not read and would drop them on saving.
  auto document = KeychainDocument(SERVER_NAME).value_or(qm::json::Object{});
  auto& object = document.AsObject();
  auto* products = object.Find("DataDictionary");
  // A level that is missing or not an object is replaced by an empty object, since the levels
  // below can be set just in an object.
  if (!products || !products->IsObject())
    products = &object.Set("DataDictionary", qm::json::Object{});
  auto* items = products->AsObject().Find(productId);
  if (!items || !items->IsObject())
    items = &products->AsObject().Set(productId, qm::json::Object{});
  // The order's UUID is the key, so saving the same order again replaces its record.
  items->AsObject().Set(item.OrderId, qm::json::ToValue(item));
  Keychain().Save(SERVER_NAME, qm::json::Write(document));
}

void NuvraIAPAgent::RemoveOrderItemByThirdOrderId(const std::string& id) {
  auto document = KeychainDocument(SERVER_NAME);
  if (!document) return;
  auto* products = document->AsObject().Find("DataDictionary");
  if (products && products->IsObject()) {
    // Keys are gathered first and removed after each loop, because removing from an object while
    // walking it would disturb the iteration. Products left without orders go the same way.
    std::vector<std::string> emptied;
    for (auto& product : products->AsObject()) {
      if (!product.value.IsObject()) continue;
      std::vector<std::string> matched;
      for (const auto& item : product.value.AsObject()) {
        const auto* transaction = item.value.Find("TransActionId");
        if (transaction && transaction->IsString() && transaction->AsString() == id) {
          matched.push_back(item.key);
        }
      }
      for (const auto& key : matched)
        product.value.AsObject().Remove(key);
      if (product.value.AsObject().Empty()) emptied.push_back(product.key);
    }
    for (const auto& key : emptied)
      products->AsObject().Remove(key);
  }
  Keychain().Save(SERVER_NAME, qm::json::Write(*document));
}

std::string NuvraIAPAgent::GetOrderId(const AppleOrderRecordList& records,
                                      const std::string& productId,
                                      const qm::DateTimeOffset& storeTime) const {
  // Picks the latest order recorded strictly before the store's time, as a purchase follows its
  // order. With UTC records at 10:00, 10:05 and 10:20 and a store time of 10:06, the one of 10:05
  // is chosen; a record at exactly 10:06 would not count. An unknown product or no earlier record
  // gives an empty text.
  std::string result;
  auto best = qm::DateTimeOffset::MinValue();
  const auto found = records.DataDictionary.find(productId);
  if (found == records.DataDictionary.end()) return result;
  toLog("[中台] order records of " + productId + ": " + std::to_string(found->second.size()));
  for (const auto& [uuid, record] : found->second) {
    auto time = record.DateTimeOffset;
    // Purchase stores times at offset zero; a record with another offset is brought to that form
    // before it is compared.
    if (time.OffsetMinutes() != 0) time = RelabelUtc(time);
    if (time < storeTime && time > best) {
      best = record.DateTimeOffset;
      result = uuid;
    }
  }
  return result;
}

void NuvraIAPAgent::callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) {
  try {
    auto document = KeychainDocument(SERVER_NAME_QUILLMARSH_ORDER).value_or(qm::json::Object{});
    for (auto order : orders) {
      // The loop works on copies, so the caller's orders keep their tokens while the keychain gets
      // none.
      order.PurchaseToken.reset();
      if (order.OrderId && !order.OrderId->empty()) {
        // Stored as JSON text in a string under the order id, which is the form that CachedOrderOf
        // reads. An order without an id has no key and is skipped.
        document.AsObject().Set(*order.OrderId, qm::json::Write(order));
      }
    }
    Keychain().Save(SERVER_NAME_QUILLMARSH_ORDER, qm::json::Write(document));
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "callSaveOrder2KeyChain");
  }
}

std::optional<qm::json::Value> NuvraIAPAgent::CachedOrderOf(const std::string& key,
                                                            const qm::json::Value& value) {
  try {
    // A value that is not a string is parsed as empty text and so ends in the same log line as
    // damaged JSON.
    auto order = qm::json::Parse(value.IsString() ? value.AsString() : std::string());
    if (order.IsObject()) return order;
  } catch (const std::exception&) {
  }
  qm::Log::Error("keychain QuillmarshOrderRecord: entry \"" + key +
                 "\" does not read and is left out");
  return std::nullopt;
}

void NuvraIAPAgent::RemoveOrderFromPendingKeychain(const std::string& thirdId) {
  auto document = KeychainDocument(SERVER_NAME_QUILLMARSH_ORDER);
  if (!document) return;
  std::vector<std::string> marked;
  for (const auto& [key, value] : document->AsObject()) {
    const auto order = CachedOrderOf(key, value);
    if (!order) continue;
    const auto* third = order->Find("ThirdPartyOrderId");
    const auto* id = order->Find("OrderId");
    if (third && third->Text() == thirdId) {
      toLog("[中台] 缓存的羽沼订单中发现thirdId一致的订单，thirdId:" + thirdId +
            " orderid:" + (id ? id->Text() : std::string()));
      marked.push_back(key);
    }
  }
  // Removal waits until the walk over the same object has ended. Several cached orders with this
  // transaction id are removed together.
  for (const auto& key : marked)
    document->AsObject().Remove(key);
  Keychain().Save(SERVER_NAME_QUILLMARSH_ORDER, qm::json::Write(*document));
}

std::optional<std::vector<ParamPay>> NuvraIAPAgent::GetQuillmarshOrder() {
  // No result means that there is no document, an empty list that no order in it was usable;
  // BuildHistory treats both as nothing cached.
  const auto document = KeychainDocument(SERVER_NAME_QUILLMARSH_ORDER);
  if (!document) {
    toLog("[中台] 获取到的羽沼订单缓存json为空");
    return std::nullopt;
  }
  std::vector<ParamPay> list;
  for (const auto& [key, value] : document->AsObject()) {
    const auto order = CachedOrderOf(key, value);
    if (!order) continue;
    toLog(value.AsString());
    ParamPay pay;
    // The key is the order id under which callSaveOrder2KeyChain stored the entry.
    pay.orderId = key;
    pay.extra = order->Find("Extra") ? order->Find("Extra")->TextOrNull() : std::nullopt;
    pay.productId =
        order->Find("ProductId") ? order->Find("ProductId")->TextOrNull() : std::nullopt;
    // The token was dropped on saving, so the extra takes its place.
    pay.purchaseToken = pay.extra;
    const auto* created = order->Find("Created_at");
    const auto when = created ? qm::DateTimeOffset::ParseIso(created->Text()) : std::nullopt;
    if (!when) {
      qm::Log::Error("keychain QuillmarshOrderRecord: cached order " + key +
                     " has no readable Created_at and is left out");
      continue;
    }
    pay.dateTimeOffset = *when;
    pay.channelOrderId = order->Find("ThirdPartyOrderId")
                             ? order->Find("ThirdPartyOrderId")->TextOrNull()
                             : std::nullopt;
    list.push_back(std::move(pay));
  }
  return list;
}

// ---- Receipts, restore and history.

std::string NuvraIAPAgent::GetAppReceipt() const {
  auto* store = Store();
  // Without a port the receipt is empty, which ReceiptFrom turns into no receipt.
  return store ? store->AppReceipt() : std::string();
}

std::optional<Iap::Receipt> NuvraIAPAgent::ReceiptFrom(const std::string& base64) const {
  if (base64.empty() || !Store()) return std::nullopt;
  try {
    // Bad Base64 or a receipt that does not parse counts as no receipt. NullReceiptError is passed
    // on instead, so that BuildHistory can report an account without receipts separately.
    return Store()->ParseReceipt(qm::crypto::FromBase64(base64));
  } catch (const Iap::NullReceiptError&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Iap::ReceiptRecord> NuvraIAPAgent::RecordOf(
    const std::optional<Iap::Receipt>& receipt, const std::string& productId) {
  if (!receipt || receipt->inAppPurchaseReceipts.empty()) return std::nullopt;
  std::optional<Iap::ReceiptRecord> newest;
  // Takes the product's record with the latest purchase date; of two with the same date the first
  // stays.
  for (const auto& record : receipt->inAppPurchaseReceipts) {
    if (record.productID != productId) continue;
    if (!newest || record.purchaseDate > newest->purchaseDate) newest = record;
  }
  // An expired auto-renewing subscription counts as not owned, and no older record is used in its
  // place. The state Unsupported is not treated as expired.
  if (newest &&
      static_cast<AppleStoreProductType>(newest->productType) ==
          AppleStoreProductType::AutoRenewingSubscription &&
      newest->expired == Iap::SubscriptionExpired::True) {
    return std::nullopt;
  }
  return newest;
}

qm::Task<std::vector<ParamPay>> NuvraIAPAgent::callGetHistoryOrders(std::string) {
  toLog("[中台] get ios iap history orders");
  // BuildHistory appends to this list, so the orders of an earlier request have to go first.
  resultOrderList.clear();
  // Made before the restore starts, because with a receipt on the device BuildHistory completes it
  // within the RestorePurchases call.
  recvHistoryOrderTask.emplace();
  auto task = recvHistoryOrderTask->Task();
  RestorePurchases();
  return task;
}

void NuvraIAPAgent::callRestoreAllUnConsumeProducts(const std::string&) {
  // Makes no task of its own: BuildHistory completes one that is still open and otherwise just
  // adds to resultOrderList, which callConfirmPaySuccess searches.
  RestorePurchases();
}

void NuvraIAPAgent::RestorePurchases() {
  if (!Inited()) {
    toLog("[中台] IAP RestorePurchases FAIL. Not initialized.");
    return;
  }
  const auto platform = qm::engine::DevicePort::Current().Platform();
  if (platform != qm::engine::PlatformKind::IOS && platform != qm::engine::PlatformKind::MacOS) {
    toLog("[中台] IAP RestorePurchases FAIL. Not supported on this platform. Current = " +
          std::string(qm::engine::PlatformName(platform)));
    return;
  }
  const auto receipt = GetAppReceipt();
  // A receipt on the device is used directly. Asking Apple to restore is kept for when there is
  // none, as that may prompt the player to sign in.
  if (!receipt.empty()) {
    toLog("[中台] 已经获取到了appReceipt，尝试直接使用，不调用RestoreTransactions接口！");
    BuildHistory(receipt);
    return;
  }
  // The answer may come after the agent has been destroyed, so the callback holds a handle and not
  // the bare pointer.
  Store()->RestoreTransactions([self = qm::engine::Handle<NuvraIAPAgent>(this)](bool ok) {
    auto* agent = self.TryGet();
    if (!agent) return;
    agent->toLog(std::string("[中台] 调用Apple恢复订单接口结束：") + (ok ? "True" : "False"));
    if (!ok) {
      agent->toLog("[中台] 调用苹果IAP Restore 失败！无法返回历史订单，请稍后重试！");
      return;
    }
    // Read again, because the receipt was empty before the restore.
    agent->BuildHistory(agent->GetAppReceipt());
  });
}

void NuvraIAPAgent::BuildHistory(const std::string& receiptText) {
  try {
    const auto receipt = ReceiptFrom(receiptText);
    const auto records = GetOrderRecord();
    // Walks the store's products and not the receipt, so receipt records of products that the
    // store does not offer are left out.
    for (const auto& product : Store()->Products()) {
      const auto record = RecordOf(receipt, product.id);
      if (!record) continue;
      ParamPay pay;
      pay.productId = product.id;
      const auto type = static_cast<AppleStoreProductType>(record->productType);
      if (type == AppleStoreProductType::NonConsumable) {
        pay.channelOrderId = record->originalTransactionIdentifier;
        pay.dateTimeOffset = record->originalPurchaseDate;
      } else {
        pay.channelOrderId = record->transactionID;
        // Subscriptions get the minimum time. GetOrderId finds no record before it, so they are
        // listed without an order id.
        pay.dateTimeOffset = type == AppleStoreProductType::Consumable
                                 ? record->purchaseDate
                                 : qm::DateTimeOffset::MinValue();
      }
      // Names the record's own transaction, also for a non-consumable, whose channelOrderId is the
      // original one.
      pay.extra = TransactionExtra(record->transactionID);
      pay.purchaseToken = pay.extra;
      if (records) {
        const auto uuid = GetOrderId(*records, product.id, *pay.dateTimeOffset);
        if (!uuid.empty()) {
          try {
            pay.orderId = UUIDToString(uuid);
          } catch (const std::exception&) {
            toLog("[中台] Restore Parse UUID to OrderId Fail ");
          }
        }
      }
      // A consumable that no order can be found for is left out of the history; the other types
      // are listed without an order id.
      if (type == AppleStoreProductType::Consumable && !pay.orderId) {
        toLog("[中台] 发现没有羽沼订单关联信息的新订单 类型消耗品 TransactionId" +
              record->transactionID);
        continue;
      }
      resultOrderList.push_back(std::move(pay));
    }
    // Runs after the receipt walk, so cached orders follow those of the receipt; a keychain
    // without a document adds none.
    if (const auto cached = GetQuillmarshOrder(); cached && !cached->empty()) {
      toLog("[中台] 获取到的缓存的羽沼订单数据是" + std::to_string(cached->size()));
      resultOrderList.insert(resultOrderList.end(), cached->begin(), cached->end());
    }
    // TrySetResult refuses a task that is already complete, so a further restore does not change
    // an answer already given; the log tells the two cases apart.
    const bool set = recvHistoryOrderTask && recvHistoryOrderTask->TrySetResult(resultOrderList);
    toLog(std::string("[中台] history ") + (set ? "returned " : "already returned ") +
          std::to_string(resultOrderList.size()));
  } catch (const Iap::NullReceiptError&) {
    toLog(
        "[中台] NuvraIAP 空票据异常 当前Apple ID下未获取到任何票据，如非网络问题，则可能该Apple "
        "ID未在当前应用发生购买交易!");
  }
}

void NuvraIAPAgent::RefreshReceipt() {
  if (!Inited()) {
    qm::Log::Error("[中台] 调用RefreshReceipt 失败，当前还未Init:False");
    return;
  }
  // The receipt text handed over is not kept, since GetAppReceipt asks the port each time. The
  // shared task is completed even if this agent is gone, because other agents may wait on it.
  Store()->RefreshAppReceipt(
      [self = qm::engine::Handle<NuvraIAPAgent>(this)](std::string) {
        if (auto* agent = self.TryGet()) agent->toLog("[中台] 刷新应用内票据成功！");
        auto& state = StoreState();
        if (state.initTask && !state.initTask->IsDone()) state.initTask->TrySetResult(true);
      },
      [] { qm::Log::Error("[中台] 刷新应用内票据失败，可能是网络问题引起！"); });
}

}  // namespace ZaraDuz::Agent
