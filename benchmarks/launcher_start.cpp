// The launcher's budgets, on the same phone stand-in and sandbox gateway as the start-up tests,
// with the frame loop paced at 60 Hz of real time:
//   start      a cold start with a small package, then warm starts to the module's entry (frames
//              and wall time), then the idle frames of the started module (time and heap
//              allocations on the main thread);
//   download   a package of the given size made once, then one process per package size that
//              starts cold and, beside it, runs `curl`, `md5sum` and `unzip` on the same file
//              from the same server; prints the budget line from what the processes report.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "budget_line.h"
#include "launcher/states/start_up_fixture.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/http/http_client.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/server_time_poller.h"

namespace {
// Heap allocations of the thread that armed the count: the main thread's idle frames, not the
// work of the I/O and pool threads.
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

extern "C" __attribute__((visibility("default"))) void QmStatesModuleEntered(
    const char* module, const char* mode, bool hasSdk, const char* scriptVersionCode) {
  qm::Runtime::Current().Get<Builtin::testing::EntryCalls>().calls.push_back(
      {module, mode, hasSdk, scriptVersionCode, qm::engine::Engine::Current().FrameNumber()});
}

namespace Builtin::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);
constexpr double kFrameSeconds = 1.0 / 60;

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

std::string Run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
      output += buffer;
    pclose(pipe);
  }
  return output;
}

class Phone : public testing::StartUpTest {
 public:
  void TestBody() override {}

  // What a run of frames at 60 Hz saw.
  struct Paced {
    int frames = 0;
    double seconds = 0;
    double longestFrame = 0;
  };

  // Frames paced at 60 Hz of real time until `done`: each frame advances the clock by one frame
  // and the loop then waits for the next tick, as a display's refresh would.
  template <class Done, class Each>
  Paced At60Hz(Done done, int maxFrames, Each each) {
    Paced paced;
    const auto start = Clock::now();
    while (!done() && paced.frames < maxFrames) {
      const std::string before = trace_ ? CurrentState() : std::string();
      const auto frameStart = Clock::now();
      runtime().Frame(kFrame);
      const double took = qm::bench::SecondsSince(frameStart);
      paced.longestFrame = std::max(paced.longestFrame, took);
      if (trace_ && took > 0.004)
        std::fprintf(stderr, "long frame %d: %.1f ms, %s -> %s\n", paced.frames + 1, took * 1e3,
                     before.c_str(), CurrentState().c_str());
      ++paced.frames;
      each(took);
      std::this_thread::sleep_until(start + paced.frames * kFrame);
    }
    paced.seconds = qm::bench::SecondsSince(start);
    return paced;
  }
  template <class Done>
  Paced At60Hz(Done done, int maxFrames) {
    return At60Hz(done, maxFrames, [](double) {});
  }

  void Prepare() { InstallPhone(); }
  // Names the state around every frame over 4 ms on standard error (QM_BENCH_TRACE set).
  bool trace_ = std::getenv("QM_BENCH_TRACE") != nullptr;
  void Publish(const fs::path& zip, const std::string& md5, std::uintmax_t size) {
    gateway->Override("GET", kCdnPath, [zip](const qm::sandbox::GatewayRequest&) {
      qm::sandbox::GatewayReply reply;
      reply.file = zip;
      reply.contentType = "application/zip";
      return reply;
    });
    gateway->SetDocument(
        "configurations",
        R"({"Hotfix": {"configs": [{"type": "all", "versionCode": 124, "files": [{"cdn": "https://cdn.corp.test)" +
            std::string(kCdnPath) + R"(", "md5": ")" + md5 + R"(", "size": )" +
            std::to_string(size) + R"(, "originName": "code.zip"}]}]}})");
  }
  void PublishSmall() {
    const auto package = MakePackage("package");
    testing::StartUpTest::Publish(package);
  }
  void Start() { StartApp(); }
  void Again() {
    Restart();
    InstallPhone();
  }
  bool Entered() { return !Entries().empty(); }
  std::int64_t EntryFrame() { return Entries().empty() ? -1 : Entries()[0].frame; }
  bool IsDone() const { return Done(); }
  bool InState(const std::string& state) const { return In(state); }
  std::string State() const { return CurrentState(); }
  std::string CurlTarget() const {
    return "--cacert '" + gateway->CaFile().string() +
           "' --connect-to cdn.corp.test:443:127.0.0.1:" + std::to_string(gateway->Port()) +
           " https://cdn.corp.test" + kCdnPath;
  }
  qm::testing::EngineRuntime& Runtime() { return runtime(); }
  std::shared_ptr<qm::http::HttpClient> Http() {
    qm::http::HttpClientOptions options;
    options.timeout = std::chrono::seconds(10);
    return qm::http::HttpClient::Create(std::move(options));
  }
  std::string GatewayUrl() const { return gateway->BaseUrl(); }
  void LogRequests() const {
    for (const auto& request : gateway->Requests())
      std::fprintf(stderr, "request: %s %s\n", request.method.c_str(), request.path.c_str());
  }
  static fs::path AppFiles() { return Files(); }
  static constexpr const char* kModule = kModuleFile;
};

