/*
 * Answers text lookups in two layers: the Localization facade forwards to the injected
 * implementation, or hands back the caller's default without one, and ConcreteLocalization asks
 * the engine's package. Language notices travel the other way: InjectEvent subscribes to the
 * engine's Localized event, whose callback runs LocalizeEvent, which raises the facade's
 * OnLocalizeEvent. Inject therefore has to come first for translations and notices alike. The same
 * code maps client languages to server values and culture names, and keeps a table of error texts
 * as a last resort.
 */
#include "accounts/localization.h"

#include <string_view>

#include "platform/base/errors.h"
#include "platform/engine/localization.h"

namespace Quillmarsh::Services::Accounts::Localize {

void Localization::Inject(std::shared_ptr<ILocalizationAccount> localization) {
  // Checked before anything changes, so a refused call leaves the current implementation in place
  // and still subscribed.
  if (!localization) throw qm::ArgumentError("Localization.Inject: the implementation is null");
  // The old implementation may be shared with other owners and live on after the swap. Left
  // subscribed, it would keep raising OnLocalizeEvent, and listeners would hear each language
  // change twice.
  if (localization_) localization_->RemoveEvent();
  localization_ = std::move(localization);
  localization_->InjectEvent();
}

std::string Localization::CurrentLanguage() const {
  return localization_ ? localization_->CurrentLanguage() : std::string();
}

void Localization::SetCurrentLanguage(const std::string& language) {
  if (localization_) localization_->SetCurrentLanguage(language);
}

std::string Localization::GetNetLocalization(const std::string& key,
                                             const std::string& defaultStr) const {
  return GetNetLocalization(key, std::nullopt, defaultStr);
}

std::string Localization::GetNetLocalization(const std::string& key,
                                             const std::optional<std::string>& language,
                                             const std::string& defaultStr) const {
  // With nothing injected, key and language play no part and the caller's default comes back
  // unchanged, even if it is empty.
  return localization_ ? localization_->GetNetLocalization(key, language, defaultStr) : defaultStr;
}

std::string Localization::GetErrorCodeLocalization(LegacyErrCode err,
                                                   const std::string& defaultStr) const {
  // An empty default stays empty here while nothing is injected: the built-in texts are consulted
  // by ConcreteLocalization, not by the facade.
  return localization_ ? localization_->GetErrorCodeLocalization(err, defaultStr) : defaultStr;
}

void Localization::InjectEvent() {
  // Lookups can fall back to a default, but there is no substitute for a missing event source, so
  // this throws.
  if (!localization_) throw qm::InvalidOperationError("Localization: nothing is injected");
  // Inject has already done this for a new implementation; a separate call serves to resume
  // notices after RemoveEvent.
  localization_->InjectEvent();
}

void Localization::RemoveEvent() {
  if (!localization_) throw qm::InvalidOperationError("Localization: nothing is injected");
  localization_->RemoveEvent();
}

ServerLanguage Localization::ClientLanguage2ServerLanguage(std::string_view language) {
  const auto parsed = qm::ParseEnum<ClientLanguage>(language, true);
  return parsed ? ClientLanguage2ServerLanguage(*parsed) : ServerLanguage::En;
}

ServerLanguage Localization::ClientLanguage2ServerLanguage(ClientLanguage language) {
  // The number is carried over unchanged, so the result is right only while both enums give a
  // language the same value. Keep them in step when adding a language.
  return static_cast<ServerLanguage>(static_cast<std::int32_t>(language));
}

std::string Localization::GetCultureFromCurrentLanguage() const {
  // Text that does not parse becomes English before the switch, so it cannot reach the throw at
  // the end.
  const auto language =
      qm::ParseEnum<ClientLanguage>(CurrentLanguage(), true).value_or(ClientLanguage::English);
  switch (language) {
    case ClientLanguage::English:
      return "en-US";
    case ClientLanguage::Chinese:
      return "zh-CN";
    case ClientLanguage::ChineseTraditional:
      return "zh-TW";
    case ClientLanguage::Japanese:
      return "ja-JP";
    case ClientLanguage::Russian:
      return "ru-RU";
    case ClientLanguage::Korean:
      return "ko-KR";
    case ClientLanguage::Spanish:
      return "es-ES";
    case ClientLanguage::Portuguese:
      return "pt-PT";
    case ClientLanguage::French:
      return "fr-FR";
    case ClientLanguage::German:
      return "de-DE";
    case ClientLanguage::Indonesian:
      return "id-ID";
    case ClientLanguage::Polish:
      return "pl-PL";
    case ClientLanguage::FarsiIran:
      return "fa-IR";
    case ClientLanguage::ArabicEgypt:
      return "ar-EG";
    case ClientLanguage::Vietnamese:
      return "vi-VN";
    case ClientLanguage::Thai:
      return "th-TH";
  }
  // Reached by a number that parses but matches no case. A language newly added to the enum also
  // ends here until it gets a case of its own.
  throw qm::ArgumentError("Unsupported client language.");
}

}  // namespace Quillmarsh::Services::Accounts::Localize

