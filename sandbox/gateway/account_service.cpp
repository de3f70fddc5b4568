// The account service of the sandbox gateway: guest, channel and password logins, registration
// by phone or e-mail with verification codes, password reset, sessions by bearer token, profile
// changes, inspection and binding of outside accounts, deactivation and its cancellation. What
// it keeps lives in "accounts.json" in the gateway's data folder (account_store.h).
//
// Verification codes and confirmation links are sent as a phone or a mailbox receives them: the
// gateway's `showMessage` hook shows each as one line ("[phone] code for +86 138...: 123456"),
// and the addressee's inbox keeps it until POST /sandbox/Accounts/Inbox reads it.
//
// The sandbox's own routes stand for what the account web pages and the operators do:
// POST /sandbox/Accounts/Deactivate (the deletion page, with the page's session), POST
// /sandbox/Accounts/Ban, and GET /sandbox/Accounts/Confirm and /sandbox/Accounts/ConfirmReset
// (the links in the mails).

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sandbox/gateway/account_store.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kSessionSeconds = 30 * 24 * 3600;
constexpr std::int64_t kCodeSeconds = 10 * 60;
constexpr std::int64_t kDeletionSeconds = 15 * 24 * 3600;
constexpr std::int64_t kPlayerIdOffset = 500000;

// The login kinds by the names under which the service writes and reads them.
constexpr std::array<std::string_view, 31> kKinds{
    "Unknown",    "AccountName", "Phone",
    "Email",      "Carrier",     "SMS",
    "HuLuXia",    "Google",      "AppleGameCenter",
    "Steam",      "Guest",       "Apple",
    "BiliBili",   "ShangYou",    "Game4399",
    "GooglePlay", "TapTap",      "SamSung",
    "LianYun233", "KuaiShou",    "XiaoMi",
    "UC",         "HeZi4399",    "ByteDance",
    "Game7723",   "BaiDu",       "GlobalAggregation",
    "FaceBook",   "MuMu",        "Fusion",
    "HuaWei",
};

// A kind written as its exact name; none for anything else.
std::optional<std::string> KindName(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto text = value.get<std::string>();
  for (const auto name : kKinds) {
    if (name == text) return text;
  }
  return std::nullopt;
}

bool IsPasswordKind(const std::string& kind) {
  return kind == "Unknown" || kind == "AccountName" || kind == "Phone" || kind == "Email";
}

struct Service {
  explicit Service(Gateway& gateway)
      : gateway(gateway), store(gateway.DataFolder() / "accounts.json") {}

  Gateway& gateway;
  AccountStore store;
  std::int64_t now = 0;  // Unix seconds of the request in hand

  // Sends `line` to `address` as its phone or mailbox receives it.
  void Deliver(const std::string& address, const std::string& line) {
    store.AddToInbox(address, line);
    gateway.ShowMessage(line);
  }
};

std::optional<Json> Body(const GatewayRequest& request) {
  auto body = Json::parse(request.body, nullptr, /*allow_exceptions=*/false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

std::string Text(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string()
             ? object[key].get<std::string>()
             : std::string();
}

std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

bool LooksLikeEmail(const std::string& text) {
  const auto at = text.find('@');
  return at != std::string::npos && at > 0 && text.find('.', at) != std::string::npos &&
         text.back() != '.' && text.find(' ') == std::string::npos;
}

bool LooksLikePhone(const std::string& text) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else if (!(c == ' ' || c == '-' || (c == '+' && i == 0))) {
      return false;
    }
  }
  return digits >= 6 && digits <= 15;
}

// The key under which an account keeps an address of this form.
const char* AddressKey(const std::string& account) {
  return account.find('@') != std::string::npos ? "email" : "phone";
}

// A refusal in the account service's form. Unauthenticated calls answer 401, the rest 400.
GatewayReply Refuse(int code, const std::string& message, Json details = Json::object()) {
  Json body{{"error", code}, {"msg", message}};
  if (!details.empty()) body["errordetails"] = std::move(details);
  auto reply = GatewayReply::Json(body.dump(), code == 10001 ? 401 : 400);
  reply.headers.emplace_back("x-trace-id", AccountStore::RandomHex(8));
  return reply;
}

