/*
 * Fills the rule tables when the manager is constructed and answers the lookups on them. The
 * holiday list is expanded from a compact constant table into dates at UTC+8; the payment bands
 * and the two identity-number tables are written out in the constructor. The lookups scan these
 * members in order and change nothing, and a miss comes back as false or an empty optional, so
 * callers decide what an unknown age, digit or prefix means.
 */
#include "realname/core/real_name_config_manager.h"

// The built-in tables: China's statutory holidays, the China spending bands for minors, and the
// two tables that decode Vietnam identity-document numbers.

namespace Quillmarsh::RealName::Config {

namespace {

struct MonthDay {
  int month;
  int day;
};

// Each row must list exactly eleven days: a shorter list still compiles and leaves entries with
// month 0 and day 0, which are no dates.
struct HolidayYear {
  int year;
  MonthDay days[11];
};

// In stored order, duplicates kept (2028-10-03 is both mid-autumn and a national day).
constexpr HolidayYear kHolidays[] = {
    {2024,
     {{1, 1},
      {2, 10},
      {2, 11},
      {2, 12},
      {4, 4},
      {5, 1},
      {6, 10},
      {9, 17},
      {10, 1},
      {10, 2},
      {10, 3}}},
    {2025,
     {{1, 1},
      {1, 29},
      {1, 30},
      {1, 31},
      {4, 4},
      {5, 1},
      {5, 31},
      {10, 6},
      {10, 1},
      {10, 2},
      {10, 3}}},
    {2026,
     {{1, 1},
      {2, 17},
      {2, 18},
      {2, 19},
      {4, 5},
      {5, 1},
      {6, 19},
      {9, 25},
      {10, 1},
      {10, 2},
      {10, 3}}},
    {2027,
     {{1, 1}, {2, 6}, {2, 7}, {2, 8}, {4, 5}, {5, 1}, {6, 9}, {9, 15}, {10, 1}, {10, 2}, {10, 3}}},
    {2028,
     {{1, 1},
      {1, 26},
      {1, 27},
      {1, 28},
      {4, 4},
      {5, 1},
      {5, 28},
      {10, 3},
      {10, 1},
      {10, 2},
      {10, 3}}},
    {2029,
     {{1, 1},
      {2, 13},
      {2, 14},
      {2, 15},
      {4, 4},
      {5, 1},
      {6, 16},
      {9, 22},
      {10, 1},
      {10, 2},
      {10, 3}}},
    {2030,
     {{1, 1}, {2, 3}, {2, 4}, {2, 5}, {4, 5}, {5, 1}, {6, 5}, {9, 12}, {10, 1}, {10, 2}, {10, 3}}},
};

}  // namespace

RealNameConfigManager::RealNameConfigManager() {
  for (const auto& year : kHolidays) {
    for (const auto& day : year.days) {
      // The offset matters, because `ContainsChinaDate` compares the date of each entry as stored.
      Holidays.emplace_back(year.year, day.month, day.day, 0, 0, 0, chinaOffset());
    }
  }
  // Ages are half-open and limits are in yuan: a player of 16 falls in the third band, not the
  // second. Keep the barred band first, since the purchase check refuses any age below the first
  // row's `AgeEnd`.
  PaymentLimitChina2024 = {
      {.AgeStart = 0, .AgeEnd = 8, .MonthlyLimit = 0, .OnceLimit = 0},
      {.AgeStart = 8, .AgeEnd = 16, .MonthlyLimit = 200, .OnceLimit = 50},
      {.AgeStart = 16, .AgeEnd = 18, .MonthlyLimit = 400, .OnceLimit = 100},
  };
  // Each digit from 0 to 9 stands in exactly one row, so a single digit always finds its century.
  GenderNumberWithYears = {
      {0, 1, 1900, 1999}, {2, 3, 2000, 2099}, {4, 5, 2100, 2199},
      {6, 7, 2200, 2299}, {8, 9, 2300, 2399},
  };
  // Keyed by the first digit, with prefixes of two or three digits. A number starting 091 is
  // known, while 093 and 39 match no entry.
  CmndAuthPlacePrefix2Id = {
      {"0", {"01", "02", "03", "04", "05", "06", "07", "08", "090", "091", "092", "095", "08"}},
      {"1", {"10", "11", "12", "13", "14", "15", "16", "17", "18", "19"}},
      {"2",
       {"20", "21", "22", "230", "231", "23", "24", "245", "25", "26", "27", "280", "281", "285",
        "29"}},
      {"3", {"30", "31", "32", "33", "34", "35", "36", "37", "38"}},
  };
}

bool RealNameConfigManager::ContainsChinaDate(const std::vector<qm::DateTimeOffset>& list,
                                              const qm::DateTimeOffset& day) {
  // Only `day` is converted. 30 September 16:00 UTC is already 1 October in China and matches that
  // holiday.
  const auto date = day.ToOffset(chinaOffset()).Date();
  for (const auto& entry : list) {
    if (entry.Date() == date) return true;
  }
  return false;
}

std::optional<PaymentLimit_China_2024> RealNameConfigManager::FindPaymentLimit(
    std::uint32_t age) const {
  std::optional<PaymentLimit_China_2024> found;
  for (const auto& row : PaymentLimitChina2024) {
    // The last matching row would win if bands overlapped; from 18 on none matches.
    if (row.AgeStart <= age && age < row.AgeEnd) found = row;
  }
  return found;
}

std::optional<GenderNumberWithYear> RealNameConfigManager::FindCenturyRow(int digit) const {
  for (const auto& row : GenderNumberWithYears) {
    if (row.MaleNumber == digit || row.FemaleNumber == digit) return row;
  }
  return std::nullopt;
}

bool RealNameConfigManager::HasKnownAuthPlacePrefix(std::string_view number) const {
  if (number.empty()) return false;
  const auto found = CmndAuthPlacePrefix2Id.find(std::string(number.substr(0, 1)));
  // Numbers starting with 4 to 9 end here, as the table has no such key.
  if (found == CmndAuthPlacePrefix2Id.end()) return false;
  for (const auto& prefix : found->second) {
    if (number.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace Quillmarsh::RealName::Config
