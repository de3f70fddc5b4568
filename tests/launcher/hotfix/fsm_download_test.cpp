/*
 * Runs the download and unpack states against a local test server and real folders, frame by
 * frame, until the machine comes to offline play. A test typically builds a package, publishes a
 * description of version 124 that points at it, starts a machine and then looks at the tree on
 * disk, the log and the recorded progress calls. Failed updates end in offline play too, so the
 * log and the tree tell them from success. Some tests call the unpack worker or the download
 * routines directly, without the download state.
 */
#include "launcher/hotfix/fsm_download.h"

#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "hotfix_fixture.h"
#include "launcher/framework/singleton_creator.h"
#include "launcher/framework/state_machine.h"
#include "launcher/hotfix/file_helper.h"
#include "launcher/hotfix/fsm_unzip.h"
#include "launcher/hotfix/hotfix_helper.h"
#include "launcher/hotfix/loading_progress.h"
#include "launcher/hotfix/system_helper.h"
#include "launcher/hotfix/zip_helper.h"
#include "platform/archive/zip_writer.h"
#include "platform/files/file_reader.h"
#include "platform/http/http_engine.h"

// Where the download and unpack states end up; the real one lives with the other start-up states.
namespace Builtin::Runtime::FsmNode {
// It never asks for another state, so the machine rests here and the frame loops can take its name
// as the end.
class FsmOfflinePlay : public Common::Framework::StateNode {
 public:
  void OnEnter() override { ++entered; }
  void OnUpdate() override {}
  void OnExit() override {}
  int entered = 0;
};
}  // namespace Builtin::Runtime::FsmNode

namespace Builtin::testing {
namespace {

using Common::Framework::StateMachine;
using Runtime::FsmNode::FsmDownload;
using Runtime::FsmNode::FsmOfflinePlay;
using Runtime::FsmNode::FsmUnZip;

constexpr const char* kModule = "Assembly-Orvane.dll.bytes";

struct Progress {
  std::string key;
  float argument;
  float fraction;
};

class FsmDownloadTest : public HotfixTest {
 protected:
  FsmDownloadTest() {
    Runtime::LoadingProgress::Install(
        [this](const std::string& key, std::optional<float> argument, float fraction) {
          progress.push_back({key, argument.value_or(-1), fraction});
        });
  }

  // A package zip with the module at its root and a resource folder, as the packer makes it.
  std::string MakePackage(const std::string& module = "module image") {
    const fs::path source = folder / "source";
    fs::create_directories(source / "yoo/DefaultPackage");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before Zip
    // reads them.
    std::ofstream(source / kModule, std::ios::binary) << module;
    std::ofstream(source / "yoo/DefaultPackage/atlas.bundle", std::ios::binary) << "atlas";
    const fs::path zip = folder / "code.zip";
    fs::remove(zip);
    // Passing the folder keeps its name in the entries, so the atlas comes out again as
    // yoo/DefaultPackage/atlas.bundle.
    EXPECT_TRUE(Common::ZipHelper::Zip({source / kModule, source / "yoo"}, zip));
    return ReadAll(zip);
  }
  static std::string ReadAll(const fs::path& path) {
    const auto bytes = qm::files::ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
  }
  // Uses the launcher's own hash function, which reads a file, so the bytes pass through a scratch
  // file that is deleted again.
  static std::string Md5Of(const std::string& bytes) {
    const std::string device = Root() + "/md5-scratch";
    Write(device, bytes);
    auto digest = Common::Util::MD5::GetHashFromFile(device);
    fs::remove(Host(device));
    return digest;
  }

  // The description of package 124 with one file served at "/cdn/<name>".
  void Publish(const std::string& bytes, std::string originName = "code.zip",
               std::optional<std::string> md5 = std::nullopt, bool serve = true) {
    // With serve false the caller has set its own answer for this address, and a reply here would
    // compete with it.
    if (serve) Server().Reply("GET", "/cdn/" + originName, 200, bytes, "application/zip");
    cdn = Server().Url() + "/cdn/" + originName;
    Describe(R"({"configs": [{"type": "all", "versionCode": 124, "files": [{"cdn": ")" + cdn +
             R"(", "md5": ")" + md5.value_or(Md5Of(bytes)) + R"(", "size": )" +
             std::to_string(bytes.size()) + R"(, "originName": ")" + originName + R"("}]}]})");
  }