GatewayReply Ok(const Json& body) {
  return GatewayReply::Json(body.dump());
}

Json Profile(const Json& account) {
  Json user{{"id", account["id"]}, {"createdAt", account["createdAt"]}};
  if (account.contains("deactivation")) user["deactivatedAt"] = account["deactivation"]["at"];
  for (const char* key : {"email", "phone"}) {
    if (account.contains(key)) user[key] = account[key];
  }
  user["isEmailValidated"] = account.value("emailValidated", false);
  if (account.contains("googlePlay")) user["googlePlay"] = Json{{"openId", account["googlePlay"]}};
  if (account.contains("apple")) user["apple"] = Json{{"sub", account["apple"]}};
  return user;
}

// The reply of every login and of the profile fetch. The session's "uid" is written as decimal
// text, as the service writes its 64-bit numbers; the profile's as a number.
Json LoginReply(const Json& account, const std::string& token, std::int64_t expire, bool isNew) {
  Json reply{{"session",
              {{"uid", std::to_string(account["id"].get<std::int64_t>())},
               {"token", token},
               {"expire", expire}}},
             {"user", Profile(account)}};
  if (account.contains("native")) reply["nativeUser"] = account["native"];
  reply["player"] = Json{{"id", account["id"].get<std::int64_t>() + kPlayerIdOffset},
                         {"status", "active"},
                         {"betaAccess", true}};
  reply["isNewUser"] = isNew;
  return reply;
}

// What keeps a known account from signing in: deletion pending, or a ban. Each refusal of a
// pending deletion carries a new token that cancels it.
std::optional<GatewayReply> Barred(Service& s, Json& account) {
  if (account.contains("deactivation")) {
    const auto token = AccountStore::RandomHex(16);
    account["deactivation"]["digest"] = AccountStore::Sha256Hex(token);
    return Refuse(10018, "the account is pending deletion", {{"cancelDeactivationToken", token}});
  }
  if (account.contains("ban") && account["ban"]["until"].get<std::int64_t>() > s.now) {
    const auto& ban = account["ban"];
    Json details{{"timeLeft", std::to_string(ban["until"].get<std::int64_t>() - s.now)},
                 {"uid", std::to_string(account["id"].get<std::int64_t>())}};
    for (const char* key : {"reason", "localizedDetail"}) {
      if (ban.contains(key)) details[key] = ban[key];
    }
    return Refuse(10004, "the player has been banned", std::move(details));
  }
  return std::nullopt;
}

GatewayReply SignIn(Service& s, Json& account, const std::string& kind, bool isNew) {
  if (auto barred = Barred(s, account)) return *barred;
  const auto expire = s.now + kSessionSeconds;
  const auto token = s.store.OpenSession(account, kind, expire);
  return Ok(LoginReply(account, token, expire, isNew));
}

GatewayReply PasswordLogin(Service& s, const std::string& kind, const std::string& account,
                           const std::string& password) {
  const auto name = Trimmed(account);
  if (name.empty() || password.empty()) return Refuse(10000, "account and password are needed");
  auto* found = s.store.FindBy(AddressKey(name), name);
  if (!found) return Refuse(2, "no account with this name");
  if (!AccountStore::CheckPassword(*found, password)) return Refuse(10001, "wrong password");
  return SignIn(s, *found, kind, false);
}

// Finds or makes the account that an outside account (`key` = `id`) signs in to.
Json& AccountOf(Service& s, const std::string& key, const std::string& id, bool& isNew) {
  if (auto* found = s.store.FindBy(key, id)) return *found;
  isNew = true;
  auto& made = s.store.NewAccount(s.now);
  made[key] = id;
  return made;
}

GatewayReply GuestLogin(Service& s, const Json& credential) {
  const auto device = Text(credential, "UniqueId");
  if (device.empty()) return Refuse(10000, "the guest credential names no device");
  bool isNew = false;
  Json* account = nullptr;
  if (const auto guestId = Text(credential, "guestId"); !guestId.empty()) {
    account = s.store.FindBy("guestId", guestId);
  }
  if (!account) {
    account = &s.store.NewAccount(s.now);
    (*account)["guestId"] = "guest-" + AccountStore::RandomHex(8);
    isNew = true;
  }
  (*account)["native"] = Json{{"type", "Guest"}, {"id", (*account)["guestId"]}};
  return SignIn(s, *account, "Guest", isNew);
}

