/*
 * Links the store code on the Java side to the pay callbacks, through named calls and two Java
 * fields that tell whether products and restored orders have been sent. Purchase results arrive as
 * JSON and go to the hub as success, failure or unknown. Restored orders and prices can arrive in
 * batches: a request leaves a completion source waiting, the recv methods gather the batches, and
 * an end marker, a failure or, for restores, a time limit completes it. Orders are also kept in an
 * enciphered file, from which callConfirmPaySuccess removes them.
 */
#include "payments/agents/google_play_pay_agent.h"

#include <filesystem>

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/files/set_aside.h"
#include "platform/json/binder.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/settings/settings.h"
#include "platform/text/numbers.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/config/store_manager_iap.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_util.h"
#include "sdk_foundation/util/log_utils.h"

namespace ZaraDuz::Agent {

namespace {

// The price request that waits for the store's products: one per process.
struct GooglePlayMetaRequest {
  std::optional<qm::TaskCompletionSource<GooglePlayPayAgent::MetaList>> source;
};

// The slot belongs to the process and not to an agent, so products received by another instance
// complete the same request.
GooglePlayMetaRequest& MetaRequest() {
  return qm::Runtime::Current().Get<GooglePlayMetaRequest>();
}

// Failure is a value here, not an exception, and it holds an empty list instead of none.
GooglePlayPayAgent::MetaList Failed() {
  return {.isOk = false, .extra = "", .Data = std::vector<MetaProductInfo>{}};
}

// A member as text: strings bare, objects and arrays as indented JSON; none when missing or null.
std::optional<std::string> MemberText(const qm::json::Value& object, std::string_view key) {
  const auto* member = object.Find(key);
  if (!member) return std::nullopt;
  return member->TextOrNull();
}

}  // namespace

// Read from the settings at each use. Loading and saving must see the same key: a cache written
// under another one does not decipher, and LoadOrderEntries then sets it aside.
std::string GooglePlayPayAgent::secretKey() {
  return qm::Settings::Current().orderCacheKey;
}

// Requires `metadata`, which recvProductInfoSuccess checks before the call. Missing text members
// become empty strings.
Config::ProductInfoIAP GooglePlayPayAgent::GoogleSkuInfo::ToProductInfoIAP() const {
  Config::ProductInfoIAP info(id.value_or(""), metadata->localizedTitle.value_or(""),
                              metadata->isoCurrencyCode.value_or(""));
  info.localizedPrice = metadata->localizedPriceString.value_or("");
  // The price is kept as a whole number of hundredths: 4.99 becomes 499. The 32-bit field ends at
  // 2147483647, that is 21474836.47, and a larger price throws instead of wrapping round.
  const auto cents = metadata->localizedPrice.ToMinorUnits(2);
  if (!cents || *cents > std::numeric_limits<std::int32_t>::max() ||
      *cents < std::numeric_limits<std::int32_t>::min()) {
    throw qm::DecimalOverflowError("price of " + info.id + " does not fit in cents");
  }
  info.price = static_cast<std::int32_t>(*cents);
  return info;
}

// The order leaves the cache file only after the base call has returned; if that call throws, the
// cached order is still there.
void GooglePlayPayAgent::callConfirmPaySuccess(const std::string& thirdPartyOrderId) {
  AndroidPayAgent::callConfirmPaySuccess(thirdPartyOrderId);
  RemoveOrderFromPendingKeychain(thirdPartyOrderId);
  qm::Log::Info("callConfirmPaySuccess thirdPartyOrderId:" + thirdPartyOrderId);
}

void GooglePlayPayAgent::recvPaySuccess(const std::string& arg) {
  const auto converted = ConvertArgToPurchaseInfo(arg);
  if (!converted) {
    // Nothing to claim with: the purchase ends as undecided.
    Hub().Callback().OnPayUnknown(std::nullopt, this);
    return;
  }
  auto record = *converted;
  if (record.orderId && !record.orderId->empty()) {
    Hub().Callback().OnPaySuccess(record, this);
    return;
  }
  // A store purchase without our order: an older purchase that must be bound first.
  PurchaseFailDetail detail{.Reason = "Has A Legacy Order Need To Band!", .ErrorCode = 10001};
  // The reason replaces the `extra` that came from the store, while productId, purchaseToken and
  // channelOrderId stay in the record.
  record.extra = qm::json::Write(detail);
  Hub().Callback().OnPayFail(record, this);
}

// Absent members stay none, so {} converts to a record with nothing set. Only empty text, broken
// JSON or a value that is not an object gives none, and such errors are logged rather than passed
// on.
std::optional<ParamPay> GooglePlayPayAgent::ConvertArgToPurchaseInfo(const std::string& arg) {
  if (arg.empty()) {
    qm::Log::Info("google ConvertArgToPurchaseInfo is null or empty");
    return std::nullopt;
  }
  try {
    const auto value = qm::json::Parse(arg);
    if (!value.IsObject()) throw qm::json::Error("a pay result must be a JSON object");
    ParamPay pay;
    pay.orderId = MemberText(value, "orderId");
    pay.productId = MemberText(value, "productId");
    pay.purchaseToken = MemberText(value, "purchaseToken");
    pay.channelOrderId = MemberText(value, "channelOrderId");
    pay.extra = MemberText(value, "extra");
    return pay;
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("google ConvertArgToPurchaseInfo: ") + e.what());
    return std::nullopt;
  }
}

