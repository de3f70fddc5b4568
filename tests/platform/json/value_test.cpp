#include "platform/json/value.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/errors.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/text/utf.h"

namespace qm::json {
namespace {

TEST(JsonParse, KeepsOrderExactIntegersAndNumberText) {
  const Value value =
      Parse(R"({"z": 1, "a": -9223372036854775808, "u": 18446744073709551615, "p": 19.990,)"
            R"( "big": 123456789012345678901234567890, "s": "\u00e9\ud83d\ude00"})");
  std::string keys;
  for (const Member& member : value.AsObject())
    keys += member.key + " ";
  EXPECT_EQ(keys, "z a u p big s ");
  EXPECT_EQ(value["a"].AsInt64(), INT64_MIN);
  EXPECT_EQ(value["u"].AsUInt64(), UINT64_MAX);
  EXPECT_EQ(value["u"].GetKind(), Kind::UInt);
  EXPECT_EQ(value["z"].GetKind(), Kind::Int);
  // Decimals keep their spelling, so a price is never bent through a binary float.
  EXPECT_EQ(value["p"].NumberText(), "19.990");
  EXPECT_EQ(value["big"].NumberText(), "123456789012345678901234567890");
  EXPECT_EQ(value["s"].AsString(), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_THROW(value["z"].AsString(), ShapeError);
  EXPECT_THROW(value["missing"], MissingObjectError);
}

TEST(JsonParse, ByteOrderMarkEmptyAndRepeatedKeys) {
  EXPECT_EQ(Parse("\xEF\xBB\xBF[1]").AsArray().size(), 1u);
  EXPECT_FALSE(ParseOrAbsent("").has_value());
  EXPECT_FALSE(ParseOrAbsent("\xEF\xBB\xBF  \n").has_value());
  EXPECT_THROW(Parse(" "), SyntaxError);
  // A repeated key keeps its first place and its last value.
  EXPECT_EQ(Write(Parse(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
  EXPECT_EQ(Parse(R"("top")").AsString(), "top");
}

TEST(JsonParse, BadInputGivesSyntaxErrorsWithPlace) {
  struct Case {
    std::string text;
    std::size_t line;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n \"b\": }", 2}, {"[1, 2", 1},          {"{\"a\": tru}", 1}, {"[1,]", 1},
      {"{\"a\": 1} x", 1},          {"// comment\n{}", 1}, {"[01]", 1},         {"{'a': 1}", 1},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.text, "config.json");
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const SyntaxError& error) {
      EXPECT_EQ(error.Line(), c.line) << c.text << " -> " << error.what();
      EXPECT_NE(std::string(error.what()).find("config.json: line "), std::string::npos);
    }
  }
}

TEST(JsonParse, OnlyWhiteSpaceMayFollowTheValue) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::size_t offset;  // of the first byte that is neither the value nor white space
  };
  const Case cases[] = {
      {"123\0"s, 3},      {"{\"id\":\"a\"}\0{\"id\":\"b\"}"s, 10},
      {"[1] \n\0"s, 5},   {"\"a\"\0\0"s, 3},
      {"{\"a\":\0}"s, 5}, {"\xEF\xBB\xBFtrue\0"s, 7},
      {"1 2"s, 2},        {"{} x"s, 3},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.text);
      ADD_FAILURE() << "parsed: " << c.offset;
    } catch (const SyntaxError& error) {
      EXPECT_EQ(error.Offset(), c.offset) << error.what();
    }
    EXPECT_FALSE(IsValidJson(c.text)) << c.offset;
  }
  EXPECT_EQ(Parse("123 \t\r\n").AsInt64(), 123);
}

