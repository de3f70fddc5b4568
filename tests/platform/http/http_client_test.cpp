/*
 * Drives the HTTP client against local test servers and checks replies, headers, connections,
 * time-outs, cancellation, streamed bodies, downloads and redirects. Most tests set a reply on the
 * fixture's server, take a client that trusts its certificate, start a request and wait on its
 * task. Where order matters, the server withholds the answer until it is released, and the test
 * waits for the request to arrive before it cancels or steps the runtime's clock. Failures are
 * read from the finished task as an exception with a kind and often an inner cause. The servers'
 * counts of requests and connections show what really went over the wire.
 */
#include <httplib.h>

#include <atomic>
#include <future>
#include <thread>

#include "http_test_support.h"
#include "platform/base/errors.h"
#include "support/async_pump.h"

namespace qm::http {
namespace {

TEST_F(HttpTest, GetsOverTlsWithTheTestCaFromCaFile) {
  server.Reply("GET", "/hello", 200, "hi there");
  auto client = TrustingClient();
  const auto response = client->GetAsync("/hello").Get();
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.reasonPhrase, "OK");
  EXPECT_EQ(response.body, "hi there");
  // A relative path went in; the reply gives the full address that answered.
  EXPECT_EQ(response.url.ToString(), server.Url() + "/hello");
}

TEST_F(HttpTest, SendsMethodsBodiesAndOnlyTheHeadersAsked) {
  server.Reply("*", "/echo", 200, "ok");
  auto client = TrustingClient();
  client->PostAsync("/echo", std::string("{\"a\":1}"), "application/json").Get();
  // An empty string is a body of length zero, so it is sent with its content type and
  // `Content-Length: 0`. The post with `std::nullopt` on the next line has no content and
  // therefore no content type.
  client->PutAsync("/echo", std::string(), "application/json; charset=utf-8").Get();
  client->PostAsync("/echo", std::nullopt, "").Get();
  client->DeleteAsync("/echo").Get();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "{\"a\":1}");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].Header("Content-Length"), "0");
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json; charset=utf-8");
  // libcurl adds an `Accept` header of its own unless it is told not to, so its absence has to be
  // arranged by the client.
  EXPECT_FALSE(requests[1].HasHeader("Accept"));
  EXPECT_FALSE(requests[2].HasHeader("Content-Type"));  // no content, no content type
  EXPECT_EQ(requests[3].method, "DELETE");
  for (const auto& request : requests)
    EXPECT_FALSE(request.HasHeader("Expect"));
}

TEST_F(HttpTest, DefaultHeadersAreCopiedWhenARequestStarts) {
  server.Hold("/held");
  server.Reply("GET", "/next", 200, "ok");
  auto client = TrustingClient();
  client->SetDefaultHeader("Authorization", "Bearer tok1");
  client->AddDefaultHeader("x-sdk-version", "1.0");
  auto held = client->GetAsync("/held");
  // Once the request has arrived, its headers have been sent, so the removal below can only
  // concern later requests.
  ASSERT_TRUE(server.WaitForRequests(1));
  // Changed while the first request is in flight: only the next one sees it.
  client->RemoveDefaultHeader("Authorization");
  HttpRequest next;
  next.url = "/next";
  next.headers.Add("x-sdk-version", "2.0");
  next.headers.Add("Host", "gw.other.test");
  client->SendAsync(next).Get();
  // The held answer has to be let go before its task is waited on, or the wait below would not
  // end.
  server.Release();
  held.Get();
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok1");
  EXPECT_FALSE(requests[1].HasHeader("Authorization"));
  EXPECT_EQ(requests[1].Header("x-sdk-version"), "2.0");  // the request's own wins
  EXPECT_EQ(requests[1].Header("Host"), "gw.other.test");
}

// The test server's own guarantee, which every test that holds a reply relies on.
TEST_F(HttpTest, AHoldReplacesAReplySetEarlierForItsPath) {
  server.Reply("GET", "/p", 200, "at once");
  server.Hold("/p", 200, "late");
  auto client = TrustingClient();
  auto held = client->GetAsync("/p");
  // With the earlier reply still in force the request would be answered at once, and the body
  // would tell the two apart.
  ASSERT_TRUE(server.WaitForRequests(1));
  server.Release();
  EXPECT_EQ(held.Get().body, "late");
}