  // A fresh machine with the two states, entered at `FsmDownload` and driven until it reached
  // offline play.
  void Start() {
    machine = std::make_unique<StateMachine>();
    machine->AddNode<FsmDownload>();
    machine->AddNode<FsmUnZip>();
    machine->AddNode<FsmOfflinePlay>();
    machine->Run("Builtin.Runtime.FsmNode.FsmDownload");
    // Start has to return void, since ASSERT_TRUE leaves it with a plain return; the calling test
    // goes on after a failure here.
    ASSERT_TRUE(FramesUntil([&] {
      machine->Update();
      return machine->currentNode() == "Builtin.Runtime.FsmNode.FsmOfflinePlay";
    }));
  }

  // The argument and the fraction of each "Builtin/UpdateProgress" line, in order.
  std::vector<std::pair<float, float>> UpdateLines() const {
    std::vector<std::pair<float, float>> lines;
    for (const auto& p : progress) {
      if (p.key == "Builtin/UpdateProgress") lines.emplace_back(p.argument, p.fraction);
    }
    return lines;
  }

  std::string Package124() { return Package(124); }
  // The marker is an empty file named after the archive's digest; it says that this archive has
  // been unpacked.
  std::string Marker(const std::string& bytes) { return Package124() + "/" + Md5Of(bytes); }

  // Everything below the app's files directory, as relative paths.
  std::set<std::string> Tree() {
    std::set<std::string> found;
    const fs::path top = Host(Common::Constants::persistentDataPath());
    // The folder may not exist after a wipe, and the iterator would throw on it.
    if (!fs::exists(top)) return found;
    for (const auto& item : fs::recursive_directory_iterator(top))
      found.insert(fs::relative(item.path(), top).string());
    return found;
  }

  qm::testing::TempFolder folder;
  std::vector<Progress> progress;
  std::string cdn;
  std::unique_ptr<StateMachine> machine;
};

TEST_F(FsmDownloadTest, DownloadsChecksAndUnpacksThenTheNextStartFindsItInPlace) {
  const std::string zip = MakePackage();
  Publish(zip);
  Start();
  const std::string md5 = Md5Of(zip);
  // The archive itself is gone: what remains is the marker and the unpacked "all" folder.
  EXPECT_EQ(Tree(), (std::set<std::string>{
                        "hotfix", "hotfix/123", "hotfix/123/124", "hotfix/123/124/" + md5,
                        "hotfix/123/124/all", "hotfix/123/124/all/" + std::string(kModule),
                        "hotfix/123/124/all/yoo", "hotfix/123/124/all/yoo/DefaultPackage",
                        "hotfix/123/124/all/yoo/DefaultPackage/atlas.bundle"}));
  EXPECT_EQ(fs::file_size(Host(Marker(zip))), 0u);
  for (const char* line : {"[FsmDownload] will download 124 file",
                           "[I] 需要更新的数量:1, 已经存在的数量:0 下载完成的数量: 1",
                           "[I] OnFinished True", "[FsmUnZip] 解压完成:"}) {
    EXPECT_TRUE(runtime.Logged(line)) << line;
  }
  EXPECT_FALSE(runtime.Logged("Download error"));

  // The bar: 0.4 on entry, up to 0.6 while downloading, then from 0.6 towards 0.8.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front().key, "Builtin/StartUpdate");
  EXPECT_FLOAT_EQ(progress.front().fraction, 0.4f);
  // Each frame of the transfer says how far it is; the frame that sends the request sees none of
  // the answer yet.
  EXPECT_EQ(UpdateLines(), (std::vector<std::pair<float, float>>{{0.0f, 0.4f}}));
  bool unzipSeen = false;
  for (const auto& p : progress) {
    if (p.key == "Builtin/UnzipProgress") {
      unzipSeen = true;
      EXPECT_GE(p.fraction, 0.6f);
      EXPECT_LT(p.fraction, 0.8f);
    }
  }
  // Without this the loop above would also pass when there was no unpack line at all.
  EXPECT_TRUE(unzipSeen);

  // Second start: nothing is fetched, and offline play loads what is unpacked.
  runtime.ClearLines();
  const auto requests = Server().RequestCount();
  Start();
  // What the first start left is enough: the request count stays, and the state leaves through its
  // error path with a text saying that the package was already downloaded.
  EXPECT_EQ(Server().RequestCount(), requests);
  EXPECT_TRUE(runtime.Logged("[FsmDownload] Download error: 已经下载过了"));
}

