#include "realname/core/play_time_reports.h"

#include <utility>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace Quillmarsh::RealName::Utils {

PlayTimeReports& PlayTimeReports::Instance() {
  return qm::Slot<PlayTimeReports>();
}

const PlayTimeReports::Account* PlayTimeReports::Find(const std::string& uid) const {
  const auto found = accounts_.find(uid);
  return found == accounts_.end() ? nullptr : &found->second;
}

bool PlayTimeReports::CanReport(const std::string& uid) const {
  const auto* account = Find(uid);
  return !account || (!account->report && account->fetches == 0);
}

bool PlayTimeReports::IsReporting() const {
  for (const auto& [uid, account] : accounts_) {
    if (account.report) return true;
  }
  return false;
}

void PlayTimeReports::BeginReport(const std::string& uid, std::vector<Sent> sent,
                                  std::int64_t day) {
  auto& account = accounts_[uid];
  account.report = std::move(sent);
  account.reportDay = day;
}

std::vector<PlayTimeReports::Sent> PlayTimeReports::Carried(const std::string& uid) const {
  const auto* account = Find(uid);
  if (!account || !account->report) return {};
  return *account->report;
}

void PlayTimeReports::EndReport(const std::string& uid, bool succeeded) {
  auto& account = accounts_[uid];
  if (!account.report) return;
  if (succeeded && account.fetchedDay && *account.fetchedDay == account.reportDay) {
    for (const auto& sent : *account.report)
      account.reportedSinceFetch += sent.dayPart;
  }
  account.report.reset();
  auto waiting = std::exchange(account.waiting, {});
  for (auto& fetch : waiting) {
    try {
      fetch();
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "[MT] A day total could not be asked");
    }
  }
}

void PlayTimeReports::MoveRecord(const std::string& uid, std::int64_t from, std::int64_t to) {
  const auto found = accounts_.find(uid);
  if (found == accounts_.end() || !found->second.report) return;
  for (auto& sent : *found->second.report) {
    if (sent.start == from) sent.start = to;
  }
}

void PlayTimeReports::WhenNoReport(const std::string& uid, std::function<void()> fetch) {
  auto& account = accounts_[uid];
  if (account.report) {
    account.waiting.push_back(std::move(fetch));
    return;
  }
  fetch();
}

std::uint64_t PlayTimeReports::BeginFetch(const std::string& uid) {
  auto& account = accounts_[uid];
  ++account.fetches;
  account.latestFetch = ++nextFetch_;
  return account.latestFetch;
}

void PlayTimeReports::EndFetch(const std::string& uid, std::uint64_t fetch,
                               std::optional<std::int64_t> day) {
  auto& account = accounts_[uid];
  if (account.fetches > 0) --account.fetches;
  if (fetch != account.latestFetch) return;
  // A failed fetch leaves no total to count from.
  account.fetchedDay = day;
  account.reportedSinceFetch = 0;
}

std::optional<std::int64_t> PlayTimeReports::FetchedDay(const std::string& uid) const {
  const auto* account = Find(uid);
  return account ? account->fetchedDay : std::nullopt;
}

std::int64_t PlayTimeReports::ReportedSinceFetch(const std::string& uid) const {
  const auto* account = Find(uid);
  return account ? account->reportedSinceFetch : 0;
}

}  // namespace Quillmarsh::RealName::Utils
