#pragma once

// The choices of a transport: plain or TLS, and how the server's certificate is checked.
// A plain value; any thread.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace Quillmarsh::RPC {

enum class TransportType : std::int32_t { Http = 0, Https = 1 };
QM_ENUM_NAMES(TransportType, Http, Https)

// `TrustAll` and `Loose` both mean the platform's standard validation (trust store, name,
// dates); no policy turns validation off. `ValidateQuillmarshHosts` adds the pins of the
// company's hosts (see `StrictCertificateCheck`).
enum class CertificateValidationPolicy : std::int32_t {
  TrustAll = 0,
  Loose = 1,
  ValidateQuillmarshHosts = 2,
};
QM_ENUM_NAMES(CertificateValidationPolicy, TrustAll, Loose, ValidateQuillmarshHosts)

}  // namespace Quillmarsh::RPC