TEST_F(HttpTest, RefusesHeaderValuesWithCrLfOrNulBeforeSending) {
  auto client = TrustingClient();
  // A line break inside a value would start a header line of its own on the wire, here `X-Evil`.
  // The value is refused when it is set, so no request can be built with it.
  EXPECT_THROW(client->SetDefaultHeader("X-Id", "a\r\nX-Evil: 1"), ArgumentError);
  HttpRequest request;
  // The length of 3 keeps the NUL and the `b` after it in the string.
  EXPECT_THROW(request.headers.Add("X-Id", std::string("a\0b", 3)), ArgumentError);
  EXPECT_THROW(request.headers.Add("X-Id", "a\nb"), ArgumentError);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpTest, ReplyHeadersKeepTheServersSpellingButNameTwoCanonically) {
  server.Route("GET", "/h", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("x-Trace-ID", "t1");
    response.set_header("retry-after", "7");
    response.set_header("Set-Cookie", "a=1");
    response.headers.emplace("Set-Cookie", "b=2");
    response.set_content("{}", "application/octet-stream");
  });
  HttpClientOptions options;
  options.decompress = false;
  auto client = TrustingClient(options);
  const auto response = client->GetAsync("/h").Get();
  const auto& fields = response.headers.Fields();
  // The name is compared exactly here, through the raw fields, because a lookup by name would not
  // show the spelling. `x-Trace-ID` stays as the server wrote it, while `retry-after` arrives as
  // `Retry-After`.
  EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                          [](const auto& f) { return f.first == "x-Trace-ID"; }));
  EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [](const auto& f) {
    return f.first == "Retry-After" && f.second == "7";
  }));
  // The two cookies stay two values in the order they were sent; they are not joined into one.
  EXPECT_EQ(response.headers.GetAll("set-cookie"), (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(HttpTest, NoContentDiffersFromAnEmptyBody) {
  server.Reply("GET", "/empty", 200, "");
  server.Reply("GET", "/none", 204, "");
  auto client = TrustingClient();
  const auto empty = client->GetAsync("/empty").Get();
  // The body is an optional: an empty one is present with length 0, and a 204 reply has none at
  // all.
  ASSERT_TRUE(empty.body.has_value());
  EXPECT_EQ(*empty.body, "");
  const auto none = client->GetAsync("/none").Get();
  EXPECT_EQ(none.statusCode, 204);
  EXPECT_FALSE(none.HasContent());
  HttpRequest head;
  // A reply to HEAD carries no body by definition, so the path that gave an empty body for GET
  // gives no content here.
  head.method = "HEAD";
  head.url = "/empty";
  EXPECT_FALSE(client->SendAsync(head).Get().HasContent());
}

TEST_F(HttpTest, DecodesGzipOnceAndDropsContentEncoding) {
  const std::string text(5000, 'z');
  server.ReplyGzip("/gz", text);
  auto decoding = TrustingClient();
  const auto response = decoding->GetAsync("/gz").Get();
  EXPECT_EQ(response.body, text);
  EXPECT_FALSE(response.headers.Contains("Content-Encoding"));
  // The length sent by the server counted the packed bytes. Kept beside a body of 5000 characters
  // it would be wrong, so it goes together with the encoding.
  EXPECT_FALSE(response.headers.Contains("Content-Length"));
  // A client without decoding gets the packed bytes and the header, for its own reader.
  HttpClientOptions rawOptions;
  rawOptions.decompress = false;
  auto raw = TrustingClient(rawOptions);
  const auto packed = raw->GetAsync("/gz").Get();
  EXPECT_EQ(packed.headers.Get("Content-Encoding"), "gzip");
  ASSERT_TRUE(packed.body);
  EXPECT_LT(packed.body->size(), text.size());
  // 0x1f is the first byte of every gzip stream, so the body really is the packed form.
  EXPECT_EQ(static_cast<unsigned char>((*packed.body)[0]), 0x1f);
  server.ReplyDeflate("/deflate", text);
  const auto inflated = decoding->GetAsync("/deflate").Get();
  EXPECT_EQ(inflated.body, text);
  EXPECT_FALSE(inflated.headers.Contains("Content-Encoding"));
}

TEST_F(HttpTest, AnyStatusIsAReplyUntilTheCallerAsksForSuccess) {
  server.Reply("GET", "/cached", 304, "");
  auto client = TrustingClient();
  const auto response = client->GetAsync("/cached").Get();
  EXPECT_EQ(response.statusCode, 304);
  try {
    // The request itself succeeded with a 304. The caller's explicit check is what turns a status
    // outside the success range into an exception.
    EnsureSuccessStatus(response);
    FAIL() << "304 passed as a success";
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.Kind(), FailureKind::Status);
    EXPECT_EQ(e.StatusCode(), 304);
    EXPECT_STREQ(e.what(), "Response status code does not indicate success: 304 (Not Modified).");
  }
}

TEST_F(HttpTest, KeepsTheConnectionAcrossRequests) {
  server.Reply("GET", "/k", 200, "k");
  auto client = TrustingClient();
  const auto first = client->GetAsync("/k").Get();
  // The count belongs to this one request: 1 for the first, which had to connect, and 0 for the
  // four after it. Each is waited for before the next starts, so one connection is enough for all
  // five.
  EXPECT_EQ(first.newConnections, 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(client->GetAsync("/k").Get().newConnections, 0);
  EXPECT_EQ(server.ConnectionCount(), 1u);
  EXPECT_EQ(server.RequestCount(), 5u);
  // Another client never gets this one's connection: its own checks run on a new one.
  auto other = TrustingClient();
  EXPECT_EQ(other->GetAsync("/k").Get().newConnections, 1);
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST_F(HttpTest, TimeOutOnTheRuntimeClockEndsAWithheldAnswer) {
  server.Hold("/slow");
  auto client = TrustingClient();
  client->SetTimeout(std::chrono::seconds(10));
  auto task = client->GetAsync("/slow");
  // The clock may move only once the request is at the server; the 10 s are then known to pass
  // during a withheld answer.
  ASSERT_TRUE(server.WaitForRequests(1));
  runtime.Clock().Advance(std::chrono::seconds(9));
  EXPECT_FALSE(task.IsDone());
  // 9 s + 1 s makes exactly the limit of 10 s, so reaching the limit is enough to time out.
  runtime.Clock().Advance(std::chrono::seconds(1));
  const auto error = FailureOf(task);
  EXPECT_TRUE(task.IsCanceled());
  // A time-out is also a cancellation by type, so code that handles canceled operations catches it
  // as well. The kind and the inner time-out error tell it apart from a caller's own cancel.
  EXPECT_TRUE(Is<HttpTimeoutError>(error));
  EXPECT_TRUE(Is<OperationCanceledError>(error));
  EXPECT_TRUE(Is<TimeoutError>(InnerOf(error)));
  EXPECT_EQ(KindOf(error), FailureKind::Timeout);
  server.Release();
}

TEST_F(HttpTest, TimeOutAlsoEndsAStalledBodyAfterTheHeaders) {
  server.StallBody("/stall", "first part ", "and the rest");
  auto client = TrustingClient();
  HttpRequest request;
  request.url = "/stall";
  // The task finishes when the headers are in and the body is left to the stream, so the limit of
  // 5 s has to go on counting after the task is done.
  request.completion = Completion::Headers;
  request.timeout = std::chrono::seconds(5);
  const auto response = client->SendAsync(request).Get();
  EXPECT_EQ(response.statusCode, 200);
  ASSERT_TRUE(response.stream);
  char buffer[64];
  // The read returns what has arrived so far and does not wait until the buffer of 64 bytes is
  // full.
  const auto n = response.stream->Read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n), "first part ");
  runtime.Clock().Advance(std::chrono::seconds(5));
  EXPECT_THROW(response.stream->ReadToEnd(), HttpTimeoutError);
  server.Release();
}

// What a cut connection gives: a request failure of kind `Closed` around a socket error.
void ExpectCut(const Task<HttpResponse>& task) {
  // Stepping the clock only makes the limit fall due; the task ends a little later on another
  // thread, so it is given real time to finish before its error is read.
  ASSERT_TRUE(testing::PumpUntilDone(task)) << "still waiting";
  const auto error = FailureOf(task);
  ASSERT_TRUE(Is<HttpRequestError>(error)) << DescribeException(error);
  EXPECT_EQ(KindOf(error), FailureKind::Closed);
  EXPECT_TRUE(Is<SocketError>(InnerOf(error))) << DescribeException(InnerOf(error));
}

TEST(HttpStallTest, ASilentServerFailsRequestsAndDownloadsAsACutConnection) {
  testing::TestRuntime runtime;
  testing::RawServer silent(testing::RawServer::Mode::Silent);
  testing::TempFolder folder;
  auto client = HttpClient::Create();  // its time-out (100 s) lies beyond the floor
  HttpRequest streamed;
  streamed.url = silent.Url() + "/stream";
  streamed.completion = Completion::Headers;
  // Each case is a function, so its task starts inside the loop and not when the table is built.
  // Otherwise all three would be waiting while the clock is moved for the first.
  const std::pair<std::string, std::function<Task<HttpResponse>()>> cases[] = {
      {"request", [&] { return client->GetAsync(silent.Url() + "/"); }},
      {"request to its headers", [&] { return client->SendAsync(streamed); }},
      {"download",
       [&] { return client->DownloadAsync(silent.Url() + "/p.zip", folder / "p.zip"); }},
  };
  for (const auto& [name, start] : cases) {
    SCOPED_TRACE(name);
    const auto task = start();
    // One second short of the limit the task still has to be waiting; the next step of one second
    // brings it exactly to the limit.
    runtime.Clock().Advance(kStallLimit - std::chrono::seconds(1));
    EXPECT_FALSE(task.IsDone());
    runtime.Clock().Advance(std::chrono::seconds(1));
    ExpectCut(task);
  }
  // The failed download leaves neither its target nor a temporary file in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(HttpTest, ABodyThatStopsFailsAsACutConnectionAndEachByteStartsTheWaitAgain) {
  server.Trickle("/drip", {"a", "b", "c"});
  auto client = TrustingClient();
  // An hour is far beyond the time stepped in this test, so only the limit on silence can end
  // these transfers.
  client->SetTimeout(std::chrono::hours(1));
  HttpRequest request;
  request.url = "/drip";
  request.completion = Completion::Headers;
  const auto response = client->SendAsync(request).Get();
  ASSERT_TRUE(response.stream);
  char byte = 0;
  // Reading the first byte proves that it has arrived before the clock moves. Each release below
  // lets the server send the next piece.
  ASSERT_EQ(response.stream->Read(&byte, 1), 1u);
  runtime.Clock().Advance(std::chrono::seconds(40));
  server.Release();
  ASSERT_EQ(response.stream->Read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'b');
  // 99 s since the first byte, 59 s since the last one.
  runtime.Clock().Advance(std::chrono::seconds(59));
  server.Release();
  EXPECT_EQ(response.stream->ReadToEnd(), "c");

  // A download that got a few bytes and then nothing more: no file, no temporary file.
  server.StallBody("/part.zip", "first", "rest");
  testing::TempFolder folder;
  std::promise<void> started;
  // Progress may be reported many times, but a promise can be set only once. The exchange lets the
  // first report through and skips the rest.
  std::atomic<bool> once{false};
  const auto download = client->DownloadAsync("/part.zip", folder / "part.zip",
                                              [&](std::uint64_t, std::optional<std::uint64_t>) {
                                                if (!once.exchange(true)) started.set_value();
                                              });
  // The clock is stepped only after the first bytes are in, so this covers a body that has begun
  // and then stops, not a server that never answers.
  started.get_future().wait();
  runtime.Clock().Advance(kStallLimit);
  ExpectCut(download);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  server.Release();
}

TEST_F(HttpTest, CancellationEndsARequestAsCanceled) {
  server.Hold("/slow");
  auto client = TrustingClient();
  CancellationSource cancel;
  auto task = client->GetAsync("/slow", cancel.Token());
  ASSERT_TRUE(server.WaitForRequests(1));
  cancel.Cancel();
  const auto error = FailureOf(task);
  // The task counts as canceled for a time-out as well, so the two error types are needed to tell
  // the cases apart.
  EXPECT_TRUE(task.IsCanceled());
  EXPECT_TRUE(Is<RequestCanceledError>(error));
  EXPECT_FALSE(Is<HttpTimeoutError>(error));
  // Canceled before it starts: nothing is sent.
  CancellationSource early;
  early.Cancel();
  const auto refused = client->GetAsync("/slow", early.Token());
  EXPECT_TRUE(Is<RequestCanceledError>(FailureOf(refused)));
  server.Release();
  // The count stays at 1, the request that was canceled under way; the one with the token already
  // canceled did not reach the server.
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpTest, StreamsALargeBodyAtTheHeaders) {
  // 24 << 20 is 25165824 bytes, about a hundred times the read buffer, so the body has to come
  // through in many pieces.
  constexpr std::uint64_t kSize = 24ull << 20;
  server.Large("/big", kSize);
  auto client = TrustingClient();
  HttpRequest request;
  request.url = "/big";
  request.completion = Completion::Headers;
  const auto response = client->SendAsync(request).Get();
  ASSERT_TRUE(response.stream);
  std::uint64_t offset = 0;
  bool same = true;
  std::vector<char> buffer(256 * 1024);
  // Read from another thread, as a real reader would: the I/O thread only writes.
  auto reading = std::async(std::launch::async, [&] {
    while (const auto n = response.stream->Read(buffer.data(), buffer.size())) {
      for (std::size_t i = 0; i < n; ++i) {
        // The expected byte depends on its offset in the whole body, so a piece that is lost,
        // repeated or out of order shows up as a mismatch. The results are gathered in one flag to
        // avoid a check per byte in the report.
        same = same && static_cast<unsigned char>(buffer[i]) ==
                           testing::TestServer::PatternByte(offset + i);
      }
      offset += n;
    }
  });
  reading.get();
  EXPECT_EQ(offset, kSize);
  EXPECT_TRUE(same);
}

TEST_F(HttpTest, ABodyReadWholeAnswersItsTaskAndADroppedOneEndsTheTransfer) {
  server.Reply("GET", "/json", 200, "{\"answered\":true}", "application/json");
  // 32 MiB is far more than the one small read below takes, so the transfer is still going when
  // its reader is dropped.
  server.Large("/big", 32ull << 20);
  auto client = TrustingClient();
  HttpRequest request;
  request.url = "/json";
  request.completion = Completion::Headers;
  const auto response = client->SendAsync(request).Get();
  ASSERT_TRUE(response.stream);
  const auto whole = response.stream->ReadToEndAsync();
  EXPECT_EQ(whole.Get(), "{\"answered\":true}");
  // A reader that gives up part way: the transfer ends and its connection is not kept.
  request.url = "/big";
  auto big = client->SendAsync(request).Get();
  char buffer[1024];
  EXPECT_GT(big.stream->Read(buffer, sizeof buffer), 0u);
  // With the stream gone nobody will read the rest. The connection still has unread body on it, so
  // it cannot serve the next request.
  big.stream.reset();
  // The same request object is used again, so both the completion and the address have to be set
  // back.
  request.completion = Completion::WholeBody;
  request.url = "/json";
  EXPECT_EQ(client->SendAsync(request).Get().newConnections, 1);
}

// What is held whole has a bound, counted after gzip: a request completed with the whole body and
// a streamed body read whole fail with kind `TooLarge` as soon as they pass it, and the transfer
// ends there (its connection is not kept). A request may raise its client's bound.
TEST_F(HttpTest, ABodyHeldWholeFailsOnceItPassesItsLimit) {
  server.Large("/large", 8u << 20);
  // 16 MiB of spaces pack into far less than the 1 MiB bound, so this body is caught only if the
  // bytes are counted after decoding.
  server.ReplyGzip("/bomb", std::string(16u << 20, ' '));
  server.Reply("GET", "/small", 200, "small");
  HttpClientOptions options;
  options.bodyLimit = 1u << 20;
  auto client = TrustingClient(options);
  // Checks the kind, the bound in the message (1 << 20 = 1048576) and the connection. The last
  // check holds on each pass because the next large transfer takes over the idle connection that
  // `/small` left and loses it at the limit.
  const auto expectTooLarge = [&](const std::exception_ptr& error) {
    EXPECT_EQ(KindOf(error), FailureKind::TooLarge) << DescribeException(error);
    EXPECT_NE(DescribeException(error).find("larger than 1048576 bytes"), std::string::npos);
    // The transfer ended at the limit: the next request opens a connection of its own.
    EXPECT_EQ(client->GetAsync("/small").Get().newConnections, 1);
  };
  for (const std::string path : {"/large", "/bomb"}) {
    SCOPED_TRACE(path);
    expectTooLarge(FailureOf(client->GetAsync(path)));
    HttpRequest streamed;
    streamed.url = path;
    streamed.completion = Completion::Headers;
    const auto response = client->SendAsync(streamed).Get();
    // Here the bound is passed to the read itself, since the request was complete at its headers
    // without holding a body.
    expectTooLarge(FailureOf(response.stream->ReadToEndAsync({.limit = 1u << 20, .watch = {}})));
  }
  HttpRequest raised;
  raised.url = "/large";
  // The raised bound equals the size of the body, 8 << 20 = 8388608 bytes, so a body that just
  // reaches its limit is still accepted.
  raised.bodyLimit = 8u << 20;
  EXPECT_EQ(client->SendAsync(raised).Get().body->size(), 8u << 20);
}

// A whole read's watcher sees the body's pieces in order, those that came before the read began
// too; what it throws fails the read, and the transfer ends.
TEST_F(HttpTest, AWholeReadsWatcherSeesEveryPieceAndMayEndIt) {
  server.Large("/large", 4u << 20);
  server.StallBody("/stalled", "first,", "second");
  auto client = TrustingClient();
  HttpRequest request;
  request.url = "/stalled";
  request.completion = Completion::Headers;
  auto response = client->SendAsync(request).Get();
  std::string seen;
  auto whole = response.stream->ReadToEndAsync(
      {.limit = 1u << 20, .watch = [&](std::string_view piece) { seen.append(piece); }});
  // The read is already under way when the server sends the second part, so the watcher gets one
  // piece that may have come before the read began and one that came after.
  server.Release();
  EXPECT_EQ(whole.Get(), "first,second");
  EXPECT_EQ(seen, "first,second");

  request.url = "/large";
  response = client->SendAsync(request).Get();
  std::uint64_t watched = 0;
  std::uint64_t at = 0;
  bool same = true;
  // The bound of 8 MiB lies above the 4 MiB body, so nothing but the watcher's own exception can
  // end this read early.
  whole = response.stream->ReadToEndAsync({.limit = 8u << 20, .watch = [&](std::string_view piece) {
                                             for (std::size_t i = 0; i < piece.size(); ++i) {
                                               same = same &&
                                                      static_cast<unsigned char>(piece[i]) ==
                                                          testing::TestServer::PatternByte(at + i);
                                             }
                                             at += piece.size();
                                             watched += piece.size();
                                             // The watcher gives up with the piece that takes it
                                             // past 1 MiB. The check below allows for that piece
                                             // running over, but stays well under the full 4 MiB,
                                             // so the rest was not passed on.
                                             if (watched > (1u << 20))
                                               throw std::runtime_error("seen enough");
                                           }});
  const auto error = FailureOf(whole);
  // The watcher's exception comes out of the task with its own text and not wrapped in a request
  // failure.
  EXPECT_EQ(DescribeException(error), "seen enough");
  EXPECT_TRUE(same);
  EXPECT_LT(watched, 2u << 20);
  EXPECT_EQ(client->GetAsync("/large").Get().newConnections, 1);
}

TEST_F(HttpTest, DownloadsToAFileThroughATemporarySiblingWithProgress) {
  constexpr std::uint64_t kSize = 48ull << 20;
  server.Large("/package.zip", kSize);
  server.Reply("GET", "/missing.zip", 404, "not here");
  auto client = TrustingClient();
  testing::TempFolder folder;
  const auto target = folder / "package.zip";
  // The progress callback may run on another thread while this one waits, so what it records is
  // atomic.
  std::atomic<std::uint64_t> last{0};
  std::atomic<int> calls{0};
  std::atomic<bool> totalKnown{true};
  std::atomic<bool> ordered{true};
  const auto response =
      client
          ->DownloadAsync("/package.zip", target,
                          [&](std::uint64_t received, std::optional<std::uint64_t> total) {
                            // The new count is compared with the previous one before it replaces
                            // it; the other way round the check would always hold.
                            ordered = ordered && received >= last;
                            last = received;
                            totalKnown = totalKnown && total == kSize;
                            ++calls;
                          })
          .Get();
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(std::filesystem::file_size(target), kSize);
  EXPECT_EQ(last.load(), kSize);
  EXPECT_GT(calls.load(), 1);
  EXPECT_TRUE(totalKnown);
  EXPECT_TRUE(ordered);
  // A failure status leaves the file as it was and no temporary file behind.
  std::filesystem::resize_file(target, 3);
  const auto missing = client->DownloadAsync("/missing.zip", target);
  const auto error = FailureOf(missing);
  ASSERT_TRUE(Is<HttpRequestError>(error));
  EXPECT_EQ(KindOf(error), FailureKind::Status);
  EXPECT_EQ(std::filesystem::file_size(target), 3u);
  // So does a transfer cut short.
  server.CutBody("/cut.zip", std::string(1000, 'c'), 5000);
  const auto cut = client->DownloadAsync("/cut.zip", target);
  EXPECT_EQ(KindOf(FailureOf(cut)), FailureKind::Closed);
  EXPECT_EQ(std::filesystem::file_size(target), 3u);
  // One entry means that the target is alone in the folder and both failed downloads removed their
  // temporary files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(HttpTest, RedirectsKeepAuthorizationOnlyOnTheSameHost) {
  server.Reply("GET", "/target", 200, "landed");
  server.Redirect("/same", "/target");
  // This leads to the same server under the name `localhost`. The header is dropped because the
  // host's name differs, even though the same process answers.
  server.Redirect("/away", server.Url("localhost") + "/target");
  auto client = TrustingClient();
  client->SetDefaultHeader("Authorization", "Bearer secret");
  EXPECT_EQ(client->GetAsync("/same").Get().body, "landed");
  const auto away = client->GetAsync("/away").Get();
  EXPECT_EQ(away.body, "landed");
  EXPECT_EQ(away.url.Host(), "localhost");
  const auto requests = server.Requests();
  // Two calls of two hops each: `/same`, `/target`, `/away`, `/target`. The header is missing only
  // on the last, the one that goes to the other name.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].Header("Authorization"), "Bearer secret");  // same host
  EXPECT_EQ(requests[2].Header("Authorization"), "Bearer secret");  // the first hop
  EXPECT_FALSE(requests[3].HasHeader("Authorization"));             // another host
  EXPECT_EQ(requests[3].Header("Host"), "localhost:" + std::to_string(server.Port()));
}

// A redirect that keeps the method sends the body again, on the kept connection; one that turns a
// POST into a GET sends none.
TEST_F(HttpTest, RedirectsOfARequestWithABodyStillWork) {
  // The answer repeats the method and body that reached the target, so each check below shows both
  // at once.
  server.Route("*", "/target", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.method + " " + request.body, "text/plain");
  });
  server.Redirect("/keep", "/target", 307);
  server.Redirect("/permanent", "/target", 308);
  server.Redirect("/see-other", "/target", 303);
  auto client = TrustingClient();
  EXPECT_EQ(client->PostAsync("/keep", std::string("b1"), "text/plain").Get().body, "POST b1");
  EXPECT_EQ(client->PutAsync("/permanent", std::string("b2"), "text/plain").Get().body, "PUT b2");
  // The answer is the method, a space and an empty body, hence the space at the end.
  EXPECT_EQ(client->PostAsync("/see-other", std::string("b3"), "text/plain").Get().body, "GET ");
  // Three calls of two hops each make 6 requests, and all of them went over one connection.
  EXPECT_EQ(server.RequestCount(), 6u);
  EXPECT_EQ(server.ConnectionCount(), 1u);
}

