#pragma once

// Downloads one URL into a local file (a device path). The body goes to a temporary sibling that
// replaces the file only once the whole body came with a success status, so a broken transfer
// never spoils a good copy. With `checkEtag`, the request carries the local file's MD5 (upper
// case) as its if-none-match value, and a 304 reply counts as current.
//
// Any thread. The answer (true: the file is current) arrives on a pool or HTTP thread; network
// and file failures answer false and are logged, never thrown.

#include <string>

#include "platform/async/task.h"

namespace ZaraDuz::Util {

class HttpDownload {
 public:
  static qm::Task<bool> Download(std::string url, std::string localfile, bool checkEtag);
  // Up to `retry` attempts in all (at least one), without pauses.
  static qm::Task<bool> Download(std::string url, std::string localfile, bool checkEtag, int retry);
};

}  // namespace ZaraDuz::Util