TEST_F(FsmDownloadTest, TheBarSharesItsStretchAmongThePackagesFiles) {
  // Three files: the first already on disk, the others fetched. A file that is kept jumps to its
  // end; a fetched one starts at its beginning. p = (index + progress) / 3, and the bar goes
  // from 0.4 to 0.6 with it.
  const std::string zip = MakePackage();
  // Already in place, so it counts as existing and gives its one progress line at its end.
  Write(Package124() + "/code.zip", zip);
  std::string files;
  for (const std::string name : {"code.zip", "b.bin", "c.bin"}) {
    // The first file's digest must be that of the zip on disk, or it would be fetched like the
    // others.
    const std::string bytes = name == "code.zip" ? zip : "data of " + name;
    Server().Reply("GET", "/cdn/" + name, 200, bytes, "application/octet-stream");
    files += std::string(files.empty() ? "" : ", ") + R"({"cdn": ")" + Server().Url() + "/cdn/" +
             name + R"(", "md5": ")" + Md5Of(bytes) + R"(", "size": )" +
             std::to_string(bytes.size()) + R"(, "originName": ")" + name + R"("})";
  }
  Describe(R"({"configs": [{"type": "all", "versionCode": 124, "files": [)" + files + "]}]}");
  Start();
  EXPECT_TRUE(runtime.Logged("需要更新的数量:3, 已经存在的数量:1 下载完成的数量: 2"));
  const auto lines = UpdateLines();
  // Kept file 0 gives (0 + 1) / 3; file 1 starts at (1 + 0) / 3 and file 2 at (2 + 0) / 3. On the
  // bar that is about 0.467, 0.467 and 0.533.
  const std::vector<float> expected = {1.0f / 3, 1.0f / 3, 2.0f / 3};
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(lines[i].first, expected[i]);
    EXPECT_FLOAT_EQ(lines[i].second, 0.4f + 0.2f * expected[i]);
  }
}

