// The tour's steps for the mailbox, the reward video and the messages of the sample game, as a
// signed-in player meets them: the mail from the gateway's mail service, read and claimed; a
// rewarded ad watched to the end and one closed early; and a message sent through the desk's
// broker that comes back. Without a broker the message step says in its title that it skipped.

#include <chrono>
#include <cstdio>
#include <string>

#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "platform/base/log_line.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "sandbox/ads/ad_sdk_stand_in.h"

namespace qm::host {
namespace {

const std::string kMailbox = "Mailbox(Clone)";
const std::string kMailCard = kMailbox + "/Card/";

bool StatusStartsWith(TourDriver& tour, const std::string& path, const std::string& start) {
  return tour.Engine().Find(path) && tour.TextAt(path).starts_with(start);
}

// Waits until the menu's status line begins with `start`.
void WaitStatus(TourDriver& tour, const std::string& start, std::chrono::seconds limit) {
  const bool shown =
      tour.RunUntil(limit, [&] { return StatusStartsWith(tour, kMenuStatus, start); });
  Expect(shown, "the status reads \"" + tour.TextAt(kMenuStatus) + "\", not \"" + start + "…\"");
}

// The first row whose label says a gift waits; empty when none does.
std::string RowWithGift(TourDriver& tour) {
  auto* list = tour.Engine().Find(kMailCard + "List");
  if (!list) return {};
  for (auto* row : list->Children()) {
    const auto path = row->Path();
    if (row->ActiveInHierarchy() && tour.TextAt(path + "/Text").find("· gift") != std::string::npos)
      return path;
  }
  return {};
}

}  // namespace

bool MailTour(TourDriver& tour, SandboxPhone&) {
  bool ok = tour.Step("the mailbox lists the player's mail", [&] {
    tour.Click(kMenuItems + "Mailbox");
    const bool listed = tour.RunUntil(std::chrono::seconds(20), [&] {
      return StatusStartsWith(tour, kMailCard + "Status", "2 mails");
    });
    Expect(listed, "the mailbox says \"" + tour.TextAt(kMailCard + "Status") + "\"");
    tour.Frames(2);
    tour.Screenshot("mail-01-list");
  });
  ok &= ok && tour.Step("a mail is read and its gift claimed", [&] {
    const auto row = RowWithGift(tour);
    if (row.empty()) {
      // A restart on the same phone: the gift went the first time.
      std::printf("  no gift waits any more\n");
      tour.Click(kMailCard + "List/Mail0");
    } else {
      tour.Click(row);
      const bool read = tour.RunUntil(std::chrono::seconds(10),
                                      [&] { return !tour.TextAt(row + "/Text").starts_with("•"); });
      Expect(read, "the mail still shows as unread");
      Expect(!tour.TextAt(kMailCard + "Body").empty(), "the mail's text is not shown");
      tour.Frames(2);
      tour.Screenshot("mail-02-read");
      tour.Click(kMailCard + "Actions/Claim");
      const bool claimed = tour.RunUntil(std::chrono::seconds(10), [&] {
        return StatusStartsWith(tour, kMailCard + "Status", "Claimed ");
      });
      Expect(claimed, "the mailbox says \"" + tour.TextAt(kMailCard + "Status") + "\"");
      std::printf("  %s\n", qm::OneLogLine(tour.TextAt(kMailCard + "Status")).c_str());
      Expect(RowWithGift(tour) != row, "the claimed mail still offers its gift");
      tour.Frames(2);
      tour.Screenshot("mail-03-claimed");
    }
    tour.Click(kMailCard + "Actions/Back");
    tour.Frames(2);
    Expect(tour.Engine().Find(kMailbox) == nullptr, "the mailbox stayed open");
  });
  return ok;
}

bool RewardTour(TourDriver& tour, SandboxPhone& phone) {
  // Pressed until a video plays: the first press may start the ads or ask for a video.
  const auto watch = [&](const std::string& outcome) {
    const bool done = tour.RunUntil(std::chrono::seconds(20), [&] {
      tour.Click(kMenuItems + "RewardVideo");
      tour.Frames(3);
      return StatusStartsWith(tour, kMenuStatus, outcome);
    });
    Expect(done, "the status reads \"" + tour.TextAt(kMenuStatus) + "\"");
    std::printf("  status: %s\n", qm::OneLogLine(tour.TextAt(kMenuStatus)).c_str());
  };
  bool ok = tour.Step("a reward video watched to the end grants its reward", [&] {
    watch("Reward: +10 gems");
    tour.Screenshot("reward-01-granted");
  });
  ok &= tour.Step("a reward video closed early grants nothing", [&] {
    phone.Ads().SetWatchesToTheEnd(false);
    watch("Closed before the end; no reward");
    phone.Ads().SetWatchesToTheEnd(true);
    tour.Screenshot("reward-02-closed-early");
  });
  return ok;
}

bool MessageTour(TourDriver& tour, SandboxPhone& phone) {
  if (!phone.Broker()) {
    return tour.Step("skipped the message: " + phone.BrokerMissing(), [] {});
  }
  return tour.Step("a message sent through the broker comes back", [&] {
    tour.Click(kMenuItems + "Messages");
    WaitStatus(tour, "Connected to the message broker", std::chrono::seconds(20));
    tour.Screenshot("message-01-connected");
    tour.Click(kMenuItems + "Messages");
    WaitStatus(tour, "Came back: Hello #1", std::chrono::seconds(20));
    std::printf("  status: %s\n", qm::OneLogLine(tour.TextAt(kMenuStatus)).c_str());
    tour.Screenshot("message-02-came-back");
  });
}

}  // namespace qm::host
