/*
 * Checks containers that read a JSON array or object entry by entry and tolerate entries that do
 * not fit the record. An entry that cannot be read keeps its original JSON and has no item, so
 * edits to the good ones leave it in place when the whole is written back.
 */
#include "platform/json/entries.h"

#include <gtest/gtest.h>

#include "platform/json/parser.h"
#include "platform/json/writer.h"

namespace qm::json {
namespace {

// Both fields are required, so a null count or a bare 7 makes an entry damaged.
struct Stamp {
  std::string Id;
  std::int32_t Count = 0;
  static constexpr auto kFields =
      Fields(Required("id", &Stamp::Id), Required("count", &Stamp::Count)).Named("Test.Stamp");
};

TEST(Entries, ADamagedEntryIsLeftOutOfTheItemsAndWrittenBackInItsPlace) {
  const auto array = Parse(R"([{"id": "a", "count": 1}, {"id": "b", "count": null}, 7,
                               {"id": "c", "count": 3}])");
  auto list = ArrayEntries<Stamp>::Read(&array, "stamps");
  // Four entries were read, but Items() shows only a and c.
  ASSERT_EQ(list.Items().size(), 2u);
  EXPECT_EQ(list.Items()[1].Id, "c");
  // The item is tested before its Id is used, as a damaged entry has none; such entries therefore
  // stay.
  std::erase_if(list.entries,
                [](const auto& entry) { return entry.item && entry.item->Id == "a"; });
  list.Add({"d", 4});
  EXPECT_EQ(Write(list.Write()),
            R"([{"id":"b","count":null},7,{"id":"c","count":3},{"id":"d","count":4}])");

  const auto object = Parse(R"({"x": {"id": "x", "count": 1}, "y": "damaged"})");
  auto map = ObjectEntries<Stamp>::Read(&object, "stamps");
  ASSERT_EQ(map.entries.size(), 2u);
  EXPECT_FALSE(map.entries[1].item);
  // Replaces the damaged value where it stands, while the new key z goes to the end.
  map.Set("y", {"y", 2});
  map.Set("z", {"z", 3});
  EXPECT_EQ(Write(map.Write()),
            R"({"x":{"id":"x","count":1},"y":{"id":"y","count":2},"z":{"id":"z","count":3}})");

  // A value of another kind, or none, reads as no entries.
  const auto other = Parse(R"({"id": "a"})");
  EXPECT_TRUE(ArrayEntries<Stamp>::Read(&other, "stamps").entries.empty());
  EXPECT_TRUE(ArrayEntries<Stamp>::Read(nullptr, "stamps").entries.empty());
  EXPECT_TRUE(ObjectEntries<Stamp>::Read(&array, "stamps").entries.empty());
}

}  // namespace
}  // namespace qm::json
