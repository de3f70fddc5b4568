#include "sandbox/gateway/account_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace qm::sandbox {
namespace {

constexpr int kPasswordRounds = 20000;
constexpr int kCodeTries = 5;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

std::string PasswordDigest(const std::string& salt, const std::string& password) {
  unsigned char out[32];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), kPasswordRounds, EVP_sha256(), sizeof out,
                        out) != 1) {
    throw std::runtime_error("account store: PBKDF2 failed");
  }
  return Hex(out, sizeof out);
}

// Codes wait per address in the form in which two spellings of it compare equal.
std::string CodeKey(const std::string& address) {
  return AccountStore::Normalized(address.find('@') == std::string::npos ? "phone" : "email",
                                  address);
}

}  // namespace

AccountStore::AccountStore(std::filesystem::path file) : file_(std::move(file)) {
  Load();
}

std::string AccountStore::RandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
    throw std::runtime_error("account store: no random bytes");
  }
  return Hex(raw.data(), raw.size());
}

std::string AccountStore::RandomDigits(std::size_t count) {
  std::string digits;
  while (digits.size() < count) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) throw std::runtime_error("account store: no random bytes");
    if (byte < 250) digits += static_cast<char>('0' + byte % 10);  // no bias towards low digits
  }
  return digits;
}

std::string AccountStore::Sha256Hex(const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), out, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("account store: SHA-256 failed");
  }
  return Hex(out, length);
}

void AccountStore::SetPassword(Json& account, const std::string& password) {
  account["salt"] = RandomHex(16);
  account["passwordDigest"] = PasswordDigest(account["salt"].get<std::string>(), password);
}

bool AccountStore::CheckPassword(const Json& account, const std::string& password) {
  if (!account.contains("salt") || !account.contains("passwordDigest")) return false;
  const auto expected = account["passwordDigest"].get<std::string>();
  const auto actual = PasswordDigest(account["salt"].get<std::string>(), password);
  return expected.size() == actual.size() &&
         CRYPTO_memcmp(expected.data(), actual.data(), actual.size()) == 0;
}

std::string AccountStore::Normalized(const std::string& key, const std::string& value) {
  std::string out;
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (key == "phone" && (std::isspace(u) || c == '-')) continue;
    out += key == "email" ? static_cast<char>(std::tolower(u)) : c;
  }
  return out;
}

void AccountStore::Load() {
  std::ifstream in(file_, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    data_ = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!data_.is_object()) {
      std::error_code ignored;
      std::filesystem::rename(file_, file_.string() + ".damaged", ignored);
    }
  }
  if (!data_.is_object()) data_ = Json::object();
  for (const char* list : {"accounts"}) {
    if (!data_[list].is_array()) data_[list] = Json::array();
  }
  for (const char* map : {"sessions", "codes", "confirmations"}) {
    if (!data_[map].is_object()) data_[map] = Json::object();
  }
  if (!data_["nextId"].is_number_integer()) data_["nextId"] = 10001;
}

void AccountStore::Save() {
  std::filesystem::create_directories(file_.parent_path());
  const auto temp = file_.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    std::filesystem::permissions(
        temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    out << data_.dump(2);
    if (!out.flush()) throw std::runtime_error("account store: cannot write " + temp);
  }
  std::filesystem::rename(temp, file_);
}

AccountStore::Json* AccountStore::Account(std::int64_t id) {
  for (auto& account : data_["accounts"]) {
    if (account["id"] == id) return &account;
  }
  return nullptr;
}

AccountStore::Json* AccountStore::FindBy(const std::string& key, const std::string& value) {
  if (value.empty()) return nullptr;
  const auto wanted = Normalized(key, value);
  for (auto& account : data_["accounts"]) {
    if (account.contains(key) && account[key].is_string() &&
        Normalized(key, account[key].get<std::string>()) == wanted) {
      return &account;
    }
  }
  return nullptr;
}

AccountStore::Json& AccountStore::NewAccount(std::int64_t nowSeconds) {
  const auto id = data_["nextId"].get<std::int64_t>();
  data_["nextId"] = id + 1;
  data_["accounts"].push_back(Json{{"id", id}, {"createdAt", nowSeconds}});
  return data_["accounts"].back();
}

AccountStore::Json* AccountStore::FindDeactivation(const std::string& token) {
  if (token.empty()) return nullptr;
  const auto digest = Sha256Hex(token);
  for (auto& account : data_["accounts"]) {
    if (account.contains("deactivation") && account["deactivation"].value("digest", "") == digest) {
      return &account;
    }
  }
  return nullptr;
}

void AccountStore::Purge(std::int64_t nowSeconds, std::int64_t deletionSeconds) {
  auto& accounts = data_["accounts"];
  for (auto it = accounts.begin(); it != accounts.end();) {
    const bool deleted =
        it->contains("deactivation") &&
        (*it)["deactivation"]["at"].get<std::int64_t>() + deletionSeconds <= nowSeconds;
    if (deleted) CloseSessionsOf((*it)["id"].get<std::int64_t>());
    it = deleted ? accounts.erase(it) : std::next(it);
  }
  for (const char* map : {"sessions", "codes"}) {
    auto& entries = data_[map];
    for (auto it = entries.begin(); it != entries.end();) {
      it = it.value()["expire"].get<std::int64_t>() <= nowSeconds ? entries.erase(it)
                                                                  : std::next(it);
    }
  }
}

std::string AccountStore::OpenSession(const Json& account, const std::string& kind,
                                      std::int64_t expire) {
  const auto token = RandomHex(24);
  data_["sessions"][Sha256Hex(token)] =
      Json{{"uid", account["id"]}, {"kind", kind}, {"expire", expire}};
  return token;
}

std::optional<AccountStore::Session> AccountStore::FindSession(
    const std::optional<std::string>& token, std::int64_t nowSeconds) {
  if (!token || token->empty()) return std::nullopt;
  auto& sessions = data_["sessions"];
  const auto key = Sha256Hex(*token);
  if (!sessions.contains(key)) return std::nullopt;
  const auto& entry = sessions[key];
  if (entry["expire"].get<std::int64_t>() <= nowSeconds) return std::nullopt;
  auto* account = Account(entry["uid"].get<std::int64_t>());
  if (!account) return std::nullopt;
  return Session{account, entry["kind"].get<std::string>(), entry["expire"].get<std::int64_t>()};
}

void AccountStore::CloseSession(const std::string& token) {
  data_["sessions"].erase(Sha256Hex(token));
}

void AccountStore::CloseSessionsOf(std::int64_t accountId) {
  auto& sessions = data_["sessions"];
  for (auto it = sessions.begin(); it != sessions.end();) {
    it = it.value()["uid"] == accountId ? sessions.erase(it) : std::next(it);
  }
}

void AccountStore::PutCode(const std::string& address, const std::string& code,
                           std::int64_t expire) {
  data_["codes"][CodeKey(address)] =
      Json{{"digest", Sha256Hex(code)}, {"expire", expire}, {"tries", 0}};
}

bool AccountStore::CheckCode(const std::string& address, const std::string& code,
                             std::int64_t nowSeconds) {
  auto& codes = data_["codes"];
  const auto key = CodeKey(address);
  if (code.empty() || !codes.contains(key)) return false;
  auto& entry = codes[key];
  if (entry["expire"].get<std::int64_t>() <= nowSeconds) {
    codes.erase(key);
    return false;
  }
  if (entry["digest"] == Sha256Hex(code)) return true;
  entry["tries"] = entry["tries"].get<int>() + 1;
  if (entry["tries"].get<int>() >= kCodeTries) codes.erase(key);
  return false;
}

bool AccountStore::TakeCode(const std::string& address, const std::string& code,
                            std::int64_t nowSeconds) {
  if (!CheckCode(address, code, nowSeconds)) return false;
  data_["codes"].erase(CodeKey(address));
  return true;
}

std::string AccountStore::PutConfirmation(const std::string& what, std::int64_t accountId,
                                          Json extra) {
  const auto token = RandomHex(16);
  extra["what"] = what;
  extra["uid"] = accountId;
  data_["confirmations"][Sha256Hex(token)] = std::move(extra);
  return token;
}

std::optional<AccountStore::Json> AccountStore::TakeConfirmation(const std::string& token) {
  auto& confirmations = data_["confirmations"];
  const auto key = Sha256Hex(token);
  if (token.empty() || !confirmations.contains(key)) return std::nullopt;
  auto entry = confirmations[key];
  confirmations.erase(key);
  return entry;
}

void AccountStore::AddToInbox(const std::string& address, const std::string& line) {
  inbox_[address].push_back(line);
}

std::vector<std::string> AccountStore::TakeInbox(const std::string& address) {
  const auto found = inbox_.find(address);
  if (found == inbox_.end()) return {};
  auto messages = std::move(found->second);
  inbox_.erase(found);
  return messages;
}

}  // namespace qm::sandbox
