/*
 * Checks how JSON text is bound to C++ records and written back. Each record carries a kFields
 * table that pairs keys with members and holds the rules for them; Read parses text and fills a
 * record through that table, and Write walks the same table in order. Options passed to a call add
 * what the table cannot know, such as the source name for errors, null handling, registered types
 * and converters. Failures are told apart by type: SyntaxError for text that is not JSON,
 * ShapeError for JSON that does not fit the record, WriteError for values that cannot be written.
 */
#include "platform/json/binder.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_map>
#include <vector>

#include "platform/text/utf.h"

namespace qm::json {
namespace {

// The numbers are explicit because they are part of the JSON form: a field without ByName is
// written as its number.
enum class PayType { PingXX = 1, GooglePlay = 6, AppleIAP = 7 };
QM_ENUM_NAMES(PayType, PingXX, GooglePlay, AppleIAP)

struct Item {
  std::string Sku;
  // Sixteen bits on purpose: a count of 40000 is a valid integer that still has to be refused.
  std::int16_t Count = 0;
  static constexpr auto kFields =
      json::Fields(json::Required("sku", &Item::Sku), json::Optional("count", &Item::Count));
};

// Has one member for each kind of value the binder handles, so that a single document exercises
// them together.
struct Reply {
  std::int64_t Order_id = 0;
  std::uint64_t Size = 0;
  std::optional<std::string> Extra;
  std::string Name;
  double Price = 0;
  float Ratio = 0;
  bool Ok = false;
  PayType Pay = PayType::PingXX;
  std::optional<PayType> Fallback;
  std::vector<Item> Items;
  std::optional<Item> First;
  std::map<std::string, std::int32_t> Counts;
  std::map<PayType, std::string> Labels;
  // A list of pairs is bound to a JSON object and keeps the order of its keys; a std::map would
  // sort "a" before "z".
  std::vector<std::pair<std::string, std::string>> Ordered;
  std::optional<std::map<std::string, std::map<std::string, std::string>>> Nested;
  Value Free;

