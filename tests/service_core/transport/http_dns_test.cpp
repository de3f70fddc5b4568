#include <future>
#include <thread>

#include "platform/java/java_exception.h"
#include "sandbox/android_dns/fake_http_dns.h"
#include "service_core/transport/alipdns_helper.h"
#include "service_core/transport/no_main_thread_runner.h"
#include "transport_fixture.h"

namespace Quillmarsh::RPC::testing {
namespace {

using Alibaba::pdns::AlipdnsHelper;
using AliPDNS::NoMainThreadRunner;
using qm::sandbox::FakeHttpDns;
using qm::sandbox::JavaCallRecord;

constexpr const char* kClass = FakeHttpDns::kClassName;

class HttpDnsTest : public TransportTest {
 protected:
  // No Java class is defined here; each test decides whether and when it appears.
  void SetUp() override { Start({}); }

  // The last call of `member`, described: "setEnableCache(boolean true)".
  std::string LastCall(const std::string& member) {
    // Calls are found by name alone, so overloads such as the two forms of preLoadDomains share
    // one history and the latest counts.
    const auto calls = bridge->CallsTo(member);
    return calls.empty() ? "(none)" : calls.back().Describe();
  }
};

TEST_F(HttpDnsTest, EachFacadeOperationMakesItsJavaCall) {
  FakeHttpDns dns(*bridge);
  // Each row pairs a facade call with the Java call it must cause, argument types included, since
  // Java picks overloads by them. Facade and Java names often differ. Scheme 1 means "https",
  // while the other values tried and the empty text fall back to "http", and domain lists are
  // joined with semicolons.
  const std::pair<std::function<void()>, std::string> table[] = {
      {[] { AlipdnsHelper::setAccesskeySecret("s"); }, "setAccessKeySecret(String \"s\")"},
      {[] { AlipdnsHelper::setAccessKeyId("k"); }, "setAccessKeyId(String \"k\")"},
      {[] { AlipdnsHelper::setCacheEnable(true); }, "setEnableCache(boolean true)"},
      {[] { AlipdnsHelper::setSchedulePrefetchEnable(true); },
       "setEnableSchedulePrefetch(boolean true)"},
      {[] { AlipdnsHelper::setSpeedTestEnable(false); }, "setEnableSpeedTest(boolean false)"},
      {[] { AlipdnsHelper::setCacheCountLimit(64); }, "setMaxCacheSize(int 64)"},
      {[] { AlipdnsHelper::setShortEnable(true); }, "setEnableShort(boolean true)"},
      {[] { AlipdnsHelper::setIpv6Enable(true); }, "setEnableIPv6(boolean true)"},
      {[] { AlipdnsHelper::setMaxCacheTTL(300); }, "setMaxTtlCache(int 300)"},
      {[] { AlipdnsHelper::setScheme(1); }, "setSchemaType(String \"https\")"},
      {[] { AlipdnsHelper::setScheme(0); }, "setSchemaType(String \"http\")"},
      {[] { AlipdnsHelper::setScheme(2); }, "setSchemaType(String \"http\")"},
      {[] { Alibaba::pdns::Android::AndroidAlipdnsHelper::setSchemaType(""); },
       "setSchemaType(String \"http\")"},
      {[] { AlipdnsHelper::setPreloadDomains({"a", "b"}); }, "preLoadDomains(String \"a;b\")"},
      {[] { AlipdnsHelper::setPreloadDomainsV4({"a"}); },
       "preLoadDomains(String \"1\", String \"a\")"},
      {[] { AlipdnsHelper::setPreloadDomainsV6({"a", "b"}); },
       "preLoadDomains(String \"28\", String \"a;b\")"},
      {[] { AlipdnsHelper::setPreloadDomainsV6({}); },
       "preLoadDomains(String \"28\", String \"\")"},
      {[] { AlipdnsHelper::setIspEnable(true); }, "setIspEnable(boolean true)"},
      {[] { AlipdnsHelper::setSpeedPort(80); }, "setSpeedPort(int 80)"},
      {[] { AlipdnsHelper::setMaxNegativeCache(3); }, "setMaxNegativeCache(int 3)"},
      {[] { AlipdnsHelper::setEnableLogger(true); }, "setEnableLogger(boolean true)"},
      {[] { AlipdnsHelper::setEnableIPv6(false); }, "setEnableIPv6(boolean false)"},
      {[] { AlipdnsHelper::setMinTtlCache(5); }, "setMinTtlCache(int 5)"},
  };
  for (const auto& [call, expected] : table) {
    call();
    // The Java method name is the expected text up to its first parenthesis, so the table need not
    // repeat it.
    EXPECT_EQ(LastCall(expected.substr(0, expected.find('('))), expected);
  }
  // Queries read the Java side's answers.
  EXPECT_EQ(AlipdnsHelper::getAccessKeyId(), "k");
  // These answers are what the table left behind: its last scheme call set "http", and
  // setEnableIPv6(false) came after setIpv6Enable(true). Reordering the rows can change them.
  EXPECT_EQ(AlipdnsHelper::getSchemaType(), "http");
  EXPECT_TRUE(AlipdnsHelper::ispEnable());
  EXPECT_FALSE(AlipdnsHelper::isEnableIPv6());
  EXPECT_EQ(AlipdnsHelper::getSpeedPort(), 80);
  EXPECT_EQ(AlipdnsHelper::getMaxTtlCache(), 300);
  EXPECT_EQ(AlipdnsHelper::getAccountId(), std::nullopt);
  // Neither the id nor the activity goes to Java; the missing activity is reported.
  AlipdnsHelper::setAccountId("acc");
  EXPECT_TRUE(runtime.Logged("joActivity is null"));
  AlipdnsHelper::setTimeout(5);
  // Looks through the whole record of the test, so a call to either member under any signature
  // would be caught.
  for (const auto& call : bridge->Calls()) {
    EXPECT_NE(call.member, "setAccountId");
    EXPECT_NE(call.member, "setTimeout");
  }
}

TEST_F(HttpDnsTest, WithoutTheJavaClassNothingIsCalledAndTheLookupIsTriedAgain) {
  // Without the class each getter falls back to an empty value of its return type: null, empty
  // text, false or 0.
  EXPECT_EQ(AlipdnsHelper::getAccessKeySecret(), std::nullopt);
  EXPECT_EQ(AlipdnsHelper::getRequestReportInfo(), "");
  EXPECT_FALSE(AlipdnsHelper::getEnableCache());
  EXPECT_EQ(AlipdnsHelper::getMaxNegativeCache(), 0);
  EXPECT_EQ(AlipdnsHelper::getIpv4ByCacheWithDomain("a.test", false), std::nullopt);
  // Asynchronous lookups end normally with null here, so a caller can go on to ordinary resolution
  // without handling an error.
  EXPECT_EQ(AlipdnsHelper::getIPV4ByHost("a.test").Get(), std::nullopt);
  EXPECT_EQ(AlipdnsHelper::getIPsV4ByHost("a.test").Get(), std::nullopt);
  AlipdnsHelper::setCacheEnable(true);
  EXPECT_TRUE(runtime.Logged("Error: HTTP-DNS: the Java class " + std::string(kClass)));

  FakeHttpDns dns(*bridge);
  dns.SetAddresses("a.test", {"10.0.0.1"});
  EXPECT_EQ(AlipdnsHelper::getIPsV4ByHost("a.test").Get(), (std::vector<std::string>{"10.0.0.1"}));
}

TEST_F(HttpDnsTest, AddressListsDropEmptyPiecesAndTellNullFromEmpty) {
  FakeHttpDns dns(*bridge);
  // The empty entries, one in the middle and one at the end, must vanish from the lists without
  // ending them early.
  dns.SetAddresses("a.test", {"1.2.3.4", "", "5.6.7.8", ""}, {"::2"});
  const std::vector<std::string> v4{"1.2.3.4", "5.6.7.8"};
  EXPECT_EQ(AlipdnsHelper::getIPsV4ByHost("a.test").Get(), v4);
  // The cache query without an address family gives the IPv4 addresses first and the IPv6 ones
  // after them.
  EXPECT_EQ(AlipdnsHelper::getIpsByCacheWithDomain("a.test", true),
            (std::vector<std::string>{"1.2.3.4", "5.6.7.8", "::2"}));
  EXPECT_EQ(AlipdnsHelper::getIPsV6ByHost("a.test").Get(), (std::vector<std::string>{"::2"}));
  EXPECT_EQ(AlipdnsHelper::getIPV4ByHost("a.test").Get(), "1.2.3.4");

  dns.SetMode(FakeHttpDns::Mode::Null);
  // A null from Java becomes an empty list inside a filled optional. An optional without a value
  // is kept for a Java error, as further down.
  EXPECT_EQ(AlipdnsHelper::getIPsV4ByHost("a.test").Get(), std::vector<std::string>{});
  dns.SetAddresses("b.test", {});
  dns.SetMode(FakeHttpDns::Mode::Answer);
  EXPECT_EQ(AlipdnsHelper::getIPsV4ByHost("b.test").Get(), std::vector<std::string>{});

  // A Java error: the transport's lookup answers null; the others fail.
  dns.SetMode(FakeHttpDns::Mode::Fail);
  EXPECT_EQ(AlipdnsHelper::getIPsV4ByHost("a.test").Get(), std::nullopt);
  EXPECT_TRUE(runtime.Logged("java.net.UnknownHostException"));
  const auto failed = AlipdnsHelper::getIpsByHost("a.test");
  // This lookup reports the same Java error through its task, where getIPsV4ByHost logs it and
  // answers null.
  EXPECT_TRUE(failed.IsFaulted());
  EXPECT_TRUE(Is<qm::java::JavaException>(FailureOf(failed)));
  // The cache getter is synchronous and has no task to carry the error, so the exception reaches
  // the caller directly.
  EXPECT_THROW(AlipdnsHelper::getIpv6ByCacheWithDomain("a.test", false), qm::java::JavaException);
}

TEST_F(HttpDnsTest, DetailRecordsComeFromJsonAndEmptyAnswersAreNull) {
  FakeHttpDns dns(*bridge);
  dns.SetAddresses("h.test", {"10.0.0.1", "10.0.0.2"});
  const auto one = AlipdnsHelper::getIPV4DInfoByUrl("https://h.test/p").Get();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->host, "h.test");
  EXPECT_EQ(one->data, "10.0.0.1");
  // The record keeps the full url that was asked for, while host holds just the name taken from
  // it.
  EXPECT_EQ(one->url, "https://h.test/p");
  const auto many = AlipdnsHelper::getIPsV4DInfoByUrl("https://h.test/p").Get();
  ASSERT_TRUE(many);
  ASSERT_EQ(many->size(), 2u);
  EXPECT_EQ((*many)[1].data, "10.0.0.2");

