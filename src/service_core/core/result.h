#pragma once

// The outcome of an SDK operation as a value: either the data or an error. Operations hand it
// to the game module through observables and tasks instead of throwing. `Result<T, TE>` may be
// derived from by named results that fix T and TE and add only a constructor.
//
// A result is built on the thread that completes an operation and is not changed once handed on;
// any thread may then read it. `Result<>::FromHttpRequest` turns a task into a result task.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/async/task.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Core {

namespace detail {

template <class E>
concept HasToString = requires(const E& e) {
  { e.ToString() } -> std::convertible_to<std::string>;
};
template <class E>
concept Streamable = requires(std::ostream& out, const E& e) { out << e; };

// The text form of an error value, for the message of `ResultException`.
template <class E>
std::string ErrorText(const E& error) {
  constexpr std::string_view kAbsent = "the result failed without an error value";
  if constexpr (std::is_same_v<E, std::exception_ptr>) {
    if (!error) return std::string(kAbsent);
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      return "unknown exception";
    }
  } else if constexpr (requires {
                         error.has_value();
                         *error;
                       }) {
    return error.has_value() ? ErrorText(*error) : std::string(kAbsent);
  } else if constexpr (requires {
                         error.get();
                         *error;
                       }) {
    return error ? ErrorText(*error) : std::string(kAbsent);
  } else if constexpr (HasToString<E>) {
    return error.ToString();
  } else if constexpr (std::is_enum_v<E>) {
    return qm::EnumName(error);
  } else if constexpr (std::is_convertible_v<E, std::string>) {
    return std::string(error);
  } else if constexpr (Streamable<E>) {
    std::ostringstream out;
    out << error;
    return out.str();
  } else {
    return "the result failed";
  }
}

}  // namespace detail

template <class T, class TE>
class IResult {
 public:
  virtual ~IResult() = default;

  virtual bool IsOk() const = 0;
  virtual T UnwrapOr(T defaultValue) const = 0;
  virtual T Unwrap() const = 0;
  virtual const TE& Error() const = 0;
  virtual void SetError(TE error) = 0;
  virtual const T& Data() const = 0;
  virtual void SetData(T data) = 0;
};

// `template <class T, class TE>`; `Result<>` is the holder of `FromHttpRequest`.
template <class T = void, class TE = void>
class Result : public IResult<T, TE> {
 public:
  // Thrown by `Unwrap` on a failed result.
  class ResultException : public std::runtime_error {
   public:
    explicit ResultException(TE error)
        : std::runtime_error(detail::ErrorText(error)), Error(std::move(error)) {}
    TE Error;
  };

  // A failed result with both fields at their defaults.
  Result() = default;

  static Result Ok(T data) {
    Result result;
    result.ok_ = true;
    result.data_ = std::move(data);
    return result;
  }
  static Result Err(TE error) {
    Result result;
    result.error_ = std::move(error);
    return result;
  }

  bool IsOk() const override { return ok_; }
  T UnwrapOr(T defaultValue) const override { return ok_ ? data_ : std::move(defaultValue); }
  T Unwrap() const override {
    if (!ok_) throw ResultException(error_);
    return data_;
  }
  // A new result: `f(Data)` when ok, else the same error; `f` is not called for a failure.
  template <class F>
  auto Map(F f) const -> Result<std::invoke_result_t<F&, const T&>, TE> {
    using U = std::invoke_result_t<F&, const T&>;
    if (!ok_) return Result<U, TE>::Err(error_);
    return Result<U, TE>::Ok(f(data_));
  }

  const TE& Error() const override { return error_; }
  void SetError(TE error) override { error_ = std::move(error); }
  const T& Data() const override { return data_; }
  void SetData(T data) override { data_ = std::move(data); }

 protected:
  // For named results: `FetchAnnouncementsResult(Result::Ok(list))`.
  Result(bool ok, TE error, T data) : ok_(ok), error_(std::move(error)), data_(std::move(data)) {}

 private:
  bool ok_ = false;
  TE error_{};
  T data_{};
};

template <>
class Result<void, void> {
 public:
  // Awaits `task`: its value becomes `Ok`; a failure of type `TE` (or derived from it) becomes
  // `Err` holding that failure; any other failure fails the returned task unchanged. Payments
  // use TE = std::exception to turn every failure into an error result.
  template <class T, class TE>
  static qm::Task<Result<T, std::exception_ptr>> FromHttpRequest(qm::Task<T> task) {
    std::exception_ptr caught;
    try {
      T value = co_await task.ResumeAnywhere();
      co_return Result<T, std::exception_ptr>::Ok(std::move(value));
    } catch (const TE&) {
      caught = std::current_exception();
    }
    co_return Result<T, std::exception_ptr>::Err(std::move(caught));
  }
};

}  // namespace Quillmarsh::Services::Core