  // The order here is the order of writing. Required wants the key present and not null, NotNull
  // allows it to be missing but not null, and Optional accepts both. AsString, OmitNull and ByName
  // change a single field whatever the options of the call say.
  static constexpr auto kFields =
      json::Fields(
          json::Required("order_id", &Reply::Order_id).AsString(),
          json::Optional("size", &Reply::Size), json::Optional("extra", &Reply::Extra).OmitNull(),
          json::NotNull("name", &Reply::Name), json::Optional("price", &Reply::Price),
          json::Optional("ratio", &Reply::Ratio), json::Optional("ok", &Reply::Ok),
          json::Optional("pay", &Reply::Pay).ByName(), json::Optional("fallback", &Reply::Fallback),
          json::Optional("items", &Reply::Items), json::Optional("first", &Reply::First),
          json::Optional("counts", &Reply::Counts), json::Optional("labels", &Reply::Labels),
          json::Optional("ordered", &Reply::Ordered), json::Optional("nested", &Reply::Nested),
          json::Optional("free", &Reply::Free))
          .Named("Quillmarsh.Payment.V1.Reply");
};

TEST(JsonBinder, ReadsEveryKindOfMember) {
  // Deliberately loose input: keys and enumeration names in another case, numbers and Booleans
  // inside strings, a number where a string is wanted, and an unknown key, which is skipped
  // because this record does not reject it.
  const auto reply = Read<Reply>(R"({
    "ORDER_ID": "9007199254740993", "size": 18446744073709551615, "extra": "",
    "name": 42, "price": "19.5", "ratio": 0.1, "ok": "TRUE", "pay": "googleplay",
    "fallback": 7, "items": [{"sku": "a", "count": "-3"}, {"Sku": "b"}], "first": null,
    "counts": {"x": 1, "y": 2}, "labels": {"AppleIAP": "apple", "1": "pingxx"},
    "ordered": {"z": "1", "a": "2"}, "nested": {"m": {"k": "v"}}, "free": {"any": [1]},
    "unknown": true})");
  EXPECT_EQ(reply.Order_id, 9007199254740993);  // past 2^53: exact
  EXPECT_EQ(reply.Size, UINT64_MAX);
  ASSERT_TRUE(reply.Extra.has_value());  // empty differs from null
  EXPECT_EQ(*reply.Extra, "");
  EXPECT_EQ(reply.Name, "42");
  EXPECT_EQ(reply.Price, 19.5);
  EXPECT_EQ(reply.Ratio, 0.1f);
  EXPECT_TRUE(reply.Ok);
  EXPECT_EQ(reply.Pay, PayType::GooglePlay);
  EXPECT_EQ(reply.Fallback, PayType::AppleIAP);
  ASSERT_EQ(reply.Items.size(), 2u);
  EXPECT_EQ(reply.Items[0].Count, -3);
  EXPECT_EQ(reply.Items[1].Sku, "b");
  EXPECT_FALSE(reply.First.has_value());
  EXPECT_EQ(reply.Counts.at("y"), 2);
  EXPECT_EQ(reply.Labels.at(PayType::AppleIAP), "apple");
  // The key was "1": an enumeration used as a map key may be given by number as well as by name.
  EXPECT_EQ(reply.Labels.at(PayType::PingXX), "pingxx");
  ASSERT_EQ(reply.Ordered.size(), 2u);
  EXPECT_EQ(reply.Ordered[0].first, "z");
  EXPECT_EQ(reply.Nested->at("m").at("k"), "v");
  EXPECT_EQ(reply.Free.FindPath("any[0]")->AsInt64(), 1);
}

TEST(JsonBinder, WritesBackWithPerFieldRules) {
  Reply reply;
  reply.Order_id = 9007199254740993;
  reply.Name = "n";
  reply.Price = 2;
  reply.Ratio = 0.1f;
  reply.Pay = PayType::AppleIAP;
  reply.Fallback = static_cast<PayType>(99);  // unnamed: written as its number
  reply.Items = {{"a", 1}};
  reply.Labels = {{PayType::GooglePlay, "g"}};
  reply.Ordered = {{"z", "1"}, {"a", "2"}};
  // Extra is left out through OmitNull, while other empty optionals are written as null. Pay has
  // ByName and gives "AppleIAP"; Fallback has not and gives a number. The double 2 keeps its
  // fraction as 2.0, and the float is written in its own precision: widened to double it would
  // read 0.10000000149011612.
  EXPECT_EQ(Write(reply),
            R"({"order_id":"9007199254740993","size":0,"name":"n","price":2.0,"ratio":0.1,)"
            R"("ok":false,"pay":"AppleIAP","fallback":99,"items":[{"sku":"a","count":1}],)"
            R"("first":null,"counts":{},"labels":{"GooglePlay":"g"},"ordered":{"z":"1","a":"2"},)"
            R"("nested":null,"free":null})");
  // Omitting nulls for the whole write, and enumeration names for every default field.
  const std::string compact = Write(reply, {.nulls = Nulls::Omit, .enumsByName = true});
  EXPECT_EQ(compact.find("null"), std::string::npos);
  // 99 has no name, so asking for names still gives the number rather than an error.
  EXPECT_NE(compact.find(R"("fallback":99)"), std::string::npos);
  // And it reads back to the same.
  const auto again = Read<Reply>(Write(reply, {.format = Format::Indented}));
  // Reply has no equality operator, so the two records are compared through their text.
  EXPECT_EQ(Write(again), Write(reply));
}

TEST(JsonBinder, KeysMatchExactlyBeforeIgnoringCase) {
  // The loose key comes first in the text, so taking the first match would give "loose".
  const auto item = Read<Item>(R"({"SKU": "loose", "sku": "exact"})");
  EXPECT_EQ(item.Sku, "exact");
  EXPECT_EQ(Read<Item>(R"({"SKU": "loose"})").Sku, "loose");
}

TEST(JsonBinder, ShapeErrorsNameRecordAndPath) {
  // `fragment` is the part of the message that matters for the case; the common prefix is checked
  // separately in the loop.
  struct Case {
    const char* text;
    const char* fragment;
  };
  // The limits come from the member types: 40000 exceeds the 32767 of a 16-bit count,
  // 99999999999999999999 exceeds the roughly 9.22e18 of a signed 64-bit integer, and 1e300 fits a
  // double but not a float. Cases that give only order_id rely on the other members being allowed
  // to be missing.
  const Case cases[] = {
      {R"({"name": "x"})", R"(member "order_id": is required but missing)"},
      {R"({"order_id": null})", R"(member "order_id": must not be null)"},
      {R"({"order_id": 1, "name": null})", R"(member "name": must not be null)"},
      {R"({"order_id": "12x"})", "expected an integer, found a string that is not one"},
      {R"({"order_id": 1.5})", "expected an integer, found a fraction"},
      {R"({"order_id": 99999999999999999999})", "out of range"},
      {R"({"order_id": 1, "items": [{"sku": "a"}, {"sku": "b", "count": 40000}]})",
       R"(member "items[1].count": is out of range [-32768, 32767])"},
      {R"({"order_id": 1, "items": [{"count": 1}]})", R"(member "items[0].sku": is required)"},
      {R"({"order_id": 1, "pay": "Nope"})", R"(member "pay": is not a known name)"},
      {R"({"order_id": 1, "labels": {"Nope": "x"}})", R"(member "labels.Nope")"},
      {R"({"order_id": 1, "labels": {"\u001b[2J": "x"}})",
       "member \"labels.(a key that is not printable text)\""},
      {R"({"order_id": 1, "size": -1})", "out of range"},
      {R"({"order_id": 1, "items": {}})", "expected an array, found object"},
      // A null item of a list is no blank item.
      {R"({"order_id": 1, "items": [null]})", R"(member "items[0]": must not be null)"},
      {R"({"order_id": 1, "items": [{"sku": "a"}, null]})",
       R"(member "items[1]": must not be null)"},
      {R"({"order_id": 1, "ok": "yes"})", "expected a Boolean"},
      {R"({"order_id": 1, "price": 1e999})", "out of range"},
      {R"({"order_id": 1, "ratio": 1e300})", "out of range for a 32-bit float"},
      {R"([1])", "expected an object, found array"},
      {R"(null)", "expected an object, found null"},
  };
  for (const auto& c : cases) {
    try {
      Read<Reply>(c.text, {.source = "reply.json"});
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "read: " << c.text;
    } catch (const ShapeError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
      // rfind with position 0 can match only at the start, so this tests the prefix: source, then
      // record name.
      EXPECT_EQ(message.rfind("reply.json: Quillmarsh.Payment.V1.Reply: ", 0), 0u) << message;
      // The kind of what was found, never its text.
      for (const char* value : {"12x", "1.5", "40000", "\"Nope\"", "yes", "1e300", "-1 "}) {
        // "Nope" is searched with its quotes, because the path labels.Nope rightly holds the bare
        // word.
        EXPECT_EQ(message.find(value), std::string::npos) << message;
      }
      // Matters for the key with an escape character, which would otherwise reach a terminal or
      // log through the message.
      EXPECT_TRUE(text::IsPrintableText(message)) << message;
    } catch (const SyntaxError& error) {
      // 1e999 is too large for any double: the parser itself refuses it.
      EXPECT_NE(std::string(c.text).find("1e999"), std::string::npos) << error.what();
    }
  }
}

TEST(JsonBinder, AbsentDocumentsAndTopLevelShapes) {
  // Empty text and a lone null both count as absent here, while plain Read treats empty text as a
  // syntax error.
  EXPECT_FALSE(ReadOrAbsent<Item>("").has_value());
  EXPECT_FALSE(ReadOrAbsent<Item>(" null ").has_value());
  EXPECT_EQ(ReadOrAbsent<Item>(R"({"sku":"a"})")->Sku, "a");
  EXPECT_THROW(Read<Item>(""), SyntaxError);
  EXPECT_EQ(Read<std::vector<Item>>(R"([{"sku":"a"},{"sku":"b"}])").size(), 2u);
  EXPECT_EQ(Read<std::string>(R"("top")"), "top");
  // The leniency for numbers in strings holds at the top level too, not just for members.
  EXPECT_EQ(Read<std::int64_t>("\"-7\""), -7);
  EXPECT_EQ(Write(std::vector<std::optional<int>>{1, std::nullopt}), "[1,null]");
  // Only an item type that holds null takes a null item.
  EXPECT_EQ(Read<std::vector<std::optional<int>>>("[1,null]").size(), 2u);
  EXPECT_EQ(Read<std::vector<Value>>("[null]").size(), 1u);
  // A shared pointer can hold null, so the list keeps one empty pointer instead of failing.
  EXPECT_EQ(Read<std::vector<std::shared_ptr<Item>>>("[null]").size(), 1u);
  // The second text puts the null after a string, so a list of strings fails at its second item,
  // after a good one.
  for (const char* text : {"[null]", R"(["a",null])"}) {
    EXPECT_THROW(Read<std::vector<std::string>>(text), ShapeError) << text;
    EXPECT_THROW(Read<std::vector<Object>>(text), ShapeError) << text;
    EXPECT_THROW(Read<std::vector<std::vector<int>>>(text), ShapeError) << text;
    EXPECT_THROW(Read<std::vector<Item>>(text), ShapeError) << text;
  }
}

// Both members can be null in C++, but the table forbids null in JSON. This lets a write meet a
// value that its own rules refuse.
struct Login {
  std::optional<std::string> Token;
  std::optional<std::int32_t> Age;
  static constexpr auto kFields =
      json::Fields(json::Required("token", &Login::Token), json::NotNull("age", &Login::Age))
          .Named("Quillmarsh.Account.Login");
};

TEST(JsonBinder, NullRequiredMembersAreWriteErrors) {
  Login login;
  try {
    Write(login);
    // Reached only if Write did not throw; FAIL ends the test there.
    FAIL();
  } catch (const WriteError& error) {
    EXPECT_NE(std::string(error.what()).find(R"(Login: member "token": is required but null)"),
              std::string::npos)
        << error.what();
  }
  login.Token = "";
  EXPECT_THROW(Write(login), WriteError);  // age: not null when present
  // Omitting nulls drops age, which NotNull permits since the key may be missing. The token stays,
  // because an empty string is not null.
  EXPECT_EQ(Write(login, {.nulls = Nulls::Omit}), R"({"token":""})");
  // An empty string stands for an absent number, as peers send it.
  EXPECT_FALSE(Read<Login>(R"({"token": "t", "age": ""})").Age.has_value());
  // JSON has no notation for infinity, so the writer refuses it rather than produce text no parser
  // would take.
  EXPECT_THROW(Write(Value(std::numeric_limits<double>::infinity()), Options{}), WriteError);
}

// Rest collects the members that no field claims, so that they survive reading and writing.
struct Extensible {
  std::string Id;
  Object Rest;
  static constexpr auto kFields =
      json::Fields(json::Optional("id", &Extensible::Id), json::KeepUnknown(&Extensible::Rest));
};

// The opposite policy: a key outside the table is an error, which catches misspelt settings.
struct Strict {
  std::string Id;
  static constexpr auto kFields =
      json::Fields(json::Optional("id", &Strict::Id)).Named("Strict").RejectUnknown();
};

TEST(JsonBinder, UnknownMembersKeptOrRefused) {
  const auto kept = Read<Extensible>(R"({"b": [1], "id": "x", "a": {"c": null}})");
  EXPECT_EQ(kept.Rest.Size(), 2u);
  // Known fields come first, then the kept ones in their original order: b, id, a is written as
  // id, b, a.
  EXPECT_EQ(Write(kept), R"({"id":"x","b":[1],"a":{"c":null}})");
  try {
    Read<Strict>(R"({"id": "x", "idd": 1})", {.source = "settings.json"});
    FAIL();
  } catch (const ShapeError& error) {
    EXPECT_STREQ(error.what(), R"(settings.json: Strict: unknown key "idd")");
  }
  try {
    Read<Strict>(R"({"id": "x", "\u0007\u001b[2J": 1})", {.source = "settings.json"});
    FAIL();
  } catch (const ShapeError& error) {
    // The whole key is replaced, not just its control characters, so nothing of it reaches the
    // message.
    EXPECT_STREQ(error.what(),
                 "settings.json: Strict: unknown key \"(a key that is not printable text)\"");
  }
}

// A closed "$type" registry and a converter for interfaces.
struct GrantType {
  virtual ~GrantType() = default;
  // Lets the tests see which concrete record was built behind the interface pointer.
  virtual std::string Kind() const = 0;
};

// The name given to Named is the one that "$type" has to match. The Type member is ordinary data
// under the key "type" and plays no part in that choice.
struct PasswordGrant : GrantType {
  std::string Type;
  bool AllowRegister = false;
  std::string Kind() const override { return "password"; }
  static constexpr auto kFields =
      json::Fields(json::Optional("type", &PasswordGrant::Type),
                   json::Optional("allowRegister", &PasswordGrant::AllowRegister))
          .Named("Quillmarsh.Config.PasswordGrant");
};

struct NativeGrant : GrantType {
  std::string Type;
  std::string Kind() const override { return "native"; }
  static constexpr auto kFields = json::Fields(json::Optional("type", &NativeGrant::Type))
                                      .Named("Quillmarsh.Config.NativeGrant");
};

struct Config {
  std::vector<std::shared_ptr<GrantType>> GrantTypes;
  static constexpr auto kFields =
      json::Fields(json::Optional("grantTypes", &Config::GrantTypes)).RejectUnknown();
};

TEST(JsonBinder, TypeRegistryIsClosed) {
  Options options;
  // Only types added here can be built for a GrantType; the text can pick among them but not bring
  // in others.
  options.AddType<GrantType, PasswordGrant>().AddType<GrantType, NativeGrant>();
  // The first entry has a comma and a further name after the type, the second has the type name
  // alone. Both are matched by the name before the comma.
  const auto config = Read<Config>(
      R"({"grantTypes": [{"$type": "Quillmarsh.Config.PasswordGrant, Quillmarsh", "type": "P",)"
      R"( "allowRegister": true}, {"$type": "Quillmarsh.Config.NativeGrant"}, null]})",
      options);
  ASSERT_EQ(config.GrantTypes.size(), 3u);
  EXPECT_EQ(config.GrantTypes[0]->Kind(), "password");
  EXPECT_TRUE(static_cast<PasswordGrant&>(*config.GrantTypes[0]).AllowRegister);
  EXPECT_EQ(config.GrantTypes[1]->Kind(), "native");
  EXPECT_EQ(config.GrantTypes[2], nullptr);
  // Written as the concrete record, with the type name only when asked.
  EXPECT_EQ(Write(config, options),
            R"({"grantTypes":[{"type":"P","allowRegister":true},{"type":""},null]})");
  options.writeTypeNames = true;
  // The type names are needed for the way back: without "$type" the reader cannot choose a record,
  // as the second text below shows.
  EXPECT_EQ(Read<Config>(Write(config, options), options).GrantTypes[1]->Kind(), "native");

  // One text names an unregistered type and the other names none. Both errors list the permitted
  // names in the order they were registered.
  for (const char* text : {R"({"grantTypes": [{"$type": "System.Diagnostics.Process"}]})",
                           R"({"grantTypes": [{"type": "P"}]})"}) {
    try {
      Read<Config>(text, options);
      ADD_FAILURE() << text;
    } catch (const ShapeError& error) {
      EXPECT_NE(std::string(error.what())
                    .find("Quillmarsh.Config.PasswordGrant, "
                          "Quillmarsh.Config.NativeGrant"),
                std::string::npos)
          << error.what();
      EXPECT_EQ(error.Path(), "grantTypes[0]");
    }
  }
  // Without options there is no registry, so an interface cannot be read at all.
  EXPECT_THROW(Read<Config>(R"({"grantTypes": [{"type": "P"}]})"), ShapeError);
}

TEST(JsonBinder, ConvertersPerOptions) {
  // Picks the record by the "type" member, then fills it with the same options.
  Options options;
  // Takes over the reading of each GrantType pointer, so no "$type" is needed. Passing the same
  // context to Decode keeps the options and the current path for the nested record.
  options.AddConverter<std::shared_ptr<GrantType>>([](const Value& value, Context& context) {
    const Value* type = value.Find("type");
    // Find gives null for a missing key, so the pointer is tested first, then the kind, then the
    // text. Anything but exactly "Password", an empty object included, becomes a NativeGrant.
    if (type != nullptr && type->IsString() && type->AsString() == "Password") {
      // Both returns convert to the interface pointer, since a lambda with a deduced return type
      // needs the same type from each.
      return std::shared_ptr<GrantType>(
          std::make_shared<PasswordGrant>(Decode<PasswordGrant>(value, context)));
    }
    return std::shared_ptr<GrantType>(
        std::make_shared<NativeGrant>(Decode<NativeGrant>(value, context)));
  });
  const auto config = Read<Config>(
      R"({"grantTypes": [{"type": "Password", "allowRegister": true}, {"type": "Google"}]})",
      options);
  EXPECT_EQ(config.GrantTypes[0]->Kind(), "password");
  EXPECT_EQ(config.GrantTypes[1]->Kind(), "native");
  // Errors inside a converter still carry the path.
  try {
    Read<Config>(R"({"grantTypes": [{}, {"type": "Password", "allowRegister": "x"}]})", options);
    FAIL();
  } catch (const ShapeError& error) {
    // The list supplies grantTypes[1] and Decode adds .allowRegister. The empty object at index 0
    // is read without complaint.
    EXPECT_EQ(error.Path(), "grantTypes[1].allowRegister");
  }
}

struct Base {
  std::string Id;
  static constexpr auto kFields = json::Fields(json::Required("id", &Base::Id));
};
struct Derived : Base {
  int Level = 0;
  // The base table goes first, so inherited members are written before the record's own: id, then
  // level.
  static constexpr auto kFields =
      json::Extend(Base::kFields, json::Optional("level", &Derived::Level));
};

// A codec for one field: it replaces the default reading and writing of that member and leaves
// other strings alone.
struct ShortCodec {
  static std::string Read(const Value& value, Context& context) {
    return "<" + detail::ReadString(value, context) + ">";
  }
  // Undoes Read and counts on its brackets: "<x>" has 3 characters, so substr(1, 1) gives "x".
  static Value Write(const std::string& in, Context&) { return Value(in.substr(1, in.size() - 2)); }
};
struct WithCodec {
  std::string Tag;
  static constexpr auto kFields =
      json::Fields(json::Optional("tag", &WithCodec::Tag).Using<ShortCodec>());
};

TEST(JsonBinder, DerivedRecordsAndFieldCodecs) {
  const auto derived = Read<Derived>(R"({"id": "d", "level": 3})");
  EXPECT_EQ(derived.Id, "d");
  EXPECT_EQ(derived.Level, 3);
  EXPECT_EQ(Write(derived), R"({"id":"d","level":3})");
  const auto tagged = Read<WithCodec>(R"({"tag": "x"})");
  EXPECT_EQ(tagged.Tag, "<x>");
  // The brackets exist only in memory. A codec that was applied in one direction would show here
  // as "<x>".
  EXPECT_EQ(Write(tagged), R"({"tag":"x"})");
}

TEST(JsonBinder, ReadIntoKeepsWhatTheTextLacks) {
  Reply reply;
  reply.Name = "kept";
  reply.Order_id = 5;
  // Only members present in the text are assigned: order_id changes from 5 to 6, and the name
  // keeps its earlier value.
  ReadInto(R"({"order_id": 6})", reply);
  EXPECT_EQ(reply.Name, "kept");
  EXPECT_EQ(reply.Order_id, 6);
}

}  // namespace
}  // namespace qm::json

namespace qm::json {
namespace {

// Mixes strings, a number and a store for unknown members, so that a walk over the fields has
// something to tell apart.
struct Profile {
  std::string Id;
  std::string Name;
  int Level = 0;
  Object Rest;
  static constexpr auto kFields =
      json::Fields(json::Optional("id", &Profile::Id), json::Optional("name", &Profile::Name),
                   json::Optional("level", &Profile::Level), json::KeepUnknown(&Profile::Rest))
          .Named("Quillmarsh.Account.Profile");
};

TEST(JsonBinder, FieldTablesServeOtherRecordWideWork) {
  static_assert(RecordName<Profile>() == "Quillmarsh.Account.Profile");
  // The short name is what follows the last dot of the full one.
  static_assert(RecordShortName<Profile>() == "Profile");
  static_assert(Record<Profile> && !Record<std::string>);
  Profile profile{" a ", "\tb\n", 3, {}};
  std::string keys;
  // Visits the members in table order and passes them by reference, so the callback can change the
  // record. Rest has no key of its own and is not visited, hence the keys end at "level,".
  ForEachField(profile, [&](std::string_view key, auto& member) {
    keys += std::string(key) + ",";
    // The member's type is a reference and must be stripped before comparing. The test has to be
    // `if constexpr`: the lambda is also compiled for the int, where adding brackets would not
    // compile.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::string>) {
      member = "[" + member + "]";
    }
  });
  EXPECT_EQ(keys, "id,name,level,");
  EXPECT_EQ(profile.Id, "[ a ]");
  EXPECT_EQ(profile.Name, "[\tb\n]");
}

}  // namespace
}  // namespace qm::json
