/*
 * Maps two parallel trees of settings to JSON, one for real-name checks and one for
 * anti-addiction. Each channel record holds its switches, one record of button options and a list
 * of relations that pair a login SDK with its policies. The kFields tables tie members to key
 * texts, and the member initializers are the values a record has before a document is read into
 * it.
 */
#pragma once

// The real-name and anti-addiction settings of a distribution, as stored. The real-name
// subsystem gives them their meaning; here they are data with their JSON keys and defaults.
// Plain records without a lock: any thread, one writer at a time.

#include <cstdint>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "sdk_foundation/config/sdk_types.h"
#include "sdk_foundation/util/ref.h"

namespace ZaraDuz::Config {

enum class RealNameSourcePolicy : std::int32_t {
  ThirdPartyChannel = 0,
  QuillmarshServer = 1,
  QuillmarshServerVietnam = 2,
};
// This list repeats the enumerators, and the relation records store the value by name. A new
// enumerator belongs in both places, and renaming one changes the text that stored documents must
// contain.
QM_ENUM_NAMES(RealNameSourcePolicy, ThirdPartyChannel, QuillmarshServer, QuillmarshServerVietnam)

enum class RealNameCheckPolicy : std::int32_t {
  LocalClient = 0,
  LocalClientVietnam = 1,
  QuillmarshServerChina = 2,
  // The same name has the number 2 in RealNameSourcePolicy, while 2 here is QuillmarshServerChina,
  // so a number cannot be carried from one policy enum to the other.
  QuillmarshServerVietnam = 3,
};
QM_ENUM_NAMES(RealNameCheckPolicy, LocalClient, LocalClientVietnam, QuillmarshServerChina,
              QuillmarshServerVietnam)

enum class AntiAddictionCheckPolicy : std::int32_t {
  ThirdPartyChannel = 0,
  QuillmarshChinaMainland = 1,
  QuillmarshVietnam = 2,
};
QM_ENUM_NAMES(AntiAddictionCheckPolicy, ThirdPartyChannel, QuillmarshChinaMainland,
              QuillmarshVietnam)

namespace json = qm::json;

struct RealNameUIOption {
  bool isShowExitButton = true;
  bool isShowLogoutButton = true;

  // The initializer is compiled where it stands, so the table has to follow the members it points
  // at. A member left out of it is neither read nor written.
  static constexpr auto kFields =
      json::Fields(json::Optional("isShowExitButton", &RealNameUIOption::isShowExitButton),
                   json::Optional("isShowLogoutButton", &RealNameUIOption::isShowLogoutButton))
          .Named("ZaraDuz.Config.RealNameUIOption");
};

struct RealNameRelationConfig {
  UniversalSdkType LoginSdkType = UniversalSdkType::Unknown;
  // Qualified because the member takes the type's own name, which hides the enum inside this
  // record.
  Config::RealNameSourcePolicy RealNameSourcePolicy =
      Config::RealNameSourcePolicy::ThirdPartyChannel;
  RealNameCheckPolicy realNameCheckPolicy = RealNameCheckPolicy::LocalClient;

