/*
 * Checks the Vietnam identity policies at two levels. The first test calls the verification
 * policy's local check directly with a table of altered forms. The others go through the client: a
 * status check finds no identity at the gateway and opens the form, and the result pushed into
 * `vietnamForm` is either refused with a toast, sent for validation or taken as a skip. What was
 * sent, cached and logged is then read back from the gateway, the client and the runtime.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "realname/clients/real_name_client.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/server_time_poller.h"
#include "realname/policies/real_name_vietnam_policies.h"
#include "realname_gateway_fixture.h"

namespace realname_test {
namespace {

using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::RealNameInfoSourcePolicy::RealNameInfoSourcePolicy_Vietnam;
using Quillmarsh::RealName::RealNameVerificationPolicy::RealNameVerificationPolicy_Vietnam;
using Quillmarsh::RealName::Utils::ServerTimePoller;

constexpr const char* kVietnam = R"({"id": "5", "distro": {"id": "vn", "name": "vietnam-sample",
  "realNameConfig": {"isEnabled": true, "isAllowSkip": true, "relationConfig": [
    {"loginSdkType": "AccountName", "realNameSourcePolicy": "QuillmarshServerVietnam",
     "realNameVerifyPolicy": "QuillmarshServerVietnam"}]}}})";

// A form that passes the local check. Tests alter a fresh copy, so a refusal comes from the
// altered fields. The date parts are text, as entered, and so can hold values no date has.
Model::LaunchSetRealNameViewResult Form() {
  Model::LaunchSetRealNameViewResult f;
  f.Name = "Nguyen Van Mau";
  f.IdCardNumber = "079201000001";
  f.PhoneNumber = "0912345678";
  f.Email = "mau@example.test";
  f.Address = "1 Duong Mau, Ha Noi";
  f.Type = "1";
  f.BirthDay = "5";
  f.BirthMonth = "3";
  f.BirthYear = "2001";
  f.ApprovalDateDay = "1";
  f.ApprovalDateMonth = "6";
  f.ApprovalDateYear = "2020";
  f.ApprovalAuthPlace = "Ha Noi";
  return f;
}

class VietnamIdentityTest : public RealNameGatewayTest {
 protected:
  VietnamIdentityTest() {
    PutDistro(kVietnam);
    // Differs from the form's own address on purpose of telling them apart: the request's
    // `userName` is expected to be this one.
    Quillmarsh::RealName::Utils::SignedInAccount::Link().Email = [] {
      return std::optional<std::string>("player42@example.test");
    };
  }

  // Returns the raw message of a refusal, or nullopt for an accepted form. `raw` is read right
  // after subscribing, so the check has to answer within Subscribe.
  std::optional<std::string> Refusal(const Model::LaunchSetRealNameViewResult& f) {
    std::optional<std::string> raw;
    auto s = verify.PreCheck(f).Subscribe([&](const auto& o) {
      raw = o.IsOk() ? std::optional<std::string>() : o.Error().RawMessage;
    });
    return raw;
  }

  // Used for the direct checks only; `client` goes by the policies that the distribution names.
  RealNameVerificationPolicy_Vietnam verify;
  std::shared_ptr<RealNameClient> client = RealNameClient::Create(http, gateway->BaseUrl());
};

// The twelve different messages are the twelve tests. Two cases break two fields at once to pin
// the order: a blank name wins over an empty address, and a missing approval place wins over month
// 13.
TEST_F(VietnamIdentityTest, TheTwelveLocalTestsInOrder) {
  EXPECT_FALSE(Refusal(Form()));
  // The approval cases beyond 32 bits follow the same idea as the birth ones: 4294969316 is 2^32 +
  // 2020 and 18446744073709551617 is 2^64 + 1, so narrowed they would pass as 2020 and 1.
  const struct {
    void (*change)(Model::LaunchSetRealNameViewResult&);
    const char* raw;
  } cases[] = {
      {[](auto& f) {
         // A lone space counts as empty.
         f.Name = " ";
         f.Address = "";
       },
       "The Name Can Not Be Empty"},
      {[](auto& f) { f.Address = "\t"; }, "The Address Can Not Be Empty"},
      {[](auto& f) { f.Email = "mau@localhost"; }, "The Email Can Not Be Empty"},
      {[](auto& f) { f.PhoneNumber = ""; }, "The Phone Number Can Not Be Empty"},
      {[](auto& f) { f.IdCardNumber = " "; }, "The IdCardNumber Can Not Be Empty"},
      {[](auto& f) {
         // Each part is in range by itself, but February 2000 had 29 days, so the date has to be
         // checked as a whole.
         f.BirthDay = "31";
         f.BirthMonth = "2";
         f.BirthYear = "2000";
       },
       "The BirthDate Is Invalid"},
      {[](auto& f) {
         f.ApprovalAuthPlace = "";
         f.ApprovalDateMonth = "13";
       },
       "The ApprovalAuthPlace Can Not Be Empty"},
      {[](auto& f) { f.ApprovalDateMonth = "13"; }, "The ApprovalDate Is Invalid"},
      // Parts beyond 32 bits, which narrowed would wrap to 2000, 3 and 5.
      {[](auto& f) { f.BirthYear = "4294969296"; }, "The BirthDate Is Invalid"},
      {[](auto& f) { f.BirthMonth = "4294967299"; }, "The BirthDate Is Invalid"},
      {[](auto& f) { f.BirthDay = "-4294967291"; }, "The BirthDate Is Invalid"},
      {[](auto& f) { f.ApprovalDateYear = "4294969316"; }, "The ApprovalDate Is Invalid"},
      {[](auto& f) { f.ApprovalDateDay = "18446744073709551617"; }, "The ApprovalDate Is Invalid"},
      {[](auto& f) { f.PhoneNumber = "+84912345678"; }, "The PhoneNumber Format Is Invalid"},
      {[](auto& f) { f.PhoneNumber = "09123456789"; }, "The PhoneNumber Format Is Invalid"},
      {[](auto& f) { f.IdCardNumber = "097201000001"; }, "The CCCD Format Is Invalid"},
      {[](auto& f) { f.IdCardNumber = "000201000001"; }, "The CCCD Format Is Invalid"},
      {[](auto& f) { f.IdCardNumber = "093123456"; }, "The CMND Format Is Invalid"},
      {[](auto& f) { f.IdCardNumber = "412345678"; }, "The CMND Format Is Invalid"},
      {[](auto& f) { f.IdCardNumber = "0912345678"; }, "The IdCardNumber Format Is Invalid"},
  };
  for (const auto& c : cases) {
    auto f = Form();
    c.change(f);
    EXPECT_EQ(Refusal(f), c.raw);
  }
  // Edges of the accepted numbers: with twelve digits 001 and 096 pass as the first three, while
  // 000 and 097 are refused above; with nine digits 095 passes and 093 does not. " 5 " is no id
  // number but a birth day with spaces around it.
  for (const char* accepted : {"001201000001", "096201000001", "095123456", " 5 "}) {
    auto f = Form();
    if (std::string(accepted) == " 5 ") {
      f.BirthDay = accepted;
    } else {
      f.IdCardNumber = accepted;
    }
    EXPECT_FALSE(Refusal(f)) << accepted;
  }
}

// One subscription covers the whole flow: a refused form leaves it open, and the corrected form
// then completes it.
TEST_F(VietnamIdentityTest, TheFormFlowSendsNineKeysAndTakesNameAndBirthFromTheReply) {
  std::optional<Model::CheckRealNameStatus::Base> got;
  auto s = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
               .Subscribe([&](const auto& o) { got = o; });
  Pump([&] { return formsOpened > 0; });
  ASSERT_EQ(formsOpened, 1);  // the sandbox has no identity: 404

  // 31 February is refused locally, so the player sees a toast and no request goes out.
  auto bad = Form();
  bad.BirthDay = "31";
  bad.BirthMonth = "2";
  vietnamForm.OnNext(Model::LaunchSetRealNameView::Base::Ok(bad));
  EXPECT_EQ(shown.back(), "toast 请输入有效的出生日期 4");
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/ValidateVN").empty());

  vietnamForm.OnNext(Model::LaunchSetRealNameView::Base::Ok(Form()));
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  const auto sent = nlohmann::json::parse(gateway->RequestsTo("/Idcheck/ValidateVN").at(0).body);
  // The form has more entries than the request: the approval place is required by the local check,
  // yet it is not sent.
  EXPECT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent["userName"], "player42@example.test");
  EXPECT_EQ(sent["identifyNumber"], "079201000001");
  // Midnight on 5 March 2001 in local time, as Unix seconds, so the expected number follows the
  // local time zone.
  EXPECT_EQ(sent["birthday"],
            qm::DateTime(2001, 3, 5, 0, 0, 0, 0, qm::DateTimeKind::Local).ToUnixSeconds());
  EXPECT_FALSE(sent.contains("approvalAuthPlace"));
  const auto info = client->GetCurrentRealNameInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->IdCardNumber, "079201000001");
  EXPECT_EQ(info->Name, "Nguyen Van Mau");
  EXPECT_EQ(formsClosed, 1);
  // The id number and the name must not show up in any log line.
  for (const auto& line : runtime.Lines()) {
    EXPECT_EQ(line.find("079201000001"), std::string::npos) << line;
    EXPECT_EQ(line.find("Nguyen Van Mau"), std::string::npos) << line;
  }

  // The next login finds the cached identity with its number.
  std::optional<Model::CheckRealNameStatus::Base> again;
  // There is no Pump before the assertion, so the answer has to come from the cache within
  // Subscribe.
  auto s2 = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
                .Subscribe([&](const auto& o) { again = o; });
  ASSERT_TRUE(again && again->IsOk());
  EXPECT_EQ(again->Data().RawMessage, "RealName Check Success");
}

// Covers three ways to end up without an identity: a skipped form, a direct call that lacks the
// form's other entries, and a successful reply with nothing in it.
TEST_F(VietnamIdentityTest,
       ASkipSendsNothingAndIsNotReadBackAndAVerificationWithoutExtraIsRefused) {
  std::optional<Model::CheckRealNameStatus::Base> got;
  auto s = client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime())
               .Subscribe([&](const auto& o) { got = o; });
  Pump([&] { return formsOpened > 0; });
  auto skip = Model::LaunchSetRealNameViewResult{};
  // Nothing else is filled in, and the status check still ends Ok.
  skip.IsSkip = true;
  vietnamForm.OnNext(Model::LaunchSetRealNameView::Base::Ok(skip));
  Pump([&] { return got.has_value(); });
  ASSERT_TRUE(got && got->IsOk());
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/ValidateVN").empty());
  // A separate policy object asks the cache for player 42, and the skip must not come back as an
  // identity.
  RealNameInfoSourcePolicy_Vietnam source;
  EXPECT_FALSE(source.GetCachedRealNameInfo("42", false));

  std::optional<Model::SetRealName::Base> direct;
  // This call carries just a name, a number and a type, without birth date, address or approval
  // data. It is refused with 1001 before a request is made.
  auto s2 = client->SetRealNameInfo("n", "079201000001", "1").Subscribe([&](const auto& o) {
    direct = o;
  });
  ASSERT_TRUE(direct && !direct->IsOk());
  EXPECT_EQ(direct->Error().StatusCode, 1001);
  EXPECT_TRUE(gateway->RequestsTo("/Idcheck/ValidateVN").empty());

  // Set only now, because the status check above needed the sandbox's own 404 to open the form.
  // Status 200 with an empty object must still be reported as 404, not as an identity with blank
  // fields.
  Reply("/Idcheck/GetIdentityVN", 200, "{}");
  std::optional<Model::GetRealNameInfoResult::Base> fetched;
  // The result is delivered on the main thread, so it arrives while Pump runs.
  auto s3 = source.GetRealNameInfo(*client).ObserveOnMainThread().Subscribe(
      [&](const auto& o) { fetched = o; });
  Pump([&] { return fetched.has_value(); });
  ASSERT_TRUE(fetched && !fetched->IsOk());
  EXPECT_EQ(fetched->Error().StatusCode, 404);
  EXPECT_EQ(fetched->Error().RawMessage, "RealNameInfo not found");
}

}  // namespace
}  // namespace realname_test
