#pragma once

// Cookies kept in memory between the requests of the clients that share the jar: what servers
// set is sent back to them by the usual rules (domain, path, secure, expiry). Any thread.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef void CURLSH;

namespace qm::http {

class CookieJar {
 public:
  CookieJar();
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // The cookies held, one line each in the Netscape cookie-file form.
  std::vector<std::string> Lines() const;
  // Adds a cookie from a "Set-Cookie: ..." line or a Netscape line.
  void Add(const std::string& line);
  void Clear();

  CURLSH* Share() const { return share_; }

 private:
  static void Lock(void* handle, int data, int access, void* self);
  static void Unlock(void* handle, int data, void* self);

  // One lock per kind of shared data, as curl may hold two kinds at once.
  mutable std::array<std::mutex, 8> locks_;
  CURLSH* share_;
};

}  // namespace qm::http