// The Java flag chooses the path: false means that a restore is still sending and this call joins
// it, true starts a new one. Both paths return the task of recvHistoryOrderTask, so several
// callers can wait for one restore.
qm::Task<std::vector<ParamPay>> GooglePlayPayAgent::callGetHistoryOrders(std::string extra) {
  qm::Log::Info("[中台]get googel history orders");
  if (!callHasFetchPurchaseFinish()) {
    qm::Log::Info("[中台]get googel history orders error ,当前还有订单数据未发送到Nuvra，请等待。");
    // The sending restore completes this one, or its time limit ends it.
    if (!recvHistoryOrderTask) {
      recvHistoryOrderTask.emplace();
      EndRestoreAfterLimit(qm::engine::Handle<GooglePlayPayAgent>(this), ++restoreRun_)
          .Detach("Google Play restore limit");
    }
    return recvHistoryOrderTask->Task();
  }
  // The orders and the count of the previous restore are dropped before the store is asked, since
  // recvHistoryOrders adds to both.
  currentWait = 0;
  resultOrderList.clear();
  // A new restore waits for its own end marker, never for the previous one's count.
  needWaitPurchaseCount = std::numeric_limits<std::int32_t>::max();
  Call("callRestoreAllUnConsumeProducts", extra);
  // Copied before emplace drops the old source, so the callers waiting on it can still be given an
  // outcome.
  auto replaced = recvHistoryOrderTask;
  recvHistoryOrderTask.emplace();
  if (replaced && !replaced->IsDone()) {
    // A restore still waiting for its orders ends with this one's outcome.
    recvHistoryOrderTask->Task().OnCompleted(
        [task = recvHistoryOrderTask->Task(), replaced = *replaced]() mutable {
          if (task.IsSucceeded()) {
            replaced.TrySetResult(task.Get());
          } else {
            replaced.TrySetException(task.Exception());
          }
        });
  }
  // The increment makes older timers void: a timer started as run 4 finds restoreRun_ at 5 when it
  // wakes, and leaves.
  EndRestoreAfterLimit(qm::engine::Handle<GooglePlayPayAgent>(this), ++restoreRun_)
      .Detach("Google Play restore limit");
  return recvHistoryOrderTask->Task();
}