// Error texts say where (source, line, column) and what kind of fault, and never quote the text:
// a preferences file cut inside a token must not write the token into the log.
TEST(JsonParse, ErrorTextsSayWhereAndWhatButQuoteNothing) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string secret;  // bytes of the text that the message must not hold
    std::string kind;
  };
  const Case cases[] = {
      {R"({"Token": "786a5f3e9b)", "786a", "missing closing quote"},
      {R"({"Token": 786a5f3e})", "786a", "invalid literal"},
      {R"({"Token": tru786a})", "tru7", "invalid literal"},
      {R"({"Token": -x786a})", "-x", "invalid number"},
      {R"({"Token": "ab\u12G4"})", "ab\\u", "hex"},
      {R"({"Token": 1e99999})", "99999", "number out of range"},
      {"{\"Token\": \"78\x01"
       "6a\"}",
       "78", "control character"},
      {"{\"Token\": \"786a\"}\0{\"Token\": \"b\"}"s, "786a", "NUL byte"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.text, "prefs.json");
      ADD_FAILURE() << "parsed: " << c.secret;
    } catch (const SyntaxError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("prefs.json: line 1, column ", 0), 0u) << message;
      EXPECT_NE(message.find(c.kind), std::string::npos) << message;
      EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
      EXPECT_EQ(message.find("last read"), std::string::npos) << message;
      EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
      for (const char byte : message) {
        EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 &&
                    static_cast<unsigned char>(byte) < 0x80)
            << message;
      }
    }
  }
}

TEST(JsonParse, DeepNestingIsRefusedNotOverflowed) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  try {
    Parse(deep);
    FAIL();
  } catch (const SyntaxError& error) {
    EXPECT_NE(std::string(error.what()).find("nesting deeper than"), std::string::npos);
    EXPECT_EQ(error.Offset(), static_cast<std::size_t>(kMaxDepth));
  }
  // Brackets inside strings do not count.
  const std::string quoted = "[\"" + std::string(1000, '[') + "\"]";
  EXPECT_EQ(Parse(quoted).AsArray()[0].AsString().size(), 1000u);
  std::string atCap = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
  EXPECT_NO_THROW(Parse(atCap));
}

TEST(JsonWrite, CompactIndentedAndNulls) {
  const Value value = Parse(R"({"a":[1,{"b":null,"c":"x"}],"e":{},"f":[],"g":null,"h":2.50})");
  EXPECT_EQ(Write(value), R"({"a":[1,{"b":null,"c":"x"}],"e":{},"f":[],"g":null,"h":2.50})");
  EXPECT_EQ(Write(value, Format::Indented, Nulls::Omit),
            "{\n  \"a\": [\n    1,\n    {\n      \"c\": \"x\"\n    }\n  ],\n  \"e\": {},\n"
            "  \"f\": [],\n  \"h\": 2.50\n}");
  EXPECT_EQ(Write(Value(Array{Value(), Value(1.0), Value(0.1), Value(1e300)})),
            "[null,1.0,0.1,1e+300]");
}

TEST(JsonWrite, EscapesAndRefusesWhatJsonCannotHold) {
  EXPECT_EQ(Quote("a\"\\\n\x01\xE2\x80\xA8\xC3\xA9"), R"("a\"\\\n\u0001\u2028)"
                                                      "\xC3\xA9\"");
  EXPECT_THROW(Write(Value(std::numeric_limits<double>::quiet_NaN())), WriteError);
  // Round trip of text with every escape.
  const std::string text = "tab\t cr\r nul? no: \x1f quote\" slash/ \xF0\x9F\x98\x80";
  EXPECT_EQ(Parse(Quote(text)).AsString(), text);
}

// Text that is not UTF-8 (a name cut inside a character, a stray byte) is written as it reads,
// each bad sequence as U+FFFD, in values and keys alike; the rest of the document is written.
TEST(JsonWrite, TextThatIsNotUtf8IsWrittenAsItReads) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"\xC3", "\uFFFD"},
      {"role \xE4\xB8", "role \uFFFD"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"a\xFF\xFE\n\xF0\x9F\x98\x80", "a\uFFFD\uFFFD\\n\U0001F600"},
      {"\xEF\xBF\xBD kept", "\uFFFD kept"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quote(c.text), "\"" + c.written + "\"");
    const Value record(Object{{"name", c.text}, {c.text, 1}, {"next", "ok"}});
    const std::string json = Write(record, Format::Indented);
    EXPECT_EQ(json, "{\n  \"name\": \"" + c.written + "\",\n  \"" + c.written +
                        "\": 1,\n  \"next\": \"ok\"\n}");
    EXPECT_EQ(Parse(json)["name"].AsString(), text::DecodeUtf8Lossy(c.text));
  }
}

