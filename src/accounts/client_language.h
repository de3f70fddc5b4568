#pragma once

// The game's display languages as the client names them, and the same numbers as the server
// names them.

#include <cstdint>

#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts {

enum class ClientLanguage : std::int32_t {
  English = 0,
  Chinese = 1,
  ChineseTraditional = 2,
  Japanese = 3,
  Russian = 4,
  Korean = 5,
  Spanish = 6,
  Portuguese = 7,
  French = 8,
  German = 9,
  Indonesian = 10,
  Polish = 11,
  FarsiIran = 12,
  ArabicEgypt = 13,
  Vietnamese = 14,
  Thai = 15,
};
QM_ENUM_NAMES(ClientLanguage, English, Chinese, ChineseTraditional, Japanese, Russian, Korean,
              Spanish, Portuguese, French, German, Indonesian, Polish, FarsiIran, ArabicEgypt,
              Vietnamese, Thai)

enum class ServerLanguage : std::int32_t {
  En = 0,
  Zh = 1,
  Zh_Hant = 2,
  Jp = 3,
  Ru = 4,
  Kr = 5,
  Es = 6,
  Pt_Br = 7,
  Fr = 8,
  De = 9,
  Id = 10,
  Po = 11,
  Fa = 12,
  Ar = 13,
  Viet = 14,
  Thai = 15,
};
QM_ENUM_NAMES(ServerLanguage, En, Zh, Zh_Hant, Jp, Ru, Kr, Es, Pt_Br, Fr, De, Id, Po, Fa, Ar, Viet,
              Thai)

}  // namespace Quillmarsh::Services::Accounts
