#pragma once

// What the MQTT client tests share: waiting for tasks with a generous limit, and a recorder of
// the client's events.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/base/event.h"
#include "platform/mqtt/mqtt_client.h"

namespace qm::mqtt::testing {

inline constexpr auto kLimit = std::chrono::seconds(20);

template <class T>
bool WaitDone(const Task<T>& task, std::chrono::milliseconds limit = kLimit) {
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  task.OnCompleted([done] { done->set_value(); });
  return future.wait_for(limit) == std::future_status::ready;
}

// The error type of a failed task, for expectations.
template <class E, class T>
bool FailsWith(const Task<T>& task) {
  if (!WaitDone(task)) return false;
  try {
    task.Get();
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

// Records what a client raises, in order, as lines such as "connected",
// "disconnected 152 kicked true" and "message t/1".
class EventLog {
 public:
  explicit EventLog(MqttClient& client) {
    subscriptions_ += client.ConnectedAsync().Subscribe([this] {
      Add("connected", {});
      return CompletedTask();
    });
    subscriptions_ += client.DisconnectedAsync().Subscribe([this](DisconnectInfo info) {
      if (onDisconnected) onDisconnected(info);
      Add("disconnected " + std::to_string(info.reason) + " " + info.reasonText + " " +
              (info.wasConnected ? "true" : "false"),
          {});
      return CompletedTask();
    });
    subscriptions_ +=
        client.ApplicationMessageReceivedAsync().Subscribe([this](ReceivedMessage message) {
          Add("message " + message.topic, message);
          return CompletedTask();
        });
  }

  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<ReceivedMessage> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // Waits until a line equals `line`.
  bool WaitFor(const std::string& line) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] {
      for (const auto& each : lines_) {
        if (each == line) return true;
      }
      return false;
    });
  }

  bool WaitForMessages(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] { return messages_.size() >= count; });
  }

  // Runs inside the disconnected handler, before the line is recorded.
  std::function<void(const DisconnectInfo&)> onDisconnected;

 private:
  void Add(std::string line, std::optional<ReceivedMessage> message) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
      if (message) messages_.push_back(std::move(*message));
    }
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<ReceivedMessage> messages_;
  SubscriptionBag subscriptions_;
};

}  // namespace qm::mqtt::testing