  auto& type = bridge->DefineClass(kClass);
  type.Static("getIPV6DInfoByUrl", [](auto&) { return qm::java::JavaValue(std::string()); });
  EXPECT_EQ(AlipdnsHelper::getIPV6DInfoByUrl("u").Get(), std::nullopt);
  type.Static("getIPsV6DInfoByUrl", [](auto&) {
    return qm::java::JavaValue(std::string(R"([{"id":1,"code":"200"},{"host":"x"},7])"));
  });
  // A missing key is null; a record that is no object ends the list, logged.
  const auto partial = AlipdnsHelper::getIPsV6DInfoByUrl("u").Get();
  ASSERT_TRUE(partial);
  // The first two elements are objects and are kept; the number 7 ends the list without failing
  // the call.
  ASSERT_EQ(partial->size(), 2u);
  // The JSON holds the number 1, and the field receives it as text.
  EXPECT_EQ((*partial)[0].id, "1");
  EXPECT_EQ((*partial)[0].host, std::nullopt);
  EXPECT_EQ((*partial)[1].host, "x");
  type.Static("getIPV4DInfoByUrl", [](auto&) { return qm::java::JavaValue(std::string("{")); });
  // Cut-off JSON is a failure, unlike the empty text above.
  EXPECT_TRUE(AlipdnsHelper::getIPV4DInfoByUrl("u").IsFaulted());
  // A record built in code starts with empty text, whereas a parsed one without the key has null,
  // so the two are told apart.
  EXPECT_EQ(Alibaba::pdns::DomainInfo{}.host, "");
}

TEST_F(HttpDnsTest, OnlyOtherThreadsAreAttachedAndOnlyWhatACallAttachedIsDetached) {
  FakeHttpDns dns(*bridge);
  AlipdnsHelper::setEnableLogger(true);
  const auto count = [&](JavaCallRecord::Kind kind) {
    std::size_t n = 0;
    for (const auto& call : bridge->Calls())
      n += call.kind == kind;
    return n;
  };
  // The test's own thread counts as attached already, so the call made on it must not attach
  // again.
  EXPECT_EQ(count(JavaCallRecord::Kind::Attach), 0u);
  // A new thread is unknown to Java: the call attaches it and detaches it before returning, which
  // gives one of each.
  std::thread([] { AlipdnsHelper::setEnableLogger(true); }).join();
  EXPECT_EQ(count(JavaCallRecord::Kind::Attach), 1u);
  EXPECT_EQ(count(JavaCallRecord::Kind::Detach), 1u);
  // Now attaching fails. The attempt is still recorded, making two, but the detach count stays at
  // one because nothing was attached.
  bridge->SetAttachStatus(-1);
  std::thread([] { AlipdnsHelper::setEnableLogger(true); }).join();
  EXPECT_EQ(count(JavaCallRecord::Kind::Attach), 2u);
  EXPECT_EQ(count(JavaCallRecord::Kind::Detach), 1u);
}

TEST_F(HttpDnsTest, TheApiLevelCheckSaysAbove25AndIsKeptOnceRead) {
  auto& version = bridge->DefineClass("android.os.Build$VERSION");
  version.StaticField("SDK_INT", qm::java::JavaValue(std::int32_t{25}));
  // 25 itself is not enough; 26 is the first level that passes.
  EXPECT_FALSE(AlipdnsHelper::GetOsVersionIsSupported());
  version.StaticField("SDK_INT", qm::java::JavaValue(std::int32_t{26}));
  EXPECT_TRUE(AlipdnsHelper::GetOsVersionIsSupported());
  // IsSupportedPDNS is first asked while the level is 26. It still says true after the field drops
  // to 21, while GetOsVersionIsSupported reads the field again and says false.
  EXPECT_TRUE(AlipdnsHelper::IsSupportedPDNS());
  version.StaticField("SDK_INT", qm::java::JavaValue(std::int32_t{21}));
  EXPECT_TRUE(AlipdnsHelper::IsSupportedPDNS());
  EXPECT_FALSE(AlipdnsHelper::GetOsVersionIsSupported());

  // Another thread is attached for the check and detached after it, never left attached.
  bool supported = true;
  // The variable starts as true, so the false below can come only from the check made on the other
  // thread.
  std::thread([&supported] { supported = AlipdnsHelper::GetOsVersionIsSupported(); }).join();
  EXPECT_FALSE(supported);
  std::size_t attaches = 0;
  std::size_t detaches = 0;
  for (const auto& call : bridge->Calls()) {
    attaches += call.kind == JavaCallRecord::Kind::Attach;
    detaches += call.kind == JavaCallRecord::Kind::Detach;
  }
  EXPECT_EQ(attaches, 1u);
  EXPECT_EQ(detaches, 1u);
}

TEST_F(HttpDnsTest, TheRunnerRunsLookupsInOrderOnOneThreadAndCancelsWhatStopStrands) {
  auto& runner = NoMainThreadRunner::Instance();
  EXPECT_EQ(&runner, &NoMainThreadRunner::Instance());
  runner.Init();
  // Holds the first job until all three are queued, so the order seen later is the runner's and
  // not an accident of timing.
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  std::vector<int> order;
  std::mutex mutex;
  std::thread::id firstThread;
  auto first = runner.RunAsync([&, opened] {
    opened.wait();
    std::lock_guard lock(mutex);
    firstThread = std::this_thread::get_id();
    order.push_back(1);
  });
  auto second = runner.RunAsync([&] {
    std::lock_guard lock(mutex);
    order.push_back(2);
    return std::this_thread::get_id();
  });
  // The exception must stay in this job's own task and not end the worker thread.
  auto failing = runner.RunAsync([]() -> int { throw std::runtime_error("lookup broke"); });
  gate.set_value();
  // Work that returns nothing yields true as its result. Waiting for it also makes the write to
  // firstThread visible before it is read on the next line.
  EXPECT_TRUE(first.Get());
  EXPECT_EQ(second.Get(), firstThread);
  EXPECT_NE(firstThread, std::this_thread::get_id());
  failing.Wait();
  EXPECT_TRUE(failing.IsFaulted());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  // Stop (here from the running work itself): what is queued behind it, and what comes later,
  // ends cancelled.
  std::promise<void> release;
  auto held = release.get_future().share();
  // Stop is called on the runner's own thread, so it must not wait for that thread to finish. The
  // future is captured by copy and the runner by reference.
  auto stopping = runner.RunAsync([held, &runner] {
    held.wait();
    runner.Stop();
  });
  // Queued before release is set, so it is certainly behind the job that stops the runner and gets
  // stranded there.
  auto queued = runner.RunAsync([] { return 1; });
  release.set_value();
  // The job that called Stop still completes normally; cancelling affects just the work that had
  // not begun.
  EXPECT_TRUE(stopping.Get());
  queued.Wait();
  EXPECT_TRUE(queued.IsCanceled());
  auto late = runner.RunAsync([] { return 2; });
  // No wait is needed: work handed to a stopped runner comes back already cancelled.
  EXPECT_TRUE(late.IsCanceled());
  runner.Init();  // starts nothing
  EXPECT_FALSE(runner.IsRunning());
  // The facade's lookups run on the same runner, so its callers see a cancelled task here and not
  // the null they get when the class is absent.
  auto lookup = AlipdnsHelper::getIPsV4ByHost("a.test");
  EXPECT_TRUE(lookup.IsCanceled());
}

}  // namespace
}  // namespace Quillmarsh::RPC::testing
