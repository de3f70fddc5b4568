/*
 * Checks topics and filters by throwing on the first broken rule and returning quietly otherwise.
 * Both entry points run the shared size and encoding checks first, then their own wildcard rules,
 * and every failure leaves through one function that builds the message.
 */
#include "platform/mqtt/topic_checks.h"

#include <string>

#include "platform/mqtt/mqtt_errors.h"
#include "platform/text/utf.h"

namespace qm::mqtt {

namespace {

constexpr std::size_t kMaxTopicBytes = 65535;

// The topic is shown only when it is printable text, so that no stray byte reaches a log.
[[noreturn]] void Fail(std::string_view kind, std::string_view topic, std::string_view rule) {
  // Only a prefix cut at a limit of 200 is tested and shown, which keeps a topic of up to 65535
  // bytes from filling the message.
  const std::string_view shown = text::Utf16Prefix(topic, 200);
  const bool printable = text::IsPrintableText(shown);
  throw ProtocolError("Invalid MQTT " + std::string(kind) +
                      (printable ? " \"" + std::string(shown) + "\"" : std::string()) + ": " +
                      std::string(rule));
}

void CheckCommon(std::string_view kind, std::string_view topic) {
  if (topic.empty()) Fail(kind, topic, "it is empty");
  if (topic.size() > kMaxTopicBytes) Fail(kind, topic, "it is longer than 65535 bytes");
  // U+0000 is well-formed UTF-8, so it needs a test of its own beside the encoding check.
  if (topic.find('\0') != std::string_view::npos) Fail(kind, topic, "it holds a NUL character");
  if (!text::IsValidUtf8(topic)) Fail(kind, topic, "it is not valid UTF-8");
}

}  // namespace

void CheckPublishTopic(std::string_view topic) {
  CheckCommon("topic", topic);
  if (topic.find_first_of("+#") != std::string_view::npos) {
    Fail("topic", topic, "a publish topic must not hold the wildcards '+' or '#'");
  }
}

void CheckTopicFilter(std::string_view filter) {
  CheckCommon("topic filter", filter);
  std::string_view levels = filter;
  constexpr std::string_view kShare = "$share/";
  if (filter.substr(0, kShare.size()) == kShare) {
    const auto rest = filter.substr(kShare.size());
    const auto slash = rest.find('/');
    const auto name = rest.substr(0, slash);
    if (name.empty() || name.find_first_of("+#") != std::string_view::npos) {
      Fail("topic filter", filter, "a shared subscription needs a name without wildcards");
    }
    // This must come before the cut below: without a slash, `slash + 1` would wrap to 0 and the
    // name itself would pass as the filter. "$share/g" and "$share/g/" both stop here, while
    // "$share/g/a/+" goes on with "a/+".
    if (slash == std::string_view::npos || slash + 1 == rest.size()) {
      Fail("topic filter", filter, "a shared subscription needs a filter after its name");
    }
    levels = rest.substr(slash + 1);
  }
  std::size_t start = 0;
  for (;;) {
    const auto end = levels.find('/', start);
    const auto level = levels.substr(start, end == std::string_view::npos ? end : end - start);
    if (level.find('#') != std::string_view::npos) {
      // "a/#" passes, as "#" is the whole level and no slash follows; "a#" fails the first test
      // and "#/a" the second.
      if (level != "#" || end != std::string_view::npos) {
        Fail("topic filter", filter, "'#' must be the whole last level");
      }
    }
    if (level.find('+') != std::string_view::npos && level != "+") {
      Fail("topic filter", filter, "'+' must fill a whole level");
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace qm::mqtt
