/*
 * Turns the text of bound calls into structures and back, and runs a single call by finding its
 * target object and sending the operation to that object's components. Bad text throws while
 * parsing, but a missing target or operation at run time is only logged and reported as false.
 */
#include "platform/ui/ui_event.h"

#include "platform/base/console.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"

namespace qm::ui {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

bool InvokeBoundCall(const engine::GameObject& origin, const BoundCall& call,
                     const std::optional<std::string>& eventText) {
  const engine::GameObject* at = &origin;
  // Stops when the parents run out, which leaves a null target for the warning below.
  for (int i = 0; i < call.up && at; ++i)
    at = at->Parent();
  if (at && !call.path.empty()) at = at->Find(call.path);
  if (!at) {
    Log::Warning("Bound call " + call.operation + ": no object at \"" + call.path + "\" from \"" +
                 origin.Path() + "\"");
    return false;
  }
  const auto& registry = engine::TypeRegistry::Current();
  bool called = false;
  // Copy first: the operation may add or destroy components.
  const auto components = at->Components();
  // There is no stop at the first match: each component whose type offers the operation receives
  // it, and one is enough for success.
  for (auto* component : components) {
    const auto* type = registry.Describe(*component);
    const auto* message = type ? type->FindMessage(call.operation) : nullptr;
    if (!message) continue;
    // An argument written in the template wins over the event's own text.
    message->call(*component, call.argument.value_or(eventText.value_or("")));
    called = true;
  }
  if (!called)
    Log::Warning("Bound call: \"" + at->Path() + "\" has no operation " + call.operation);
  return called;
}

std::vector<BoundCall> ParseBoundCalls(std::string_view text) {
  std::vector<BoundCall> calls;
  while (!text.empty()) {
    const auto end = text.find(';');
    std::string_view item = Trim(text.substr(0, end));
    // Moves past the item before it is examined, so that skipping a blank one, as in
    // "a:Show;;b:Hide", still makes progress.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (item.empty()) continue;
    BoundCall call;
    // The argument is cut off before the colon is looked for, so "a:Show(x:y)" gives the operation
    // Show with the argument x:y. Items are split at semicolons first, so an argument cannot hold
    // one.
    if (item.back() == ')') {
      const auto open = item.find('(');
      if (open == std::string_view::npos)
        throw ArgumentError("a bound call's argument has no \"(\"");
      call.argument = std::string(item.substr(open + 1, item.size() - open - 2));
      item = item.substr(0, open);
    }
    const auto colon = item.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == item.size()) {
      throw ArgumentError("a bound call must be \"path:Operation\"");
    }
    call.operation = std::string(item.substr(colon + 1));
    std::string_view path = item.substr(0, colon);
    // "../../panel" gives up = 2 and the path "panel"; ".." alone gives up = 1 and no path.
    while (path.starts_with("..")) {
      ++call.up;
      path.remove_prefix(2);
      if (path.starts_with('/')) path.remove_prefix(1);
    }
    if (path == ".") path = {};
    call.path = std::string(path);
    calls.push_back(std::move(call));
  }
  return calls;
}

std::string FormatBoundCalls(const std::vector<BoundCall>& calls) {
  std::string out;
  for (const auto& call : calls) {
    if (!out.empty()) out += "; ";
    for (int i = 0; i < call.up; ++i)
      out += i + 1 < call.up || !call.path.empty() ? "../" : "..";
    out += call.path + ":" + call.operation;
    if (call.argument) out += "(" + *call.argument + ")";
  }
  return out;
}

}  // namespace qm::ui
