/*
 * Walks each press through a chain of checks (broker address, sign-in, player, connection) and
 * publishes only when all of them pass. The client and its three connection handlers are made
 * once, by the first `Connect`; a change of player reuses them and replaces only the echo channel.
 * Handlers on the client's threads post their work through `OnMain`, so the flags in the shared
 * state are read and written on one thread and need no lock.
 */
#include "messages.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_state_manager.h"
#include "launcher/framework/constants.h"
#include "messaging/messaging_client.h"
#include "platform/async/main_thread.h"
#include "platform/base/console.h"
#include "platform/base/event.h"
#include "platform/base/runtime.h"
#include "platform/engine/handle.h"
#include "sample_menu.h"

namespace orvane {
namespace {

using Builtin::Common::Constants;
using Quillmarsh::Infra::Messaging::MessagingClient;
using Quillmarsh::Infra::Messaging::MessagingReceiver;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;

struct MessagesState {
  qm::engine::Handle<SampleMenu> menu;
  // The client's threads post here; a post after the runtime ended is dropped.
  qm::MainThreadQueue::Handle mainThread;
  std::int64_t player = 0;  // whom the client is connected as
  // False from `Connect` until the success event's task has run on the main thread; `Press` must
  // see it true before it calls `Send`.
  bool connected = false;
  // Not reset by `Connect`: if one player sent #1 and #2, the next player's first message is #3.
  int sent = 0;
  std::shared_ptr<MessagingReceiver> echo;
  qm::SubscriptionBag events;
  // Last: it goes first when the runtime ends, before the handlers it calls.
  std::unique_ptr<MessagingClient> client;
};

MessagesState& State() {
  return qm::Runtime::Current().Get<MessagesState>();
}

void Status(const std::string& text) {
  qm::Log::Info("[Orvane] messages: " + text);
  if (auto* menu = State().menu.TryGet()) menu->SetStatus(text);
}

// Runs `work` on the main thread, from any thread.
void OnMain(std::function<void()> work) {
  State().mainThread.Post(std::move(work));
}

std::string BrokerHost() {
  return Constants::isConsole() ? Constants::consoleMsgUrl() : Constants::releaseMsgUrl();
}

void Connect(std::int64_t player, const std::string& token) {
  auto& state = State();
  if (!state.client) {
    // Taken before the client exists, so its handlers have a queue to post to from their first
    // event.
    state.mainThread = qm::MainThreadQueue::Current().GetHandle();
    state.client = std::make_unique<MessagingClient>(Messages::kGameId, BrokerHost());
    // These come on the client's threads; the connection loop waits for the first one's handler.
    state.events += state.client->OnConnectionSuccess().Subscribe([] {
      OnMain([] {
        State().connected = true;
        Status("Connected to the message broker; press Messages to send one");
      });
    });
    state.events += state.client->OnConnectionFailed().Subscribe([](int reason) {
      OnMain([reason] {
        Status("The message broker refused the connection (" + std::to_string(reason) + ")");
      });
    });
    state.events += state.client->OnDisConnect().Subscribe([](int reason, bool wasConnected) {
      if (!wasConnected) return;
      OnMain([reason] {
        State().connected = false;
        Status("Disconnected from the message broker (" + std::to_string(reason) + ")");
      });
    });
  }
  // Recorded before the outcome is known, so another press by the same player waits instead of
  // connecting a second time.
  state.player = player;
  state.connected = false;
  state.echo.reset();
  // A new connection drops the receivers of the last one.
  state.client->ConnectAsUser(player, token).Detach("connecting to the message broker");
  state.echo = state.client->OpenBidirectionalConnections("orvane/echo/" + std::to_string(player));
  state.events += state.echo->OnReceiveMessage.Subscribe(
      [](const std::vector<std::uint8_t>& message, const std::optional<std::string>&) {
        // The bytes are copied into the task because it runs after the handler has returned, when
        // `message` may be gone.
        OnMain(
            [text = std::string(message.begin(), message.end())] { Status("Came back: " + text); });
      });
  Status("Connecting to the message broker as player " + std::to_string(player) + "…");
}

// Needs `connected` to be true, which also means that `Connect` has already set `echo`.
void Send() {
  auto& state = State();
  const auto number = ++state.sent;
  const auto text =
      "Hello #" + std::to_string(number) + " from player " + std::to_string(state.player);
  Status("Sent #" + std::to_string(number) + "; waiting for it to come back");
  state.echo->PublishText(text, std::string("text/plain")).Detach("publishing a message");
}

void Press() {
  if (BrokerHost().empty()) {
    Status("This build has no message broker");
    return;
  }
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->HasLoggedIn()) {
    Status("Sign in to send messages");
    return;
  }
  auto& state = State();
  const auto player = manager->State->User->Id;
  // Tested before `connected`: after a switch from player 5 to player 8 the flag can still be true
  // for 5, and `Send` would publish on 5's channel.
  if (!state.client || state.player != player) {
    Connect(player, manager->State->Session.Token);
    return;
  }
  if (!state.connected) {
    Status("Still connecting to the message broker…");
    return;
  }
  Send();
}

}  // namespace

void Messages::AddTo(SampleMenu& menu) {
  State().menu = qm::engine::Handle<SampleMenu>(menu);
  menu.AddItem("Messages", "Messages", [] { Press(); });
}

}  // namespace orvane
