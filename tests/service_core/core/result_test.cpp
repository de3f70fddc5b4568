#include "service_core/core/result.h"

#include <gtest/gtest.h>

#include "service_core/core/failure.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Core {
namespace {

enum class Kind { InternalError = 1, UnknownError = 4 };
QM_ENUM_NAMES(Kind, InternalError, UnknownError)

using IntResult = Result<int, Failure<Kind>>;

TEST(ResultTest, OkAndErrAndTheirAccessors) {
  const auto ok = IntResult::Ok(0);
  EXPECT_TRUE(ok.IsOk());
  EXPECT_EQ(ok.UnwrapOr(5), 0);  // the data, even when it is the default value
  EXPECT_EQ(ok.Unwrap(), 0);

  const auto err = IntResult::Err({.Error = Kind::UnknownError, .Description = "lost"});
  EXPECT_FALSE(err.IsOk());
  EXPECT_EQ(err.UnwrapOr(5), 5);
  try {
    (void)err.Unwrap();
    FAIL() << "Unwrap of a failure returned";
  } catch (const IntResult::ResultException& e) {
    EXPECT_EQ(e.Error.Error, Kind::UnknownError);
    EXPECT_EQ(std::string(e.what()), "Error: UnknownError, Description: lost");
  }
  EXPECT_FALSE(IntResult().IsOk());
}

TEST(ResultTest, MapOfAFailureKeepsTheErrorAndNeverCallsTheFunction) {
  int calls = 0;
  const auto mapped =
      IntResult::Err({.Error = Kind::InternalError}).Map([&](int v) { return ++calls + v; });
  EXPECT_FALSE(mapped.IsOk());
  EXPECT_EQ(mapped.Error().Error, Kind::InternalError);
  EXPECT_EQ(calls, 0);
  const auto text = IntResult::Ok(4).Map([](int v) { return std::to_string(v * 2); });
  EXPECT_EQ(text.Unwrap(), "8");
}

TEST(ResultTest, FromHttpRequestCatchesOnlyItsExceptionType) {
  qm::testing::TestRuntime runtime;
  auto ok = Result<>::FromHttpRequest<int, std::runtime_error>(qm::Task<int>::FromResult(3));
  EXPECT_EQ(ok.Get().Unwrap(), 3);

  auto caught = Result<>::FromHttpRequest<int, std::runtime_error>(
      qm::Task<int>::FromException(std::make_exception_ptr(std::range_error("derived"))));
  const auto failed = caught.Get();
  ASSERT_FALSE(failed.IsOk());
  EXPECT_THROW(std::rethrow_exception(failed.Error()), std::range_error);

  auto passed = Result<>::FromHttpRequest<int, std::range_error>(
      qm::Task<int>::FromException(std::make_exception_ptr(std::logic_error("other"))));
  EXPECT_THROW(passed.Get(), std::logic_error);
}

}  // namespace
}  // namespace Quillmarsh::Services::Core