int StartBudgets() {
  Phone phone;
  phone.Prepare();
  phone.PublishSmall();
  phone.Start();
  phone.At60Hz([&] { return phone.IsDone(); }, 2000);
  if (!phone.IsDone()) {
    std::fprintf(stderr, "warm start: the cold start stopped in %s\n", phone.State().c_str());
    return 1;
  }

  constexpr int kStarts = 7;
  std::vector<double> frames, seconds;
  for (int i = 0; i < kStarts; ++i) {
    phone.Again();
    const auto start = Clock::now();
    phone.Start();
    const bool trace = i == 0 && std::getenv("QM_BENCH_TRACE");
    const auto traced = Clock::now();
    phone.At60Hz([&] { return phone.Entered(); }, 600,
                 [&](double) {
                   if (trace)
                     std::fprintf(
                         stderr, "frame %lld at %.1f ms: %s\n",
                         static_cast<long long>(qm::engine::Engine::Current().FrameNumber()),
                         qm::bench::SecondsSince(traced) * 1e3, phone.State().c_str());
                 });
    if (!phone.Entered()) {
      std::fprintf(stderr, "warm start: no entry; stopped in %s\n", phone.State().c_str());
      return 1;
    }
    seconds.push_back(qm::bench::SecondsSince(start));
    if (trace) phone.LogRequests();
    frames.push_back(static_cast<double>(phone.EntryFrame()));
    phone.At60Hz([&] { return phone.IsDone(); }, 600);
  }
  const double medianFrames = qm::bench::Median(frames);
  const double medianSeconds = qm::bench::Median(seconds);
  constexpr double kFixedWaits = 11;

  // The started module's idle frames with the SDK's pollers running: the server clock (pushed
  // times) and the anti-addiction poller, whose first reports go out at once. Their intervals are
  // longer than the measured frames, so that no timer falls due in them: a frame where one does
  // is work, not idle (stderr names every frame that allocates). The lists settle, then each
  // frame is timed alone.
  auto& runtime = phone.Runtime();
  using namespace Quillmarsh::RealName;
  auto realName = Client::RealNameClient::Create(phone.Http(), phone.GatewayUrl());
  auto antiAddiction = Client::AntiAddictionClient::Create(realName);
  constexpr float kPollerInterval = 120;  // s; the measured frames take 50 s
  Utils::ServerTimePoller::Instance().Initialize(true, qm::DateTimeOffset::UtcNow(),
                                                 kPollerInterval);
  Utils::AntiAddictionPoller::Instance().StartPolling(realName, antiAddiction, kPollerInterval);
  // Two seconds at 60 Hz: the first reports' replies come back in them.
  phone.At60Hz([] { return false; }, 120);
  const bool polling = Utils::AntiAddictionPoller::Instance().IsPolling();
  constexpr int kIdleFrames = 3000;
  std::vector<double> frameTimes;
  frameTimes.reserve(kIdleFrames);
  std::vector<std::pair<int, long>> allocatingFrames;
  allocatingFrames.reserve(kIdleFrames);
  allocations = 0;
  countAllocations = true;
  for (int i = 0; i < kIdleFrames; ++i) {
    const long before = allocations.load();
    const auto start = Clock::now();
    runtime.Frame();
    frameTimes.push_back(qm::bench::SecondsSince(start));
    if (allocations.load() != before) allocatingFrames.emplace_back(i, allocations.load() - before);
  }
  countAllocations = false;
  const long allocated = allocations.load();
  for (const auto& [frame, count] : allocatingFrames)
    std::fprintf(stderr, "idle frame: frame %d (%.2f s) allocated %ld times\n", frame, frame / 60.0,
                 count);
  const double idle = qm::bench::Median(frameTimes);
  const double idleRatio = idle / kFrameSeconds;
  std::fprintf(stderr, "idle frame: anti-addiction poller %s\n", polling ? "polling" : "stopped");
  qm::bench::PrintBudget("idle frame",
                         qm::bench::Format("%.2f us, ", idle * 1e6) +
                             qm::bench::Format("%.0f allocations", static_cast<double>(allocated)),
                         qm::bench::Format("%.0f us (60 Hz frame)", kFrameSeconds * 1e6), idleRatio,
                         "<= 0.001 x, no allocation", idleRatio <= 0.001 && allocated == 0);
  qm::bench::PrintBudget("warm start",
                         qm::bench::Format("%.0f frames", medianFrames) +
                             qm::bench::Format(" (%.0f ms)", medianSeconds * 1e3),
                         qm::bench::Format("%.0f frames", kFixedWaits) +
                             qm::bench::Format(" (%.0f ms)", kFixedWaits * kFrameSeconds * 1e3),
                         medianFrames / kFixedWaits, "<= 12 frames at 60 Hz", medianFrames <= 12);
  return 0;
}

