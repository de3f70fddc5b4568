// A service call on a kept TLS connection beside a bare libcurl request: the same loopback TLS
// server, the same payload, each side on its own kept connection, in alternating rounds. Prints
// the median time of one call of each.

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "budget_line.h"
#include "platform/async/thread_pool.h"
#include "platform/http/http_client.h"
#include "service_core/clients/service_client.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace Quillmarsh::Services::Clients {
namespace {

struct Note {
  std::string text;
  std::int64_t id = 0;
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Required("text", &Note::text), qm::json::Optional("id", &Note::id))
          .Named("Bench.Note");
};

using Time = std::chrono::steady_clock::time_point;

class NoteClient : public ServiceClient {
 public:
  explicit NoteClient(std::shared_ptr<qm::http::HttpClient> http, ClientOptions options = {})
      : ServiceClient("", std::move(http), std::move(options)) {}
  qm::Task<Note> PostAsync(Note body) {
    return Send<Note>({.path = "/Bench/Post"}, std::move(body));
  }
  // For the probe: stamped when the reply has been read and parsed.
  Time* read = nullptr;

 protected:
  qm::Task<JsonReply> ReadJsonResponseAsync(qm::http::HttpResponse response,
                                            HeaderMap headers) override {
    auto reply =
        co_await ServiceClient::ReadJsonResponseAsync(std::move(response), std::move(headers))
            .TakeAnywhere();
    if (read) *read = std::chrono::steady_clock::now();
    co_return reply;
  }
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

std::size_t StampHeaders(char*, std::size_t size, std::size_t count, void* target) {
  // The empty line that ends the reply's header block.
  if (size * count <= 2) *static_cast<Time*>(target) = std::chrono::steady_clock::now();
  return size * count;
}

// The bare request: one easy handle kept across calls, so its connection stays open.
class BareCurl {
 public:
  BareCurl(const std::string& url, const std::string& caFile, const std::string& body)
      : body_(body) {
    handle_ = curl_easy_init();
    headers_ = curl_slist_append(headers_, "Content-Type: application/json");
    headers_ = curl_slist_append(headers_, "Accept: application/json");
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    // As the pipeline asks: "Accept-Encoding: gzip", and a gzip reply is unpacked.
    curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &reply_);
  }
  // For the probe: stamps the end of the reply's headers.
  void StampHeadersAt(Time* headers) {
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &StampHeaders);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, headers);
  }
  ~BareCurl() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(handle_);
  }
  bool Call() {
    reply_.clear();
    long status = 0;
    const bool sent = curl_easy_perform(handle_) == CURLE_OK;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    return sent && status == 200 && !reply_.empty();
  }

 private:
  CURL* handle_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string body_;
  std::string reply_;
};

// Waits on the main thread as the game would: running its queue, which some completions pass
// through. The runtime's clock is stepped, so a call's own time-out never fires here: a call that
// gets no answer ends the measurement instead of hanging it.
template <class T>
T Await(qm::Task<T> task) {
  if (!qm::testing::PumpUntilDone(task, std::chrono::seconds(20))) {
    std::fprintf(stderr, "service call: a call got no answer in 20 s\n");
    std::exit(1);
  }
  return task.Get();
}