qm::Task<void> GooglePlayPayAgent::EndRestoreAfterLimit(qm::engine::Handle<GooglePlayPayAgent> self,
                                                        std::uint64_t run) {
  co_await qm::Delay(kRestoreLimit);
  // The restore state is not locked, so the timer returns to the main thread before it touches the
  // agent. The handle is resolved only after both waits, as the agent may be destroyed during
  // them.
  co_await qm::SwitchToMainThread();
  auto* agent = self.TryGet();
  if (!agent || agent->restoreRun_ != run) co_return;
  // The message spells out the limit, so it has to be changed together with kRestoreLimit.
  agent->EndRestoreAsFailed("the store did not send all restored orders within 40 s");
}

void GooglePlayPayAgent::EndRestoreAsFailed(const std::string& reason) {
  // The next restore asks the store again rather than share this one; what the Java side still
  // sends of it is dropped.
  const bool pending = recvHistoryOrderTask && !recvHistoryOrderTask->IsDone();
  // A timer also wakes after a restore that ended well, because success leaves restoreRun_ as it
  // is. With no pending task and the flag already true there is nothing to end.
  if (!pending && callHasFetchPurchaseFinish()) return;
  qm::Log::Error("[中台]GooglePlay restore ends without the store's orders: " + reason);
  // With the flag true, recvHistoryOrders no longer reads incoming orders and callGetHistoryOrders
  // starts anew instead of joining. It is set before the exception goes out, so whoever reacts to
  // that finds the state reset.
  callSetHasFetchPurchaseFinish(true);
  currentWait = 0;
  if (pending) {
    recvHistoryOrderTask->TrySetException(std::make_exception_ptr(std::runtime_error(reason)));
  }
}

// Counts orders across messages until the number named by the end marker is reached. If the first
// message brings two orders, currentWait is 2 and the wanted count is still the int32 maximum. If
// the second brings one order and a marker with extra "3", the count is 3 of 3 and the restore
// ends. The marker may thus arrive before the last order.
void GooglePlayPayAgent::recvHistoryOrders(const std::string& orderList) {
  if (!orderList.empty() && !callHasFetchPurchaseFinish()) {
    try {
      const auto value = qm::json::Parse(orderList);
      if (!value.IsArray()) throw qm::json::Error("restored orders must be a JSON array");
      for (const auto& element : value.AsArray()) {
        if (!element.IsObject()) throw qm::json::Error("a restored order must be an object");
        if (MemberText(element, "orderId") == "-1") {
          const auto count = qm::text::ParseInt32(MemberText(element, "extra").value_or(""));
          if (!count) throw qm::json::Error("the end marker's count is not a number");
          needWaitPurchaseCount = *count;
          qm::Log::Info("[中台]GooglePlay 收到原生的订单发送结束消息。需要等待的订单数量为:" +
                        std::to_string(needWaitPurchaseCount) +
                        ",当前已经等待:" + std::to_string(currentWait));
          // The marker is not an order, so it is neither stored nor counted.
          continue;
        }
        ParamPay pay;
        pay.channelOrderId = MemberText(element, "channelOrderId");
        pay.productId = MemberText(element, "productId");
        pay.orderId = MemberText(element, "orderId");
        pay.purchaseToken = MemberText(element, "purchaseToken");
        pay.extra = MemberText(element, "extra");
        resultOrderList.push_back(std::move(pay));
        ++currentWait;
      }
    } catch (const std::exception& e) {
      // A restore with a message that does not read could never reach its count.
      EndRestoreAsFailed(std::string("the store's restored orders do not read: ") + e.what());
      return;
    }
    // Checked after the whole message, so the marker's position within the array does not matter.
    // A marker with count 0 ends the restore with an empty list.
    if (currentWait >= needWaitPurchaseCount) {
      qm::Log::Info("[中台]GooglePlay 已经收到原生的所有订单。需要等待的订单数量为:" +
                    std::to_string(needWaitPurchaseCount) +
                    ",当前已经等待:" + std::to_string(currentWait));
      callSetHasFetchPurchaseFinish(true);
      currentWait = 0;
    }
  }
  // Stands outside the block above, so a message that arrives with the flag already true, even an
  // empty one, still ends a waiting task with the orders gathered so far.
  if (callHasFetchPurchaseFinish() && recvHistoryOrderTask && !recvHistoryOrderTask->IsDone()) {
    recvHistoryOrderTask->TrySetResult(resultOrderList);
  }
}

