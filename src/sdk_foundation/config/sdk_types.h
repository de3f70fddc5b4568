#pragma once

// The enumerations that name login and pay kinds. `UniversalSdkType` ties login grant types, pay
// types and agents together; `LoginType` and `PayType` are the names used in the "type" texts
// of grant and pay types, and map to it by fixed tables (not by number). Their names are part of
// the stored form. Any thread.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace ZaraDuz::Config {

enum class UniversalSdkType : std::int32_t {
  Unknown = 0,
  AccountName = 1,
  Phone = 2,
  Email = 3,
  Carrier = 4,
  SMS = 5,
  HuLuXia = 6,
  Google = 8,
  AppleGameCenter = 9,
  Steam = 10,
  Guest = 11,
  Apple = 12,
  BiliBili = 13,
  ShangYou = 14,
  Game4399 = 15,
  GooglePlay = 16,
  TapTap = 17,
  SamSung = 18,
  LianYun233 = 19,
  KuaiShou = 21,
  XiaoMi = 22,
  UC = 23,
  HeZi4399 = 24,
  ByteDance = 25,
  Game7723 = 26,
  BaiDu = 27,
  GlobalAggregation = 28,
  FaceBook = 29,
  MuMu = 30,
  Fusion = 31,
  HuaWei = 32,
  Pingxx = 1000,
  PayerMax = 1001,
  Vv = 1002,
};
QM_ENUM_NAMES(UniversalSdkType, Unknown, AccountName, Phone, Email, Carrier, SMS, HuLuXia, Google,
              AppleGameCenter, Steam, Guest, Apple, BiliBili, ShangYou, Game4399, GooglePlay,
              TapTap, SamSung, LianYun233, KuaiShou, XiaoMi, UC, HeZi4399, ByteDance, Game7723,
              BaiDu, GlobalAggregation, FaceBook, MuMu, Fusion, HuaWei, Pingxx, PayerMax, Vv)

enum class LoginType : std::int32_t {
  Unknown = 0,
  AccountName = 1,
  Phone = 2,
  Email = 3,
  Carrier = 4,
  Sms = 5,
  HuLuXia = 6,
  Google = 8,
  AppleGameCenter = 9,
  Steam = 10,
  Guest = 11,
  Apple = 12,
  BiliBili = 13,
  ShangYou = 14,
  Game4399 = 15,
  GooglePlay = 16,
  TapTap = 17,
  SamSung = 18,
  LianYun233 = 19,
  MoMoYu = 20,
  KuaiShou = 21,
  XiaoMi = 22,
  UC = 23,
  HeZi4399 = 24,
  ByteDance = 25,
  Game7723 = 26,
  BaiDu = 27,
  FaceBook = 28,
  MuMu = 29,
  Fusion = 30,
  HuaWei = 31,
};
QM_ENUM_NAMES(LoginType, Unknown, AccountName, Phone, Email, Carrier, Sms, HuLuXia, Google,
              AppleGameCenter, Steam, Guest, Apple, BiliBili, ShangYou, Game4399, GooglePlay,
              TapTap, SamSung, LianYun233, MoMoYu, KuaiShou, XiaoMi, UC, HeZi4399, ByteDance,
              Game7723, BaiDu, FaceBook, MuMu, Fusion, HuaWei)

enum class PayType : std::int32_t {
  Unknown = 0,
  PingXX = 1,
  HuLuXia = 2,
  Steam = 3,
  Game4399 = 4,
  ShangYou = 5,
  GooglePlay = 6,
  AppleIAP = 7,
  BiliBili = 8,
  SamSung = 9,
  LianYun233 = 10,
  MoMoYu = 11,
  KuaiShou = 12,
  XiaoMi = 13,
  HeZi4399 = 14,
  UC = 15,
  ByteDance = 16,
  Game7723 = 17,
  BaiDu = 18,
  PayerMax = 19,
  GlobalAggregation = 20,
  HuaWei = 21,
  MuMu = 22,
};
QM_ENUM_NAMES(PayType, Unknown, PingXX, HuLuXia, Steam, Game4399, ShangYou, GooglePlay, AppleIAP,
              BiliBili, SamSung, LianYun233, MoMoYu, KuaiShou, XiaoMi, HeZi4399, UC, ByteDance,
              Game7723, BaiDu, PayerMax, GlobalAggregation, HuaWei, MuMu)

// The kind of a login type, by the fixed table: Sms, AppleGameCenter, MoMoYu, Fusion and values
// outside 1 to 31 give `Unknown`; FaceBook, MuMu and HuaWei move up by one.
UniversalSdkType ToUniversalSdkType(LoginType type);
// The kind of a pay type: MoMoYu, PayerMax and values outside 1 to 22 give `Unknown`.
UniversalSdkType ToUniversalSdkType(PayType type);

enum class PasswordAuthAccountType : std::int32_t { Email = 0, Phone = 1, PhoneAndEmail = 2 };
QM_ENUM_NAMES(PasswordAuthAccountType, Email, Phone, PhoneAndEmail)

enum class EditableKind : std::int32_t { Never = 0, Always = 1, Once = 2 };
QM_ENUM_NAMES(EditableKind, Never, Always, Once)

enum class PrivacyPolicyKind : std::int32_t { ChinaMainland = 0, None = 1 };
QM_ENUM_NAMES(PrivacyPolicyKind, ChinaMainland, None)

}  // namespace ZaraDuz::Config