// One cold start with the package at `zip`, then the three commands on the same file from the
// same server, `repeats` times each; prints "seconds yardstick longestFrame peakMiB".
int DownloadOnce(const fs::path& zip, const std::string& md5, int repeats) {
  Phone phone;
  phone.Prepare();
  phone.Publish(zip, md5, fs::file_size(zip));
  std::vector<double> ours, theirs;
  double longestFrame = 0;
  for (int i = 0; i < repeats; ++i) {
    if (i > 0) {
      phone.Again();
      // A cold start each time: the unpacked package goes.
      fs::remove_all(Phone::AppFiles() / "hotfix");
      phone.Publish(zip, md5, fs::file_size(zip));
    }
    phone.Start();
    // The work of the budget runs from the frame that enters the download to the frame that
    // leaves the unpack; its frames are the ones that count.
    std::optional<Clock::time_point> began;
    std::optional<Clock::time_point> ended;
    double longestInWork = 0;
    const auto paced = phone.At60Hz(
        [&] { return phone.IsDone(); }, 60 * 600,
        [&](double took) {
          if (began && !ended) longestInWork = std::max(longestInWork, took);
          if (!began && phone.InState("FsmDownload")) {
            began = Clock::now();
            longestInWork = took;
          }
          if (began && !ended && !phone.InState("FsmDownload") && !phone.InState("FsmUnZip")) {
            ended = Clock::now();
            longestInWork = std::max(longestInWork, took);
          }
        });
    if (!phone.IsDone() || !began || !ended) {
      std::fprintf(stderr, "download: the start stopped in %s\n", phone.State().c_str());
      return 1;
    }
    std::fprintf(stderr,
                 "download: longest frame %.1f ms of the whole start, %.1f ms in the work\n",
                 paced.longestFrame * 1e3, longestInWork * 1e3);
    longestFrame = std::max(longestFrame, longestInWork);
    ours.push_back(std::chrono::duration<double>(*ended - *began).count());

    qm::testing::TempFolder scratch;
    const auto start = Clock::now();
    const std::string command =
        "curl -s -f -o '" + (scratch / "code.zip").string() + "' " + phone.CurlTarget() +
        " && md5sum '" + (scratch / "code.zip").string() + "' >/dev/null && unzip -q -o '" +
        (scratch / "code.zip").string() + "' -d '" + (scratch / "out").string() + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "download: the yardstick's commands failed\n");
      return 1;
    }
    theirs.push_back(qm::bench::SecondsSince(start));
  }
  std::printf("%.6f %.6f %.6f %.3f\n", qm::bench::Median(ours), qm::bench::Median(theirs),
              longestFrame, PeakRssMiB());
  return 0;
}