// A kept connection that the server closes after taking a request, without a reply byte: a
// request with a body (even an empty one) fails as a transport failure and is not sent again on a
// new connection, since the server may have acted on it. One without a body is sent again.
TEST(HttpResendTest, ARequestWithABodyIsSentOnceWhenAKeptConnectionDropsIt) {
  testing::TestRuntime runtime;
  struct Case {
    std::string method;
    std::optional<std::string> body;
    bool sentAgain;
  };
  const Case cases[] = {
      {"POST", R"({"code":"GIFT-1"})", false},
      {"POST", "", false},
      {"PUT", "x", false},
      {"PATCH", "x", false},
      {"DELETE", "x", false},
      {"GET", std::nullopt, true},
      {"DELETE", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.body.value_or("(no body)"));
    // Server and client are new for each case, so the counts start at zero and no connection is
    // left over from the case before.
    testing::RawServer server(testing::RawServer::Mode::DropSecondRequest);
    auto client = HttpClient::Create();
    const auto request = [&](const std::string& path) {
      HttpRequest made;
      made.method = c.method;
      made.url = server.Url() + path;
      // Copying the optional keeps the difference between an empty body and none, and that
      // difference decides whether the request may be repeated.
      made.body = c.body;
      return made;
    };
    // This request exists to open the connection and have it kept; the second one then goes out on
    // it and is dropped.
    EXPECT_EQ(client->SendAsync(request("/first")).Get().body, "ok");
    const auto task = client->SendAsync(request("/second"));
    if (c.sentAgain) {
      EXPECT_EQ(task.Get().body, "ok");
      // The three are the first request, the one that was dropped and its repeat on a new
      // connection. Without a repeat the count below stays at 2.
      EXPECT_EQ(server.Requests(), 3u);
      continue;
    }
    const auto error = FailureOf(task);
    ASSERT_TRUE(Is<HttpRequestError>(error)) << DescribeException(error);
    // The kind differs from `Closed`, which a cut transfer gives, so a caller can tell that a kept
    // connection was lost under the request.
    EXPECT_EQ(KindOf(error), FailureKind::KeepAlive) << DescribeException(InnerOf(error));
    EXPECT_TRUE(Is<SocketError>(InnerOf(error)));
    EXPECT_EQ(server.Requests(), 2u);
  }
}