  // The key of realNameCheckPolicy is "realNameVerifyPolicy", unlike the member's name; searching
  // documents for the member's name finds nothing.
  static constexpr auto kFields =
      json::Fields(
          json::Optional("loginSdkType", &RealNameRelationConfig::LoginSdkType).ByName(),
          json::Optional("realNameSourcePolicy", &RealNameRelationConfig::RealNameSourcePolicy)
              .ByName(),
          json::Optional("realNameVerifyPolicy", &RealNameRelationConfig::realNameCheckPolicy)
              .ByName())
          .Named("ZaraDuz.Config.RealNameRelationConfig");
};

// A document with only "isEnabled" set to true gives no skipping, a cacheTtl of 7, both buttons
// shown and no relations.
struct RealNameChannelConfig {
  bool isEnabled = false;
  bool isAllowSkip = false;
  bool openVnOpt = false;
  bool isAllowChangeRealName = false;
  bool isEnableNetConfig = false;
  std::int32_t cacheTtl = 7;  // days
  // Made at construction, so a default record has button options to read rather than an empty
  // reference.
  Util::Ref<RealNameUIOption> UIOption = Util::Ref<RealNameUIOption>::Make();
  // Kept as a plain list in document order: two entries with the same LoginSdkType can both be
  // present, and this record does not choose between them.
  std::vector<RealNameRelationConfig> relationConfig;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("isEnabled", &RealNameChannelConfig::isEnabled),
          json::Optional("isAllowSkip", &RealNameChannelConfig::isAllowSkip),
          json::Optional("openVnOpt", &RealNameChannelConfig::openVnOpt),
          json::Optional("isAllowChangeRealName", &RealNameChannelConfig::isAllowChangeRealName),
          json::Optional("isEnableNetConfig", &RealNameChannelConfig::isEnableNetConfig),
          json::Optional("cacheTtl", &RealNameChannelConfig::cacheTtl),
          json::Optional("uiOption", &RealNameChannelConfig::UIOption),
          json::Optional("relationConfig", &RealNameChannelConfig::relationConfig))
          .Named("ZaraDuz.Config.RealNameChannelConfig");
};

// Has the same keys as RealNameUIOption but is a separate type, so the buttons of the two features
// are set independently.
struct AntiAddictionUIOption {
  bool isShowExitButton = true;
  bool isShowLogoutButton = true;

  static constexpr auto kFields =
      json::Fields(json::Optional("isShowExitButton", &AntiAddictionUIOption::isShowExitButton),
                   json::Optional("isShowLogoutButton", &AntiAddictionUIOption::isShowLogoutButton))
          .Named("ZaraDuz.Config.AntiAddictionUIOption");
};

struct AntiAddictionRelationConfig {
  UniversalSdkType LoginSdkType = UniversalSdkType::Unknown;
  AntiAddictionCheckPolicy antiAddictionCheckPolicy = AntiAddictionCheckPolicy::ThirdPartyChannel;

  // The policy is stored under "antiAddictionPolicy", without the "Check" of the member's name.
  static constexpr auto kFields =
      json::Fields(
          json::Optional("loginSdkType", &AntiAddictionRelationConfig::LoginSdkType).ByName(),
          json::Optional("antiAddictionPolicy",
                         &AntiAddictionRelationConfig::antiAddictionCheckPolicy)
              .ByName())
          .Named("ZaraDuz.Config.AntiAddictionRelationConfig");
};

// Not every switch starts off: a document with only "isEnabled" set to true also gets useTiaoxiu
// and isStrict as true, while isEnableCADPA stays false.
struct AntiAddictionChannelConfig {
  bool isEnabled = false;
  bool isEnableCADPA = false;
  // Unsigned, whereas ProjectConfig::ageCADPA is signed. Comparing the two directly would turn an
  // age of -1 into 4294967295, which is above the limit of 12.
  std::uint32_t cadpaAgeLimit = 12;  // years
  bool useTiaoxiu = true;
  Util::Ref<AntiAddictionUIOption> UIOption = Util::Ref<AntiAddictionUIOption>::Make();
  bool isStrict = true;
  std::vector<AntiAddictionRelationConfig> relationConfig;

  static constexpr auto kFields =
      json::Fields(json::Optional("isEnabled", &AntiAddictionChannelConfig::isEnabled),
                   json::Optional("isEnableCADPA", &AntiAddictionChannelConfig::isEnableCADPA),
                   json::Optional("cadpaAgeLimit", &AntiAddictionChannelConfig::cadpaAgeLimit),
                   json::Optional("useTiaoxiu", &AntiAddictionChannelConfig::useTiaoxiu),
                   json::Optional("uiOption", &AntiAddictionChannelConfig::UIOption),
                   json::Optional("isStrict", &AntiAddictionChannelConfig::isStrict),
                   json::Optional("relationConfig", &AntiAddictionChannelConfig::relationConfig))
          .Named("ZaraDuz.Config.AntiAddictionChannelConfig");
};

}  // namespace ZaraDuz::Config