// A channel's credential names its user; the sandbox's channel agents vouch for it. A text that
// is no JSON, a JSON string or a number is the channel's user id itself.
GatewayReply ChannelLogin(Service& s, const std::string& kind, const std::string& credential) {
  const auto parsed = Json::parse(credential, nullptr, /*allow_exceptions=*/false);
  std::string uid;
  std::string name;
  if (parsed.is_object()) {
    for (const char* key : {"uid", "UserId", "userId", "openId"}) {
      if (uid.empty()) uid = Text(parsed, key);
    }
    name = Text(parsed, "name");
  } else if (parsed.is_string()) {
    uid = Trimmed(parsed.get<std::string>());
  } else if (parsed.is_array() || parsed.is_boolean() || parsed.is_null()) {
    return Refuse(10000, "the credential names no user");
  } else {
    uid = Trimmed(credential);  // no JSON, or a number
  }
  if (uid.empty()) return Refuse(10001, "the channel vouched for no user");
  bool isNew = false;
  if (kind == "GooglePlay" || kind == "Google") {
    auto& account = AccountOf(s, "googlePlay", uid, isNew);
    return SignIn(s, account, kind, isNew);
  }
  auto& account = AccountOf(s, "channelKey", kind + ":" + uid, isNew);
  account["native"] = Json{{"type", kind}, {"id", uid}};
  if (!name.empty()) account["native"]["name"] = name;
  return SignIn(s, account, kind, isNew);
}

