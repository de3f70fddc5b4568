#pragma once

// The per-game cache: small values in the preferences store under "<tag>#<game id>", so that
// several games on one device keep their own entries. The service core makes one per process.
//
// Reads and writes go to the store on the calling thread. The used-account list is kept in memory
// once loaded and is read and changed on the main thread.

#include <optional>
#include <string>
#include <vector>

#include "service_core/core/data_helper.h"

namespace Quillmarsh::Services::Core::Libs {

class SdkCache {
 public:
  explicit SdkCache(std::string cacheId);

  const std::string& CacheId() const { return cacheId_; }

  // `tag` + "#" + CacheId, unescaped.
  std::string Key(const std::string& tag) const;

  std::string GetString(const std::string& tag) const;
  std::string GetString(const std::string& tag, const std::string& defaultValue) const;
  void SetString(const std::string& tag, const std::string& value);
  void Delete(const std::string& tag);

  // Indented JSON; absent when missing or empty.
  template <class T>
  void SaveObject(const std::string& tag, const T& value) {
    DataHelper::Instance().SetObject(Key(tag), value);
  }
  template <class T>
  std::optional<T> GetObject(const std::string& tag) const {
    return DataHelper::Instance().GetObject<T>(Key(tag));
  }

  std::string LastLoginSuccessAccount() const;
  void SetLastLoginSuccessAccount(const std::string& account);
  // What an earlier installation stored; the SDK itself never stores a password here.
  std::string LastLoginSuccessPassword() const;
  void ClearLastLoginSuccessPassword();

  // The loaded list itself, for changing in place and then `SaveUsedAccounts`. The first read on
  // a device without an entry stores an empty list at once.
  std::vector<std::string>& UsedAccounts();
  void SetUsedAccounts(std::vector<std::string> accounts);
  void SaveUsedAccounts();
  // Deletes the stored entry; a list already loaded stays in memory.
  void DeleteUsedAccounts();

 private:
  std::string cacheId_;
  std::optional<std::vector<std::string>> usedAccounts_;
};

}  // namespace Quillmarsh::Services::Core::Libs
