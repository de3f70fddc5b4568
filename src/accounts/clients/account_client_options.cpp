#include "accounts/clients/account_client_options.h"

#include "platform/base/console.h"
#include "platform/http/http_message.h"
#include "service_core/core/json_converters.h"

namespace Quillmarsh::Services::UserAuthService {

Clients::ClientOptions AccountClientOptions() {
  Clients::ClientOptions options;
  options.updateJsonSerializerSettings = [](qm::json::Options& settings) {
    Core::LongToStringConverter::AddTo(settings);
  };
  options.processResponse = [](qm::http::HttpClient&, const qm::http::HttpResponse& response) {
    // Both clients log under the same name.
    qm::Log::Info("[UserAuthClient] received response: " +
                  qm::http::StatusName(response.statusCode));
  };
  options.whenOffline = Clients::Offline::Refuse;
  options.wrap = Clients::WrapScope::SendAndBody;
  options.acceptOnVoidOperations = true;
  return options;
}

}  // namespace Quillmarsh::Services::UserAuthService
