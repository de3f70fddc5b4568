#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/errors.h"
#include "platform/http/address_map.h"
#include "platform/http/http_errors.h"
#include "platform/http/http_headers.h"
#include "platform/http/http_message.h"
#include "platform/http/url.h"

namespace qm::http {
namespace {

TEST(UrlTest, ParsesAndLowerCasesSchemeAndHost) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* pathAndQuery;
  };
  const Case cases[] = {
      {"HTTPS://Gw.Example.TEST/Api/V1?Q=A", "https", "gw.example.test", 443, "/Api/V1?Q=A"},
      {"http://host", "http", "host", 80, "/"},
      {"https://host:8443/a/./b/../c", "https", "host", 8443, "/a/c"},
      {"http://[::1]:9000/x#frag", "http", "::1", 9000, "/x"},
      {"https://user@host/p", "https", "host", 443, "/p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = Url::Parse(c.text);
    EXPECT_EQ(url.Scheme(), c.scheme);
    EXPECT_EQ(url.Host(), c.host);
    EXPECT_EQ(url.Port(), c.port);
    EXPECT_EQ(url.PathAndQuery(), c.pathAndQuery);
  }
  EXPECT_EQ(Url::Parse("HTTPS://Host:443/x").Authority(), "host");
  EXPECT_EQ(Url::Parse("https://host:8443/x").Authority(), "host:8443");
}

TEST(UrlTest, RefusesWhatIsNotAnHttpAddress) {
  for (const char* text :
       {"ftp://host/x", "host/x", "https://", "https://host:0/", "https://host:99999/",
        "https://ho st/", "https://host:12ab/", "/relative", "https://::1/", "https://::1:8443/",
        "https://[::1/", "https://[accounts.corp.test]/", "https://[:]/", "https://[1.2.3.4]/",
        "https://[gg::1]/"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Url::TryParse(text));
    EXPECT_THROW(Url::Parse(text), ArgumentError);
  }
  // The error says why, and does not quote the address, whose query may hold a token.
  try {
    Url::Parse("https://ho st/pay?token=786a5f");
    FAIL();
  } catch (const ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()).find("786a"), std::string::npos) << error.what();
  }
}

// An origin decides trust, so an address that a browser could show as another host has none;
// a request is still sent where the address says.
TEST(UrlTest, AnOriginIsGivenOnlyWhereEveryReaderSeesTheSameHost) {
  struct Case {
    const char* text;
    std::optional<std::string> origin;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {"https://accounts.corp.test/bind?x=1", "https://accounts.corp.test"},
      {"HTTPS://Accounts.Corp.Test:443/a\\b", "https://accounts.corp.test"},
      {"https://accounts.corp.test:8443?q=@\\%", "https://accounts.corp.test:8443"},
      {"http://[::1]:9000/#@x", "http://[::1]:9000"},
      // A browser reads a backslash as "/" and shows evil.test.
      {"https://evil.test\\@accounts.corp.test/", none},
      {"https://evil.test\\.accounts.corp.test/", none},
      {"https://evil.test:443\\@accounts.corp.test/", none},
      {"https://\\\\evil.test/", none},
      // User information, even empty, and hosts that a browser decodes or maps.
      {"https://user@accounts.corp.test/", none},
      {"https://evil.test@accounts.corp.test/", none},
      {"https://@accounts.corp.test/", none},
      {"https://accounts%2ecorp.test/", none},
      {"https://accounts.corp.test%2f.evil.test/", none},
      {"https://[fe80::1%25en0]/", none},
      // Brackets hold an IPv6 address only: a browser refuses this one, which names no address.
      {"https://[accounts.corp.test]/", none},
      {"https://accounts\xe3\x80\x82"
       "corp.test/",
       none},
      {"https://\xef\xbd\x81"
       "ccounts.corp.test/",
       none},
      // Blanks and control bytes, which a browser strips or refuses.
      {"https://accounts.corp.test /", none},
      {" https://accounts.corp.test/", none},
      {"https://accounts.corp\t.test/", none},
      {"https://accounts.corp.test\n/", none},
      {"https://accounts.corp.test\x7f/", none},
      {"javascript://accounts.corp.test/%0aalert(1)", none},
      {"https:\\\\accounts.corp.test/", none},
      {"https:/accounts.corp.test/", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Url::OriginOf(c.text), c.origin);
  }
  // What a request is sent to stays as written.
  EXPECT_EQ(Url::Parse("https://user@accounts.corp.test/p").Host(), "accounts.corp.test");
  EXPECT_EQ(Url::Parse("https://accounts%2ecorp.test/").Host(), "accounts%2ecorp.test");
}

