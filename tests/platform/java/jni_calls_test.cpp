#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jvm_fixture.h"
#include "platform/base/errors.h"

namespace qm::testing {
namespace {

using java::JavaException;
using java::JavaObject;
using java::JavaString;
using java::JavaValue;

using JniCallsTest = JvmTest;

TEST_F(JniCallsTest, StringsCrossAsUtf16AndKeepNullApartFromEmpty) {
  auto calls = Class("Calls");
  const std::string text =
      "h\xC3\xA9llo \xF0\x9F\x98\x80 \xE6\xBC\xA2\xE5\xAD\x97";  // héllo 😀 漢字
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "echo", text), text);
  // The emoji is one code point of two UTF-16 units; modified UTF-8 would have made it two
  // characters of three bytes each, or a different string.
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "length", "a\xF0\x9F\x98\x80"), 3);
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "codePoints", "a\xF0\x9F\x98\x80"), 2);
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "length", std::nullopt), -1);
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "length", ""), 0);
  EXPECT_EQ(Bridge().CallStatic<JavaString>(calls, "echo", std::nullopt), std::nullopt);
  EXPECT_EQ(Bridge().CallStatic<JavaString>(calls, "echo", ""), JavaString(""));
  // Malformed text on either side arrives as U+FFFD, never as bytes the other side cannot read.
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "echo",
                                             "a\xFF\xC3"
                                             "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "loneSurrogate"),
            "a\xEF\xBF\xBD"
            "b");
  // A NUL inside the text survives too.
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "echo", std::string("a\0b", 3)),
            std::string("a\0b", 3));
}

TEST_F(JniCallsTest, OverloadsFollowTheJavaTypeOfEachArgument) {
  auto calls = Class("Calls");
  auto counter = Bridge().New(Class("Counter"));
  struct Case {
    JavaValue argument;
    std::string overload;
  };
  const Case cases[] = {
      {JavaValue(5), "int"},          {JavaValue(std::int64_t{5}), "long"},
      {JavaValue(true), "boolean"},   {JavaValue(2.5), "double"},
      {JavaValue("5"), "String"},     {JavaValue(std::nullopt), "String"},
      {JavaValue(counter), "Object"},
  };
  for (const auto& c : cases) {
    const JavaValue args[] = {c.argument};
    EXPECT_EQ(Bridge().CallStaticWith<std::string>(calls, "kind", args), c.overload)
        << c.argument.Describe();
  }
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "boxed", 7), "Integer 7");
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "pick", "a"), "one:a");
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "pick", "a", "b"), "two:a,b");
}

TEST_F(JniCallsTest, PrimitiveResultsArraysAndBoxes) {
  auto calls = Class("Calls");
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "add", 40, 2), 42);
  EXPECT_EQ(Bridge().CallStatic<std::int64_t>(calls, "twice", std::int64_t{1} << 40),
            std::int64_t{1} << 41);
  EXPECT_FLOAT_EQ(Bridge().CallStatic<float>(calls, "half", 3.0f), 1.5f);
  EXPECT_FALSE(Bridge().CallStatic<bool>(calls, "not", true));
  EXPECT_EQ(Bridge().CallStatic<std::vector<std::int32_t>>(calls, "range", 4),
            (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Bridge().CallStatic<std::vector<std::string>>(calls, "split", "a,\xC3\xA9,c"),
            (std::vector<std::string>{"a", "\xC3\xA9", "c"}));
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "join", std::vector<std::string>{"x", "y"}),
            "x|y");
  EXPECT_EQ(Bridge().CallStatic<std::vector<std::uint8_t>>(calls, "bytes"),
            (std::vector<std::uint8_t>{1, 0xff, 0}));
  auto activity = Bridge().New(Class("Activity"));
  EXPECT_EQ(Bridge().CallStatic<std::string>(calls, "describe", activity,
                                             std::vector<std::string>{"gem", "coin"}),
            "Activity:2");
  // A boxed result unboxes; a null one reads as a null object.
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "maybe", true), 42);
  EXPECT_FALSE(Bridge().CallStatic<JavaObject>(calls, "maybe", false));
  // Any result may be ignored.
  Bridge().CallStatic(calls, "add", 1, 2);
}