GatewayReply Login(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(10000, "the body is no JSON object");
  const auto kind = KindName(body->value("loginType", Json()));
  if (!kind) return Refuse(10000, "unknown loginType");
  if (IsPasswordKind(*kind)) {
    return PasswordLogin(s, *kind, Text(*body, "account"), Text(*body, "password"));
  }
  const auto credential = Text(*body, "credential");
  if (credential.empty()) return Refuse(10000, "a credential is needed");
  if (*kind == "Guest") {
    const auto parsed = Json::parse(credential, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return Refuse(10000, "the guest credential is no JSON object");
    return GuestLogin(s, parsed);
  }
  if (*kind == "Apple") {
    const auto parsed = Json::parse(credential, nullptr, /*allow_exceptions=*/false);
    const auto sub = Text(parsed, "identityToken");
    if (sub.empty()) return Refuse(10001, "no Apple identity");
    bool isNew = false;
    return SignIn(s, AccountOf(s, "apple", sub, isNew), *kind, isNew);
  }
  return ChannelLogin(s, *kind, credential);
}

// The kind of a `PasswordLogin` body, written as a number.
std::optional<std::string> PasswordKind(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  switch (value.get<int>()) {
    case 1:
      return "AccountName";
    case 2:
      return "Phone";
    case 3:
      return "Email";
    default:
      return std::nullopt;
  }
}

GatewayReply SendVerificationCode(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(1, "the body is no JSON object");
  const auto account = Trimmed(Text(*body, "account"));
  const auto type = body->value("type", Json());
  const bool phone = type == 2;
  if (!(type == 1 || phone)) return Refuse(1, "type must be 1 (e-mail) or 2 (phone)");
  if (phone ? !LooksLikePhone(account) : !LooksLikeEmail(account)) {
    return Refuse(1, "no such address");
  }
  const auto code = AccountStore::RandomDigits(6);
  s.store.PutCode(account, code, s.now + kCodeSeconds);
  s.Deliver(account,
            std::string(phone ? "[phone]" : "[mail]") + " code for " + account + ": " + code);
  return Ok(Json::object());
}

GatewayReply ValidateVerificationCode(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(1, "the body is no JSON object");
  if (!s.store.CheckCode(Trimmed(Text(*body, "account")), Text(*body, "code"), s.now)) {
    return Refuse(1, "the code is not valid");
  }
  return Ok(Json::object());
}

GatewayReply RegisterByPhone(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(2, "the body is no JSON object");
  const auto phone = Trimmed(Text(*body, "phone"));
  const auto password = Text(*body, "password");
  if (!LooksLikePhone(phone) || password.empty()) return Refuse(2, "phone and password needed");
  if (s.store.FindBy("phone", phone)) return Refuse(1, "the phone number is registered");
  if (!s.store.TakeCode(phone, Text(*body, "verification_code"), s.now)) {
    return Refuse(2, "the code is not valid");
  }
  auto& account = s.store.NewAccount(s.now);
  account["phone"] = phone;
  AccountStore::SetPassword(account, password);
  return SignIn(s, account, "Phone", true);
}

GatewayReply RegisterByEmail(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(2, "the body is no JSON object");
  const auto email = Trimmed(Text(*body, "email"));
  const auto password = Text(*body, "password");
  if (!LooksLikeEmail(email) || password.empty()) return Refuse(2, "e-mail and password needed");
  if (s.store.FindBy("email", email)) return Refuse(1, "the e-mail address is registered");
  auto& account = s.store.NewAccount(s.now);
  account["email"] = email;
  account["emailValidated"] = false;
  AccountStore::SetPassword(account, password);
  const auto token =
      s.store.PutConfirmation("confirm-email", account["id"].get<std::int64_t>(), Json::object());
  s.Deliver(email, "[mail] link for " + email + ": confirm your account at " + s.gateway.BaseUrl() +
                       "/sandbox/Accounts/Confirm?token=" + token);
  return Ok(Json::object());
}

GatewayReply ResetPasswordByEmail(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(4, "the body is no JSON object");
  const auto email = Trimmed(Text(*body, "email"));
  const auto password = Text(*body, "password");
  auto* account = s.store.FindBy("email", email);
  if (!account) return Refuse(1, "no account with this e-mail address");
  if (password.empty()) return Refuse(4, "a new password is needed");
  Json pending = Json::object();
  AccountStore::SetPassword(pending, password);
  const auto token =
      s.store.PutConfirmation("reset-password", (*account)["id"].get<std::int64_t>(), pending);
  s.Deliver(email, "[mail] link for " + email + ": confirm your new password at " +
                       s.gateway.BaseUrl() + "/sandbox/Accounts/ConfirmReset?token=" + token);
  return Ok(Json::object());
}

GatewayReply ResetPasswordByPhone(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(2, "the body is no JSON object");
  const auto phone = Trimmed(Text(*body, "phone"));
  const auto password = Text(*body, "password");
  auto* account = s.store.FindBy("phone", phone);
  if (!account) return Refuse(1, "no account with this phone number");
  if (password.empty()) return Refuse(2, "a new password is needed");
  if (!s.store.TakeCode(phone, Text(*body, "code"), s.now)) {
    return Refuse(3, "the code is not valid");
  }
  AccountStore::SetPassword(*account, password);
  s.store.CloseSessionsOf((*account)["id"].get<std::int64_t>());
  return Ok(Json::object());
}

GatewayReply GooglePlayLogin(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body) return Refuse(10000, "the body is no JSON object");
  const auto uid = Text(*body, "uid");
  if (uid.empty() || Text(*body, "token").empty()) return Refuse(10001, "no Google account");
  bool isNew = false;
  auto& account = AccountOf(s, "googlePlay", uid, isNew);
  return SignIn(s, account, "GooglePlay", isNew);
}

GatewayReply CancelDeactivationRequest(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  const auto token = body ? Text(*body, "deactivationToken") : std::string();
  if (token.empty()) return Refuse(10000, "a deactivation token is needed");
  if (auto* account = s.store.FindDeactivation(token)) {
    account->erase("deactivation");
    return Ok(Json::object());
  }
  return Refuse(10000, "no such deactivation request");
}

GatewayReply GetFusionAuthToken(Service&, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body || Text(*body, "platform").empty()) return Refuse(10000, "platform missing");
  return Ok(Json{{"statusCode", 200},
                 {"body",
                  {{"code", "0"},
                   {"message", "ok"},
                   {"model", AccountStore::RandomHex(16)},
                   {"requestId", AccountStore::RandomHex(8)},
                   {"success", true}}}});
}

// --- The profile operations act on the bearer's session.

