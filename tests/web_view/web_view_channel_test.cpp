#include <gtest/gtest.h>

#include "platform/crypto/bytes.h"
#include "platform/crypto/cipher.h"
#include "platform/crypto/encoding.h"
#include "web_view/web_view_client.h"
#include "web_view_fixture.h"

namespace Quillmarsh::Webview::testing {
namespace {

using qm::ports::ParseWebViewMessage;
using qm::ports::WebViewArgs;

// Builds the argument the way a page would send it. ECB takes no initialisation vector, so the key
// is all the wrapper needs to decrypt. The URL alphabet has "-" and "_" where plain Base64 has "+"
// and "/", so the text can stand in a query unescaped.
std::string Encrypt(const std::string& plain, const std::string& key) {
  const auto cipher =
      qm::crypto::AesEcbEncrypt(qm::crypto::AsBytes(plain), qm::crypto::AsBytes(key));
  return qm::crypto::ToBase64(cipher, qm::crypto::Base64Alphabet::Url);
}

TEST(WebViewMessageUrl, SplitsSchemePathAndArguments) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* path;
    WebViewArgs args;
  };
  // Slashes around the path are trimmed, so "qmwv:/a" and "qmwv:a//" both give "a". Percent
  // escapes are decoded in the path, the names and the values. A repeated name joins its values
  // with a comma: in "flag&k=a=b&k=c", "flag" is dropped, the first k gives "a", the second "c",
  // and the result is "a,c".
  const Case cases[] = {
      {"qmwv://close", "qmwv", "close", {}},
      {"qmwv://bind/phone/?ok=1&msg=%E5%A5%BD%20x",
       "qmwv",
       "bind/phone",
       {{"ok", "1"}, {"msg", "好 x"}}},
      {"qmwv:/a?k=v", "qmwv", "a", {{"k", "v"}}},
      {"qmwv:a//?k=v", "qmwv", "a", {{"k", "v"}}},
      // A pair without "=" is dropped; a second "=" ends the value; a second "?" ends them all.
      {"x://p?flag&k=a=b&k=c?z=9", "x", "p", {{"k", "a,c"}}},
      {"x://p%2Fq?a%20b=1", "x", "p/q", {{"a b", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto message = ParseWebViewMessage(c.url);
    EXPECT_EQ(message.rawMessage, c.url);
    EXPECT_EQ(message.scheme, c.scheme);
    EXPECT_EQ(message.path, c.path);
    ASSERT_NE(message.args, nullptr);
    EXPECT_EQ(*message.args, c.args);
  }
  const auto bare = ParseWebViewMessage("nothing-here");
  EXPECT_EQ(bare.rawMessage, "nothing-here");
  EXPECT_EQ(bare.scheme, "");
  EXPECT_EQ(bare.path, "");
  EXPECT_EQ(bare.args, nullptr);
}

// The decrypted text is added under "data" and the encrypted argument stays beside it, so a
// listener sees both. A failed decryption costs only the "data" entry, not the message.
TEST_F(WebViewTest, PageMessagesReachTheListenersWithTheDecryptedArgument) {
  auto client = MakeLandscapeClient();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/promo"));
  std::vector<WebViewClient::JSMessage> seen;
  auto token = client->OnJSMessageReceived.Subscribe(
      [&](WebViewClient&, const WebViewClient::JSMessage& message) { seen.push_back(message); });

  // Quotes and multi-byte characters are in the text so that the comparison covers the exact bytes
  // after encryption, Base64 and URL parsing.
  const std::string secret = R"({"gift":"万能卡","n":3})";
  ASSERT_TRUE(Live().OpenMessageUrl(
      "qmwv://promote?promote_custom_data=" + Encrypt(secret, kMessageKey) + "&from=page"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "promote");
  EXPECT_EQ(seen[0].Scheme, "qmwv");
  EXPECT_EQ(seen[0].Args->at("data"), secret);
  EXPECT_EQ(seen[0].Args->at("from"), "page");
  EXPECT_EQ(seen[0].PageUrl, "https://example.test/promo");  // the sender, as the view tells it
  EXPECT_TRUE(seen[0].Args->contains("promote_custom_data"));
  EXPECT_TRUE(runtime_.Logged("Webview 收到来自JS的消息 message.Path:promote message.Scheme:qmwv"));

  // Under another key the argument does not decrypt: logged, and delivered without "data".
  ASSERT_TRUE(Live().OpenMessageUrl("qmwv://promote?promote_custom_data=" +
                                    Encrypt(secret, "another-16-chars")));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].Args->contains("data"));
  EXPECT_TRUE(runtime_.Logged("promote_custom_data"));
  // A message URL without a scheme still arrives, with no arguments.
  ASSERT_TRUE(Live().OpenMessageUrl("close"));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].Args, nullptr);
  // Its log line gives its size, not its text.
  ASSERT_TRUE(Live().OpenMessageUrl("786a5f3e"));
  // The eight characters of the text are the 8 bytes in the line. The second check covers a line
  // that would print the text after a scheme label.
  EXPECT_TRUE(runtime_.Logged("Web view message without a scheme (8 bytes)"));
  EXPECT_FALSE(runtime_.Logged("scheme: 786a"));
}

