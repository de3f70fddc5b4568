#pragma once

// The services of the sandbox gateway, one file each. Each registers its routes on the gateway and
// keeps its own small state in the handlers it registers. Their replies are written here by hand,
// not through the client's records. Handlers run on the gateway's server threads.

namespace qm::sandbox {

class Gateway;

// Every service below.
void AddGatewayServices(Gateway& gateway);

void AddTimeService(Gateway& gateway);          // GET /Time/UtcNow
void AddAnnouncementService(Gateway& gateway);  // GET /Announcement/Announcements
// GET and POST /Configurator/Configurations; with a package folder, the hot-fix packages in it
// are described under "Hotfix" and served from GET /cdn/<versionCode>/<name>.zip
void AddConfiguratorService(Gateway& gateway);
// POST /v1/GiftCode/Exchange; GET and POST /v1/Schedule/RefreshStockInfo
void AddGiftCodeService(Gateway& gateway);
void AddAgreementService(Gateway& gateway);  // GET and POST /Agreement/Agreements
// POST /Questionnaire/GetByUrl and /Questionnaire/AnswerStatus; the sandbox's answer page
void AddQuestionnaireService(Gateway& gateway);
void AddAccessTokenService(Gateway& gateway);  // GET /AccessToken/Get, PUT /AccessToken/Refresh
// POST /v1/Pay/*: the catalogue and orders with their states; POST /sandbox/Pay/Complete
void AddPaymentService(Gateway& gateway);
// POST /UserAuth/* and /UserProfile/*: accounts, sessions and codes, kept in the gateway's data
// folder; codes and links go to `Options::showMessage` and to /sandbox/Accounts/Inbox
void AddAccountService(Gateway& gateway);
// POST /Mail/*: each player's mailbox, with read, claim, delete and tag states
void AddMailService(Gateway& gateway);
// POST /Idcheck/*: identities per player, play time, spending, heartbeats and logins
void AddIdentityCheckService(Gateway& gateway);
// GET /game/RealNameVacation/VacationAndWorkdayConfig.data, revalidated by "If-None-Match"
void AddHolidayCalendarService(Gateway& gateway);

}  // namespace qm::sandbox
