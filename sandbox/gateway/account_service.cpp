// The account service of the sandbox gateway: guest, channel and password logins, registration
// by phone or e-mail with verification codes, password reset, sessions by bearer token, profile
// changes, binding of outside accounts, deactivation and its cancellation. Accounts and sessions
// are kept in "accounts.json" in the gateway's folder, so they survive a restart of the host when
// the host gives the gateway a folder of its own. Passwords are kept as salted SHA-256 digests.
//
// A verification code is not logged: it waits in the addressee's inbox, which the sandbox shows
// as a phone shows a message (POST /sandbox/Accounts/Inbox {"account": ...} lists and empties it).

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

using Json = nlohmann::ordered_json;

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
    throw std::runtime_error("account service: no random bytes");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (auto b : raw) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string Digest(const std::string& salt, const std::string& password) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const std::string input = salt + ":" + password;
  EVP_Digest(input.data(), input.size(), out, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[out[i] >> 4];
    text += kHex[out[i] & 15];
  }
  return text;
}

std::string SixDigits() {
  unsigned char raw[4];
  RAND_bytes(raw, sizeof raw);
  const unsigned value = (raw[0] << 24 | raw[1] << 16 | raw[2] << 8 | raw[3]) % 1000000u;
  char text[8];
  std::snprintf(text, sizeof text, "%06u", value);
  return text;
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The whole store, read at start and written after every change.
class AccountStore {
 public:
  explicit AccountStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

  std::mutex mutex;
  Json data;

  void Save() {
    const auto temp = file_.string() + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << data.dump(2);
    }
    std::filesystem::permissions(
        temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::rename(temp, file_);
  }

  Json* Account(std::int64_t id) {
    for (auto& account : data["accounts"]) {
      if (account["id"] == id) return &account;
    }
    return nullptr;
  }
  Json* FindBy(const std::string& key, const std::string& value) {
    for (auto& account : data["accounts"]) {
      if (account.contains(key) && account[key].is_string() && account[key] == value) {
        return &account;
      }
    }
    return nullptr;
  }
  Json& NewAccount() {
    const std::int64_t id = data["nextId"].get<std::int64_t>();
    data["nextId"] = id + 1;
    data["accounts"].push_back(Json{{"id", id}, {"createdAt", NowSeconds()}});
    return data["accounts"].back();
  }
  std::string OpenSession(std::int64_t id) {
    const auto token = RandomHex(24);
    data["sessions"][token] = id;
    return token;
  }
  Json* BySession(const std::optional<std::string>& token) {
    if (!token || !data["sessions"].contains(*token)) return nullptr;
    return Account(data["sessions"][*token].get<std::int64_t>());
  }

 private:
  void Load() {
    std::ifstream in(file_, std::ios::binary);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      data = Json::parse(text.str(), nullptr, false);
    }
    if (!data.is_object()) data = Json::object();
    if (!data.contains("accounts")) data["accounts"] = Json::array();
    if (!data.contains("sessions")) data["sessions"] = Json::object();
    if (!data.contains("codes")) data["codes"] = Json::object();
    if (!data.contains("inbox")) data["inbox"] = Json::object();
    if (!data.contains("nextId")) data["nextId"] = 10001;
  }

  std::filesystem::path file_;
};

Json Profile(const Json& account) {
  Json user{{"id", account["id"]}, {"createdAt", account["createdAt"]}};
  for (const char* key : {"email", "phone"}) {
    if (account.contains(key)) user[key] = account[key];
  }
  user["isEmailValidated"] = account.contains("email");
  if (account.contains("googlePlay")) user["googlePlay"] = Json{{"openId", account["googlePlay"]}};
  if (account.contains("apple")) user["apple"] = Json{{"sub", account["apple"]}};
  return user;
}

Json Reply(const Json& account, const std::string& token, bool isNew) {
  Json reply{
      {"session",
       {{"uid", account["id"]}, {"token", token}, {"expire", NowSeconds() + 30 * 24 * 3600}}},
      {"user", Profile(account)},
      {"player", {{"id", account["id"].get<std::int64_t>() + 500000}, {"betaAccess", false}}},
      {"isNewUser", isNew}};
  if (account.contains("native")) reply["nativeUser"] = account["native"];
  return reply;
}

