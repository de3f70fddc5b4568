/*
 * Holds the process-wide settings in one block behind a mutex: setters replace a field, getters
 * return a copy. The check that SharedCheck hands out shares the block and reads the hook anew at
 * each call, so a later change reaches it.
 */
#include "platform/http/http_environment.h"

namespace qm::http {

HttpEnvironment::HttpEnvironment() : state_(std::make_shared<State>()) {}

void HttpEnvironment::SetAddressMap(const std::map<std::string, std::string>& entries) {
  // Built before the lock is taken, so a refused entry leaves the map in force untouched.
  AddressMap map(entries);
  std::lock_guard lock(state_->mutex);
  state_->addressMap = std::move(map);
}

AddressMap HttpEnvironment::GetAddressMap() const {
  std::lock_guard lock(state_->mutex);
  return state_->addressMap;
}

void HttpEnvironment::SetCaFile(std::optional<std::filesystem::path> file) {
  std::lock_guard lock(state_->mutex);
  state_->caFile = std::move(file);
}

std::optional<std::filesystem::path> HttpEnvironment::CaFile() const {
  std::lock_guard lock(state_->mutex);
  return state_->caFile;
}

void HttpEnvironment::SetCertificateCheck(CertificateCheck check) {
  std::lock_guard lock(state_->mutex);
  state_->check = std::move(check);
}

CertificateCheck HttpEnvironment::SharedCheck() const {
  return [state = state_](const CertificateCheckInfo& info) {
    CertificateCheck check;
    {
      std::lock_guard lock(state->mutex);
      // Copied so that the hook runs unlocked: one that sets a new check would otherwise lock this
      // mutex twice.
      check = state->check;
    }
    return check ? check(info) : info.platformAccepts;
  };
}

}  // namespace qm::http