TEST_F(FsmDownloadTest, BadPackagesEndInOfflinePlayWithNothingWrittenOutside) {
  const std::string good = MakePackage();
  std::string hostile;
  {
    qm::archive::ZipWriter writer(folder / "hostile.zip");
    // The harmless entry comes first, so the expected tree, which has no "all", also shows that a
    // failed unpack leaves none of its earlier entries.
    writer.AddBytes(kModule, qm::crypto::AsBytes("module"), {});
    writer.AddBytes("../x", qm::crypto::AsBytes("escaped"), {});
    writer.Commit();
    hostile = ReadAll(folder / "hostile.zip");
  }
  // One bad package: how to publish it, the texts that must and must not be in the log, and
  // exactly what may be left on disk.
  struct Case {
    std::string name;
    std::function<void()> publish;
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
    std::set<std::string> tree;  // below hotfix/123/124
  };
  const std::string wrongMd5 = "00000000000000000000000000000000";
  const std::vector<Case> cases = {
      {"wrong MD5",
       [&] { Publish(good, "code.zip", wrongMd5); },
       {"[FsmDownload] MD5校验失败", "Download error: downloadFilePath is not exists"},
       {},
       {"code.zip.temp"}},
      {"HTTP error",
       [&] {
         // Publish sets a 200 answer for this path, so the 404 has to come after it.
         Publish(good);
         Server().Reply("GET", "/cdn/code.zip", 404, "gone");
       },
       {"需要更新的数量:1, 已经存在的数量:0 下载完成的数量: 0",
        "Download error: downloadFilePath is not exists"},
       {"MD5校验失败"},
       {}},
      {"cut transfer",
       [&] {
         // Sends 100 bytes while announcing the full size. Publish is told not to serve, as it
         // would set a complete answer for the same path.
         Server().CutBody("/cdn/cut.zip", good.substr(0, 100), good.size());
         Publish(good, "cut.zip", std::nullopt, false);
       },
       {"Download error: downloadFilePath is not exists"},
       {},
       {}},
      {"entry climbing out of the package",
       [&] { Publish(hostile); },
       {"[FsmUnZip] 解压失败:", "[E] [ZipUtility.UnzipFile]: "},
       {},
       {"code.zip"}},
      {"file name climbing out",
       [&] {
         // The name itself is refused, so the address is not meant to answer and the tree stays
         // empty.
         Describe(R"({"configs": [{"type": "all", "versionCode": 124, "files": [
             {"cdn": "http://127.0.0.1:1/x.zip", "md5": "A", "size": 1, "originName": "../x.zip"}]}]})");
       },
       {"Download error: file \"../x.zip\" (md5 \"A\") has no plain file name"},
       {},
       {}},
      {"marker name climbing out",
       [&] {
         // Here the file name is plain and the digest climbs: it would become the marker's file
         // name, so it is checked as one too.
         Describe(R"({"configs": [{"type": "all", "versionCode": 124,
           "files": [{"cdn": "x", "md5": "../../x", "size": 1, "originName": "code.zip"}]}]})");
       },
       {"has no plain file name"},
       {},
       {}},
      {"package without files",
       [&] { Describe(R"({"configs": [{"type": "all", "versionCode": 124}]})"); },
       {"Download error: package 124 lists no files"},
       {},
       {}},
      {"no package",
       [&] { Describe(R"({"configs": []})"); },
       {"Download error: 最新配置为空"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(Common::Constants::persistentDataPath()));
    runtime.ClearLines();
    c.publish();
    Start();
    for (const auto& line : c.logged)
      EXPECT_TRUE(runtime.Logged(line)) << line;
    for (const auto& line : c.notLogged)
      EXPECT_FALSE(runtime.Logged(line)) << line;
    std::set<std::string> tree;
    for (const auto& path : Tree()) {
      // Besides the package folder and its content, just the two parent folders may appear; a file
      // written next to them fails the test.
      ASSERT_TRUE(path.starts_with("hotfix/123/124") || path == "hotfix" || path == "hotfix/123")
          << path;
      // "hotfix/123/124/" has 15 characters, so the rest is the path within the package; the
      // folder itself has no trailing slash and is skipped.
      if (path.starts_with("hotfix/123/124/")) tree.insert(path.substr(15));
    }
    EXPECT_EQ(tree, c.tree);
  }
  // The hostile archive stays; the next start keeps it as downloaded and tries the unpack again.
  fs::remove_all(Host(Common::Constants::persistentDataPath()));
  Publish(hostile);
  Start();
  runtime.ClearLines();
  Start();
  EXPECT_TRUE(runtime.Logged("[I] [Hotfix] Check code file exists"));
  EXPECT_TRUE(runtime.Logged("[FsmUnZip] 解压失败:"));
}

TEST_F(FsmDownloadTest, ADiskErrorFallsBackWithItsText) {
  Publish(MakePackage());
  // The package folder cannot be made: a file stands in its place.
  Write(Package124(), "in the way");
  Start();
  // Just the prefix is compared, as the text after it depends on the system.
  EXPECT_TRUE(runtime.Logged("[FsmDownload] Download error: "));
  // Both unpack messages, done and failed, contain this word, so neither may have been logged.
  EXPECT_FALSE(runtime.Logged("解压"));
}

TEST_F(FsmDownloadTest, AValidFileOnDiskIsKeptAndAFileThatIsNoZipIsNotUnpacked) {
  const std::string zip = MakePackage();
  Publish(zip);
  Write(Package124() + "/code.zip", zip);
  Start();
  EXPECT_TRUE(runtime.Logged("[I] [Hotfix] Check code file exists"));
  EXPECT_EQ(Server().RequestCount(), 0u);
  EXPECT_TRUE(fs::exists(Host(Package124() + "/all/" + kModule)));

  fs::remove_all(Host(Common::Constants::persistentDataPath()));
  runtime.ClearLines();
  Publish("plain data", "data.bin");
  Start();
  EXPECT_TRUE(fs::exists(Host(Package124() + "/data.bin")));
  // No "all" here and no failure line below: the unpack was skipped, not tried and failed.
  EXPECT_FALSE(fs::exists(Host(Package124() + "/all")));
  EXPECT_FALSE(runtime.Logged("解压失败"));
}