// Follows the order of the requested products, not that of the catalogue, and leaves out ids the
// catalogue does not know. The result can therefore be shorter than the request.
std::vector<MetaProductInfo> GooglePlayPayAgent::CataloguePrices(bool withLocalizedPrice) const {
  std::vector<MetaProductInfo> list;
  if (!_requestInfoCaches) return list;
  auto& catalogue = Config::StoreManagerIAP::Instance();
  for (const auto& request : *_requestInfoCaches) {
    const auto product = catalogue.GetProduct(request.id);
    if (!product) continue;
    list.push_back({.id = product->id,
                    .price = product->PriceText(),
                    .isoCurrencyCode = product->isoCurrencyCode,
                    .localizedPrice = withLocalizedPrice ? product->localizedPrice : ""});
  }
  return list;
}

// Does nothing when no request waits or it is already done, so the receiving methods can call it
// without asking first.
void GooglePlayPayAgent::CompleteMetaRequest(MetaList result) {
  auto& request = MetaRequest();
  if (request.source && !request.source->IsDone()) request.source->TrySetResult(std::move(result));
}

qm::Task<GooglePlayPayAgent::MetaList> GooglePlayPayAgent::callGetMetaProductsInfo() {
  qm::Log::Info(
      "中台，当前GooglePlay包体对应的GooglePlayPayAgent版本：0.4.39，如遇报错请检查中台配置面板"
      "的对应版本是否正确!");
  // The checks run in this order: not initialised or no product list fails at once, and a finished
  // fetch is answered from the catalogue. Otherwise the request waits for one of the recv methods.
  if (!SdkInited()) {
    qm::Log::Info("Googel pay agent callGetMetaProductsInfo Fail . Not initialized.");
    return qm::Task<MetaList>::FromResult(Failed());
  }
  if (!_requestInfoCaches) {
    qm::Log::Error("------还未设置需要向谷歌拉取的商品列表------时机不对哈");
    return qm::Task<MetaList>::FromResult(Failed());
  }
  if (callHasFetchProductFinish()) {
    return qm::Task<MetaList>::FromResult(
        {.isOk = true, .extra = "", .Data = CataloguePrices(false)});
  }
  recvInitProductInfos("");
  auto& request = MetaRequest();
  qm::TaskCompletionSource<MetaList> next;
  if (request.source && !request.source->IsDone()) {
    // The replaced request ends as the new one does.
    next.Task().OnCompleted([task = next.Task(), old = *request.source]() mutable {
      old.TrySetResult(task.IsSucceeded() ? task.Get() : Failed());
    });
  }
  // The slot and `next` share one state, so completing the slot later ends the task returned here
  // and, through the callback above, the replaced one.
  request.source = next;
  return next.Task();
}

