// The app's account-service clients against the sandbox's account service, end to end over TLS:
// what the records write is what the service reads, and back.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "accounts/clients/user_auth_client.h"
#include "accounts/clients/user_profile_client.h"
#include "platform/http/http_client.h"
#include "sandbox/gateway/gateway.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::UserAuthService {
namespace {

using Exception = Clients::ApiException<Clients::ErrorResponse>;

template <class T>
std::shared_ptr<const Exception> ApiFailureOf(qm::Task<T> task) {
  try {
    task.Get();
  } catch (const Exception& e) {
    return std::make_shared<Exception>(e);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failed with another exception: " << e.what();
    return nullptr;
  }
  ADD_FAILURE() << "the call succeeded";
  return nullptr;
}

TEST(AccountClientsLoginTest, GuestAndPhoneAccountsSignInRenewAndLogOutThroughTheClients) {
  struct Shown {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  auto shown = std::make_shared<Shown>();
  qm::testing::TempFolder data;
  qm::sandbox::Gateway::Options options;
  options.dataFolder = data.Path();
  options.showMessage = [shown](const std::string& line) {
    std::lock_guard lock(shown->mutex);
    shown->lines.push_back(line);
  };
  auto gateway = qm::sandbox::Gateway::Start(std::move(options));
  {
    qm::testing::TestRuntime runtime;
    auto client = gateway->ClientOptions();
    auto http = qm::http::HttpClient::Create(std::move(client));
    auto auth = std::make_shared<UserAuthClient>("", http);
    auto profile = std::make_shared<UserProfileClient>("", http);

    LoginArgs guest;
    guest.LoginType = UniversalSdkType::Guest;
    guest.Credential = R"({"UniqueId":"dev1","guestId":""})";
    const auto signedIn = auth->LoginAsync(guest).Get();
    ASSERT_TRUE(signedIn.Session && signedIn.Session->Token && signedIn.User);
    EXPECT_EQ(signedIn.Session->Uid, signedIn.User->Id);  // read from decimal text
    EXPECT_TRUE(signedIn.IsNewUser);
    ASSERT_TRUE(signedIn.NativeUser && signedIn.NativeUser->Id);
    EXPECT_EQ(signedIn.NativeUser->Type, UniversalSdkType::Guest);

    http->SetDefaultHeader("Authorization", "Bearer " + *signedIn.Session->Token);
    GetUserProfileWhereInput kinds;
    kinds.GrantTypes = {UniversalSdkType::Guest, UniversalSdkType::Email, UniversalSdkType::Phone};
    const auto renewed = profile->GetUserProfileAsync(kinds).Get();
    EXPECT_EQ(renewed.User->Id, signedIn.User->Id);
    profile->LogoutAsync().Get();
    const auto refused = ApiFailureOf(profile->GetUserProfileAsync(kinds));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->StatusCode(), 401);
    EXPECT_EQ(refused->Result().Error, 10001);
    http->RemoveDefaultHeader("Authorization");

    // A phone account: the code arrives as the phone shows it, then sign-up and password login.
    SendVerificationCodeArgs send;
    send.Type = VerificationKind::Phone;
    send.Account = "+86 13800000000";
    auth->SendVerificationCodeAsync(send).Get();
    std::string code;
    {
      std::lock_guard lock(shown->mutex);
      ASSERT_EQ(shown->lines.size(), 1u);
      const std::string prefix = "[phone] code for +86 13800000000: ";
      ASSERT_TRUE(shown->lines[0].starts_with(prefix)) << shown->lines[0];
      code = shown->lines[0].substr(prefix.size());
    }
    RegisterByPhoneArgs registration;
    registration.Phone = "+86 13800000000";
    registration.Password = "pw";
    registration.Verification_code = code;
    EXPECT_TRUE(auth->RegisterByPhoneAsync(registration).Get().IsNewUser);

    LoginArgs password;
    password.LoginType = UniversalSdkType::Phone;
    password.Account = "+86 13800000000";
    password.Password = "wrong";
    const auto wrong = ApiFailureOf(auth->LoginAsync(password));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->Result().Error, 10001);
    password.Password = "pw";
    const auto phone = auth->LoginAsync(password).Get();
    EXPECT_EQ(phone.User->Phone, "+86 13800000000");
    EXPECT_FALSE(phone.IsNewUser);
    EXPECT_FALSE(runtime.Logged(code));
    EXPECT_FALSE(runtime.Logged(*phone.Session->Token));
  }
  gateway->Stop();
}

}  // namespace
}  // namespace Quillmarsh::Services::UserAuthService
