#include <future>
#include <mutex>
#include <thread>

#include "pipeline_fixture.h"
#include "platform/archive/gzip.h"
#include "platform/async/thread_pool.h"
#include "platform/crypto/bytes.h"
#include "platform/http/http_errors.h"
#include "platform/text/utf.h"
#include "service_core/clients/service_client.h"
#include "service_core/core/json_converters.h"
#include "support/async_pump.h"

namespace Quillmarsh::Services::Clients {
namespace {

struct Note {
  std::string text;
  std::int64_t id = 0;
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Required("text", &Note::text), qm::json::Optional("id", &Note::id))
          .Named("Tests.Probe.Note");
};

// A client of every kind of operation, on the options a test gives.
class ProbeClient : public ServiceClient {
 public:
  ProbeClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> http,
              ClientOptions options)
      : ServiceClient(std::move(baseUrl), std::move(http), std::move(options)) {}

  qm::Task<Note> PostAsync(Note body) {
    return Send<Note>({.path = "/Probe/Post"}, std::move(body));
  }
  qm::Task<void> PostNullableAsync(std::optional<Note> body) {
    return Send<void>({.path = "/Probe/Void"}, std::move(body));
  }
  qm::Task<void> RefreshAsync() { return Send<void>({.method = "PUT", .path = "/Probe/Refresh"}); }
  qm::Task<Note> TryAsync() {
    return Send<Note>({.method = "GET", .path = "/Probe/Try", .whenOffline = Offline::Try});
  }
  qm::Task<Note> LookupAsync() {
    return Send<Note>({.method = "GET",
                       .path = "/Probe/Lookup",
                       .errorBodies = {{404, "用户不存在或用户身份证号为空"}}});
  }
  qm::Task<Note> StallAsync(qm::CancellationToken cancel = {}) {
    return Send<Note>({.method = "GET", .path = "/Probe/Stall"}, cancel);
  }

  using ServiceClient::ConvertToString;
};

class PipelineOptionsTest : public PipelineTest {
 protected:
  std::shared_ptr<ProbeClient> Client(ClientOptions options = {}) {
    return std::make_shared<ProbeClient>("", http, std::move(options));
  }

  std::shared_ptr<qm::http::HttpClient> http = SharedClient();
};

std::string Chinese(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += "中";
  return text;
}

TEST_F(PipelineOptionsTest, RecordBodiesAreCompactJsonAndGzipFrom800Utf16Units) {
  Reply("/Probe/Post", 200, R"({"text":"ok"})");
  auto client = Client();
  EXPECT_EQ(client->PostAsync({.text = "a", .id = 3}).Get().text, "ok");
  auto request = server.Requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, R"({"text":"a","id":3})");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.Header("Accept"), "application/json");

  client->SetEnableRequestCompression(true);
  // {"text":"...","id":0} is 18 units around the text.
  for (const auto& [count, packed] : {std::pair{781u, false}, std::pair{782u, true}}) {
    const Note note{.text = Chinese(count)};
    const auto json = qm::json::Write(note);
    client->PostAsync(note).Get();
    request = server.Requests().back();
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.HasHeader("Content-Encoding"), packed) << count;
    // The server may have inflated the body already.
    std::string body = request.body;
    if (body.size() > 2 && static_cast<unsigned char>(body[0]) == 0x1f) {
      body = qm::crypto::AsText(qm::archive::GzipDecompress(qm::crypto::AsBytes(body)));
    }
    EXPECT_EQ(body, json) << count;
  }
}

TEST_F(PipelineOptionsTest, EmptyPutSendsZeroBytesWithCharsetAndNoAcceptAndOnly200Succeeds) {
  Reply("/Probe/Refresh", 200, "this body is never read");
  Client()->RefreshAsync().Get();
  const auto request = server.Requests().back();
  EXPECT_EQ(request.method, "PUT");
  EXPECT_TRUE(request.body.empty());
  EXPECT_EQ(request.Header("Content-Length"), "0");
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_FALSE(request.HasHeader("Accept"));
  EXPECT_EQ(request.Header("Accept-Encoding"), "gzip");

  Reply("/Probe/Refresh", 204, "");
  const auto failure = ApiFailureOf(Client()->RefreshAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), 204);
  // Void operations may opt into "Accept".
  Reply("/Probe/Refresh", 200, "");
  Client({.acceptOnVoidOperations = true})->RefreshAsync().Get();
  EXPECT_EQ(server.Requests().back().Header("Accept"), "application/json");
}

