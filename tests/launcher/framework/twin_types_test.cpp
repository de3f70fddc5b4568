// Types are told apart by identity, not by name: the twins of two files are two singletons and
// two message types.

#include "twin_types.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace Builtin::Tests::Twins {
namespace {

TEST(TwinTypesTest, SameNamedClassesOfTwoFilesAreTwoSingletons) {
  qm::testing::EngineRuntime runtime;
  const auto first = FirstFileTwins();
  const auto second = SecondFileTwins();
  EXPECT_EQ(first.create(), "made");
  EXPECT_EQ(second.markOf(), "none");
  EXPECT_EQ(second.create(), "made");
  EXPECT_EQ(first.markOf(), "first");
  EXPECT_EQ(second.markOf(), "second");
}

TEST(TwinTypesTest, SameNamedMessagesOfTwoFilesReachTheirOwnListeners) {
  qm::testing::EngineRuntime runtime;
  const auto first = FirstFileTwins();
  const auto second = SecondFileTwins();
  int firstHeard = 0;
  int secondHeard = 0;
  first.listen(&firstHeard);
  EXPECT_FALSE(second.send()) << "nobody listens to the second file's note";
  second.join(&secondHeard);
  EXPECT_TRUE(first.send());
  EXPECT_TRUE(second.send());
  EXPECT_EQ(firstHeard, 1);
  EXPECT_EQ(secondHeard, 1);
  second.leave();
  first.leave();
}

}  // namespace
}  // namespace Builtin::Tests::Twins
