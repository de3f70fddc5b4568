/*
 * Keeps the store port and the keychain helper in the current runtime, so callers there share
 * them; no port exists until one is installed, and installing another destroys the former.
 */
#include "payments/agents/iap_store_port.h"

#include "platform/base/runtime.h"

namespace ZaraDuz::Agent::Iap {

namespace {
struct InstalledStore {
  std::unique_ptr<IapStorePort> port;
};
}  // namespace

IapStorePort* IapStorePort::Current() {
  return qm::Runtime::Current().Get<InstalledStore>().port.get();
}

void IapStorePort::Install(std::unique_ptr<IapStorePort> port) {
  qm::Runtime::Current().Get<InstalledStore>().port = std::move(port);
}

QuillmarshKeychainHelper& QuillmarshKeychainHelper::Current() {
  return qm::Runtime::Current().Get<QuillmarshKeychainHelper>();
}

}  // namespace ZaraDuz::Agent::Iap