GatewayReply GetUserProfile(Service& s, const GatewayRequest& request) {
  const auto session = s.store.FindSession(request.BearerToken(), s.now);
  if (!session) return Refuse(10001, "not signed in");
  const auto body = Body(request);
  if (!body) return Refuse(10000, "the body is no JSON object");
  if (body->contains("grantTypes")) {
    const auto& kinds = (*body)["grantTypes"];
    if (!kinds.is_array() || !std::all_of(kinds.begin(), kinds.end(), [](const Json& kind) {
          return KindName(kind).has_value();
        })) {
      return Refuse(10000, "grantTypes must list kinds by name");
    }
  }
  if (auto barred = Barred(s, *session->account)) return *barred;
  return Ok(LoginReply(*session->account, *request.BearerToken(), session->expire, false));
}

GatewayReply Logout(Service& s, const GatewayRequest& request) {
  if (!s.store.FindSession(request.BearerToken(), s.now)) return Refuse(10001, "not signed in");
  s.store.CloseSession(*request.BearerToken());
  return Ok(Json::object());
}

GatewayReply UpdatePasswordAuthInfo(Service& s, const GatewayRequest& request) {
  const auto session = s.store.FindSession(request.BearerToken(), s.now);
  if (!session) return Refuse(10001, "not signed in");
  auto& account = *session->account;
  const auto body = Body(request);
  if (!body) return Refuse(9, "the body is no JSON object");
  const Json update = body->value("updateInput", Json::object());
  const Json check = body->value("doubleCheck", Json::object());
  if (!update.is_object() || !check.is_object()) return Refuse(9, "malformed change");
  if (!account.contains("passwordDigest")) return Refuse(3, "the account has no password");
  const auto password = Text(check, "password");
  if (password.empty()) return Refuse(2, "the password is needed");
  if (!AccountStore::CheckPassword(account, password)) return Refuse(5, "wrong password");
  const auto code = Text(check, "verificationCode");
  for (const char* key : {"phone", "email"}) {
    const auto value = Trimmed(Text(update, key));
    if (value.empty()) continue;
    if (std::string_view(key) == "phone" ? !LooksLikePhone(value) : !LooksLikeEmail(value)) {
      return Refuse(3, std::string("no such ") + key);
    }
    if (account.contains(key) &&
        AccountStore::Normalized(key, account[key]) == AccountStore::Normalized(key, value)) {
      return Refuse(7, std::string("the ") + key + " is set already");
    }
    if (auto* other = s.store.FindBy(key, value); other && other != &account) {
      return Refuse(8, std::string("the ") + key + " belongs to another account");
    }
    if (code.empty()) return Refuse(1, "a verification code is needed");
    if (!s.store.TakeCode(value, code, s.now)) return Refuse(4, "the code is not valid");
    account[key] = value;
    if (std::string_view(key) == "email") account["emailValidated"] = true;
  }
  if (const auto newPassword = Text(update, "password"); !newPassword.empty()) {
    AccountStore::SetPassword(account, newPassword);
  }
  return Ok(LoginReply(account, *request.BearerToken(), session->expire, false));
}

// The outside account a credential names: its key in the account and its id; none when the
// credential names none.
std::optional<std::pair<std::string, std::string>> OutsideAccount(const std::string& kind,
                                                                  const Json& credential) {
  if (kind == "Google" || kind == "GooglePlay") {
    if (const auto uid = Text(credential, "uid"); !uid.empty()) {
      return std::pair<std::string, std::string>{"googlePlay", uid};
    }
  } else if (kind == "Apple") {
    if (const auto sub = Text(credential, "identityToken"); !sub.empty()) {
      return std::pair<std::string, std::string>{"apple", sub};
    }
  }
  return std::nullopt;
}

// Inspect: whether the outside account could be bound to the bearer's account.
GatewayReply InspectOutside(Service& s, const GatewayRequest& request, const std::string& kind,
                            const std::optional<Json>& credential) {
  const auto session = s.store.FindSession(request.BearerToken(), s.now);
  if (!session) return Refuse(10001, "not signed in");
  if (!credential) return Refuse(0, "the body is no JSON object");
  const auto outside = OutsideAccount(kind, *credential);
  if (!outside) return Refuse(0, "the credential names no account");
  const auto* owner = s.store.FindBy(outside->first, outside->second);
  const bool ok = owner == nullptr || owner == session->account;
  return Ok(Json{{"ok", ok}});
}