std::optional<Json> Body(const GatewayRequest& request) {
  auto body = Json::parse(request.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

std::string Text(const Json& body, const char* key) {
  return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : "";
}

bool CheckPassword(const Json& account, const std::string& password) {
  return account.contains("salt") &&
         account["passwordDigest"] == Digest(account["salt"].get<std::string>(), password);
}

void SetPassword(Json& account, const std::string& password) {
  account["salt"] = RandomHex(8);
  account["passwordDigest"] = Digest(account["salt"].get<std::string>(), password);
}

// A refusal in the account service's form: the error code, its text, and details.
GatewayReply Refuse(int code, const std::string& message, Json details = Json::object()) {
  Json body{{"error", code}, {"msg", message}};
  if (!details.empty()) body["errordetails"] = std::move(details);
  return GatewayReply::Json(body.dump(), code == 10001 ? 401 : 400);
}

bool TakeCode(AccountStore& store, const std::string& account, const std::string& code) {
  auto& codes = store.data["codes"];
  if (code.empty() || !codes.contains(account) || codes[account] != code) return false;
  codes.erase(account);
  return true;
}

}  // namespace

void AddAccountService(Gateway& gateway) {
  auto store = std::make_shared<AccountStore>(gateway.CaFile().parent_path() / "accounts.json");
  auto handle = [&gateway, store](const std::string& path, auto handler) {
    gateway.Handle("POST", path, [store, handler](const GatewayRequest& request) {
      std::lock_guard lock(store->mutex);
      return handler(*store, request);
    });
  };

  handle("/UserAuth/Login", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    if (!body || !body->contains("loginType")) return Refuse(10000, "invalid argument");
    const std::string type = (*body)["loginType"].is_string() ? (*body)["loginType"] : "";
    if (type == "Email" || type == "Phone" || type == "AccountName") {
      const auto account = Text(*body, "account");
      auto* found = s.FindBy(account.find('@') != std::string::npos ? "email" : "phone", account);
      if (!found) return Refuse(2, "account not found");
      if (!CheckPassword(*found, Text(*body, "password"))) return Refuse(10001, "wrong password");
      if (found->contains("deactivation")) {
        return Refuse(10018, "account deactivating",
                      {{"cancelDeactivationToken", (*found)["deactivation"]}});
      }
      const auto token = s.OpenSession((*found)["id"]);
      s.Save();
      return GatewayReply::Json(Reply(*found, token, false).dump());
    }
    const auto credential = Json::parse(Text(*body, "credential"), nullptr, false);
    if (!credential.is_object()) return Refuse(10000, "invalid credential");
    bool isNew = false;
    Json* account = nullptr;
    if (type == "Guest") {
      const auto guestId = Text(credential, "guestId");
      if (!guestId.empty()) account = s.FindBy("guestId", guestId);
      if (!account) {
        account = &s.NewAccount();
        (*account)["guestId"] = "guest-" + RandomHex(6);
        isNew = true;
      }
      (*account)["native"] = Json{{"type", "Guest"}, {"id", (*account)["guestId"]}};
    } else {
      // A channel's credential names its user; the channel agent stand-in vouches for it.
      auto uid = Text(credential, "uid");
      if (uid.empty()) uid = Text(credential, "UserId");
      if (uid.empty()) return Refuse(10001, "the channel did not vouch for a user");
      const auto key = type + ":" + uid;
      account = s.FindBy("channelKey", key);
      if (!account) {
        account = &s.NewAccount();
        (*account)["channelKey"] = key;
        isNew = true;
      }
      (*account)["native"] = Json{{"type", type}, {"id", uid}, {"name", Text(credential, "name")}};
    }
    if (account->contains("banned")) {
      return Refuse(
          10004, "banned",
          {{"timeLeft", "3600"}, {"uid", std::to_string((*account)["id"].get<std::int64_t>())}});
    }
    const auto token = s.OpenSession((*account)["id"]);
    s.Save();
    return GatewayReply::Json(Reply(*account, token, isNew).dump());
  });

  handle("/UserAuth/SendVerificationCode", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    const auto account = body ? Text(*body, "account") : "";
    if (account.empty()) return Refuse(1, "invalid argument");
    const auto code = SixDigits();
    s.data["codes"][account] = code;
    s.data["inbox"][account].push_back("Quillmarsh verification code: " + code);
    s.Save();
    return GatewayReply::Json("{}");
  });

  handle("/UserAuth/ValidateVerificationCode", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    if (!body) return Refuse(1, "invalid argument");
    const auto account = Text(*body, "account");
    const auto& codes = s.data["codes"];
    if (!codes.contains(account) || codes[account] != Text(*body, "code")) {
      return Refuse(1, "code not valid");
    }
    return GatewayReply::Json("{}");
  });

  handle("/UserAuth/RegisterByPhone", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    if (!body) return Refuse(2, "invalid argument");
    const auto phone = Text(*body, "phone");
    if (s.FindBy("phone", phone)) return Refuse(1, "already exists");
    if (!TakeCode(s, phone, Text(*body, "verification_code"))) return Refuse(2, "code not valid");
    auto& account = s.NewAccount();
    account["phone"] = phone;
    SetPassword(account, Text(*body, "password"));
    const auto token = s.OpenSession(account["id"]);
    s.Save();
    return GatewayReply::Json(Reply(account, token, true).dump());
  });

  handle("/UserAuth/RegisterByEmail", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    if (!body) return Refuse(2, "invalid argument");
    const auto email = Text(*body, "email");
    if (email.empty()) return Refuse(2, "invalid argument");
    if (s.FindBy("email", email)) return Refuse(1, "already exists");
    auto& account = s.NewAccount();
    account["email"] = email;
    SetPassword(account, Text(*body, "password"));
    s.data["inbox"][email].push_back("Welcome to Quillmarsh: your account is ready.");
    s.Save();
    return GatewayReply::Json("{}");
  });

  const auto reset = [](const char* key, bool needsCode) {
    return [key, needsCode](AccountStore& s, const GatewayRequest& request) {
      const auto body = Body(request);
      if (!body) return Refuse(2, "invalid argument");
      const auto address = Text(*body, key);
      auto* account = s.FindBy(key, address);
      if (!account) return Refuse(1, "account not found");
      if (needsCode && !TakeCode(s, address, Text(*body, "code")))
        return Refuse(3, "code not valid");
      SetPassword(*account, Text(*body, "password"));
      s.Save();
      return GatewayReply::Json("{}");
    };
  };
  handle("/UserAuth/ResetPasswordByEmail", reset("email", false));
  handle("/UserAuth/ResetPasswordByPhone", reset("phone", true));

  handle("/UserAuth/Password", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    if (!body) return Refuse(10000, "invalid argument");
    const auto account = Text(*body, "account");
    auto* found = s.FindBy(account.find('@') != std::string::npos ? "email" : "phone", account);
    if (!found) return Refuse(2, "account not found");
    if (!CheckPassword(*found, Text(*body, "password"))) return Refuse(10001, "wrong password");
    const auto token = s.OpenSession((*found)["id"]);
    s.Save();
    return GatewayReply::Json(Reply(*found, token, false).dump());
  });

  const auto googleLogin = [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    const auto uid = body ? Text(*body, "uid") : "";
    if (uid.empty()) return Refuse(10001, "no Google account");
    auto* account = s.FindBy("googlePlay", uid);
    bool isNew = false;
    if (!account) {
      account = &s.NewAccount();
      (*account)["googlePlay"] = uid;
      isNew = true;
    }
    const auto token = s.OpenSession((*account)["id"]);
    s.Save();
    return GatewayReply::Json(Reply(*account, token, isNew).dump());
  };
  handle("/UserAuth/GooglePlayLogin", googleLogin);
  handle("/UserAuth/GooglePlay", googleLogin);

  handle("/UserAuth/CancelDeactivationRequest", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    const auto token = body ? Text(*body, "deactivationToken") : "";
    auto* account = token.empty() ? nullptr : s.FindBy("deactivation", token);
    if (!account) return Refuse(10000, "no such deactivation");
    account->erase("deactivation");
    s.Save();
    return GatewayReply::Json("{}");
  });

  handle("/UserAuth/GetFusionAuthToken", [](AccountStore&, const GatewayRequest& request) {
    const auto body = Body(request);
    if (!body || Text(*body, "platform").empty()) return Refuse(10000, "platform missing");
    return GatewayReply::Json(Json{
        {"statusCode", 200}, {"body", {{"code", "0"}, {"success", true}, {"model", RandomHex(16)}}}}
                                  .dump());
  });

  handle("/UserProfile/Logout", [](AccountStore& s, const GatewayRequest& request) {
    const auto token = request.BearerToken();
    if (!s.BySession(token)) return Refuse(10001, "not signed in");
    s.data["sessions"].erase(*token);
    s.Save();
    return GatewayReply::Json("{}");
  });

  handle("/UserProfile/GetUserProfile", [](AccountStore& s, const GatewayRequest& request) {
    auto* account = s.BySession(request.BearerToken());
    if (!account) return Refuse(10001, "not signed in");
    if (account->contains("banned")) {
      return Refuse(
          10004, "banned",
          {{"timeLeft", "3600"}, {"uid", std::to_string((*account)["id"].get<std::int64_t>())}});
    }
    return GatewayReply::Json(Reply(*account, *request.BearerToken(), false).dump());
  });

  handle("/UserProfile/UpdatePasswordAuthInfo", [](AccountStore& s, const GatewayRequest& request) {
    auto* account = s.BySession(request.BearerToken());
    if (!account) return Refuse(10001, "not signed in");
    const auto body = Body(request);
    if (!body || !(*body)["updateInput"].is_object() || !(*body)["doubleCheck"].is_object()) {
      return Refuse(1, "invalid argument");
    }
    const auto& update = (*body)["updateInput"];
    const auto& check = (*body)["doubleCheck"];
    if (account->contains("salt") && !CheckPassword(*account, Text(check, "password"))) {
      return Refuse(5, "password not correct");
    }
    for (const char* key : {"phone", "email"}) {
      const auto value = Text(update, key);
      if (value.empty()) continue;
      if (auto* other = s.FindBy(key, value); other && other != account) {
        return Refuse(7, "already taken");
      }
      if (!TakeCode(s, value, Text(check, "verificationCode"))) return Refuse(4, "code not valid");
      (*account)[key] = value;
    }
    if (!Text(update, "password").empty()) SetPassword(*account, Text(update, "password"));
    s.Save();
    return GatewayReply::Json(Reply(*account, *request.BearerToken(), false).dump());
  });

  const auto inspect = [](const char* key, const char* idKey) {
    return [key, idKey](AccountStore& s, const GatewayRequest& request) {
      if (!s.BySession(request.BearerToken())) return Refuse(10001, "not signed in");
      const auto body = Body(request);
      const auto id = body ? Text(*body, idKey) : "";
      return GatewayReply::Json(Json{{"ok", !id.empty() && !s.FindBy(key, id)}}.dump());
    };
  };
  handle("/UserProfile/InspectWithGooglePlay", inspect("googlePlay", "uid"));
  handle("/UserProfile/InspectWithAppleId", inspect("apple", "identityToken"));
  handle("/UserProfile/Inspect", [](AccountStore& s, const GatewayRequest& request) {
    if (!s.BySession(request.BearerToken())) return Refuse(10001, "not signed in");
    const auto body = Body(request);
    return GatewayReply::Json(Json{{"ok", body && !Text(*body, "credential").empty()}}.dump());
  });

  const auto bind = [](const char* key, const char* idKey, const char* replyKey) {
    return [key, idKey, replyKey](AccountStore& s, const GatewayRequest& request) {
      auto* account = s.BySession(request.BearerToken());
      if (!account) return Refuse(10001, "not signed in");
      const auto body = Body(request);
      const auto id = body ? Text(*body, idKey) : "";
      if (id.empty()) return Refuse(3, "invalid argument");
      if (auto* other = s.FindBy(key, id); other && other != account) {
        return Refuse(0, "already bound to another account");
      }
      (*account)[key] = id;
      s.Save();
      return GatewayReply::Json(Json{{replyKey, id}}.dump());
    };
  };
  handle("/UserProfile/BindingWithGooglePlay", bind("googlePlay", "uid", "openId"));
  handle("/UserProfile/BindingWithAppleId", bind("apple", "identityToken", "sub"));
  handle("/UserProfile/Bind", [](AccountStore& s, const GatewayRequest& request) {
    auto* account = s.BySession(request.BearerToken());
    if (!account) return Refuse(10001, "not signed in");
    return GatewayReply::Json(Profile(*account).dump());
  });

  // The sandbox's own routes: a phone's or mailbox's messages, and an account deletion request.
  handle("/sandbox/Accounts/Inbox", [](AccountStore& s, const GatewayRequest& request) {
    const auto body = Body(request);
    const auto account = body ? Text(*body, "account") : "";
    Json messages = s.data["inbox"].contains(account) ? s.data["inbox"][account] : Json::array();
    s.data["inbox"].erase(account);
    s.Save();
    return GatewayReply::Json(Json{{"messages", messages}}.dump());
  });
  handle("/sandbox/Accounts/Deactivate", [](AccountStore& s, const GatewayRequest& request) {
    auto* account = s.BySession(request.BearerToken());
    if (!account) return Refuse(10001, "not signed in");
    (*account)["deactivation"] = RandomHex(12);
    for (auto it = s.data["sessions"].begin(); it != s.data["sessions"].end();) {
      it = it.value() == (*account)["id"] ? s.data["sessions"].erase(it) : std::next(it);
    }
    s.Save();
    return GatewayReply::Json("{}");
  });
}

}  // namespace qm::sandbox
