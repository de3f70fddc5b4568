/*
 * Wraps a curl share handle and gives curl the locks it needs to use the handle's connections,
 * lookups and cookies from several threads.
 */
#include "platform/http/curl_share.h"

#include <curl/curl.h>

namespace qm::http {

CurlShare::CurlShare(bool cookies) : share_(curl_share_init()) {
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::Unlock);
  // curl hands this address back to Lock and Unlock, so the object must outlive the share's use
  // and never move.
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  if (cookies) curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CurlShare::~CurlShare() {
  curl_share_cleanup(share_);
}

void CurlShare::Lock(void*, int data, int, void* self) {
  static_cast<CurlShare*>(self)->locks_[static_cast<std::size_t>(data) % 16].lock();
}

void CurlShare::Unlock(void*, int data, void* self) {
  static_cast<CurlShare*>(self)->locks_[static_cast<std::size_t>(data) % 16].unlock();
}

}  // namespace qm::http