TEST_F(PipelineOptionsTest, NullRecordIsSentAsNullOrRefusedBeforeSending) {
  Reply("/Probe/Void", 200, "");
  Client()->PostNullableAsync(std::nullopt).Get();
  EXPECT_EQ(server.Requests().back().body, "null");
  const auto count = server.RequestCount();
  try {
    Client({.rejectNullRecord = true})->PostNullableAsync(std::nullopt).Get();
    FAIL() << "a null record was sent";
  } catch (const qm::ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()), "body");
  }
  EXPECT_EQ(server.RequestCount(), count);
}

TEST_F(PipelineOptionsTest, HooksAndConverters) {
  Reply("/Probe/Post", 200, R"({"text":"ok","id":"12"})");
  std::atomic<int> settingsMade = 0;
  std::atomic<int> seenStatus = 0;
  auto client = Client({
      .updateJsonSerializerSettings =
          [&](qm::json::Options& options) {
            ++settingsMade;
            Core::LongToStringConverter::AddTo(options);
          },
      .prepareRequest =
          [](qm::http::HttpClient&, qm::http::HttpRequest& request, const std::string& url) {
            EXPECT_EQ(url, "/Probe/Post");
            request.headers.Add("x-probe", "1");
          },
      .processResponse =
          [&](qm::http::HttpClient&, const qm::http::HttpResponse& response) {
            seenStatus = response.statusCode;
          },
  });
  EXPECT_EQ(client->PostAsync({.text = "a", .id = 9}).Get().id, 12);
  client->PostAsync({.text = "b"}).Get();
  EXPECT_EQ(settingsMade, 1);
  EXPECT_EQ(seenStatus, 200);
  EXPECT_EQ(server.Requests().back().body, R"({"text":"b","id":"0"})");
  EXPECT_EQ(server.Requests().back().Header("x-probe"), "1");

  // A prepare hook that throws: its failure, unchanged, and nothing sent.
  const auto count = server.RequestCount();
  auto refusing = Client(
      {.prepareRequest = [](qm::http::HttpClient&, qm::http::HttpRequest&, const std::string&) {
        ErrorResponse body;
        body.Error = 10005;
        body.Msg = "Network unavailable";
        throw Exception("Bad Request", 400, std::nullopt, std::nullopt, body);
      }});
  const auto failure = ApiFailureOf(refusing->PostAsync({.text = "c"}));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Result().Error, 10005);
  EXPECT_EQ(server.RequestCount(), count);
}

TEST_F(PipelineOptionsTest, ExtraErrorBodyStatusesAndLocalMessages) {
  Reply("/Probe/Lookup", 404, R"({"error":2,"msg":"none"})");
  auto failure = ApiFailureOf(Client()->LookupAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string(failure->what()).rfind("用户不存在或用户身份证号为空", 0), 0u);
  EXPECT_EQ(failure->Result().Error, 2);

  Reply("/Probe/Lookup", 400, R"({"error":1})");
  failure = ApiFailureOf(Client({.badRequestMessage = "参数错误"})->LookupAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string(failure->what()).rfind("参数错误", 0), 0u);
  Reply("/Probe/Lookup", 500, "");
  failure = ApiFailureOf(Client({.serverErrorMessage = "服务器内部错误"})->LookupAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string(failure->what()).rfind("服务器内部错误", 0), 0u);
}

TEST_F(PipelineOptionsTest, AReplyWithBytesAfterItsValueDoesNotRead) {
  using namespace std::string_literals;
  // Small replies are parsed where they end, large ones on the pool: neither stops at a NUL byte.
  const std::string large = "{\"text\":\"" + std::string(200000, 'a') + "\"}";
  for (const std::string& body :
       {"{\"text\":\"a\"}\0{\"text\":\"b\"}"s, "{\"text\":\"a\"}\0"s, large + "\0"s}) {
    Reply("/Probe/Post", 200, body);
    const auto failure = ApiFailureOf(Client()->PostAsync({.text = "x"}));
    ASSERT_TRUE(failure) << body.size();
    EXPECT_EQ(std::string(failure->what()).rfind("Could not deserialize the response body", 0), 0u)
        << failure->what();
  }
  Reply("/Probe/Post", 200, "{\"text\":\"a\"} \r\n");
  EXPECT_EQ(Client()->PostAsync({.text = "x"}).Get().text, "a");
}

