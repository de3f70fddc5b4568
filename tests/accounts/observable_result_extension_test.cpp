/*
 * Checks the combinators that chain streams of result items. An item is a success, an error or
 * null, and the tests hold these apart: successes and errors travel as ordinary items, while a
 * null item ends the stream with an exception. Collect subscribes and gathers the output, and
 * counters in the callbacks prove which side of a result was touched.
 */
#include "accounts/observable_result_extension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/async/subject.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Item = ResultItem<int, std::string>;
using Ext = ObservableResultExtension;

// Returns what the source emitted by the time Subscribe came back, so it suits sources that emit
// at once. A failure puts its message into error if one is given and is otherwise dropped; the
// items before it are still returned.
template <class T>
std::vector<T> Collect(const qm::Observable<T>& source, std::string* error = nullptr) {
  std::vector<T> items;
  auto subscription = source.Subscribe([&](const T& item) { items.push_back(item); },
                                       [&](std::exception_ptr e) {
                                         // An exception_ptr can only be read by throwing it again
                                         // and catching it.
                                         try {
                                           std::rethrow_exception(e);
                                         } catch (const std::exception& ex) {
                                           if (error) *error = ex.what();
                                         }
                                       });
  return items;
}

class ResultCombinatorsTest : public ::testing::Test {
 protected:
  qm::testing::TestRuntime runtime;
};

TEST_F(ResultCombinatorsTest, AndThenContinuesOnSuccessAndPassesErrorsAsItems) {
  int called = 0;
  // Doubles the value and changes the success type from int to string: 21 becomes "42". The count
  // shows whether it was called at all.
  auto next = [&](const int& value) {
    ++called;
    return qm::Observables::Return(OkItem<std::string, std::string>(std::to_string(value * 2)));
  };
  auto ok = Collect(Ext::AndThen(qm::Observables::Return(OkItem<int, std::string>(21)), next));
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0]->Unwrap(), "42");
  // The error is passed on as an item of the new type. The stream itself does not fail, and the
  // count stays at 1 because next was skipped.
  auto failed =
      Collect(Ext::AndThen(qm::Observables::Return(ErrItem<int, std::string>("e")), next));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_FALSE(failed[0]->IsOk());
  EXPECT_EQ(failed[0]->Error(), "e");
  EXPECT_EQ(called, 1);

  // Two source items give two inner streams, merged.
  qm::Subject<Item> feed;
  std::vector<ResultItem<std::string, std::string>> merged;
  auto sub =
      Ext::AndThen(feed.AsObservable(), next).Subscribe([&](auto item) { merged.push_back(item); });
  // Each source item starts its own inner stream: 1 gives "2" and 2 gives "4", collected in the
  // order they were fed.
  feed.OnNext(OkItem<int, std::string>(1));
  feed.OnNext(OkItem<int, std::string>(2));
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[1]->Unwrap(), "4");
}

TEST_F(ResultCombinatorsTest, NullItemsFailTheOutput) {
  std::string error;
  // A default-constructed item is null, which is neither a success nor an error.
  auto none = qm::Observables::Return(Item{});
  Collect(
      Ext::AndThen(none,
                   [](const int&) { return qm::Observables::Return(OkItem<int, std::string>(0)); }),
      &error);
  EXPECT_EQ(error, "AndThen: source is null");
  EXPECT_TRUE(runtime.Logged("AndThen: source is null + "));
  Collect(Ext::MapErr(none, [](const std::string& e) { return e.size(); }), &error);
  EXPECT_EQ(error, "MapErr: source is null");
  // Cleared because the text left by MapErr would let the check after Map pass by itself.
  error.clear();
  Collect(Ext::Map(none, [](const int& v) { return v; }), &error);
  EXPECT_FALSE(error.empty());
}

TEST_F(ResultCombinatorsTest, MapMapErrAndOrElseTouchOnlyTheirSide) {
  auto mapped = Collect(Ext::Map(qm::Observables::Return(OkItem<int, std::string>(2)),
                                 [](const int& v) { return v + 0.5; }));
  EXPECT_EQ(mapped.at(0)->Unwrap(), 2.5);

  int selected = 0;
  // The error type changes from string to int even for a success, but the selector must not run,
  // as there is no error to convert.
  auto kept = Collect(
      Ext::MapErr(qm::Observables::Return(OkItem<int, std::string>(3)), [&](const std::string& e) {
        ++selected;
        return static_cast<int>(e.size());
      }));
  EXPECT_EQ(kept.at(0)->Unwrap(), 3);
  EXPECT_TRUE(runtime.Logged("MapErr: result is null? False"));
  auto converted = Collect(Ext::MapErr(qm::Observables::Return(ErrItem<int, std::string>("four")),
                                       [&](const std::string& e) {
                                         ++selected;
                                         return static_cast<int>(e.size());
                                       }));
  // The error "four" becomes its length, 4, and that is the only selector call so far.
  EXPECT_EQ(converted.at(0)->Error(), 4);
  EXPECT_EQ(selected, 1);

  // Replaces an error by a success holding its length. It shares the selected counter, which
  // therefore has to stay at 1 for the success 9 and lets "ab" come out as 2.
  auto rescue = [&](const std::string& e) {
    ++selected;
    return qm::Observables::Return(OkItem<int, int>(static_cast<int>(e.size())));
  };
  EXPECT_EQ(Collect(Ext::OrElse(qm::Observables::Return(OkItem<int, std::string>(9)), rescue))
                .at(0)
                ->Unwrap(),
            9);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(Collect(Ext::OrElse(qm::Observables::Return(ErrItem<int, std::string>("ab")), rescue))
                .at(0)
                ->Unwrap(),
            2);
}

TEST_F(ResultCombinatorsTest, ExponentialRetryWithOneAttemptReportsAndEnds) {
  int reported = 0;
  std::string error;
  // With a limit of one attempt there is no second subscription: the handler hears the error once,
  // and the same error then ends the stream.
  auto failing = qm::Observables::Throw<int>(qm::ArgumentError("bad"));
  Collect(Ext::OnErrorExponentialRetry<qm::ArgumentError>(
              failing, [&](const qm::ArgumentError&) { ++reported; }, 1, std::chrono::seconds(-1)),
          &error);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(error, "bad");
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts
