#pragma once

// Cookies kept in memory between the requests of the clients that share the jar: what servers
// set is sent back to them by the usual rules (domain, path, secure, expiry). Clients that share
// a jar also share their kept connections, so give them the same trust settings. Any thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/http/curl_share.h"

namespace qm::http {

class CookieJar {
 public:
  CookieJar() : share_(std::make_shared<CurlShare>(true)) {}

  // The cookies held, one line each in the Netscape cookie-file form.
  std::vector<std::string> Lines() const;
  // Adds a cookie from a "Set-Cookie: ..." line or a Netscape line.
  void Add(const std::string& line);
  void Clear();

  const std::shared_ptr<CurlShare>& Share() const { return share_; }

 private:
  std::shared_ptr<CurlShare> share_;
};

}  // namespace qm::http