TEST_F(WebViewTest, AListenerMayCloseTheViewFromInsideItsMessage) {
  auto client = MakeLandscapeClient();
  // What the service core does with "close".
  auto token = client->OnJSMessageReceived.Subscribe(
      [](WebViewClient& sender, const WebViewClient::JSMessage& message) {
        if (message.Path == "close") sender.Close();
      });
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
  auto* shown = &Live();
  // The trailing slash is trimmed in parsing, so the listener's comparison with "close" matches.
  ASSERT_TRUE(shown->OpenMessageUrl("qmwv://close/"));
  EXPECT_TRUE(shown->Destroyed());
  EXPECT_FALSE(client->IsShowing());
  EXPECT_NE(&Live(), shown);
  EXPECT_FALSE(Live().Visible());
  runtime_.Frame();
}

TEST_F(WebViewTest, PageLoadsAndErrorsAreRaisedWithTheWrapper) {
  auto client = MakeLandscapeClient();
  std::vector<std::pair<int, std::string>> finished;
  std::vector<std::pair<int, std::string>> failed;
  auto onFinish = client->OnPageLoadFinish.Subscribe(
      [&](WebViewClient& sender, int status, const std::string& url) {
        EXPECT_EQ(&sender, client.get());
        finished.emplace_back(status, url);
      });
  auto onError = client->OnPageLoadError.Subscribe(
      [&](WebViewClient&, int code, const std::string& text) { failed.emplace_back(code, text); });
  client->Load("https://example.test/start");
  ASSERT_TRUE(Live().FinishLoading(200));
  EXPECT_EQ(client->CurrentUrl(), "https://example.test/start");
  // The page moved on by itself: the wrapper is on no page from the navigation's start, and on
  // the new one once it has finished.
  ASSERT_TRUE(Live().Navigate("https://example.test/next"));
  EXPECT_EQ(client->CurrentUrl(), "");
  // An HTTP error status still counts as a finished page: 404 goes to the finish event with its
  // URL, while the error event is for loads that failed, with a negative code here.
  ASSERT_TRUE(Live().FinishLoading(404));
  ASSERT_TRUE(Live().FailLoading(-6, "net::ERR_CONNECTION_REFUSED", "{}"));
  EXPECT_EQ(finished,
            (std::vector<std::pair<int, std::string>>{{200, "https://example.test/start"},
                                                      {404, "https://example.test/next"}}));
  // The failure reported after the finish leaves the last finished address in place.
  EXPECT_EQ(client->CurrentUrl(), "https://example.test/next");
  EXPECT_EQ(failed,
            (std::vector<std::pair<int, std::string>>{{-6, "net::ERR_CONNECTION_REFUSED"}}));
  EXPECT_TRUE(runtime_.Logged("errorCode:-6 errorMessage:net::ERR_CONNECTION_REFUSED payload:{}"));
}

// Answers go to the waiting scripts in the order they were asked. If the newest were answered
// first, "Terms" would go to "ignored()", which has no callback, and the first result kept would
// be the failed one.
TEST_F(WebViewTest, ScriptResultsAreOkOnlyForCodeZero) {
  auto client = MakeLandscapeClient();
  std::vector<WebViewClient::JSEvaluateResult> results;
  auto keep = [&](WebViewClient&, const WebViewClient::JSEvaluateResult& result) {
    results.push_back(result);
  };
  client->EvaluateJavaScript("document.title", keep);
  client->EvaluateJavaScript("broken(", keep);
  // A script without a callback still takes a place in the queue and uses up the third answer, so
  // only two results are collected.
  client->EvaluateJavaScript("ignored()");
  EXPECT_EQ(Live().PendingScripts(),
            (std::vector<std::string>{"document.title", "broken(", "ignored()"}));
  ASSERT_TRUE(Live().AnswerScript("0", "Terms"));
  ASSERT_TRUE(Live().AnswerScript("-1", "SyntaxError"));
  ASSERT_TRUE(Live().AnswerScript("0"));
  EXPECT_FALSE(Live().AnswerScript("0"));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].IsOk);
  EXPECT_EQ(results[0].ResultCode, "0");
  EXPECT_EQ(results[0].Extra, "Terms");
  EXPECT_FALSE(results[1].IsOk);
  EXPECT_EQ(results[1].ResultCode, "-1");
  EXPECT_EQ(results[1].Extra, "SyntaxError");
}

}  // namespace
}  // namespace Quillmarsh::Webview::testing
