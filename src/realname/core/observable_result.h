#pragma once

// How the component turns a call that may fail into an observable of exactly one result: an
// observable error becomes the error record that `toResult` makes, followed by completion.

#include <chrono>
#include <exception>
#include <functional>

#include "platform/async/observable.h"
#include "platform/async/observable_sources.h"
#include "platform/async/task.h"
#include "realname/core/real_name_failure.h"

namespace Quillmarsh::RealName::Utils {

template <class R>
qm::Observable<R> RecoverAsResult(qm::Observable<R> source,
                                  std::function<R(std::exception_ptr)> toResult) {
  return qm::Observable<R>([source, toResult](const qm::ObserverPtr<R>& down) {
    auto up = qm::MakeObserver<R>([down](const R& value) { down->OnNext(value); },
                                  [down, toResult](std::exception_ptr error) {
                                    down->OnNext(toResult(std::move(error)));
                                    down->OnCompleted();
                                  },
                                  [down] { down->OnCompleted(); });
    qm::detail::Attach(source, down, up);
  });
}

// Starts `start()`'s call when subscribed, with a time-out; `map` turns the reply into the result
// (a throw counts as a failure of the call), and every failure goes through the failure mapping
// with `terms`. The request goes on when the time-out fires.
template <class R, class TE, class Reply, class Map>
qm::Observable<R> ObserveCall(std::function<qm::Task<Reply>()> start,
                              std::chrono::milliseconds timeout, Map map,
                              Model::FailureTerms terms) {
  auto source = qm::Observables::Defer([start] { return qm::Observables::FromTask(start()); })
                    .Timeout(timeout)
                    .Take(1)
                    .Select(std::move(map));
  return RecoverAsResult<R>(std::move(source), [terms](std::exception_ptr error) {
    return R::Err(Model::RealNameFailure::Map(error, terms).template As<TE>());
  });
}

}  // namespace Quillmarsh::RealName::Utils