void GooglePlayPayAgent::recvProductInfoSuccess(const std::string& arg) {
  if (!arg.empty() && arg != kNoNewProduct) {
    try {
      Util::LogUtils::ShowLog("GooglePlayPayAgent", "Nuvra get" + arg);
      const auto infos = qm::json::Read<std::vector<GoogleSkuInfo>>(arg);
      bool finished = false;
      // A batch may mix products, the finish marker and entries without metadata. The marker adds
      // no product and the bare entries are skipped. A price that throws drops the whole batch
      // before the catalogue is touched.
      std::vector<Config::ProductInfoIAP> products;
      for (const auto& info : infos) {
        if (info.isFinish) {
          qm::Log::Info("获取到最后一个sku数据");
          finished = true;
        } else if (info.metadata) {
          products.push_back(info.ToProductInfoIAP());
        } else {
          qm::Log::Info("有SKU metadata为空 isFinish" + std::string("False"));
        }
      }
      auto& catalogue = Config::StoreManagerIAP::Instance();
      // Runs for each batch that reads, finished or not, and must precede CataloguePrices, which
      // takes the answer from the catalogue. Without the finish marker the request goes on
      // waiting.
      catalogue.ReplaceProducts(products, false);
      if (finished && MetaRequest().source && !MetaRequest().source->IsDone()) {
        qm::Log::Info("[中台] GooglePlay Pay 完成sku拉取 ，数量" +
                      std::to_string(catalogue.products().size()));
        CompleteMetaRequest({.isOk = true, .extra = "", .Data = CataloguePrices(true)});
      }
    } catch (const std::exception& e) {
      qm::Log::Error(std::string("recvProductInfoSuccess Catch Exception!  ") + e.what());
      // A price request must not wait for a list that will not come.
      CompleteMetaRequest(Failed());
    }
    return;
  }
  // This reply brings no list, so the answer comes from what the catalogue already holds, and only
  // once the Java side reports the fetch as complete.
  if (arg == kNoNewProduct && callHasFetchProductFinish() && MetaRequest().source &&
      !MetaRequest().source->IsDone()) {
    qm::Log::Info("中台：获取谷歌商品数据完成！");
    CompleteMetaRequest({.isOk = true, .extra = "", .Data = CataloguePrices(false)});
  }
}

void GooglePlayPayAgent::recvProductInfoFail(const std::string& arg) {
  AndroidPayAgent::recvProductInfoFail(arg);
  CompleteMetaRequest(Failed());
}

void GooglePlayPayAgent::recvSdkNotInit(const std::string&) {
  qm::Log::Info("中台：Google Play Not Init0！");
  if (MetaRequest().source && !MetaRequest().source->IsDone()) {
    qm::Log::Info("中台：Google Play Not Init1！");
    CompleteMetaRequest(Failed());
  }
}

std::string GooglePlayPayAgent::OrderCachePath() {
  GameConfigPath_ = qm::engine::PersistentDataPath() + "/" + kOrderCacheFile;
  return GameConfigPath_;
}

// None tells the callers that there is no usable cache: the file is absent, empty or unreadable as
// a whole.
std::optional<GooglePlayPayAgent::OrderEntries> GooglePlayPayAgent::LoadOrderEntries() {
  const auto path = OrderCachePath();
  qm::Log::Info("路径打印" + path);
  if (!Util::FileUtil::Exists(path)) return std::nullopt;
  // Stays in use when loading gives no value without throwing; the other two failures replace it
  // with their own text.
  std::string fault = "it does not decipher or parse";
  try {
    const auto value = Util::JsonUtil::LoadJsonWithCrypt(path, secretKey());
    // Entry by entry: one damaged order neither hides the others nor is lost at the next save.
    if (value && value->IsObject()) {
      return OrderEntries::Read(value->Find("orderList"),
                                std::string(kOrderCacheFile) + " orderList");
    }
    if (value) fault = "it is not a JSON object";
  } catch (const std::exception& e) {
    fault = e.what();
  }
  // A file that does not read as a whole is set aside, so the next save starts a new one without
  // losing it.
  qm::Log::Error(std::string("[中台] GooglePlay 反序列化订单缓存失败！") + fault);
  const auto host = Util::FileUtil::HostPath(path);
  std::error_code error;
  // An empty file holds nothing to keep and is left in place. If the size cannot be read,
  // file_size returns the largest value, the comparison fails and setting aside is still tried.
  if (std::filesystem::file_size(host, error) == 0 && !error) return std::nullopt;
  const auto aside = qm::files::SetAside(host, error);
  if (error) {
    qm::Log::Error(std::string(kOrderCacheFile) + " could not be set aside: " + error.message());
  } else {
    qm::Log::Error(std::string(kOrderCacheFile) + " is kept as " + aside.filename().string());
  }
  return std::nullopt;
}