TEST_F(FsmDownloadTest, TheUnpackWorkerAlwaysReportsDone) {
  const std::string zip = MakePackage();
  Write(Package124() + "/code.zip", zip);
  // The output's folder is a file: the unpack cannot even begin.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Called directly on the test's thread, so the flag can be read as soon as it returns. It must
  // be set on failure too, since it is what tells that the worker has finished.
  FsmUnZip::UnZip(Package124() + "/code.zip", Package124() + "/code.zip/all",
                  Package124() + "/MARK", done);
  EXPECT_TRUE(done->load());
  EXPECT_TRUE(runtime.Logged("[FsmUnZip] 解压失败:"));
  EXPECT_TRUE(fs::exists(Host(Package124() + "/code.zip")));

  // Missing paths: the state logs and stays.
  StateMachine lone;
  lone.AddNode<FsmUnZip>();
  // The paths are static and outlast a machine, so one set by an earlier download could still be
  // here. One empty path is enough for the message that names all three.
  FsmUnZip::zipPath().clear();
  lone.Run("Builtin.Runtime.FsmNode.FsmUnZip");
  lone.Update();
  EXPECT_TRUE(runtime.Logged("[FsmUnZip] FsmUnZip: zipPath, outputPath, idPath 不能为空"));
  EXPECT_EQ(lone.currentNode(), "Builtin.Runtime.FsmNode.FsmUnZip");
}

}  // namespace
}  // namespace Builtin::testing

namespace Builtin::testing {
namespace {

TEST_F(FsmDownloadTest, TheGameModulesRoutinesDownloadAPackageQuietly) {
  const std::string zip = MakePackage();
  Publish(zip, "code.zip", "00000000000000000000000000000000");
  auto config = Common::HotfixHelper::GetLatestConfig("all");
  ASSERT_TRUE(config);
  // Shared with the callback, which a routine may call in a later frame, after the lambda that
  // made it has moved on.
  auto results = std::make_shared<std::vector<std::tuple<int, bool, bool>>>();
  auto run = [&] {
    auto routine = Common::HotfixHelper::DownloadFile(
        config->files[0], config, 0, [results](int index, bool existed, bool downloaded) {
          results->emplace_back(index, existed, downloaded);
        });
    // Counted before the start, because a routine that finds its file in place might answer at
    // once and the wait would then miss it.
    const auto count = results->size();
    Common::Framework::SingletonCreator::StartRoutine(std::move(routine));
    return FramesUntil([&] { return results->size() > count; });
  };
  ASSERT_TRUE(run());
  // The three values are the file's index, whether it was already there and whether it was
  // downloaded.
  EXPECT_EQ(results->back(), std::make_tuple(0, false, false));
  EXPECT_FALSE(runtime.Logged("MD5校验失败"));  // quiet, unlike the download state
  // The data arrived but did not match its digest, so it keeps the temporary name and does not
  // become code.zip.
  EXPECT_TRUE(fs::exists(Host(Package124() + "/code.zip.temp")));

  // With the right digest the next run downloads the file, and the one after it finds the file
  // valid and leaves it.
  config->files[0].md5 = Md5Of(zip);
  ASSERT_TRUE(run());
  EXPECT_EQ(results->back(), std::make_tuple(0, false, true));
  ASSERT_TRUE(run());
  EXPECT_EQ(results->back(), std::make_tuple(0, true, false));

  // The whole package, with no callback to give.
  fs::remove(Host(Package124() + "/code.zip"));
  auto whole = Common::Framework::SingletonCreator::StartRoutine(
      Common::HotfixHelper::DownloadLatestFile(config));
  ASSERT_TRUE(FramesUntil([&] { return whole.IsDone(); }));
  EXPECT_TRUE(runtime.Logged("[I] 需要更新的数量:1, 已经存在的数量:0 下载完成的数量: 1"));
  EXPECT_TRUE(Common::HotfixFileInfo(config->files[0]).IsValidFile(Package124() + "/code.zip"));

  // No package given: each routine ends with the error in the log.
  auto none = Common::Framework::SingletonCreator::StartRoutine(
      Common::HotfixHelper::DownloadLatestFile(nullptr));
  auto noFile = Common::Framework::SingletonCreator::StartRoutine(
      Common::HotfixHelper::DownloadFile(config->files[0], nullptr, 0, {}));
  // A failing routine has to end, not just log, or this wait would not succeed.
  ASSERT_TRUE(FramesUntil([&] { return none.IsDone() && noFile.IsDone(); }));
  EXPECT_TRUE(runtime.Logged("Builtin.Common.HotfixConfig latestConfig"));
  EXPECT_TRUE(runtime.Logged("Builtin.Common.HotfixConfig config"));
}

TEST_F(FsmDownloadTest, QuittingAsksTheEngine) {
  EXPECT_FALSE(runtime.Engine().QuitRequested());
  Common::Util::SystemHelper::QuitApplication();
  EXPECT_TRUE(runtime.Engine().QuitRequested());
}

}  // namespace
}  // namespace Builtin::testing