// A server closes a kept connection that stays idle past its time (here 1 s) with a TLS close
// that curl takes for a live connection: a request that is sent once does not go out on it after a
// pause of a few seconds, but on a new connection, and arrives; one right after the last reuses it.
TEST(HttpResendTest, ARequestWithABodyAfterAPauseTakesANewConnection) {
  testing::TestRuntime runtime;
  testing::TestServer::Options options;
  options.keepAliveSeconds = 1;
  testing::TestServer server(options);
  server.Reply("POST", "/pay", 200, "paid");
  HttpClientOptions clientOptions;
  // This test does not use the fixture, so the server's certificate authority and the base address
  // are given to the client by hand.
  clientOptions.caFile = server.CaFile();
  clientOptions.baseAddress = server.Url();
  auto client = HttpClient::Create(std::move(clientOptions));
  EXPECT_EQ(client->PostAsync("/pay", std::string("1"), "text/plain").Get().body, "paid");
  EXPECT_EQ(client->PostAsync("/pay", std::string("2"), "text/plain").Get().body, "paid");
  EXPECT_EQ(server.ConnectionCount(), 1u);
  // The server's own idle time, which the runtime's clock does not drive.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  const auto late = client->PostAsync("/pay", std::string("3"), "text/plain");
  EXPECT_EQ(late.Get().body, "paid");
  // Three requests for three calls show that the late one was not sent twice; the second
  // connection was opened for it in advance.
  EXPECT_EQ(server.RequestCount(), 3u);
  EXPECT_EQ(server.ConnectionCount(), 2u);
}