// Bind: the outside account joins the bearer's account. Refusals carry the bind error codes:
// 0 already bound elsewhere, 2 not signed in, 3 no usable credential.
GatewayReply BindOutside(Service& s, const GatewayRequest& request, const std::string& kind,
                         const std::optional<Json>& credential, bool profileReply) {
  const auto session = s.store.FindSession(request.BearerToken(), s.now);
  if (!session) return Refuse(2, "not signed in");
  if (!credential) return Refuse(3, "the body is no JSON object");
  const auto outside = OutsideAccount(kind, *credential);
  if (!outside) return Refuse(3, "the credential names no account");
  auto& account = *session->account;
  if (auto* owner = s.store.FindBy(outside->first, outside->second); owner && owner != &account) {
    return Refuse(0, "the account is bound to another one");
  }
  account[outside->first] = outside->second;
  if (profileReply) return Ok(Profile(account));
  return Ok(outside->first == "apple" ? Json{{"sub", outside->second}}
                                      : Json{{"openId", outside->second}});
}

// The generic forms carry the kind and the credential text.
std::pair<std::string, std::optional<Json>> KindAndCredential(const GatewayRequest& request,
                                                              const char* kindKey) {
  const auto body = Body(request);
  if (!body) return {"", std::nullopt};
  const auto kind = KindName(body->value(kindKey, Json()));
  const auto credential =
      Json::parse(Text(*body, "credential"), nullptr, /*allow_exceptions=*/false);
  if (!kind || !credential.is_object()) return {kind.value_or(""), std::nullopt};
  return {*kind, credential};
}

// --- The sandbox's own routes.

