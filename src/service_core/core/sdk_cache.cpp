/*
 * Keeps login details in the shared preferences store, joining each tag to the cache id before
 * access. Single texts are read and written directly, while the account list is loaded once into
 * an optional member and edited there, reaching the store only through a save.
 */
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Core::Libs {

namespace {
constexpr std::string_view kAccountTag = "LastLoginSuccessAccount";
constexpr std::string_view kPasswordTag = "LastLoginSuccessPassword";
constexpr std::string_view kUsedAccountsTag = "UsedAccounts";
}  // namespace

SdkCache::SdkCache(std::string cacheId) : cacheId_(std::move(cacheId)) {}

std::string SdkCache::Key(const std::string& tag) const {
  return tag + "#" + cacheId_;
}

std::string SdkCache::GetString(const std::string& tag) const {
  return GetString(tag, "");
}

std::string SdkCache::GetString(const std::string& tag, const std::string& defaultValue) const {
  return DataHelper::Instance().GetString(Key(tag), defaultValue);
}

void SdkCache::SetString(const std::string& tag, const std::string& value) {
  DataHelper::Instance().SetString(Key(tag), value);
}

void SdkCache::Delete(const std::string& tag) {
  DataHelper::Instance().DeleteKey(Key(tag));
}

std::string SdkCache::LastLoginSuccessAccount() const {
  return GetString(std::string(kAccountTag));
}

void SdkCache::SetLastLoginSuccessAccount(const std::string& account) {
  SetString(std::string(kAccountTag), account);
}

std::string SdkCache::LastLoginSuccessPassword() const {
  return GetString(std::string(kPasswordTag));
}

void SdkCache::ClearLastLoginSuccessPassword() {
  SetString(std::string(kPasswordTag), "");
}

std::vector<std::string>& SdkCache::UsedAccounts() {
  if (!usedAccounts_) {
    usedAccounts_ = GetObject<std::vector<std::string>>(std::string(kUsedAccountsTag));
    // Filling the member even when nothing is stored spares later calls another read and makes the
    // dereference below valid.
    if (!usedAccounts_) {
      usedAccounts_.emplace();
      SaveUsedAccounts();
    }
  }
  return *usedAccounts_;
}

void SdkCache::SetUsedAccounts(std::vector<std::string> accounts) {
  usedAccounts_ = std::move(accounts);
  SaveUsedAccounts();
}

void SdkCache::SaveUsedAccounts() {
  // With no list loaded or set, this writes an empty list over the stored entry, so call
  // UsedAccounts or SetUsedAccounts first.
  SaveObject(std::string(kUsedAccountsTag), usedAccounts_.value_or(std::vector<std::string>{}));
}

void SdkCache::DeleteUsedAccounts() {
  // If a list is in memory, a later SaveUsedAccounts writes it back under the same key.
  Delete(std::string(kUsedAccountsTag));
}

}  // namespace Quillmarsh::Services::Core::Libs
