#include "sdk_foundation/config/sdk_types.h"

#include <array>

namespace ZaraDuz::Config {

namespace {

using U = UniversalSdkType;

// Indexed by the login type's number, 0 to 31.
constexpr std::array<U, 32> kLoginKinds = {
    U::Unknown,  U::AccountName, U::Phone,    U::Email,    U::Carrier,    U::Unknown,
    U::HuLuXia,  U::Unknown,     U::Google,   U::Unknown,  U::Steam,      U::Guest,
    U::Apple,    U::BiliBili,    U::ShangYou, U::Game4399, U::GooglePlay, U::TapTap,
    U::SamSung,  U::LianYun233,  U::Unknown,  U::KuaiShou, U::XiaoMi,     U::UC,
    U::HeZi4399, U::ByteDance,   U::Game7723, U::BaiDu,    U::FaceBook,   U::MuMu,
    U::Unknown,  U::HuaWei,
};

// Indexed by the pay type's number, 0 to 22.
constexpr std::array<U, 23> kPayKinds = {
    U::Unknown,    U::Pingxx,  U::HuLuXia,           U::Steam,   U::Game4399,   U::ShangYou,
    U::GooglePlay, U::Apple,   U::BiliBili,          U::SamSung, U::LianYun233, U::Unknown,
    U::KuaiShou,   U::XiaoMi,  U::HeZi4399,          U::UC,      U::ByteDance,  U::Game7723,
    U::BaiDu,      U::Unknown, U::GlobalAggregation, U::HuaWei,  U::MuMu,
};

template <std::size_t N>
U Lookup(const std::array<U, N>& table, std::int32_t number) {
  if (number < 1 || number >= static_cast<std::int32_t>(N)) return U::Unknown;
  return table[static_cast<std::size_t>(number)];
}

}  // namespace

UniversalSdkType ToUniversalSdkType(LoginType type) {
  return Lookup(kLoginKinds, static_cast<std::int32_t>(type));
}

UniversalSdkType ToUniversalSdkType(PayType type) {
  return Lookup(kPayKinds, static_cast<std::int32_t>(type));
}

}  // namespace ZaraDuz::Config