TEST_F(JniCallsTest, JavaExceptionsAndMissingMembersBecomeCppExceptions) {
  auto calls = Class("Calls");
  try {
    Bridge().CallStatic(calls, "fail", "boom");
    FAIL() << "no exception";
  } catch (const JavaException& error) {
    EXPECT_EQ(error.ClassName(), "java.lang.IllegalStateException");
    EXPECT_EQ(error.Message(), "boom");
    EXPECT_STREQ(error.what(), "java.lang.IllegalStateException: boom");
  }
  try {
    Bridge().CallStatic(calls, "failWithoutMessage");
    FAIL() << "no exception";
  } catch (const JavaException& error) {
    EXPECT_EQ(error.ClassName(), "java.lang.UnsupportedOperationException");
    EXPECT_FALSE(error.HasMessage());
  }
  auto thrownClass = [&](auto&& call) -> std::string {
    try {
      call();
    } catch (const JavaException& error) {
      return error.ClassName();
    }
    return "none";
  };
  EXPECT_EQ(thrownClass([&] { Bridge().CallStatic(calls, "nothingLikeThis"); }),
            "java.lang.NoSuchMethodError");
  EXPECT_EQ(thrownClass([&] { Bridge().CallStatic(calls, "add", 1, "2"); }),
            "java.lang.NoSuchMethodError");
  EXPECT_EQ(thrownClass([&] { Bridge().CallStatic(calls, "add", 1, std::int64_t{2}); }),
            "java.lang.NoSuchMethodError");
  EXPECT_EQ(thrownClass([&] { Bridge().FindClass("com.quillmarsh.fixtures.Nope"); }),
            "java.lang.ClassNotFoundException");
  EXPECT_EQ(thrownClass([&] { Bridge().GetStatic<int>(calls, "nope"); }),
            "java.lang.NoSuchFieldError");
  EXPECT_FALSE(Bridge().TryFindClass("com.quillmarsh.fixtures.Nope"));
  EXPECT_FALSE(Bridge().TryFindClass("android/os/Nope"));
  EXPECT_THROW(Bridge().CallStatic<std::string>(calls, "add", 1, 2), InvalidOperationError);
  EXPECT_THROW(Bridge().Call(JavaObject(), "increment"), MissingObjectError);
  // Nothing is left pending: the next call works.
  EXPECT_EQ(Bridge().CallStatic<int>(calls, "add", 1, 1), 2);
}

TEST_F(JniCallsTest, ObjectsFieldsAndNonPublicMembers) {
  auto counterClass = Class("Counter");
  auto counter = Bridge().New(counterClass, 3, "c");
  EXPECT_EQ(Bridge().ClassOf(counter).Name(), "com.quillmarsh.fixtures.Counter");
  EXPECT_EQ(Bridge().Get<int>(counter, "value"), 3);
  Bridge().Set(counter, "value", 9);
  EXPECT_EQ(Bridge().Call<int>(counter, "increment"), 10);
  EXPECT_EQ(Bridge().Call<std::string>(counter, "greet", "you"), "c greets you");
  EXPECT_EQ(Bridge().Call<std::string>(counter, "secret"), "secret of c");
  EXPECT_TRUE(Bridge().Get<bool>(counter, "enabled"));
  Bridge().Set(counter, "enabled", false);
  EXPECT_FALSE(Bridge().Get<bool>(counter, "enabled"));
  EXPECT_EQ(Bridge().Get<std::int64_t>(counter, "hidden"), 5);
  Bridge().Set(counter, "name", std::nullopt);
  EXPECT_EQ(Bridge().Get<JavaString>(counter, "name"), std::nullopt);
  EXPECT_THROW(Bridge().Set(counter, "value", "nine"), InvalidOperationError);
  EXPECT_THROW(Bridge().Set(counter, "value", std::int64_t{9}), InvalidOperationError);

  auto calls = Class("Calls");
  Bridge().SetStatic(calls, "counter", 41);
  Bridge().CallStatic(calls, "bump");
  EXPECT_EQ(Bridge().GetStatic<int>(calls, "counter"), 42);
  Bridge().SetStatic(calls, "label", "\xF0\x9F\x98\x80");
  EXPECT_EQ(Bridge().GetStatic<std::string>(calls, "label"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Bridge().GetStatic<std::int64_t>(calls, "secret"), 7);
  try {
    Bridge().GetStatic<int>(counterClass, "value");
    FAIL() << "an instance field read as a static one";
  } catch (const JavaException& error) {
    EXPECT_EQ(error.ClassName(), "java.lang.IncompatibleClassChangeError");
  }

  // Handles are shared; releasing one copy leaves the other usable.
  auto copy = counter;
  counter.Release();
  EXPECT_FALSE(counter);
  EXPECT_EQ(Bridge().Get<int>(copy, "value"), 10);
  EXPECT_NE(copy.Raw(), nullptr);
}

}  // namespace
}  // namespace qm::testing
