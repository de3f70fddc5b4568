#pragma once

// The records that every real-name and anti-addiction operation answers with: the verified
// identity, and for each operation a success record, an error record and the named result that
// holds one of them. Error records share one shape (`RealNameError`). Plain values; built on the
// thread that ends an operation and read on any thread afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/text/enum_names.h"
#include "service_core/core/result.h"

namespace Quillmarsh::RealName::Model {

// Where an identity came from. Written by name.
enum class DataFrom : std::int32_t { Local = 0, Channel = 1, QuillmarshServer = 2 };
QM_ENUM_NAMES(DataFrom, Local, Channel, QuillmarshServer)

// The verified identity of one account. Its name, number and birth date never reach a log.
struct RealNameInfo {
  std::string Uid;
  std::string Name;
  std::string Gender;
  std::optional<std::string> IdCardNumber;
  std::int64_t BirthDateUnixTime = 0;
  Model::DataFrom DataFrom = Model::DataFrom::Local;
  std::optional<std::string> Extra;
};

// The shape of every error record. `RawMessage` is for logs, `LocalizationMessage` is shown to
// the player; either may be null (a server reply without "msg").
struct RealNameError {
  std::int32_t StatusCode = 0;
  std::optional<std::string> RawMessage;
  std::optional<std::string> LocalizationMessage;

  std::string ToString() const {
    return std::to_string(StatusCode) + " " + RawMessage.value_or("");
  }
  // The same code and texts in another record of the family.
  template <class E>
  E As() const {
    E error;
    error.StatusCode = StatusCode;
    if constexpr (std::is_same_v<decltype(error.RawMessage), std::string>) {
      // The purchase gate's record holds plain texts.
      error.RawMessage = RawMessage.value_or("");
      error.LocalizationMessage = LocalizationMessage.value_or("");
    } else {
      error.RawMessage = RawMessage;
      error.LocalizationMessage = LocalizationMessage;
    }
    return error;
  }
};

struct CheckRealNameStatusResult {
  std::optional<std::string> RawMessage;
  std::optional<std::string> LocalizationMessage;
};
struct CheckRealNameStatusError : RealNameError {};

struct CheckAntiAddictionStatusResult {
  std::optional<std::string> RawMessage;
  std::optional<std::string> LocalizationMessage;
};
struct CheckAntiAddictionStatusError : RealNameError {};

// What the anti-addiction client does with a can-play answer: open the play-limit dialog with
// `LocalizationMessage`, in notice mode or blocking, and start the poller.
struct CanPlayResult {
  bool NeedShowAntiAddictionPopUp = false;
  bool NeedAntiAddictionPoller = false;
  bool JustNotice = true;
  std::optional<std::string> RawMessage;
  std::optional<std::string> LocalizationMessage;
};
struct CanPlayError : RealNameError {
  bool NeedShowAntiAddictionPopUp = true;
  bool JustNotice = false;
  bool NeedAntiAddictionPoller = true;
};

struct SetRealNameResult {
  Model::RealNameInfo RealNameInfo;
  std::optional<std::string> LocalizationMessage;
  bool IsSkip = false;
};
struct SetRealNameError : RealNameError {};

// A form's entries after the local pre-check turned the date parts into Unix seconds.
struct PreCheckRealNameInfoResult {
  std::optional<std::string> Name;
  std::optional<std::string> IdCardNumber;
  std::optional<std::string> PhoneNumber;
  std::optional<std::string> Email;
  std::optional<std::string> Address;
  std::optional<std::string> Type;
  std::int64_t BirthDateUnixTime = 0;
  std::int64_t ApprovalDateUnixTime = 0;
  std::optional<std::string> ApprovalAuthPlace;
};
struct PreCheckRealNameInfoError : RealNameError {};

// A form's entries as the player typed them.
struct LaunchSetRealNameViewResult {
  std::optional<std::string> Name;
  std::optional<std::string> IdCardNumber;
  std::optional<std::string> PhoneNumber;
  std::optional<std::string> Email;
  std::optional<std::string> Address;
  std::optional<std::string> Type;
  std::optional<std::string> BirthDay;
  std::optional<std::string> BirthMonth;
  std::optional<std::string> BirthYear;
  std::optional<std::string> ApprovalDateDay;
  std::optional<std::string> ApprovalDateMonth;
  std::optional<std::string> ApprovalDateYear;
  std::optional<std::string> ApprovalAuthPlace;
  bool IsSkip = false;
};
struct LaunchSetRealNameViewError : RealNameError {};

struct GetRealNameInfoError : RealNameError {};

struct GetPurchasedAmountResult {
  double PurchasedAmount = 0;  // yuan
};
struct GetPurchasedAmountError : RealNameError {};

struct UploadPurchasedAmountResult {
  std::int64_t Amount = 0;
};
struct UploadPurchasedAmountError : RealNameError {};

struct UploadLoginInfoResult {};
struct UploadLoginInfoError : RealNameError {};

struct GetGameTimeResult {
  std::int64_t Time = 0;  // seconds played today as the server counts them
};
struct GetGameTimeError : RealNameError {};

struct SyncNetHolidayConfigResult {};
struct SyncNetHolidayConfigError : RealNameError {};

template <class T, class TE>
using RealNameOutcome = Quillmarsh::Services::Core::Result<T, TE>;

// The named results. Operations build the plain `Base` with `Ok` and `Err`.
#define QM_REALNAME_RESULT(Name, T, TE)                           \
  class Name : public Quillmarsh::Services::Core::Result<T, TE> { \
   public:                                                        \
    using Base = Quillmarsh::Services::Core::Result<T, TE>;       \
    Name() = default;                                             \
    explicit Name(const Base& result) : Base(result) {}           \
  };

QM_REALNAME_RESULT(CheckRealNameStatus, CheckRealNameStatusResult, CheckRealNameStatusError)
QM_REALNAME_RESULT(CheckAntiAddictionStatus, CheckAntiAddictionStatusResult,
                   CheckAntiAddictionStatusError)
QM_REALNAME_RESULT(CheckCanPlay, CanPlayResult, CanPlayError)
QM_REALNAME_RESULT(SetRealName, SetRealNameResult, SetRealNameError)
QM_REALNAME_RESULT(PreCheckRealNameInfo, PreCheckRealNameInfoResult, PreCheckRealNameInfoError)
QM_REALNAME_RESULT(LaunchSetRealNameView, LaunchSetRealNameViewResult, LaunchSetRealNameViewError)
QM_REALNAME_RESULT(GetRealNameInfoResult, RealNameInfo, GetRealNameInfoError)
QM_REALNAME_RESULT(GetPurchaseAmount, GetPurchasedAmountResult, GetPurchasedAmountError)
QM_REALNAME_RESULT(UploadPurchasedAmount, UploadPurchasedAmountResult, UploadPurchasedAmountError)
QM_REALNAME_RESULT(UploadLoginInfoAction, UploadLoginInfoResult, UploadLoginInfoError)
QM_REALNAME_RESULT(GetGameTime, GetGameTimeResult, GetGameTimeError)
QM_REALNAME_RESULT(GetNetHolidayConfig, SyncNetHolidayConfigResult, SyncNetHolidayConfigError)

#undef QM_REALNAME_RESULT

}  // namespace Quillmarsh::RealName::Model
