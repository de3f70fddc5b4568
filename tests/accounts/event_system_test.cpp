#include "accounts/event_system.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts::Utils {
namespace {

using UI = Sdk::UI::NewUIEventEnum;
enum class Other : std::int32_t { Three = 3 };

class EventSystemTest : public ::testing::Test {
 protected:
  qm::testing::TestRuntime runtime;
};

TEST_F(EventSystemTest, ListenersOfOneNumberShareItsSignatureAndHearInOrder) {
  EXPECT_NO_THROW(EventSystem::Broadcast(UI::OpenLoginView));
  std::vector<std::string> heard;
  EventSystem::AddListener(UI::OpenLoginView, std::function<void(std::string)>([&](std::string a) {
                             heard.push_back("1 " + a);
                           }));
  const auto second = EventSystem::AddListener(
      UI::OpenLoginView,
      std::function<void(std::string)>([&](std::string a) { heard.push_back("2 " + a); }));
  EXPECT_THROW(EventSystem::AddListener(UI::OpenLoginView, std::function<void()>([] {})),
               EventSystem::ListenerException);
  EventSystem::Broadcast<std::string>(Other::Three, "x");
  EXPECT_EQ(heard, (std::vector<std::string>{"1 x", "2 x"}));
  EXPECT_THROW(EventSystem::Broadcast(UI::OpenLoginView), EventSystem::BroadcastException);
  EXPECT_THROW(EventSystem::Broadcast<std::string>(UI::OpenLoginView, "y", true),
               EventSystem::RelayException);
  EXPECT_EQ(heard.size(), 2u);
  EventSystem::RemoveListener<std::string>(UI::OpenLoginView, second);
  EventSystem::Broadcast<std::string>(UI::OpenLoginView, "z");
  EXPECT_EQ(heard.back(), "1 z");
}

TEST_F(EventSystemTest, RemovingTheLastListenerDropsTheEntry) {
  EXPECT_THROW(EventSystem::RemoveListener(UI::CloseLoginView, 1), EventSystem::ListenerException);
  const auto token = EventSystem::AddListener(UI::CloseLoginView, std::function<void()>([] {}));
  EXPECT_THROW(EventSystem::RemoveListener<int>(UI::CloseLoginView, token),
               EventSystem::ListenerException);
  EventSystem::RemoveListener(UI::CloseLoginView, token);
  try {
    EventSystem::RemoveListener(UI::CloseLoginView, token);
    ADD_FAILURE() << "removed twice";
  } catch (const EventSystem::ListenerException& e) {
    EXPECT_NE(std::string(e.what()).find("doesn't know about this event type"), std::string::npos);
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils
