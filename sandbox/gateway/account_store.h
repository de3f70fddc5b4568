#pragma once

// What the gateway's account service keeps: accounts with their salted password digests, open
// sessions, pending verification codes and e-mail confirmations, in one JSON file that is
// replaced whole through a private temporary sibling after every change, so that accounts and
// sessions survive a restart of the host; and, in memory only, the messages that wait in each
// phone's or mailbox's inbox. Tokens and codes are random and are kept only as digests; a
// damaged file is set aside and the store starts empty.
//
// Not thread-safe by itself: the service holds `mutex` around every use.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qm::sandbox {

class AccountStore {
 public:
  using Json = nlohmann::ordered_json;

  struct Session {
    Json* account = nullptr;
    std::string kind;  // the login kind that opened it
    std::int64_t expire = 0;
  };

  explicit AccountStore(std::filesystem::path file);

  std::mutex mutex;

  void Save();

  Json* Account(std::int64_t id);
  // The account whose `key` holds `value`: e-mail addresses ignore letter case, phone numbers
  // blanks and dashes.
  Json* FindBy(const std::string& key, const std::string& value);
  Json& NewAccount(std::int64_t nowSeconds);
  // The account whose pending deletion `token` cancels.
  Json* FindDeactivation(const std::string& token);
  // Drops what has expired: sessions, codes, and accounts whose deletion has been pending for
  // `deletionSeconds`.
  void Purge(std::int64_t nowSeconds, std::int64_t deletionSeconds);

  // A new random token; only its digest is kept.
  std::string OpenSession(const Json& account, const std::string& kind, std::int64_t expire);
  // The live session of `token`; none for an unknown or expired one.
  std::optional<Session> FindSession(const std::optional<std::string>& token,
                                     std::int64_t nowSeconds);
  void CloseSession(const std::string& token);
  void CloseSessionsOf(std::int64_t accountId);

  // Codes are per address and replace each other; each lives `lifetime` seconds and allows a few
  // wrong tries.
  void PutCode(const std::string& address, const std::string& code, std::int64_t expire);
  bool CheckCode(const std::string& address, const std::string& code, std::int64_t nowSeconds);
  // `CheckCode`, and the code is used up when it matches.
  bool TakeCode(const std::string& address, const std::string& code, std::int64_t nowSeconds);

  // A confirmation that a link completes: `what` is "confirm-email" or "reset-password".
  std::string PutConfirmation(const std::string& what, std::int64_t accountId, Json extra);
  std::optional<Json> TakeConfirmation(const std::string& token);

  // The messages an address received and has not read yet; the phone's, so never written to the
  // file.
  void AddToInbox(const std::string& address, const std::string& line);
  std::vector<std::string> TakeInbox(const std::string& address);

  static std::string RandomHex(std::size_t bytes);
  static std::string RandomDigits(std::size_t count);
  static std::string Sha256Hex(const std::string& text);
  static void SetPassword(Json& account, const std::string& password);
  static bool CheckPassword(const Json& account, const std::string& password);
  // The form in which two addresses of `key` compare equal.
  static std::string Normalized(const std::string& key, const std::string& value);

 private:
  void Load();

  std::filesystem::path file_;
  Json data_;
  std::map<std::string, std::vector<std::string>> inbox_;
};

}  // namespace qm::sandbox