// JSON text reads as text does: bytes that are not UTF-8, and a surrogate escape without its other
// half, read as U+FFFD, and the rest of the message reads; a UTF-16 or UTF-32 byte-order mark
// chooses the encoding. Escapes that are broken in other ways still fail the text.
TEST(JsonParse, BadBytesAndLoneSurrogateEscapesReadAsReplacements) {
  struct Case {
    std::string json;
    std::string text;
  };
  const Case cases[] = {
      {R"(["\ud83d"])", "\uFFFD"},
      {R"(["a\uD83Db"])", "a\uFFFDb"},
      {R"(["\ude00"])", "\uFFFD"},
      {R"(["\ud83d\ud83d\ude00"])", "\uFFFD\U0001F600"},
      {R"(["\ud83d\u0041"])", "\uFFFDA"},
      {R"(["\ude00\ud83d"])", "\uFFFD\uFFFD"},
      {R"(["\\ud83d"])", "\\ud83d"},  // an escaped backslash, then text
      {R"(["\ud83d\ude00"])", "\U0001F600"},
      {"[\"\xC3\x28\"]", "\uFFFD("},
      {"[\"role \xE4\xB8\"]", "role \uFFFD"},
      {"\xEF\xBB\xBF[\"\xFF\"]", "\uFFFD"},
      {std::string("\xFF\xFE[\0\"\0\x2D\x4E\"\0]\0", 12), "\u4E2D"},
      {std::string("\xFE\xFF\0[\0\"\xD8\x3D\0\"\0]", 12), "\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.json).AsArray()[0].AsString(), c.text) << c.json;
  }
  const Value login = Parse(R"({"uid":"7","name":"\ud83d","open_id":"o-1"})");
  EXPECT_EQ(login["uid"].AsString(), "7");
  EXPECT_EQ(login["open_id"].AsString(), "o-1");
  EXPECT_EQ(Parse(R"({"\udc00":1})").AsObject().begin()->key, "\uFFFD");
  for (const char* broken : {R"(["\uD800\"])", R"(["\uD800\u"])", R"(["\uD800\u1"])",
                             R"(["\uD800\u1x"])", R"(["\uD800\uD800\x"])", R"(["\uD834\uDd"])"}) {
    EXPECT_THROW(Parse(broken), SyntaxError) << broken;
  }
}

TEST(JsonValue, TextOfAValueAndPaths) {
  const Value value = Parse(R"({"s":"bare","n":12.0,"b":true,"z":null,"o":{"k":[10,{"id":7}]}})");
  EXPECT_EQ(value["s"].Text(), "bare");
  EXPECT_EQ(value["n"].Text(), "12.0");
  EXPECT_EQ(value["b"].Text(), "true");
  EXPECT_EQ(value["z"].Text(), "");
  EXPECT_FALSE(value["z"].TextOrNull().has_value());
  EXPECT_EQ(value["o"]["k"].Text(), "[\n  10,\n  {\n    \"id\": 7\n  }\n]");
  ASSERT_NE(value.FindPath("o.k[1].id"), nullptr);
  EXPECT_EQ(value.FindPath("o.k[1].id")->AsInt64(), 7);
  EXPECT_EQ(value.FindPath("o.k[2]"), nullptr);
  EXPECT_EQ(value.FindPath("s.x"), nullptr);
  EXPECT_EQ(value.FindPath("o.k[x]"), nullptr);
}

TEST(JsonValue, BuildCompareAndCaseBlindLookup) {
  Value made;
  made["Name"] = "x";
  made["list"] = Array{1, "two"};
  made["Name"] = "y";  // replaced in place
  EXPECT_EQ(Write(made), R"({"Name":"y","list":[1,"two"]})");
  EXPECT_EQ(made, Parse(R"({"Name":"y","list":[1,"two"]})"));
  EXPECT_NE(made, Parse(R"({"list":[1,"two"],"Name":"y"})"));
  EXPECT_EQ(made.AsObject().FindIgnoreCase("name")->AsString(), "y");
  EXPECT_EQ(Write(Value(Object{{"a", 1}, {"b", Array{true, nullptr, 2.5, "s"}}, {"a", 3}})),
            R"({"a":3,"b":[true,null,2.5,"s"]})");
  EXPECT_TRUE(made.AsObject().Remove("Name"));
  EXPECT_EQ(made.AsObject().Size(), 1u);
}

TEST(JsonValue, ValidityTest) {
  EXPECT_TRUE(IsValidJson("  [1, 2]\n"));
  EXPECT_TRUE(IsValidJson(R"({"a": {}})"));
  EXPECT_FALSE(IsValidJson(R"("text")"));
  EXPECT_FALSE(IsValidJson("{not json}"));
  EXPECT_FALSE(IsValidJson(""));
  EXPECT_FALSE(IsValidJson("   "));
  EXPECT_FALSE(IsValidJson("[1] [2]"));
  // White space is Unicode's, as a trim sees it.
  EXPECT_TRUE(IsValidJson("\u3000{\"a\": 1}\u00A0"));
  EXPECT_TRUE(IsValidJson("\u2028[1]\u0085\u2003"));
  EXPECT_FALSE(IsValidJson("\u3000\u00A0"));
  EXPECT_FALSE(IsValidJson("\u3000\"a\"\u3000"));
}

}  // namespace
}  // namespace qm::json