namespace Quillmarsh::Services::Accounts {

using Sdk::LegacyErrCode;

namespace {

struct Message {
  LegacyErrCode code;
  std::string_view text;
};

using enum LegacyErrCode;
// Last resort for error texts: used when the package has no term for the code and the caller gave
// no default.
constexpr Message kMessages[] = {
    {ConnectError, "连接失败，请稍后再尝试"},
    {Success, "操作成功"},
    {Unknow_error, "未知错误"},
    {Not_in_the_time_zone, "当前不在开放时间内"},
    {Not_found, "未找到相关内容"},
    {Svr_not_working, "服务器维护中，请稍后再试"},
    {Operate_too_often, "该操作过于频繁，请稍后再试"},
    {Data_repeat, "数据重复"},
    {Version_not_match, "版本不匹配，请更新游戏"},
    {Convert_err, "数据转换失败"},
    {Invalid, "无效的请求"},
    {Is_forbidden, "该操作已被禁止"},
    {Passwd_err, "密码错误"},
    {Account_mismatch_passwd, "账号或密码错误"},
    {Account_forbidden, "您的账号已冻结了"},
    {Account_repeat, "该账号已存在"},
    {Account_format_err, "账号格式错误"},
    {Passwd_format_err, "密码格式错误"},
    {BindInfo_format_err, "绑定信息格式错误"},
    {BindInfo_already_in_use, "该绑定信息已被使用"},
    {Account_had_been_bound, "该账号已被绑定"},
    {None_free_game_server, "暂无空闲的游戏服务器，请稍后再试"},
    {None_center_server, "中心服务器不可用，请稍后再试"},
    {None_login_server, "登录服务器不可用，请稍后再试"},
    {None_gateway, "网关不可用，请稍后再试"},
    {None_game_server, "游戏服务器不可用，请稍后再试"},
    {None_battle_server, "战斗服务器不可用，请稍后再试"},
    {None_chat_server, "聊天服务器不可用，请稍后再试"},
    {None_file_server, "文件服务器不可用，请稍后再试"},
    {None_friend_server, "好友服务器不可用，请稍后再试"},
    {None_save_server, "存档服务器不可用，请稍后再试"},
    {None_cross_server, "跨服服务器不可用，请稍后再试"},
    {None_sdk_server, "账号服务器不可用，请稍后再试"},
    {Token_verify_err, "登录凭证校验失败，请重新登录"},
    {Account_have_none_player, "该账号下没有角色"},
    {Sign_failed, "签名校验失败"},
    {Record_upload_failed, "存档上传失败"},
    {Record_cannot_find, "未找到存档"},
    {Record_mac_already_bind, "该设备已绑定存档"},
    {Record_bind_limit, "存档绑定次数已达上限"},
    {Account_without_bind_info, "该账号未绑定任何信息"},
    {Already_get_it, "您已经领取过了"},
    {Pf_id_not_match, "平台标识不匹配"},
    {LoginSvr_not_match, "登录服务器不匹配"},
    {GameInfo_set_fail, "游戏信息设置失败"},
    {Name_format_err, "名称格式错误"},
    {Create_Player_failed, "创建角色失败"},
    {Email_try_send_please_check, "邮件已发送，请查收"},
    {Login_queue_full, "登录排队人数已满，请稍后再试"},
    {Phone_not_verify, "手机号未验证"},
    {Email_not_verify, "邮箱未验证"},
    {Email_unreachable, "邮件无法送达，请检查邮箱地址"},
    {Email_format_err, "邮箱格式错误"},
    {Account_not_found, "账号不存在"},
    {Record_bind_max, "存档绑定数量已达上限"},
    {Change_times_max, "修改次数已达上限"},
    {Account_none, "账号为空"},
    {BindInfo_had_been_bound, "该信息已被其他账号绑定"},
    {Net_err_try_again, "网络异常，请稍后尝试"},
    {SMS_unreachable, "短信无法送达，请检查手机号"},
    {Closed_by_gm, "该账号已被管理员封禁"},
    {Phone_format_err, "手机号格式错误"},
    {remoteCloudSaveDataBroke, "云端存档数据已损坏"},
    {Banned, "您的账号已被封禁"},
    {Offline, "网络已断开，请检查网络设置"},
    {DataHashChanged, "存档数据校验失败"},
};

}  // namespace

std::string ErrCodeLocalize::GetMessage(LegacyErrCode errCode) {
  // A linear scan in which the first match wins, so a second entry for the same code would have no
  // effect.
  for (const auto& message : kMessages) {
    if (message.code == errCode) return std::string(message.text);
  }
  return qm::EnumName(errCode);
}

std::string ConcreteLocalization::CurrentLanguage() const {
  return qm::engine::Localization::Current().CurrentLanguage();
}

void ConcreteLocalization::SetCurrentLanguage(const std::string& language) {
  qm::engine::Localization::Current().SetCurrentLanguage(language);
}

// A null language goes to the engine as an empty string; by the interface's rule null stands for
// the current language.
std::string ConcreteLocalization::GetNetLocalization(const std::string& key,
                                                     const std::optional<std::string>& language,
                                                     const std::string& defaultStr) const {
  // The text shaper lays out right-to-left scripts itself, so translations are used as stored.
  const auto text =
      qm::engine::Localization::Current().Translate(key, language ? *language : std::string());
  // A missing translation and an empty one count the same: both give the default.
  return text && !text->empty() ? *text : defaultStr;
}

std::string ConcreteLocalization::GetErrorCodeLocalization(LegacyErrCode err,
                                                           const std::string& defaultStr) const {
  const std::string name = qm::EnumName(err);
  // For Banned the term is "Err/Banned". If the package lacks it, a default of "x" gives "x",
  // while an empty default leaves the text empty and the next line takes "您的账号已被封禁" from the
  // table.
  auto text = GetNetLocalization(std::string(ERRPREFIX) + name, std::nullopt, defaultStr);
  if (text.empty()) text = ErrCodeLocalize::GetMessage(err);
  // GetMessage already returns the name for a code outside the table, so this covers an entry
  // whose text is empty.
  return text.empty() ? name : text;
}

void ConcreteLocalization::InjectEvent() {
  // The callback holds a weak pointer because the subscription is a member of this object: a
  // shared one would let it keep its own owner alive. The object must be owned by a shared_ptr, as
  // Inject requires; otherwise the weak pointer is empty and notices are dropped silently.
  localized_ = qm::engine::Localization::Current().Localized.Subscribe([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->LocalizeEvent();
  });
}

void ConcreteLocalization::RemoveEvent() {
  // Stops the notices only; lookups go on working, and InjectEvent can subscribe again.
  localized_.Reset();
}

void ConcreteLocalization::LocalizeEvent() const {
  // Listeners are attached to the facade and not to this object, so they stay attached when
  // another implementation is injected.
  Localize::Localization::Instance().OnLocalizeEvent.Raise();
}

}  // namespace Quillmarsh::Services::Accounts
