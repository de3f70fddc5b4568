/*
 * Reads a gateway's JSON refusal through the record's field table, and either throws on bad text
 * or turns the error into false.
 */
#include "accounts/gateway_exception.h"

#include <exception>

#include "platform/json/binder.h"

namespace Quillmarsh::Services::Accounts {

GatewayException GatewayException::FromJson(std::string_view json) {
  qm::json::Options options;
  return qm::json::Read<GatewayException>(json, options);
}

bool GatewayException::TryParse(std::string_view json, std::optional<GatewayException>& result) {
  try {
    result = FromJson(json);
    return true;
  } catch (const std::exception&) {
    // Drops a record that an earlier call may have left in the caller's variable.
    result.reset();
    return false;
  }
}

}  // namespace Quillmarsh::Services::Accounts