std::string Utf16Bytes(std::string_view text, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : qm::text::Utf8ToUtf16(text)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

std::string Utf32BigEndianBytes(std::string_view text) {
  std::string bytes("\0\0\xFE\xFF", 4);
  for (const char32_t c : qm::text::Utf8ToUtf32(text)) {
    for (const int shift : {24, 16, 8, 0})
      bytes += static_cast<char>((c >> shift) & 0xFF);
  }
  return bytes;
}

// A reply is read as text is: a byte-order mark chooses the encoding, bad bytes and lone
// surrogate escapes read as U+FFFD; small replies, large ones and gzip ones alike.
TEST_F(PipelineOptionsTest, AReplyReadsAsTextWhateverItsByteOrderMarkOrBadBytes) {
  const std::string large(3000, 'a');
  struct Case {
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      {Utf16Bytes(R"({"text":"中😀","id":3})", true), "\u4E2D\U0001F600"},
      {Utf16Bytes(R"({"text":"中","id":3})", false), "\u4E2D"},
      {Utf16Bytes(R"({"text":")" + large + R"(","id":3})", true), large},
      {Utf32BigEndianBytes(R"({"text":"中😀","id":3})"), "\u4E2D\U0001F600"},
      {"\xEF\xBB\xBF{\"text\":\"b\",\"id\":3}", "b"},
      {"{\"text\":\"role \xE4\xB8\",\"id\":3}", "role \uFFFD"},
      {R"({"text":"\ud83d","id":3})", "\uFFFD"},
  };
  for (const auto& c : cases) {
    Reply("/Probe/Post", 200, c.body);
    const auto note = Client()->PostAsync({.text = "x"}).Get();
    EXPECT_EQ(note.text, c.text) << c.body.substr(0, 40);
    EXPECT_EQ(note.id, 3);
    const auto gzip = qm::archive::GzipCompress(qm::crypto::AsBytes(c.body));
    Reply("/Probe/Post", 200, qm::crypto::AsText(gzip), {{"Content-Encoding", "gzip"}});
    EXPECT_EQ(Client()->PostAsync({.text = "x"}).Get().text, c.text) << c.body.substr(0, 40);
  }
}

TEST_F(PipelineOptionsTest, OfflineTrySendsAndTurnsAFailedSendIntoNoNetwork) {
  SetOffline();
  Reply("/Probe/Try", 200, R"({"text":"sent anyway"})");
  EXPECT_EQ(Client()->TryAsync().Get().text, "sent anyway");
  // A reply counts as usual.
  Reply("/Probe/Try", 400, R"({"error":5})");
  auto failure = ApiFailureOf(Client()->TryAsync());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Result().Error, 5);

  server.Hold("/Probe/Try");
  auto held = Client()->TryAsync();
  ASSERT_TRUE(server.WaitForRequests(3));
  runtime.Clock().Advance(std::chrono::seconds(10));
  failure = ApiFailureOf(held);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -100);
  EXPECT_EQ(failure->Result().Error, 30);
  EXPECT_FALSE(failure->Inner());
  server.Release();
}

// Waits until the pipeline has the reply's headers, then lets the client's time-out pass.
class StalledBody {
 public:
  explicit StalledBody(qm::testing::TestServer& server) {
    server.StallBody("/Probe/Stall", R"({"text":)", R"("late"})");
  }

  ClientOptions Options(WrapScope wrap) {
    return {.processResponse = [headers = headers_](
                                   qm::http::HttpClient&,
                                   const qm::http::HttpResponse&) { headers->set_value(); },
            .wrap = wrap};
  }

  void AwaitHeaders() {
    ASSERT_EQ(headers_->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }

 private:
  std::shared_ptr<std::promise<void>> headers_ = std::make_shared<std::promise<void>>();
};

TEST_F(PipelineOptionsTest, StalledBodyFailsAsATimeOutUnwrappedByDefault) {
  StalledBody stall(server);
  auto task = Client(stall.Options(WrapScope::Send))->StallAsync();
  stall.AwaitHeaders();
  runtime.Clock().Advance(std::chrono::seconds(10));
  const auto failure = FailureOf(task);
  EXPECT_THROW(std::rethrow_exception(failure), qm::http::HttpTimeoutError);
  server.Release();
}

TEST_F(PipelineOptionsTest, StalledBodyFailsAsMinusOneTimeOutWhenBodiesAreWrapped) {
  StalledBody stall(server);
  auto task = Client(stall.Options(WrapScope::SendAndBody))->StallAsync();
  stall.AwaitHeaders();
  runtime.Clock().Advance(std::chrono::seconds(10));
  const auto failure = ApiFailureOf(task);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -1);
  EXPECT_EQ(failure->Result().Error, 31);
  server.Release();
}

TEST_F(PipelineOptionsTest, ACancellationOnceTheHeadersAreInLeavesTheBodysReadAlone) {
  StalledBody stall(server);
  qm::CancellationSource cancel;
  auto task = Client(stall.Options(WrapScope::SendAndBody))->StallAsync(cancel.Token());
  stall.AwaitHeaders();
  cancel.Cancel();
  server.Release();
  const auto failure = FailureOf(task);
  ASSERT_FALSE(failure) << qm::DescribeException(failure);
  EXPECT_EQ(task.Get().text, "late");
}

