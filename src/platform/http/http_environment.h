#pragma once

// Process-wide HTTP settings, a Runtime slot. The composition root fills it from `Settings`
// ("addressMap", "caFile") before the first client is made; clients made later read it then. The
// process-wide certificate check may be set at any time and applies to every client that has no
// check of its own and does not opt out. Any thread.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http/address_map.h"
#include "platform/http/certificate_check.h"

namespace qm::http {

class HttpEnvironment {
 public:
  HttpEnvironment();

  // Throws `ArgumentError` naming the entry when one is not "host:port".
  void SetAddressMap(const std::map<std::string, std::string>& entries);
  AddressMap GetAddressMap() const;

  // A PEM file of extra trust anchors; empty: none.
  void SetCaFile(std::optional<std::filesystem::path> file);
  std::optional<std::filesystem::path> CaFile() const;

  void SetCertificateCheck(CertificateCheck check);
  // Runs the process-wide check, or answers `info.platformAccepts` when there is none; through
  // state that stays valid after the runtime ended.
  CertificateCheck SharedCheck() const;

 private:
  struct State {
    mutable std::mutex mutex;
    AddressMap addressMap;
    std::optional<std::filesystem::path> caFile;
    CertificateCheck check;
  };
  std::shared_ptr<State> state_;
};

}  // namespace qm::http
