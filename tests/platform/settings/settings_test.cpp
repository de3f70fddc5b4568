/*
 * Follows a settings record from its defaults, through JSON whose keys replace only their own
 * members, to its installation in a runtime, where Settings::Current finds it. Files with faults
 * must leave the record unchanged and raise errors that name the file and the key but keep the
 * value out. The last test holds the documentation to the keys that the record writes.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/base/errors.h"
#include "platform/json/errors.h"
#include "platform/json/file.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

TEST(Settings, DefaultsAreOnlyTheGivenOnes) {
  const Settings settings;
  EXPECT_EQ(settings.projectKey, "lumen_vaultbox");
  EXPECT_EQ(settings.recorderKey, "ledger_chronicles");
  EXPECT_EQ(settings.resolverPort, 17233);
  EXPECT_EQ(settings.packageId, "com.quillmarsh.sample");
  EXPECT_EQ(settings.versionName, "1.0.0");
  EXPECT_TRUE(settings.releaseUrl.empty());
  EXPECT_TRUE(settings.trustedRootCertHashes.empty());
  EXPECT_TRUE(settings.companyDomain.empty());
}

TEST(Settings, KeysOfAFileReplaceTheirsOnly) {
  Settings settings;
  settings.releaseUrl = "https://gw.example.test";
  settings.echoHost = "echo.example.test";
  const auto keys = settings.Apply(R"({
    "releaseUrl": "https://gw.corp.test/api", "trustedRootCertHashes": ["AA", "BB"],
    "addressMap": {"gw.corp.test:443": "127.0.0.1:8443"},
    "webmailUrls": {"qq": "https://mail.qq.example", "163": "https://mail.163.example"},
    "resolverPort": 443})");
  // Apply reports the keys it has set, in the order of the text.
  EXPECT_EQ(keys, (std::vector<std::string>{"releaseUrl", "trustedRootCertHashes", "addressMap",
                                            "webmailUrls", "resolverPort"}));
  EXPECT_EQ(settings.releaseUrl, "https://gw.corp.test/api");
  EXPECT_EQ(settings.echoHost, "echo.example.test");
  EXPECT_EQ(settings.trustedRootCertHashes, (std::vector<std::string>{"AA", "BB"}));
  EXPECT_EQ(settings.addressMap.at("gw.corp.test:443"), "127.0.0.1:8443");
  ASSERT_EQ(settings.webmailUrls.size(), 2u);
  EXPECT_EQ(settings.webmailUrls[0].first, "qq");  // file order kept
  EXPECT_EQ(settings.resolverPort, 443);
  // Every key round-trips through the written form.
  EXPECT_EQ(Settings::FromJson(settings.ToJson()), settings);
}

TEST(Settings, BadFilesNameTheKeyAndTheFileAndChangeNothing) {
  testing::TempFolder folder;
  struct Case {
    const char* text;
    const char* fragment;
  };
  // Keys are matched exactly, including case, so "ReleaseUrl" is unknown. 70000 fails because a
  // port ends at 65535.
  const Case cases[] = {
      {R"({"releaseUrl": "https://a", "relaseUrl": "https://b"})", R"(unknown key "relaseUrl")"},
      {R"({"ReleaseUrl": "https://a"})", R"(unknown key "ReleaseUrl")"},
      {R"({"trustedRootCertHashes": "AA"})",
       R"(member "trustedRootCertHashes": expected an array)"},
      {R"({"caFile": null})", R"(member "caFile": must not be null)"},
      {R"({"resolverPort": 70000})", R"(member "resolverPort": is not a port)"},
      {R"({"versionName": "1.0.0-beta"})", R"(member "versionName")"},
      {R"({"versionName": "9.9.9.9.9.9.9.9.9.9"})", R"(member "versionName")"},
      {R"(["releaseUrl"])", "expected an object"},
  };
  for (const auto& c : cases) {
    const auto path = folder / "override.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ApplyFile reads it. Each round overwrites the same file.
    std::ofstream(path) << c.text;
    Settings settings;
    try {
      settings.ApplyFile(path);
      ADD_FAILURE() << c.text;
    } catch (const json::ShapeError& error) {
      const std::string message = error.what();
      // The message must begin with the path, which tells the reader which file to correct.
      EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
      // The place and the kind of fault, never the value.
      for (const char* value : {"70000", "beta", "9.9.9", "\"AA\""}) {
        EXPECT_EQ(message.find(value), std::string::npos) << message;
      }
    }
    // In the first case a valid "releaseUrl" stands before the unknown key, so equality with the
    // defaults shows that nothing is applied ahead of the fault.
    EXPECT_EQ(settings, Settings());
  }
  // Text that breaks off is a SyntaxError, unlike the cases above, which are valid JSON of the
  // wrong shape.
  std::ofstream(folder / "broken.json") << R"({"releaseUrl": )";
  EXPECT_THROW(Settings::FromFile(folder / "broken.json"), json::SyntaxError);
  EXPECT_THROW(Settings::FromFile(folder / "missing.json"), MissingObjectError);
}

TEST(Settings, TheRuntimeHoldsOneRecord) {
  {
    testing::TestRuntime runtime;
    Settings supplied;
    supplied.companyDomain = "corp.test";
    Settings::Install(runtime.Get(), supplied);
    EXPECT_EQ(Settings::Current().companyDomain, "corp.test");
    // A second record is refused even if it holds only defaults, so what Current returns cannot be
    // swapped while the runtime lives.
    EXPECT_THROW(Settings::Install(runtime.Get(), Settings()), InvalidOperationError);
  }
  // The inner scope has ended the first runtime, and its record must go with it: the new runtime
  // starts from the defaults.
  testing::TestRuntime runtime;
  EXPECT_EQ(Settings::Current(), Settings());
}

// docs/settings.md has one table row per key, in the record's order.
TEST(Settings, EveryKeyIsDocumented) {
  const std::string doc = json::ReadTextFile(testing::SourceFolder() / "docs" / "settings.md");
  std::vector<std::string> documented;
  std::size_t at = 0;
  while ((at = doc.find("\n| `", at)) != std::string::npos) {
    // Skips the four characters just matched (newline, bar, space, backtick), so that `at` stands
    // on the first letter of the key, which runs to the next backtick.
    at += 4;
    documented.push_back(doc.substr(at, doc.find('`', at) - at));
  }
  std::vector<std::string> keys;
  // Taking the keys from the written form means that a new member written by ToJson fails this
  // test until the table has a row for it in the same position.
  const json::Value written = json::Parse(Settings().ToJson());
  for (const auto& member : written.AsObject())
    keys.push_back(member.key);
  EXPECT_EQ(documented, keys);
}

}  // namespace
}  // namespace qm