namespace qm::json {
namespace {

// Every cut of a document, and every single-byte change of it, is either JSON or a
// `SyntaxError`: never a crash, a hang or another exception.
TEST(JsonParse, CutAndDamagedDocumentsFailCleanly) {
  const std::string document =
      R"({"id": 12, "name": "caf\u00e9 \ud83d\ude00", "list": [1.5e3, true, null, {"x": []}],)"
      R"( "deep": [[[{"a": "b"}]]]})";
  ASSERT_NO_THROW(Parse(document));
  for (std::size_t length = 0; length < document.size(); ++length) {
    EXPECT_THROW(Parse(document.substr(0, length)), SyntaxError) << length;
  }
  const char replacements[] = {'"', '\\', '{', ']', ',', ':', '\0', '\xFF', 'u', '9'};
  for (std::size_t at = 0; at < document.size(); ++at) {
    for (char c : replacements) {
      std::string damaged = document;
      damaged[at] = c;
      try {
        Parse(damaged);
      } catch (const SyntaxError&) {
      }
    }
  }
}

TEST(JsonValue, NumberTextIsAlwaysJson) {
  EXPECT_EQ(Write(Value::Number(2.5, "2.50")), "2.50");
  EXPECT_EQ(Write(Value::Number(2.5, "2.5,\"x\":1")), "2.5");
  EXPECT_EQ(Write(Value::Number(1, "01")), "1.0");
  EXPECT_EQ(Write(Value::Number(-1e-7, "-1E-7")), "-1E-7");
}

}  // namespace
}  // namespace qm::json

namespace qm::json {
namespace {

TEST(JsonParse, LargeObjectsWithRepeatedKeys) {
  std::string text = "{";
  for (int i = 0; i < 2000; ++i)
    text += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i) + ",";
  text += "\"end\":{\"a\":1,\"a\":2}}";
  const Value value = Parse(text);
  ASSERT_EQ(value.AsObject().Size(), 1001u);
  EXPECT_EQ(value.AsObject().begin()->key, "k0");
  EXPECT_EQ(value["k0"].AsInt64(), 1000);
  EXPECT_EQ(value["k999"].AsInt64(), 1999);
  EXPECT_EQ((value.AsObject().end() - 2)->key, "k999");
  EXPECT_EQ(Write(value["end"]), R"({"a":2})");
}

}  // namespace
}  // namespace qm::json
