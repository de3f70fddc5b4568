#include "platform/http/cookie_jar.h"

#include <curl/curl.h>

namespace qm::http {

// The share has no reading interface of its own: a handle that uses it reads and writes for it.
std::vector<std::string> CookieJar::Lines() const {
  std::vector<std::string> lines;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_SHARE, share_->Handle());
  curl_slist* list = nullptr;
  curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list);
  for (curl_slist* item = list; item; item = item->next)
    lines.emplace_back(item->data);
  curl_slist_free_all(list);
  curl_easy_cleanup(easy);
  return lines;
}

void CookieJar::Add(const std::string& line) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_SHARE, share_->Handle());
  curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
  curl_easy_cleanup(easy);
}

void CookieJar::Clear() {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_SHARE, share_->Handle());
  curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
  curl_easy_cleanup(easy);
}

}  // namespace qm::http
