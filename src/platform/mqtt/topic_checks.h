#pragma once

// MQTT's rules for topic names and topic filters, checked before anything is sent. Any thread.
// A broken rule throws `ProtocolError` with a message naming the topic and the rule.
//
// Both: not empty, at most 65535 bytes, valid UTF-8 without U+0000.
// A publish topic has no wildcard ('+', '#'). In a filter, '+' fills a whole level and '#' is
// the whole last level; a shared filter "$share/{name}/{filter}" has a name without wildcards
// and a filter after it.

#include <string_view>

namespace qm::mqtt {

void CheckPublishTopic(std::string_view topic);
void CheckTopicFilter(std::string_view filter);

}  // namespace qm::mqtt
