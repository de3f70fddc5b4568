#pragma once

// A curl share handle with its locks: the kept connections (and name lookups, and cookies when
// asked) of the requests that use it. Each client has one, so a connection opened and checked
// under one client's trust settings is never handed to another client. Any thread.

#include <array>
#include <mutex>

typedef void CURLSH;

namespace qm::http {

class CurlShare {
 public:
  explicit CurlShare(bool cookies);
  ~CurlShare();
  CurlShare(const CurlShare&) = delete;
  CurlShare& operator=(const CurlShare&) = delete;

  CURLSH* Handle() const { return share_; }

 private:
  static void Lock(void* handle, int data, int access, void* self);
  static void Unlock(void* handle, int data, void* self);

  // One lock per kind of shared data, as curl may hold two kinds at once.
  std::array<std::mutex, 16> locks_;
  CURLSH* share_;
};

}  // namespace qm::http