TEST_F(HttpTest, ARedirectFromTlsToPlainHttpIsNotFollowed) {
  testing::TestServer::Options plainOptions;
  plainOptions.tls = false;
  testing::TestServer plain(plainOptions);
  plain.Reply("GET", "/target", 200, "in the clear");
  server.Redirect("/down", plain.Url() + "/target");
  auto client = TrustingClient();
  const auto task = client->GetAsync("/down");
  const auto error = FailureOf(task);
  EXPECT_EQ(KindOf(error), FailureKind::Protocol) << DescribeException(error);
  // The other server saw no request at all, so the redirect was refused before anything was sent
  // to it in the clear.
  EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(HttpTest, CookieJarSendsBackWhatTheServerSet) {
  server.Reply("GET", "/login", 200, "in", "text/plain", {{"Set-Cookie", "session=abc; Path=/"}});
  server.Reply("GET", "/me", 200, "me");
  auto jar = std::make_shared<CookieJar>();
  HttpClientOptions options;
  // The test keeps its own hold on the jar, so it can look into it and empty it while the client
  // goes on using it.
  options.cookies = jar;
  auto client = TrustingClient(options);
  client->GetAsync("/login").Get();
  client->GetAsync("/me").Get();
  // The server set `session=abc; Path=/`. Only the name and value go back, and the path `/` makes
  // the cookie valid for `/me` as well.
  EXPECT_EQ(server.Requests()[1].Header("Cookie"), "session=abc");
  ASSERT_EQ(jar->Lines().size(), 1u);
  // Emptying the jar takes effect on the next request of the same client; no new client is needed.
  jar->Clear();
  client->GetAsync("/me").Get();
  EXPECT_FALSE(server.Requests()[2].HasHeader("Cookie"));
}

TEST_F(HttpTest, GoesThroughAProxy) {
  testing::TestServer::Options plain;
  plain.tls = false;
  testing::TestServer proxy(plain);
  proxy.Fallback([](const httplib::Request&, httplib::Response& response) {
    response.set_content("via proxy", "application/octet-stream");
  });
  HttpClientOptions options;
  options.proxy = proxy.Url();
  auto client = HttpClient::Create(options);
  // The host does not have to exist: the client hands the whole address to the proxy, which
  // answers for it.
  const auto response = client->GetAsync("http://Proxied.Test/p?q=1").Get();
  EXPECT_EQ(response.body, "via proxy");
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // A proxy is sent the absolute address and not just the path. The host has been put into lower
  // case on the way, and the query is kept.
  EXPECT_EQ(requests[0].target, "http://proxied.test/p?q=1");
  EXPECT_EQ(requests[0].Header("Host"), "proxied.test");
}

TEST_F(HttpTest, BlockingSendAndCallbackFormsAnswer) {
  server.Reply("GET", "/b", 200, "blocking");
  auto client = TrustingClient();
  HttpRequest request;
  request.url = "/b";
  EXPECT_EQ(client->Send(request).body, "blocking");
  std::promise<std::thread::id> answered;
  // Both callbacks complete the same promise, so the wait below ends either way: with the thread's
  // id, or by throwing the request's error.
  client->Start(
      request, {}, [&](HttpResponse) { answered.set_value(std::this_thread::get_id()); },
      [&](std::exception_ptr error) { answered.set_exception(error); });
  // The ids differ, so the callback did not run on the thread that started the request. Such a
  // callback has to expect to run beside its caller's code.
  EXPECT_NE(answered.get_future().get(), std::this_thread::get_id());
}

TEST_F(HttpTest, ManyThreadsShareOneClient) {
  server.Reply("GET", "/n", 200, "n");
  auto client = TrustingClient();
  std::vector<std::future<int>> workers;
  for (int w = 0; w < 4; ++w) {
    workers.push_back(std::async(std::launch::async, [client, w] {
      int ok = 0;
      for (int i = 0; i < 10; ++i) {
        // The workers overwrite each other's value here, so it is not checked. What counts is that
        // changing a default header while other threads send does not lose or break a request.
        client->SetDefaultHeader("x-worker", std::to_string(w));
        ok += client->GetAsync("/n").Get().statusCode == 200 ? 1 : 0;
      }
      return ok;
    }));
  }
  int total = 0;
  for (auto& worker : workers)
    total += worker.get();
  EXPECT_EQ(total, 40);
  EXPECT_EQ(server.RequestCount(), 40u);
  EXPECT_LE(server.ConnectionCount(), 4u);  // at most one per request in flight at once
}

TEST(HttpRuntimeTest, EndingTheRuntimeFailsRequestsInFlightAsCanceled) {
  testing::TestServer server;
  server.Hold("/slow");
  // The task is declared outside the block so that it can be examined after the runtime has ended.
  Task<HttpResponse> task;
  {
    testing::TestRuntime runtime;
    HttpClientOptions options;
    options.baseAddress = server.Url();
    options.caFile = server.CaFile();
    auto client = HttpClient::Create(options);
    task = client->GetAsync("/slow");
    // The request has reached the server and its answer is withheld, so the runtime is sure to end
    // with the request still in flight.
    ASSERT_TRUE(server.WaitForRequests(1));
    // The client outlives the runtime here; its engine has stopped and it fails at once.
    auto after = std::move(client);
    (void)after;
  }
  EXPECT_TRUE(task.IsCanceled());
  EXPECT_TRUE(Is<RequestCanceledError>(FailureOf(task)));
  // The answer is withheld until the checks are done, so the task cannot have finished by being
  // answered.
  server.Release();
}

}  // namespace
}  // namespace qm::http