namespace Builtin::testing {
namespace {

TEST_F(FsmDownloadTest, AnUpdateKilledAtAnyStepIsPutRightAtTheNextStart) {
  const std::string zip = MakePackage();
  Publish(zip);
  const std::string md5 = Md5Of(zip);
  // One point at which the process can die; the cases follow the order of the update's own steps.
  struct Case {
    const char* name;
    std::function<void()> leave;  // what the killed process left on disk
  };
  const Case cases[] = {
      {"during the download",
       [&] { Write(Package124() + "/code.zip.temp", zip.substr(0, zip.size() / 2)); }},
      {"during the unpack",
       [&] {
         // The archive is complete, but its content is only half written, to a staging folder
         // beside "all".
         Write(Package124() + "/code.zip", zip);
         Write(Package124() + "/.all.staging-0123456789ab/" + kModule, "half");
       }},
      {"before the marker",
       [&] {
         // The "all" folder looks finished, yet no marker says so.
         Write(Package124() + "/code.zip", zip);
         Write(Package124() + "/all/" + kModule, "module image");
       }},
      {"before the archive was deleted",
       [&] {
         // Marker and content are both there; just the clean-up of the archive is still to be
         // done.
         Write(Package124() + "/code.zip", zip);
         Write(Package124() + "/all/" + kModule, "module image");
         Write(Package124() + "/" + md5, "");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(Common::Constants::persistentDataPath()));
    c.leave();
    Start();
    EXPECT_EQ(ReadAll(Host(Package124() + "/all/" + kModule)), "module image");
    EXPECT_TRUE(fs::exists(Host(Package124() + "/" + md5)));
    for (const auto& item : fs::directory_iterator(Host(Package124()))) {
      // Staging folders begin with ".all."; a leftover one must be gone after the next start.
      EXPECT_FALSE(item.path().filename().string().starts_with(".all.")) << item.path();
    }
  }
}

TEST_F(FsmDownloadTest, APackageServerThatStaysSilentEndsInOfflinePlay) {
  qm::testing::RawServer silent(qm::testing::RawServer::Mode::Silent);
  const std::string zip = MakePackage();
  Describe(R"({"configs": [{"type": "all", "versionCode": 124, "files": [{"cdn": ")" +
           silent.Url() + R"(/cdn/code.zip", "md5": ")" + Md5Of(zip) + R"(", "size": )" +
           std::to_string(zip.size()) + R"(, "originName": "code.zip"}]}]})");
  // Set up by hand instead of with Start, which would wait for offline play before the clock can
  // be moved.
  machine = std::make_unique<StateMachine>();
  machine->AddNode<FsmDownload>();
  machine->AddNode<FsmUnZip>();
  machine->AddNode<FsmOfflinePlay>();
  machine->Run("Builtin.Runtime.FsmNode.FsmDownload");
  // Frames until the download has reached the server; it then never hears from it.
  for (int frame = 0; frame < 200 && !silent.WaitForAccepted(1, std::chrono::milliseconds(50));
       ++frame) {
    machine->Update();
    runtime.Frame();
  }
  ASSERT_EQ(silent.Accepted(), 1u);
  // Moves the test clock on by the whole stall limit, so the download gives up without waiting in
  // real time.
  runtime.Clock().Advance(qm::http::kStallLimit);
  ASSERT_TRUE(FramesUntil([&] {
    machine->Update();
    return machine->currentNode() == "Builtin.Runtime.FsmNode.FsmOfflinePlay";
  }));
  EXPECT_TRUE(runtime.Logged("Download error: downloadFilePath is not exists"));
  for (const auto& path : Tree())
    EXPECT_FALSE(path.ends_with("code.zip") || path.ends_with(".temp")) << path;
}

}  // namespace
}  // namespace Builtin::testing
