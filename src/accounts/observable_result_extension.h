#pragma once

// Combinators over observables whose items are results (`IResult<T, TE>`, held by shared pointer
// since an item may be null): an error result travels down the chain as an item, and only
// exceptions travel as stream errors. `AndThen` and `OrElse` continue with another operation on
// success or on failure; `Map` and `MapErr` convert the value or the error;
// `OnErrorExponentialRetry` subscribes again after a typed failure, waiting twice as long each
// time.
//
// None subscribes by itself. Selectors run on the thread on which the source emits; nothing here
// schedules except the retry's waits, which run on the given scheduler.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/async/observable.h"
#include "platform/async/observable_errors.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_transforms.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "service_core/core/result.h"

namespace Quillmarsh::Services::Accounts {

template <class T, class TE>
using ResultItem = std::shared_ptr<Core::IResult<T, TE>>;

template <class T, class TE>
ResultItem<T, TE> OkItem(T value) {
  return std::make_shared<Core::Result<T, TE>>(Core::Result<T, TE>::Ok(std::move(value)));
}

template <class T, class TE>
ResultItem<T, TE> ErrItem(TE error) {
  return std::make_shared<Core::Result<T, TE>>(Core::Result<T, TE>::Err(std::move(error)));
}

namespace detail {
// The type's name for the null-item log lines.
template <class T>
std::string TypeNameOf() {
  return typeid(T).name();
}
}  // namespace detail

struct ObservableResultExtension {
  // Ok: the observable that `selector(value)` gives, merged into the output. Error: one item
  // with the same error. A null item fails the output with `ArgumentError`.
  template <class T, class TE, class F>
  static auto AndThen(qm::Observable<ResultItem<T, TE>> source, F selector) {
    using Inner = std::invoke_result_t<F&, const T&>;
    using Out = typename Inner::ValueType;
    return source.SelectMany([selector = std::move(selector)](const ResultItem<T, TE>& r) -> Inner {
      if (!r) {
        qm::Log::Info("AndThen: source is null + " + detail::TypeNameOf<T>());
        throw qm::ArgumentError("AndThen: source is null");
      }
      if (!r->IsOk()) {
        using TR = typename std::pointer_traits<Out>::element_type;
        return qm::Observables::Return<Out>(ErrOf<TR>(r->Error()));
      }
      return selector(r->Unwrap());
    });
  }

  // Ok: `selector(value)` as the new value. Error: the same error. A null item ends the output
  // with an error.
  template <class T, class TE, class F>
  static auto Map(qm::Observable<ResultItem<T, TE>> source, F selector) {
    using TR = std::invoke_result_t<F&, const T&>;
    return source.Select([selector = std::move(selector)](const ResultItem<T, TE>& r) {
      if (!r) throw qm::MissingObjectError("Map: the result is null");
      if (!r->IsOk()) return ErrItem<TR, TE>(r->Error());
      return OkItem<TR, TE>(selector(r->Unwrap()));
    });
  }

  // Ok: the same value. Error: `selector(error)` as the new error. A null item fails the output
  // with `ArgumentError`.
  template <class T, class TE, class F>
  static auto MapErr(qm::Observable<ResultItem<T, TE>> source, F selector) {
    using TR = std::invoke_result_t<F&, const TE&>;
    return source.Select([selector = std::move(selector)](const ResultItem<T, TE>& r) {
      if (!r) {
        qm::Log::Info("MapErr: source is null + " + detail::TypeNameOf<T>());
        throw qm::ArgumentError("MapErr: source is null");
      }
      ResultItem<T, TR> mapped =
          r->IsOk() ? OkItem<T, TR>(r->Unwrap()) : ErrItem<T, TR>(selector(r->Error()));
      qm::Log::Info(std::string("MapErr: result is null? ") + (mapped ? "False" : "True"));
      return mapped;
    });
  }

  // Ok: one item with the same value. Error: the observable that `selector(error)` gives, merged
  // into the output. A null item ends the output with an error.
  template <class T, class TE, class F>
  static auto OrElse(qm::Observable<ResultItem<T, TE>> source, F selector) {
    using Inner = std::invoke_result_t<F&, const TE&>;
    using Out = typename Inner::ValueType;
    return source.SelectMany([selector = std::move(selector)](const ResultItem<T, TE>& r) -> Inner {
      if (!r) throw qm::MissingObjectError("OrElse: the result is null");
      if (r->IsOk()) {
        using TR = typename std::pointer_traits<Out>::element_type;
        return qm::Observables::Return<Out>(OkOf<TR>(r->Unwrap()));
      }
      return selector(r->Error());
    });
  }

  // At most `retryCount` subscriptions in all; after the k-th failure of type `TException`,
  // `onError` hears it and the next subscription follows after `initialDelay` x 2^(k-1) on
  // `delayScheduler` (a negative delay counts as zero). Other failures pass at once.
  template <class TException, class TSource>
  static qm::Observable<TSource> OnErrorExponentialRetry(
      qm::Observable<TSource> source, std::function<void(const TException&)> onError,
      int retryCount, qm::Clock::Duration initialDelay, qm::SchedulerPtr delayScheduler = nullptr) {
    return source.template OnErrorExponentialRetry<TException>(
        std::move(onError), retryCount, initialDelay, std::move(delayScheduler));
  }

 private:
  // `IResult<T, TE>` of the output, from the element type of its pointer.
  template <class R>
  struct Parts;
  template <class T, class TE>
  struct Parts<Core::IResult<T, TE>> {
    using Value = T;
    using Error = TE;
  };

  template <class R, class E>
  static std::shared_ptr<R> ErrOf(const E& error) {
    using P = Parts<R>;
    return ErrItem<typename P::Value, typename P::Error>(error);
  }
  template <class R, class V>
  static std::shared_ptr<R> OkOf(V value) {
    using P = Parts<R>;
    return OkItem<typename P::Value, typename P::Error>(std::move(value));
  }
};

}  // namespace Quillmarsh::Services::Accounts
