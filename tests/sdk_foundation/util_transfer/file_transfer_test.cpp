/*
 * Runs the HTTP download, folder sync and upload code against a local server and checks both what
 * lands on disk and which requests the server saw. FileTransferTest ties the two sides together:
 * tests name files by device path, the helpers turn that path into a host path, and server_ keeps
 * the requests to be counted. Downloads and syncs are tasks that finish only while the test pumps
 * them, so they go through Await, while an upload returns its reply directly. Time comes from the
 * runtime's clock, so a stalled server is tested by advancing that clock instead of waiting.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/crypto/digest.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "platform/http/http_engine.h"
#include "platform/http/http_errors.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/util/file_sync.h"
#include "sdk_foundation/util/http_download.h"
#include "sdk_foundation/util/http_upload.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace ZaraDuz::Util {
namespace {

namespace fs = std::filesystem;
using qm::testing::TestServer;

TestServer::Options PlainHttp() {
  TestServer::Options options;
  options.tls = false;
  return options;
}

// The caller picks the letter case because the tests depend on it: the handlers compare
// If-None-Match with an upper-case digest, while manifest entries appear in both cases to show
// that the sync accepts either.
std::string Md5(const std::string& text, qm::crypto::HexCase letters) {
  return qm::crypto::HashHex(qm::crypto::DigestKind::Md5, text, letters);
}

// Pumps until the task is done, then takes its result. A pump that gives up is recorded as a
// failure, but Get is still called. A test that expects a faulted task pumps it itself and checks
// IsFaulted.
template <class T>
T Await(const qm::Task<T>& task) {
  EXPECT_TRUE(qm::testing::PumpUntilDone(task));
  return task.Get();
}

class FileTransferTest : public ::testing::Test {
 protected:
  // Gives a path in the device's form, below the client root. This is the form that the code under
  // test takes, logs and returns; only Host turns it into a path that std::filesystem can open
  // here.
  std::string Device(const std::string& relative) {
    return FileSync::Combine(FileSync::kClientRootDir(), relative);
  }
  fs::path Host(const std::string& device) {
    return qm::files::DeviceFiles::Current().ToHost(device);
  }
  // Binary mode keeps zero bytes and line breaks as given, which the upload test needs. The stream
  // is a temporary, so the file is flushed and closed before Write returns and a download or sync
  // can read it at once.
  void Write(const std::string& device, const std::string& text) {
    fs::create_directories(Host(device).parent_path());
    std::ofstream(Host(device), std::ios::binary) << text;
  }
  std::string Read(const std::string& device) {
    return fs::exists(Host(device)) ? qm::files::ReadFileText(Host(device)) : "<none>";
  }
  // Counts exact matches of the request path over all that server_ has recorded since the test
  // began. Later checks in one test therefore expect running totals, not the requests of the last
  // call.
  std::size_t RequestsFor(const std::string& path) {
    std::size_t count = 0;
    for (const auto& request : server_.Requests())
      count += request.path == path;
    return count;
  }

  // Declared before runtime_ and so destroyed after it: the server is still there while the
  // runtime shuts down.
  TestServer server_{PlainHttp()};
  qm::testing::TestRuntime runtime_;
};

TEST(FileSyncCombineTest, JoinsWithExactlyOneSlash) {
  for (const auto& [a, b] :
       std::vector<std::pair<std::string, std::string>>{{"a/", "/b"}, {"a", "b"}, {"a//", "//b"}}) {
    EXPECT_EQ(FileSync::Combine(a, b), "a/b") << a << " + " << b;
  }
  EXPECT_EQ(FileSync::Combine("http://h/", "/x/", "/m.json"), "http://h/x/m.json");
}

TEST_F(FileTransferTest, AnEtagDownloadAcceptsNotModifiedAndRetriesCountAttemptsInAll) {
  const auto file = Device("dl/a.txt");
  Write(file, "good copy");
  // The tag is the digest of the local copy, not a value remembered from an earlier answer. The
  // handler gives 304 only if the header is exactly this bare upper-case hex text, without quotes.
  const auto tag = Md5("good copy", qm::crypto::HexCase::Upper);
  server_.Route("GET", "/a.txt", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("If-None-Match") == tag) {
      response.status = 304;
      return;
    }
    response.set_content("new copy", "text/plain");
  });
  server_.Reply("GET", "/broken", 500, "no");

  EXPECT_TRUE(Await(HttpDownload::Download(server_.Url() + "/a.txt", file, true)));
  EXPECT_TRUE(runtime_.Logged("File not changed: " + file));
  EXPECT_EQ(Read(file), "good copy");
  // Without the tag check the same 304 is a failure.
  server_.Reply("GET", "/n", 304, "");
  EXPECT_FALSE(Await(HttpDownload::Download(server_.Url() + "/n", file, false)));
  EXPECT_EQ(Read(file), "good copy");

  // The last argument is the number of attempts in all, not of extra tries: 2 gives two requests.
  // A count of 0 still makes one, which brings the total below to 3.
  EXPECT_FALSE(Await(HttpDownload::Download(server_.Url() + "/broken", file, false, 2)));
  EXPECT_EQ(RequestsFor("/broken"), 2u);
  EXPECT_FALSE(Await(HttpDownload::Download(server_.Url() + "/broken", file, false, 0)));
  EXPECT_EQ(RequestsFor("/broken"), 3u);
  EXPECT_EQ(Read(file), "good copy");  // a failed download never touches the file

  Write(file, "changed here");
  // The folder dl/sub does not exist yet, so the download has to create it. With the tag check
  // off, the handler sees no matching header and sends the body.
  EXPECT_TRUE(
      Await(HttpDownload::Download(server_.Url() + "/a.txt", Device("dl/sub/b.txt"), false)));
  EXPECT_EQ(Read(Device("dl/sub/b.txt")), "new copy");
}

TEST_F(FileTransferTest, SyncReplacesChangedFilesDeletesUnlistedOnesAndRefusesEscapes) {
  const std::map<std::string, std::string> remote{
      {"same.txt", "same"}, {"changed.txt", "new"}, {"sub/win.txt", "win"}, {"fresh.txt", "fresh"}};
  for (const auto& [path, body] : remote)
    server_.Reply("GET", "/game/" + path, 200, body);
  server_.Reply("GET", "/game/fail.txt", 500, "down");
  // Served with status 200, but its digest is not the one the manifest lists, which is that of
  // "genuine". Only the check of the content can reject it.
  server_.Reply("GET", "/game/bad.txt", 200, "tampered");
  // The entries cover one outcome each: current, changed, a backslash in the name (the JSON escape
  // stands for a single one), no digest, a server error, a wrong digest, and two paths that lead
  // out of the folder.
  std::string manifest = R"({"files": [
    {"path": "same.txt", "md5": ")" +
                         Md5("same", qm::crypto::HexCase::Lower) + R"("},
    {"path": "changed.txt", "md5": ")" +
                         Md5("new", qm::crypto::HexCase::Upper) + R"("},
    {"path": "sub\\win.txt", "md5": ")" +
                         Md5("win", qm::crypto::HexCase::Upper) + R"("},
    {"path": "fresh.txt", "md5": ""},
    {"path": "fail.txt", "md5": ")" +
                         Md5("anything", qm::crypto::HexCase::Upper) + R"("},
    {"path": "bad.txt", "md5": ")" +
                         Md5("genuine", qm::crypto::HexCase::Upper) + R"("},
    {"path": "../outside.txt", "md5": ""},
    {"path": "/etc/absolute.txt", "md5": ""}]})";
  // The first run stores the manifest in the synced folder. The second run's tag is the digest of
  // that copy, so it matches only if the text was saved byte for byte.
  const auto tag = Md5(manifest, qm::crypto::HexCase::Upper);
  server_.Route("GET", "/game/manifest.json",
                [&](const httplib::Request& request, httplib::Response& response) {
                  if (request.get_header_value("If-None-Match") == tag) {
                    response.status = 304;
                    return;
                  }
                  response.set_content(manifest, "application/json");
                });
  Write(Device("game/same.txt"), "same");
  Write(Device("game/changed.txt"), "old");
  Write(Device("game/fail.txt"), "old fail");
  Write(Device("game/bad.txt"), "old bad");
  // Present on the device but not in the manifest, so the sync must delete it.
  Write(Device("game/stray/stray.txt"), "stray");

  const auto result = Await(FileSync::SyncFileWithServer(server_.Url(), "game"));
  const auto root = Device("game");
  using enum FileSyncResult;
  // Results are keyed by device path. The refused entries keep their path as listed: "../" is not
  // resolved, and the absolute path does not get the root put before it.
  EXPECT_EQ(result, (FileSync::SyncResult{{root + "/same.txt", UpToDate},
                                          {root + "/changed.txt", Downloaded},
                                          {root + "/sub/win.txt", Downloaded},
                                          {root + "/fresh.txt", Downloaded},
                                          {root + "/fail.txt", DownloadFailed},
                                          {root + "/bad.txt", DownloadFailed},
                                          {root + "/../outside.txt", DownloadFailed},
                                          {"/etc/absolute.txt", DownloadFailed}}));
  EXPECT_EQ(RequestsFor("/game/same.txt"), 0u);
  // A listed file gets two attempts. The manifest gets three, as the test with the silent server
  // shows.
  EXPECT_EQ(RequestsFor("/game/fail.txt"), 2u);
  EXPECT_EQ(RequestsFor("/game/sub/win.txt"), 1u);
  EXPECT_EQ(Read(Device("game/changed.txt")), "new");
  EXPECT_EQ(Read(Device("game/sub/win.txt")), "win");
  EXPECT_EQ(Read(Device("game/fail.txt")), "old fail");
  EXPECT_EQ(Read(Device("game/bad.txt")), "old bad");
  // A download is written under the name with "_2" added and takes the real name only after its
  // digest is checked. A rejected one must leave neither a changed file nor this leftover.
  EXPECT_FALSE(fs::exists(Host(Device("game/bad.txt_2"))));
  EXPECT_FALSE(fs::exists(Host(Device("outside.txt"))));
  EXPECT_FALSE(fs::exists(Host(Device("game/stray/stray.txt"))));
  EXPECT_TRUE(runtime_.Logged("Delete: " + root + "/stray/stray.txt"));
  EXPECT_FALSE(FileSync::IsSyncSuccessful(result));

  // The second run sends the manifest's digest and takes the 304; only the failures are asked.
  const auto again = Await(FileSync::Refresh(server_.Url(), "game"));
  // An entry without a digest is never current, so it comes again.
  EXPECT_EQ(again, std::vector<std::string>{root + "/fresh.txt"});
  EXPECT_TRUE(runtime_.Logged("File not changed: " + root + "/manifest.json"));
  EXPECT_EQ(RequestsFor("/game/manifest.json"), 2u);
  EXPECT_EQ(RequestsFor("/game/changed.txt"), 1u);
  // Two attempts in each of the two runs: 2 + 2 = 4.
  EXPECT_EQ(RequestsFor("/game/fail.txt"), 4u);
}

TEST_F(FileTransferTest, AnEmptyManifestLeavesOnlyItselfAndADuplicateFailsTheSync) {
  server_.Reply("GET", "/g/manifest.json", 200, R"({"files": []})");
  Write(Device("g/old.txt"), "old");
  const auto result = Await(FileSync::SyncFileWithServer(server_.Url(), "g"));
  EXPECT_TRUE(result.empty());
  // An empty result counts as unsuccessful. It is also what a sync gives when the manifest cannot
  // be fetched or parsed, so a caller cannot tell these cases apart by the result.
  EXPECT_FALSE(FileSync::IsSyncSuccessful(result));
  EXPECT_FALSE(fs::exists(Host(Device("g/old.txt"))));
  // The manifest is not listed in itself, yet the clean-up must spare it, since the next run takes
  // its tag from this copy.
  EXPECT_TRUE(fs::exists(Host(Device("g/manifest.json"))));

  server_.Reply("GET", "/d/manifest.json", 200,
                R"({"files": [{"path": "a.txt", "md5": ""}, {"path": "a.txt", "md5": ""}]})");
  Write(Device("d/keep.txt"), "keep");
  // Not passed to Await, because this task ends faulted and has no result to take.
  const auto duplicate = FileSync::SyncFileWithServer(server_.Url(), "d");
  ASSERT_TRUE(qm::testing::PumpUntilDone(duplicate));
  EXPECT_TRUE(duplicate.IsFaulted());
  EXPECT_TRUE(fs::exists(Host(Device("d/keep.txt"))));  // refused before anything was deleted

  // Valid JSON without a file list and text that is not JSON both end in an empty result, not in a
  // faulted task as the duplicate does.
  for (const auto* body : {"null", "{\"files\": null}", "not json"}) {
    server_.Reply("GET", "/n/manifest.json", 200, body);
    EXPECT_TRUE(Await(FileSync::SyncFileWithServer(server_.Url(), "n")).empty()) << body;
  }
  EXPECT_TRUE(runtime_.Logged("[FileSync]Failed parsing manifest"));
  server_.Reply("GET", "/m/manifest.json", 404, "");
  EXPECT_TRUE(Await(FileSync::SyncFileWithServer(server_.Url(), "m")).empty());
}

// A link below the sync folder, made by anything else on the phone, could carry a download out of
// it: an entry that leads through one is refused before any request, as unpacking refuses it.
TEST_F(FileTransferTest, AnEntryThatLeadsThroughALinkIsRefused) {
  Write(Device("outside/kept.txt"), "kept");
  Write(Device("ln/real/in.txt"), "in");
  fs::create_directories(Host(Device("ln")));
  fs::create_directory_symlink(Host(Device("outside")), Host(Device("ln/away")));
  fs::create_symlink(Host(Device("outside/kept.txt")), Host(Device("ln/file.txt")));
  // both.txt itself is no link, but its download would first be written to both.txt_2, which is
  // one. The entry must be refused for that name as well, or the write would go through to
  // outside/kept.txt.
  fs::create_symlink(Host(Device("outside/kept.txt")), Host(Device("ln/both.txt_2")));
  // The last entry is the control: an ordinary folder that must still be synced. away/new.txt has
  // no file behind the link, so refusing it cannot depend on the target's existence.
  const std::string entries[] = {"away/kept.txt", "away/new.txt", "file.txt",
                                 "both.txt",      "both.txt_2",   "real/in.txt"};
  std::string manifest = R"({"files": [)";
  for (const auto& path : entries) {
    server_.Reply("GET", "/ln/" + path, 200, "forged");
    manifest += R"({"path": ")" + path + R"(", "md5": ""},)";
  }
  // Each entry was added with a comma after it. The last comma is overwritten with the closing
  // bracket, and the closing brace is added where the manifest is served.
  manifest.back() = ']';
  server_.Reply("GET", "/ln/manifest.json", 200, manifest + "}");

  const auto result = Await(FileSync::SyncFileWithServer(server_.Url(), "ln"));
  using enum FileSyncResult;
  const auto root = Device("ln");
  EXPECT_EQ(result, (FileSync::SyncResult{{root + "/away/kept.txt", DownloadFailed},
                                          {root + "/away/new.txt", DownloadFailed},
                                          {root + "/file.txt", DownloadFailed},
                                          {root + "/both.txt", DownloadFailed},
                                          {root + "/both.txt_2", DownloadFailed},
                                          {root + "/real/in.txt", Downloaded}}));
  for (const auto& path : entries) {
    if (path != "real/in.txt") EXPECT_EQ(RequestsFor("/ln/" + path), 0u) << path;
  }
  EXPECT_EQ(Read(Device("outside/kept.txt")), "kept");
  EXPECT_FALSE(fs::exists(Host(Device("outside/new.txt"))));
  EXPECT_EQ(Read(Device("ln/real/in.txt")), "forged");
  EXPECT_TRUE(runtime_.Logged("\"away/kept.txt\" leads through a symbolic link"));
}

// Names are names in the address too: each segment is percent-encoded.
TEST_F(FileTransferTest, NamesWithBlanksAndSignsAreAskedForAsTheyAre) {
  // Left as they are, "#" would start a fragment, "?" a query, and "%" an escape. The two bytes
  // \xc3\xbc are one UTF-8 letter and are encoded byte by byte as %C3%BC.
  const std::string entries[] = {"with blank.txt", "100%.txt", "a#b?c=d&e.txt",
                                 "dir one/\xc3\xbc+.txt"};
  std::string manifest = R"({"files": [)";
  for (const auto& path : entries) {
    server_.Reply("GET", "/odd/" + path, 200, "body of " + path);
    manifest += R"({"path": ")" + path + R"(", "md5": ""},)";
  }
  manifest.back() = ']';
  server_.Reply("GET", "/odd/manifest.json", 200, manifest + "}");

  const auto result = Await(FileSync::SyncFileWithServer(server_.Url(), "odd"));
  EXPECT_TRUE(FileSync::IsSyncSuccessful(result));
  for (const auto& path : entries) {
    EXPECT_EQ(Read(Device("odd/" + path)), "body of " + path);
  }
  std::vector<std::string> targets;
  // Compares the raw target, since the path under which the answers are registered is the decoded
  // one and would not show the encoding. Sorting makes the check independent of the order of the
  // downloads.
  for (const auto& request : server_.Requests()) {
    if (request.target != "/odd/manifest.json") targets.push_back(request.target);
  }
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets,
            (std::vector<std::string>{"/odd/100%25.txt", "/odd/a%23b%3Fc%3Dd%26e.txt",
                                      "/odd/dir%20one/%C3%BC%2B.txt", "/odd/with%20blank.txt"}));
}

TEST_F(FileTransferTest, AServerThatStopsAnsweringFailsEachAttemptAndTheRetriesRun) {
  // The manifest's server accepts and never answers: three attempts, then an empty result.
  qm::testing::RawServer silent(qm::testing::RawServer::Mode::Silent);
  const auto quiet = FileSync::SyncFileWithServer(silent.Url(), "quiet");
  // Each round waits for the connection before moving the clock, so that the stall limit runs out
  // for that attempt. The task is awaited only afterwards, since it cannot end until the third
  // attempt has stalled.
  for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(silent.WaitForAccepted(attempt)) << attempt;
    runtime_.Clock().Advance(qm::http::kStallLimit);
  }
  EXPECT_TRUE(Await(quiet).empty());
  EXPECT_TRUE(runtime_.Logged("[FileSync]Sync done"));

  // A listed file whose answer never comes: two attempts, and the old copy stays.
  server_.Reply("GET", "/h/manifest.json", 200,
                R"({"files": [{"path": "slow.txt", "md5": ")" +
                    Md5("new", qm::crypto::HexCase::Upper) + R"("}]})");
  server_.Hold("/h/slow.txt");
  Write(Device("h/slow.txt"), "old");
  const auto held = FileSync::SyncFileWithServer(server_.Url(), "h");
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    // The manifest was request 1, so attempt 1 at the file is request 2 and attempt 2 is request
    // 3.
    ASSERT_TRUE(server_.WaitForRequests(1 + attempt)) << attempt;
    runtime_.Clock().Advance(qm::http::kStallLimit);
  }
  EXPECT_EQ(Await(held),
            (FileSync::SyncResult{{Device("h/slow.txt"), FileSyncResult::DownloadFailed}}));
  EXPECT_EQ(RequestsFor("/h/slow.txt"), 2u);
  EXPECT_EQ(Read(Device("h/slow.txt")), "old");
  server_.Release();
}

TEST_F(FileTransferTest, UploadSendsOneFilePartAndAnswersTheReplyText) {
  struct Part {
    std::string name, filename, contentType, content;
  };
  std::vector<Part> parts;
  // The handler fills parts on a server thread while the test reads them on its own, so both take
  // this lock.
  std::mutex mutex;
  server_.Route("POST", "/up", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    for (const auto& [key, file] : request.files)
      parts.push_back({file.name, file.filename, file.content_type, file.content});
    response.set_content("stored", "text/plain");
  });
  server_.Reply("POST", "/refused", 403, "no");
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end: 2 + 6 + 2 = 10 bytes. The literal is split after \x01 because the "b" of "binary" would
  // otherwise be read as another hex digit.
  const std::string bytes(
      "\x00\x01"
      "binary\r\n",
      10);
  Write(Device("up/report.bin"), bytes);

  EXPECT_EQ(HttpUpload::Upload(server_.Url() + "/up", Device("up/report.bin")), "stored");
  const auto request = server_.Requests().back();
  const std::string prefix = "multipart/form-data;charset=utf-8;boundary=";
  const auto contentType = request.Header("Content-Type");
  ASSERT_EQ(contentType.substr(0, prefix.size()), prefix);
  const auto boundary = contentType.substr(prefix.size());
  // The boundary is the clock's tick count in hex. It can be compared after the upload because the
  // test's clock moves only when told to. The check below for a to f shows that the digits are
  // upper case.
  EXPECT_EQ(std::stoull(boundary, nullptr, 16),
            static_cast<std::uint64_t>(qm::DateTime::Now().Ticks()));
  EXPECT_EQ(boundary.find_first_of("abcdef"), std::string::npos);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "file");
    // A path with only "/" separators is sent whole as the file name.
    EXPECT_EQ(parts[0].filename, Device("up/report.bin"));
    EXPECT_EQ(parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(parts[0].content, bytes);
  }
  // With "\\" separators, the name is the last part.
  Write(Device("up\\win\\report.bin"), bytes);
  EXPECT_EQ(HttpUpload::Upload(server_.Url() + "/up", Device("up\\win\\report.bin")), "stored");
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].filename, "report.bin");
  }
  // The body, byte for byte.
  EXPECT_EQ(HttpUpload::MultipartBody("8DE", "x.txt", bytes),
            "\r\n--8DE\r\nContent-Disposition:form-data;name=\"file\";filename=\"x.txt\"\r\n"
            "Content-Type:application/octet-stream\r\n\r\n" +
                bytes + "\r\n--8DE--\r\n");

  // A refusal by the server and a file that cannot be read both reach the caller as exceptions,
  // unlike a download, which answers false.
  EXPECT_THROW(HttpUpload::Upload(server_.Url() + "/refused", Device("up/report.bin")),
               qm::http::HttpRequestError);
  EXPECT_THROW(HttpUpload::Upload(server_.Url() + "/up", Device("up/missing.bin")), std::exception);
}

}  // namespace
}  // namespace ZaraDuz::Util