int Run() {
  qm::testing::TestRuntime runtime;
  qm::testing::TestServer server;
  const Note note{std::string(160, 'n'), 42};
  const std::string json = R"({"text":")" + note.text + R"(","id":42})";
  server.Reply("POST", "/Bench/Post", 200, json, "application/json");

  qm::http::HttpClientOptions options;
  options.caFile = server.CaFile();
  options.baseAddress = server.Url() + "/";
  options.timeout = std::chrono::seconds(10);
  auto client = std::make_shared<NoteClient>(qm::http::HttpClient::Create(std::move(options)));
  BareCurl bare(server.Url() + "/Bench/Post", server.CaFile().string(), json);

  const auto ours = [&] { return Await(client->PostAsync(note)).id == 42; };
  for (int i = 0; i < 200; ++i) {
    if (!ours() || !bare.Call()) {
      std::fprintf(stderr, "service call: a warm-up call failed\n");
      return 1;
    }
  }
  constexpr int kRounds = 15;
  constexpr int kCalls = 300;
  std::vector<double> oursSamples, bareSamples;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
      ours();
    oursSamples.push_back(qm::bench::SecondsSince(start) / kCalls);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
      bare.Call();
    bareSamples.push_back(qm::bench::SecondsSince(start) / kCalls);
  }
  // What one round trip to a pool worker and back costs here: the pipeline's hand-overs between
  // threads are its main cost over a request made on the calling thread.
  std::vector<double> hops;
  for (int i = 0; i < 2000; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Await(qm::RunOnPool([] {}));
    hops.push_back(qm::bench::SecondsSince(start));
  }
  std::fprintf(stderr, "service call: a round trip to the pool takes %.1f us\n",
               qm::bench::Median(hops) * 1e6);
  // Where a call's time goes: to the prepare hook (calling thread), to the reply's headers (the
  // process hook, I/O thread), to the reply read and parsed, and to the caller's wake-up; and the
  // bare request's headers, on a probe handle of its own.
  {
    Time prepared, headers, read;
    ClientOptions hooks;
    hooks.prepareRequest = [&](qm::http::HttpClient&, qm::http::HttpRequest&, const std::string&) {
      prepared = std::chrono::steady_clock::now();
    };
    hooks.processResponse = [&](qm::http::HttpClient&, const qm::http::HttpResponse&) {
      headers = std::chrono::steady_clock::now();
    };
    qm::http::HttpClientOptions traced;
    traced.caFile = server.CaFile();
    traced.baseAddress = server.Url() + "/";
    auto probe =
        std::make_shared<NoteClient>(qm::http::HttpClient::Create(std::move(traced)), hooks);
    probe->read = &read;
    BareCurl bareProbe(server.Url() + "/Bench/Post", server.CaFile().string(), json);
    Time bareHeaders;
    bareProbe.StampHeadersAt(&bareHeaders);
    const auto since = [](Time from, Time to) {
      return std::chrono::duration<double>(to - from).count();
    };
    std::vector<double> toPrepare, toHeaders, toRead, toEnd, bareToHeaders, bareToEnd;
    for (int i = 0; i < 1000; ++i) {
      auto start = std::chrono::steady_clock::now();
      Await(probe->PostAsync(note));
      auto end = std::chrono::steady_clock::now();
      if (i >= 100) {
        toPrepare.push_back(since(start, prepared));
        toHeaders.push_back(since(prepared, headers));
        toRead.push_back(since(headers, read));
        toEnd.push_back(since(read, end));
      }
      start = std::chrono::steady_clock::now();
      bareProbe.Call();
      end = std::chrono::steady_clock::now();
      if (i >= 100) {
        bareToHeaders.push_back(since(start, bareHeaders));
        bareToEnd.push_back(since(bareHeaders, end));
      }
    }
    std::fprintf(stderr,
                 "service call: %.1f us to the prepare hook, %.1f us to the headers, %.1f us to "
                 "the reply read and parsed, %.1f us to the caller\n",
                 qm::bench::Median(toPrepare) * 1e6, qm::bench::Median(toHeaders) * 1e6,
                 qm::bench::Median(toRead) * 1e6, qm::bench::Median(toEnd) * 1e6);
    std::fprintf(stderr,
                 "service call: the bare request: %.1f us to the headers, %.1f us to the end\n",
                 qm::bench::Median(bareToHeaders) * 1e6, qm::bench::Median(bareToEnd) * 1e6);
  }
  // The HTTP client alone, whole body, no pool: what the pipeline adds over it shows apart from
  // what the I/O thread's hand-over costs.
  {
    qm::http::HttpClientOptions plain;
    plain.caFile = server.CaFile();
    plain.baseAddress = server.Url() + "/";
    auto http = qm::http::HttpClient::Create(std::move(plain));
    std::vector<double> samples;
    for (int i = 0; i < 1000; ++i) {
      qm::http::HttpRequest request;
      request.method = "POST";
      request.url = "Bench/Post";
      request.body = json;
      request.headers.Add("Content-Type", "application/json");
      const auto start = std::chrono::steady_clock::now();
      Await(http->SendAsync(std::move(request)));
      if (i >= 100) samples.push_back(qm::bench::SecondsSince(start));
    }
    std::fprintf(stderr, "service call: the HTTP client alone takes %.1f us\n",
                 qm::bench::Median(samples) * 1e6);
  }
  // Each side must have kept its connection: a new one per call would measure handshakes.
  std::set<std::string> connections;
  for (const auto& request : server.Requests())
    connections.insert(request.connection);
  std::fprintf(stderr, "service call: %zu requests on %zu connections\n", server.Requests().size(),
               connections.size());
  const double oursTime = qm::bench::Median(oursSamples);
  const double bareTime = qm::bench::Median(bareSamples);
  const double ratio = oursTime / bareTime;
  qm::bench::PrintBudget("service call", qm::bench::Format("%.1f us/call", oursTime * 1e6),
                         qm::bench::Format("%.1f us/call", bareTime * 1e6), ratio,
                         "<= 1.5 x bare libcurl", ratio <= 1.5);
  return 0;
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int code = Quillmarsh::Services::Clients::Run();
  curl_global_cleanup();
  return code;
}