TEST_F(PipelineOptionsTest, SendStageAloneKeepsTheOfflineRuleAndTheWrapping) {
  server.Reply("GET", "/calendar", 304, "");
  qm::http::HttpRequest request;
  request.url = "/calendar";
  request.headers.Add("If-None-Match", "\"v1\"");
  const auto response = SendStageAsync(http, request, Offline::Try).Get();
  EXPECT_EQ(response.statusCode, 304);
  EXPECT_EQ(server.Requests().back().Header("If-None-Match"), "\"v1\"");

  SetOffline();
  auto failure = ApiFailureOf(SendStageAsync(http, request, Offline::Refuse));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -100);
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(PipelineOptionsTest, OneClientServesCallsFromSeveralThreadsAtOnce) {
  Reply("/Probe/Post", 200, R"({"text":"ok"})");
  std::atomic<int> settingsMade = 0;
  auto client =
      Client({.updateJsonSerializerSettings = [&](qm::json::Options&) { ++settingsMade; }});
  std::vector<std::thread> callers;
  std::vector<qm::Task<Note>> tasks(8);
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&, i] { tasks[i] = client->PostAsync({.text = std::to_string(i)}); });
  }
  for (auto& caller : callers)
    caller.join();
  for (auto& task : tasks)
    EXPECT_EQ(task.Get().text, "ok");
  EXPECT_EQ(settingsMade, 1);
  EXPECT_EQ(server.RequestCount(), 8u);
}

qm::Task<bool> ResumesOnAWorker(qm::Task<Note> call) {
  co_await call.ResumeAnywhere();
  co_return qm::ThreadPool::Current().IsWorkerThread();
}

TEST_F(PipelineOptionsTest, ASmallReplyIsReadOnTheIoThreadAndNoContinuationRunsThere) {
  // Where the reply's record is bound: a converter of its text runs there.
  std::mutex mutex;
  std::thread::id ioThread, boundOn;
  auto client = Client({
      .updateJsonSerializerSettings =
          [&](qm::json::Options& options) {
            options.AddConverter<std::string>(
                [&](const qm::json::Value& value, qm::json::Context&) {
                  std::lock_guard lock(mutex);
                  boundOn = std::this_thread::get_id();
                  return value.AsString();
                });
          },
      .processResponse =
          [&](qm::http::HttpClient&, const qm::http::HttpResponse&) {
            std::lock_guard lock(mutex);
            ioThread = std::this_thread::get_id();
          },
  });
  const auto bound = [&] {
    std::lock_guard lock(mutex);
    return std::pair{boundOn, ioThread};
  };
  const std::string large(ServiceClient::kInlineParseLimit, 'l');
  for (const auto& text : {std::string("small"), large}) {
    SCOPED_TRACE(text.size());
    server.Hold("/Probe/Post", 200, R"({"text":")" + text + R"("})");
    const auto before = server.RequestCount();
    auto call = client->PostAsync({.text = "a"});
    ASSERT_TRUE(server.WaitForRequests(before + 1));
    std::promise<bool> callbackOnWorker;
    call.OnCompleted(
        [&] { callbackOnWorker.set_value(qm::ThreadPool::Current().IsWorkerThread()); });
    auto anywhere = ResumesOnAWorker(call);
    server.Release();
    EXPECT_TRUE(callbackOnWorker.get_future().get());
    ASSERT_TRUE(qm::testing::PumpUntilDone(anywhere));
    EXPECT_TRUE(anywhere.Get());
    EXPECT_EQ(call.Get().text, text);
    const auto [on, io] = bound();
    if (text.size() < large.size()) {
      EXPECT_EQ(on, io);
    } else {
      EXPECT_NE(on, io);  // parsed and bound on the pool
    }
  }
}

TEST(ConvertToStringTest, TheTemplateRuleForParameterValues) {
  EXPECT_EQ(ProbeClient::ConvertToString(std::optional<int>()), "");
  EXPECT_EQ(ProbeClient::ConvertToString(true), "true");
  EXPECT_EQ(ProbeClient::ConvertToString(Offline::Try), "Try");
  EXPECT_EQ(ProbeClient::ConvertToString(static_cast<Offline>(9)), "9");
  EXPECT_EQ(ProbeClient::ConvertToString(std::vector<std::uint8_t>{1, 2, 3}), "AQID");
  EXPECT_EQ(ProbeClient::ConvertToString(std::vector<int>{1, -2, 3}), "1,-2,3");
  EXPECT_EQ(ProbeClient::ConvertToString(std::string("a b")), "a b");
  EXPECT_EQ(ProbeClient::ConvertToString(2.5), "2.5");
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients
