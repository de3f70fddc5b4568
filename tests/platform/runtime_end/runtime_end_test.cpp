// Ending a runtime while everything is in flight at once, on the real clock: a request that the
// server withholds, a coroutine that awaits it, long delays, pool work, an undrained main-thread
// queue and an engine routine. Ending must not hang, every task must end, and nothing may leak
// (the sanitizer builds check the last).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/async/delay.h"
#include "platform/async/main_thread.h"
#include "platform/async/task.h"
#include "platform/async/thread_pool.h"
#include "platform/base/runtime.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/http/http_client.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

Task<int> FetchThenWait(std::shared_ptr<http::HttpClient> client) {
  const auto reply = co_await client->GetAsync("/held");
  co_await Delay(1h);
  co_return reply.statusCode;
}

Task<void> WaitOnThePool() {
  co_await Delay(1h);
}

class Waiter : public engine::Component {
 public:
  void OnStart() override { StartRoutine(WaitLong()); }

 private:
  static engine::Routine WaitLong() { co_await engine::WaitRealSeconds{3600}; }
};

TEST(RuntimeEnd, EndsEverythingInFlightWithoutHangingOrLeaking) {
  testing::TestServer server;
  server.Hold("/held");
  testing::TempFolder folder;

  Task<int> fetch;
  Task<void> delay;
  Task<void> pooled;
  Task<void> queued;
  {
    Runtime runtime({.deviceFolder = folder.Path()});
    http::HttpClientOptions options;
    options.baseAddress = server.Url();
    options.caFile = server.CaFile();
    auto client = http::HttpClient::Create(options);

    fetch = FetchThenWait(client);
    delay = Delay(2h);
    pooled = ThreadPool::Current().Run([] { return WaitOnThePool(); });
    auto& engine = runtime.Get<engine::Engine>();
    engine::GameObject::Create("waiter").AddComponent<Waiter>();
    engine.Frame();

    // Awaited on the main thread and completed from another: its continuation waits in the
    // main-thread queue, which no frame drains any more.
    TaskCompletionSource<> ready;
    queued = [](Task<void> awaited) -> Task<void> { co_await awaited; }(ready.Task());
    std::thread([&ready] { ready.SetResult(); }).join();
    ASSERT_FALSE(queued.IsDone());

    ASSERT_TRUE(server.WaitForRequests(1));
  }

  for (const Task<void>* task : {&delay, &pooled, &queued}) {
    EXPECT_TRUE(task->IsDone());
    EXPECT_FALSE(task->IsSucceeded());
  }
  EXPECT_TRUE(fetch.IsDone());
  EXPECT_TRUE(fetch.IsCanceled());
  server.Release();
}

}  // namespace
}  // namespace qm
