/*
 * Moves to a pool thread, fetches the URL into the host file and turns the outcome into a bool. A
 * failure is kept as an exception pointer and sorted after the handler: a 304 to a tagged request
 * is success, the rest is logged. The overload with `retry` loops on that answer.
 */
#include "sdk_foundation/util/http_download.h"

#include <filesystem>

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/transfer_client.h"

namespace ZaraDuz::Util {
namespace {

// Rethrows to find the type. A failure that is not an HTTP one gives an empty optional, which
// compares unequal to 304.
std::optional<int> StatusOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const qm::http::HttpRequestError& failure) {
    return failure.StatusCode();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

qm::Task<bool> HttpDownload::Download(std::string url, std::string localfile, bool checkEtag) {
  // The local file's digest and the folders are file work: never on the main thread.
  co_await qm::SwitchToPool();
  std::exception_ptr failure;
  try {
    const auto target = FileUtil::HostPath(localfile);
    // The body is first written beside the target, so the folder must exist before the transfer
    // starts.
    std::filesystem::create_directories(target.parent_path());
    auto client = TransferClient::Shared();
    if (checkEtag) {
      // The tag belongs to this request alone, so it gets a client of its own.
      client = qm::http::HttpClient::Create();
      client->SetDefaultHeader("If-None-Match", FileUtil::GetMD5HashFromFile(localfile));
    }
    co_await client->DownloadAsync(url, target);
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  // The client reports 304 as a failure. It means "current" only if a tag was sent.
  if (checkEtag && StatusOf(failure) == 304) {
    qm::Log::Info("File not changed: " + localfile);
    co_return true;
  }
  qm::Log::Error(qm::DescribeException(failure));
  co_return false;
}

qm::Task<bool> HttpDownload::Download(std::string url, std::string localfile, bool checkEtag,
                                      int retry) {
  while (true) {
    if (co_await Download(url, localfile, checkEtag).ResumeAnywhere()) co_return true;
    // Counts the attempt just made: 3 goes to 2, 1, 0 and ends after three attempts, while 0 or
    // less ends after the first.
    if (--retry < 1) co_return false;
  }
}

}  // namespace ZaraDuz::Util
