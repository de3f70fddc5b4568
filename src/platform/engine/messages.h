#pragma once

// Messages by object path and method name, as the Java side and the game module send them: the
// object is found with `Engine::Find` ("Root/Child" or a bare name), and each of its components
// whose registered type (or a base) has a message method of that name is called, with the text
// or without. A method that takes a text gets "" when none is sent.
//
// `SendMessage` runs at once on the main thread. `PostMessage` may be called from any thread and
// delivers on the main thread before the next frame's updates.

#include <optional>
#include <string>
#include <string_view>

namespace qm::engine {

// How many components received it; an object or method that is not there is logged as a warning.
int SendMessage(std::string_view path, std::string_view method,
                std::optional<std::string> text = std::nullopt);
void PostMessage(std::string path, std::string method,
                 std::optional<std::string> text = std::nullopt);

}  // namespace qm::engine