TEST(UrlTest, ResolvesReferencesAgainstABase) {
  const auto base = Url::Parse("https://gw.test:8443/api/v1/items?x=1");
  struct Case {
    const char* reference;
    const char* expected;
  };
  const Case cases[] = {
      {"other", "https://gw.test:8443/api/v1/other"},
      {"/root", "https://gw.test:8443/root"},
      {"../up?y=2", "https://gw.test:8443/api/up?y=2"},
      {"?z=3", "https://gw.test:8443/api/v1/items?z=3"},
      {"//Other.Test/p", "https://other.test/p"},
      {"HTTP://Plain.Test/q", "http://plain.test/q"},
      {"", "https://gw.test:8443/api/v1/items?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(base.Resolve(c.reference).ToString(), c.expected);
  }
}

TEST(HttpHeadersTest, RefusesCrLfAndNulInValuesAndBadNames) {
  HttpHeaders headers;
  for (std::string value :
       {std::string("a\rb"), std::string("a\nX-Injected: 1"), std::string("a\0b", 3)}) {
    EXPECT_THROW(headers.Add("X-Value", value), ArgumentError);
  }
  EXPECT_THROW(headers.Add("Bad Name", "v"), ArgumentError);
  EXPECT_THROW(headers.Add("", "v"), ArgumentError);
  EXPECT_TRUE(headers.Empty());
}

TEST(HttpHeadersTest, KeepsOrderAndSpellingAndLooksUpWithoutCase) {
  HttpHeaders headers{{"X-Trace-Id", "a"}, {"x-trace-id", "b"}, {"Accept", "json"}};
  EXPECT_EQ(headers.Get("X-TRACE-ID"), "a");
  EXPECT_EQ(headers.GetLast("x-Trace-Id"), "b");
  EXPECT_EQ(headers.GetAll("x-trace-id"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(headers.Fields()[1].first, "x-trace-id");
  headers.Set("accept", "xml");
  EXPECT_EQ(headers.GetAll("Accept"), std::vector<std::string>{"xml"});
  EXPECT_TRUE(headers.Remove("X-Trace-Id"));
  EXPECT_FALSE(headers.Contains("x-trace-id"));
  EXPECT_FALSE(headers.Get("missing"));
}

TEST(AddressMapTest, ReadsEntriesAndRefusesBadOnes) {
  AddressMap map({{"GW.Example.Test:443", "127.0.0.1:8443"}, {"[::1]:80", "[::1]:8080"}});
  EXPECT_EQ(map.Find("gw.example.test", 443),
            std::make_pair(std::string("127.0.0.1"), std::uint16_t{8443}));
  EXPECT_FALSE(map.Find("gw.example.test", 80));
  EXPECT_EQ(map.ConnectToLines(), (std::vector<std::string>{"[::1]:80:[::1]:8080",
                                                            "gw.example.test:443:127.0.0.1:8443"}));
  EXPECT_THROW(AddressMap({{"gw.example.test", "127.0.0.1:1"}}), ArgumentError);
  try {
    AddressMap({{"gw.example.test:443", "127.0.0.1:x786a"}});
    FAIL();
  } catch (const ArgumentError& error) {
    // The entry is named by its key; its value is not quoted.
    const std::string message = error.what();
    EXPECT_NE(message.find("addressMap[gw.example.test:443]"), std::string::npos) << message;
    EXPECT_EQ(message.find("786a"), std::string::npos) << message;
  }
}

TEST(StatusNameTest, NamesKnownStatusesAndNumbersOthers) {
  EXPECT_EQ(StatusName(200), "OK");
  EXPECT_EQ(StatusName(404), "NotFound");
  EXPECT_EQ(StatusName(429), "TooManyRequests");
  EXPECT_EQ(StatusName(599), "599");
}

TEST(HttpErrorsTest, ChainsKeepTheirCausesAndKinds) {
  const auto socket = std::make_exception_ptr(SocketError(FailureKind::Connect, "refused", 111));
  const auto outer =
      std::make_exception_ptr(HttpRequestError(FailureKind::Connect, "send", socket));
  EXPECT_EQ(KindOf(outer), FailureKind::Connect);
  EXPECT_TRUE(ChainHolds<SocketError>(outer));
  EXPECT_FALSE(ChainHolds<AuthenticationError>(outer));
  EXPECT_EQ(InnermostOf(outer), socket);
  const auto timeout = std::make_exception_ptr(HttpTimeoutError("late"));
  EXPECT_TRUE(ChainHolds<OperationCanceledError>(timeout));
  EXPECT_TRUE(ChainHolds<TimeoutError>(timeout));
  EXPECT_EQ(KindOf(timeout), FailureKind::Timeout);
  const auto resolve = std::make_exception_ptr(SocketError(FailureKind::Resolve, "no name"));
  const AggregateError all("every address failed", {resolve, socket});
  EXPECT_EQ(all.Kind(), FailureKind::Resolve);
  EXPECT_EQ(all.Inner(), resolve);
  EXPECT_EQ(all.Inners().size(), 2u);
  EXPECT_EQ(KindOf(std::make_exception_ptr(std::runtime_error("x"))), FailureKind::Other);
}

}  // namespace
}  // namespace qm::http