std::optional<OrderCaches> GooglePlayPayAgent::LoadOrderCaches() {
  const auto entries = LoadOrderEntries();
  if (!entries) return std::nullopt;
  return OrderCaches{.orderList = entries->Items()};
}

// Writes just the orders of `cache` in place of the file's content; callSaveOrder2KeyChain is the
// method that adds to what is there.
void GooglePlayPayAgent::SaveOrderCache(const OrderCaches& cache) {
  OrderEntries entries;
  for (const auto& order : cache.orderList)
    entries.Add(order);
  SaveOrderEntries(entries);
}

void GooglePlayPayAgent::SaveOrderEntries(const OrderEntries& entries) {
  const auto path = OrderCachePath();
  // A failed write is logged and not thrown, so the confirmation or save that led here carries on.
  try {
    qm::json::Object file;
    file.Set("orderList", entries.Write());
    Util::JsonUtil::SaveJsonWithCrypt(qm::json::Value(std::move(file)), path, secretKey());
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("[中台] GooglePlay 保存订单缓存失败！") + e.what());
  }
}

void GooglePlayPayAgent::callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) {
  auto entries = LoadOrderEntries();
  if (!entries) {
    qm::Log::Info("[中台] GooglePay 目前还未有订单缓存");
    entries.emplace();
  }
  for (const auto& order : orders)
    entries->Add(order);
  SaveOrderEntries(*entries);
}

void GooglePlayPayAgent::RemoveOrderFromPendingKeychain(const std::string& thirdId) {
  auto entries = LoadOrderEntries();
  if (!entries) {
    qm::Log::Info("[中台] GooglePay 目前还未有订单缓存");
    return;
  }
  if (entries->entries.empty()) return;
  // An entry that did not read has no `item`, cannot match and stays, as does one without
  // ThirdPartyOrderId. Several entries with the same id go together, and the file is rewritten
  // only if something was removed.
  const auto removed = std::erase_if(entries->entries, [&](const OrderEntries::Entry& entry) {
    return entry.item && entry.item->ThirdPartyOrderId && *entry.item->ThirdPartyOrderId == thirdId;
  });
  if (removed > 0) SaveOrderEntries(*entries);
}

// Consuming is the same as confirming here, so it also removes the order from the cache file.
void GooglePlayPayAgent::callConsumeChannelOrder(const std::string& thirdOrderId) {
  callConfirmPaySuccess(thirdOrderId);
}

// The bare Java call: it resets no counts, makes no task and starts no time limit, which
// callGetHistoryOrders does around the same call.
void GooglePlayPayAgent::callRestoreAllUnConsumeProducts(const std::string& extra) {
  Call("callRestoreAllUnConsumeProducts", extra);
}

void GooglePlayPayAgent::callSetMorvelUserId(const std::string& userId) {
  Call("callSetMorvelUserId", userId);
}

void GooglePlayPayAgent::callSetMorvelPlayerId(const std::string& playerId) {
  Call("callSetMorvelPlayerId", playerId);
}

// Read from the Java side at each call, so the value can differ between two checks.
bool GooglePlayPayAgent::callHasFetchProductFinish() const {
  return Get<bool>("hasFetchProductFinish");
}

bool GooglePlayPayAgent::callHasFetchPurchaseFinish() const {
  return Get<bool>("hasSendPurchaseFinish");
}

// Writes the field that callHasFetchPurchaseFinish reads, so both sides share one flag; the Java
// name says Send where the methods say Fetch.
void GooglePlayPayAgent::callSetHasFetchPurchaseFinish(bool value) {
  Set("hasSendPurchaseFinish", qm::java::JavaValue(value));
}

}  // namespace ZaraDuz::Agent