// A package of the module and `bytes` of data that does not compress, made with `zip`.
bool MakePackage(const fs::path& folder, std::uintmax_t bytes) {
  fs::create_directories(folder / "content");
  std::ofstream(folder / "content" / Phone::kModule, std::ios::binary)
      << testing::ModuleImage("package");
  std::ofstream data(folder / "content" / "data.bin", std::ios::binary);
  std::mt19937_64 random(12);
  std::vector<std::uint64_t> block(1 << 17);
  for (std::uintmax_t written = 0; written < bytes; written += block.size() * 8) {
    for (auto& word : block)
      word = random();
    data.write(
        reinterpret_cast<const char*>(block.data()),
        static_cast<std::streamsize>(std::min<std::uintmax_t>(block.size() * 8, bytes - written)));
  }
  data.close();
  const std::string command = "cd '" + (folder / "content").string() + "' && zip -q -r '" +
                              (folder / "code.zip").string() + "' .";
  return std::system(command.c_str()) == 0;
}

std::string Md5Upper(const fs::path& file) {
  std::string sum = Run("md5sum '" + file.string() + "'").substr(0, 32);
  for (auto& c : sum)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return sum;
}

struct Report {
  double ours = 0, theirs = 0, longestFrame = 0, peakMiB = 0;
};

// Runs this program again for one package, so that each start has a process and a peak of its own.
std::optional<Report> Child(const fs::path& zip, int repeats) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string output = Run("'" + self + "' download-once '" + zip.string() + "' " +
                                 Md5Upper(zip) + " " + std::to_string(repeats));
  Report report;
  std::istringstream in(output);
  if (!(in >> report.ours >> report.theirs >> report.longestFrame >> report.peakMiB))
    return std::nullopt;
  return report;
}

int DownloadBudget(std::uintmax_t bytes) {
  qm::testing::TempFolder tiny, large;
  if (!MakePackage(tiny.Path(), 1024) || !MakePackage(large.Path(), bytes)) {
    std::fprintf(stderr, "download: could not make the packages\n");
    return 1;
  }
  const auto small = Child(tiny / "code.zip", 1);
  const auto big = Child(large / "code.zip", 3);
  if (!small || !big) {
    std::fprintf(stderr, "download: a start failed\n");
    return 1;
  }
  const double extra = big->peakMiB - small->peakMiB;
  const double ratio = big->ours / big->theirs;
  const bool ok = ratio <= 1.0 && extra <= 32 && big->longestFrame <= 0.016;
  qm::bench::PrintBudget("download 256 MiB",
                         qm::bench::Format("%.2f s, ", big->ours) +
                             qm::bench::Format("+%.0f MiB, ", extra) +
                             qm::bench::Format("frame <= %.1f ms", big->longestFrame * 1e3),
                         qm::bench::Format("%.2f s (curl+md5sum+unzip)", big->theirs), ratio,
                         "<= 1 x, <= +32 MiB, frames <= 16 ms", ok);
  return 0;
}

}  // namespace Builtin::bench

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "start";
  try {
    if (mode == "start") return Builtin::bench::StartBudgets();
    if (mode == "download") {
      const std::uintmax_t mib = argc > 2 ? std::stoull(argv[2]) : 256;
      return Builtin::bench::DownloadBudget(mib << 20);
    }
    if (mode == "download-once" && argc > 4)
      return Builtin::bench::DownloadOnce(argv[2], argv[3], std::stoi(argv[4]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", mode.c_str(), e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: launcher_start [start | download [MiB]]\n");
  return 2;
}