std::string QueryValue(const std::string& target, const std::string& name) {
  const auto query = target.find('?');
  if (query == std::string::npos) return {};
  std::string_view rest(target);
  rest.remove_prefix(query + 1);
  while (!rest.empty()) {
    const auto end = rest.find('&');
    const auto pair = rest.substr(0, end);
    if (pair.starts_with(name + "=")) return std::string(pair.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

GatewayReply Page(const std::string& text, int status = 200) {
  GatewayReply reply;
  reply.status = status;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = "<!doctype html><title>Quillmarsh</title><p>" + text + "</p>";
  return reply;
}

GatewayReply Confirm(Service& s, const GatewayRequest& request, const std::string& what) {
  const auto entry = s.store.TakeConfirmation(QueryValue(request.target, "token"));
  if (!entry || (*entry)["what"] != what) return Page("This link is not valid any more.", 404);
  auto* account = s.store.Account((*entry)["uid"].get<std::int64_t>());
  if (!account) return Page("The account does not exist any more.", 404);
  if (what == "confirm-email") {
    (*account)["emailValidated"] = true;
    return Page("Your e-mail address is confirmed.");
  }
  (*account)["salt"] = (*entry)["salt"];
  (*account)["passwordDigest"] = (*entry)["passwordDigest"];
  s.store.CloseSessionsOf((*account)["id"].get<std::int64_t>());
  return Page("Your new password is set.");
}

GatewayReply Deactivate(Service& s, const GatewayRequest& request) {
  const auto session = s.store.FindSession(request.BearerToken(), s.now);
  if (!session) return Refuse(10001, "not signed in");
  auto& account = *session->account;
  account["deactivation"] = Json{{"at", s.now}};
  s.store.CloseSessionsOf(account["id"].get<std::int64_t>());
  return Ok(Json{{"deletesAt", s.now + kDeletionSeconds}});
}

// {"id": account id, "seconds": ban length (0 lifts it), "reason", "localizedDetail"}.
GatewayReply Ban(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  if (!body || !(*body)["id"].is_number_integer()) return Refuse(10000, "an account id is needed");
  auto* account = s.store.Account((*body)["id"].get<std::int64_t>());
  if (!account) return Refuse(2, "no such account");
  const auto seconds = body->value("seconds", std::int64_t{0});
  if (seconds <= 0) {
    account->erase("ban");
    return Ok(Json::object());
  }
  Json ban{{"until", s.now + seconds}};
  for (const char* key : {"reason", "localizedDetail"}) {
    if (body->contains(key)) ban[key] = Text(*body, key);
  }
  (*account)["ban"] = std::move(ban);
  return Ok(Json::object());
}

GatewayReply Inbox(Service& s, const GatewayRequest& request) {
  const auto body = Body(request);
  const auto address = body ? Trimmed(Text(*body, "account")) : std::string();
  return Ok(Json{{"messages", s.store.TakeInbox(address)}});
}

}  // namespace

void AddAccountService(Gateway& gateway) {
  auto service = std::make_shared<Service>(gateway);
  const auto handle = [&gateway, service](const std::string& method, const std::string& path,
                                          auto handler) {
    gateway.Handle(method, path, [service, handler](const GatewayRequest& request) {
      std::lock_guard lock(service->store.mutex);
      service->now = service->gateway.NowMilliseconds() / 1000;
      service->store.Purge(service->now, kDeletionSeconds);
      auto reply = handler(*service, request);
      service->store.Save();
      return reply;
    });
  };
  const auto post = [&handle](const std::string& path, auto handler) {
    handle("POST", path, std::move(handler));
  };

  post("/UserAuth/Login", &Login);
  post("/UserAuth/RegisterByPhone", &RegisterByPhone);
  post("/UserAuth/RegisterByEmail", &RegisterByEmail);
  post("/UserAuth/SendVerificationCode", &SendVerificationCode);
  post("/UserAuth/ValidateVerificationCode", &ValidateVerificationCode);
  post("/UserAuth/ResetPasswordByEmail", &ResetPasswordByEmail);
  post("/UserAuth/ResetPasswordByPhone", &ResetPasswordByPhone);
  post("/UserAuth/Password", [](Service& s, const GatewayRequest& request) {
    const auto body = Body(request);
    const auto kind = body ? PasswordKind(body->value("loginType", Json())) : std::nullopt;
    if (!kind) return Refuse(10000, "loginType must be 1, 2 or 3");
    return PasswordLogin(s, *kind, Text(*body, "account"), Text(*body, "password"));
  });
  post("/UserAuth/GooglePlayLogin", &GooglePlayLogin);
  post("/UserAuth/GooglePlay", &GooglePlayLogin);
  post("/UserAuth/CancelDeactivationRequest", &CancelDeactivationRequest);
  post("/UserAuth/GetFusionAuthToken", &GetFusionAuthToken);

  post("/UserProfile/Logout", &Logout);
  post("/UserProfile/GetUserProfile", &GetUserProfile);
  post("/UserProfile/UpdatePasswordAuthInfo", &UpdatePasswordAuthInfo);
  post("/UserProfile/Inspect", [](Service& s, const GatewayRequest& request) {
    auto [kind, credential] = KindAndCredential(request, "inspectType");
    return InspectOutside(s, request, kind, credential);
  });
  post("/UserProfile/Bind", [](Service& s, const GatewayRequest& request) {
    auto [kind, credential] = KindAndCredential(request, "bindType");
    return BindOutside(s, request, kind, credential, /*profileReply=*/true);
  });
  post("/UserProfile/InspectWithGooglePlay", [](Service& s, const GatewayRequest& request) {
    return InspectOutside(s, request, "GooglePlay", Body(request));
  });
  post("/UserProfile/InspectWithAppleId", [](Service& s, const GatewayRequest& request) {
    return InspectOutside(s, request, "Apple", Body(request));
  });
  post("/UserProfile/BindingWithGooglePlay", [](Service& s, const GatewayRequest& request) {
    return BindOutside(s, request, "GooglePlay", Body(request), /*profileReply=*/false);
  });
  post("/UserProfile/BindingWithAppleId", [](Service& s, const GatewayRequest& request) {
    return BindOutside(s, request, "Apple", Body(request), /*profileReply=*/false);
  });

  post("/sandbox/Accounts/Inbox", &Inbox);
  post("/sandbox/Accounts/Deactivate", &Deactivate);
  post("/sandbox/Accounts/Ban", &Ban);
  handle("GET", "/sandbox/Accounts/Confirm", [](Service& s, const GatewayRequest& request) {
    return Confirm(s, request, "confirm-email");
  });
  handle("GET", "/sandbox/Accounts/ConfirmReset", [](Service& s, const GatewayRequest& request) {
    return Confirm(s, request, "reset-password");
  });
}

}  // namespace qm::sandbox
