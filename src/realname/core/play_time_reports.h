#pragma once

// What the identity-check service has been told of each account's play time, kept once per
// process: the status checks install a new policy object each time and the clock repair moves the
// record of the current play, and neither may make a second reported or counted twice.
//
// - One report of an account is on its way at a time, and the day's total is asked only while
//   none is, so that a total either holds a report or was asked before it was sent.
// - The records that a report carries keep its claim when a repair moves them to another start.
// - Seconds of the fetched total's day that reports told the service after the fetch are kept,
//   since the fetched total does not hold them.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quillmarsh::RealName::Utils {

class PlayTimeReports {
 public:
  // A play record as a report carries it: the record's start, its `Playtime` when sent, and the
  // seconds of the report that fall on the day `day` of the report.
  struct Sent {
    std::int64_t start = 0;
    std::int64_t playtime = 0;
    std::int64_t dayPart = 0;
  };

  static PlayTimeReports& Instance();

  // Whether a report of `uid` may start: neither a report nor a fetch of its day total is on its
  // way.
  bool CanReport(const std::string& uid) const;
  // Whether any account's report is on its way.
  bool IsReporting() const;
  // A report of `uid` carrying `sent` is on its way; `day` is the day it counts for.
  void BeginReport(const std::string& uid, std::vector<Sent> sent, std::int64_t day);
  // The records that the report of `uid` carries, under the starts that they have now.
  std::vector<Sent> Carried(const std::string& uid) const;
  // The report of `uid` has ended; a success counts its seconds of the fetched day. The fetches
  // that waited for it start.
  void EndReport(const std::string& uid, bool succeeded);

  // The clock repair: the record of `uid` that started at `from` starts at `to` now.
  void MoveRecord(const std::string& uid, std::int64_t from, std::int64_t to);

  // Runs `fetch` once no report of `uid` is on its way: at once, or when the report ends.
  void WhenNoReport(const std::string& uid, std::function<void()> fetch);
  // A fetch of the day total of `uid` has been sent; the number names it.
  std::uint64_t BeginFetch(const std::string& uid);
  // The fetch has ended, with the day it counted when it succeeded. Only the latest fetch sets
  // the day: an earlier one that answers late changes nothing.
  void EndFetch(const std::string& uid, std::uint64_t fetch, std::optional<std::int64_t> day);
  // The day that the latest fetched total counted, if one did.
  std::optional<std::int64_t> FetchedDay(const std::string& uid) const;
  // Seconds of that day reported since that fetch was sent.
  std::int64_t ReportedSinceFetch(const std::string& uid) const;

 private:
  struct Account {
    std::optional<std::vector<Sent>> report;
    std::int64_t reportDay = 0;
    std::vector<std::function<void()>> waiting;
    int fetches = 0;
    std::uint64_t latestFetch = 0;
    std::optional<std::int64_t> fetchedDay;
    std::int64_t reportedSinceFetch = 0;
  };

  const Account* Find(const std::string& uid) const;

  std::map<std::string, Account> accounts_;
  std::uint64_t nextFetch_ = 0;
};

}  // namespace Quillmarsh::RealName::Utils
