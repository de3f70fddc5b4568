#pragma once

// What the user-profile page of a distribution offers: one `ProfileField` per item.
// Plain records without a lock: any thread, one writer at a time.

#include "platform/json/fields.h"
#include "sdk_foundation/config/sdk_types.h"
#include "sdk_foundation/util/ref.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct ProfileField {
  EditableKind Editable = EditableKind::Never;
  bool Required = false;
  // The item is shown when the user logged in through a channel.
  bool ChannelAllowed = false;

  static constexpr auto kFields =
      json::Fields(json::Optional("editable", &ProfileField::Editable).ByNumber(),
                   json::Optional("required", &ProfileField::Required),
                   json::Optional("channelAllowed", &ProfileField::ChannelAllowed))
          .Named("ZaraDuz.Config.ProfileField");
};

// The three items that every password-login profile page declares.
struct IPasswordAuthSdkConfigProfiles {
  virtual ~IPasswordAuthSdkConfigProfiles() = default;
  Util::Ref<ProfileField> Phone;
  Util::Ref<ProfileField> Email;
  Util::Ref<ProfileField> Password;
};

struct Profiles : IPasswordAuthSdkConfigProfiles {
  Util::Ref<ProfileField> Google;
  Util::Ref<ProfileField> Apple;
  Util::Ref<ProfileField> LogOut =
      Util::Ref<ProfileField>::Make(ProfileField{EditableKind::Always, false, true});
  // The Vietnam rating logo is needed.
  Util::Ref<ProfileField> VNLogo =
      Util::Ref<ProfileField>::Make(ProfileField{EditableKind::Never, false, false});

  static constexpr auto kFields =
      json::Fields(
          json::Optional("phone", &Profiles::Phone), json::Optional("email", &Profiles::Email),
          json::Optional("password", &Profiles::Password),
          json::Optional("google", &Profiles::Google), json::Optional("apple", &Profiles::Apple),
          json::Optional("logout", &Profiles::LogOut), json::Optional("vn_logo", &Profiles::VNLogo))
          .Named("ZaraDuz.Config.Profiles");
};

}  // namespace ZaraDuz::Config
