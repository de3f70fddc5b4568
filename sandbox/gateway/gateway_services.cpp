#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {

void AddGatewayServices(Gateway& gateway) {
  AddTimeService(gateway);
  AddAnnouncementService(gateway);
  AddConfiguratorService(gateway);
  AddGiftCodeService(gateway);
  AddAgreementService(gateway);
  AddQuestionnaireService(gateway);
  AddAccessTokenService(gateway);
  AddPaymentService(gateway);
  AddAccountService(gateway);
  AddMailService(gateway);
  AddIdentityCheckService(gateway);
  AddHolidayCalendarService(gateway);
}

}  // namespace qm::sandbox
