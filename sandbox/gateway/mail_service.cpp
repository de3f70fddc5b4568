/*
 * Answers the gateway's mail routes from mailboxes held in memory. AddMailService makes one
 * Mailboxes object, which the handlers share through a shared_ptr; a handler checks its body
 * first, then takes the mutex, finds the caller's box by bearer token and works on it until the
 * reply is built. Batch and Tagging build the handlers that change mails by id, and SignedIn wraps
 * each route so that a call without a token is refused before any of that. Deleting only sets a
 * flag, so the lookup by id and the listing both have to skip flagged mails.
 */
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

using Json = nlohmann::ordered_json;

struct Entry {
  std::string id;
  std::string title;
  std::string content;
  Json attachments;  // array
  bool read = false;
  bool accepted = false;
  bool deleted = false;
  int tag = 0;
};

// Each player's mailbox starts with the same two mails; the player is the bearer token, and the
// mailboxes live as long as the gateway.
struct Mailboxes {
  std::mutex mutex;
  std::map<std::string, std::vector<Entry>> byPlayer;

  // Call with the mutex held, and use the reference only while it is held. Adding other players
  // does not move a box, as map nodes stay put.
  std::vector<Entry>& Of(const std::string& player) {
    // The mails are added only when the key is new, so a player who has deleted both does not get
    // them again.
    auto [found, made] = byPlayer.try_emplace(player);
    if (made) {
      // This mail has attachments and can be accepted once; the notice below has an empty list, so
      // accepting it is reported as failed.
      found->second.push_back(
          {"5a1e0c2d-0b6f-4c1e-9a77-3d2f1e0a9b01", "Welcome to the marsh",
           "A small gift for your first steps.",
           Json::array(
               {Json{{"id", "gold"}, {"count", 100}, {"properties", Json::array()}},
                Json{{"id", "reed_hat"},
                     {"count", 1},
                     {"properties", Json::array({Json{{"id", "color"}, {"value", "green"}}})},
                     {"extra", "{}"},
                     {"minVersion", "1.0.0"}}})});
      found->second.push_back({"5a1e0c2d-0b6f-4c1e-9a77-3d2f1e0a9b02", "Maintenance notice",
                               "The marsh rests on Tuesday night.", Json::array()});
    }
    return found->second;
  }
};

Json MailJson(const Entry& entry) {
  return Json{{"mailBox",
               {{"mailBoxId", entry.id},
                {"title", entry.title},
                {"content", entry.content},
                {"sender", "Quillmarsh"},
                {"sendTime", "2026-01-01T08:00:00+08:00"},
                {"attachments", entry.attachments},
                {"expiredAt", nullptr},
                {"code", Json::array()},
                {"customFields", Json::array()}}},
              {"isRead", entry.read},
              {"isAccepted", entry.accepted},
              {"tag", entry.tag}};
}

// The ids of a request, or none when the body is not an object with a list of texts.
std::optional<std::vector<std::string>> IdsOf(const nlohmann::json& body) {
  // The callers parse without exceptions, and a syntax error then gives a discarded value, which
  // is not an object and ends here.
  if (!body.is_object()) return std::nullopt;
  std::vector<std::string> ids;
  // A missing or null list counts as empty and succeeds with nothing to do. The contains test must
  // come first, because a const lookup needs the key to exist.
  if (!body.contains("mailBoxIds") || body["mailBoxIds"].is_null()) return ids;
  if (!body["mailBoxIds"].is_array()) return std::nullopt;
  for (const auto& id : body["mailBoxIds"]) {
    // One id of another type refuses the whole request, before a mail has been touched.
    if (!id.is_string()) return std::nullopt;
    ids.push_back(id);
  }
  return ids;
}

// Gives null for an unknown or deleted id, so deleting one mail twice in a batch reports the
// second as failed.
Entry* Find(std::vector<Entry>& box, const std::string& id) {
  for (auto& entry : box) {
    if (entry.id == id && !entry.deleted) return &entry;
  }
  return nullptr;
}

// For three ids, no failure gives 0, one gives 1 and three give 2. Zero failures are tested first,
// so an empty request gives 0 and not 2.
int ErrCode(std::size_t failed, std::size_t asked) {
  if (failed == 0) return 0;
  return failed < asked ? 1 : 2;
}

// A batch operation that reports the ids it could not apply `change` to.
GatewayHandler Batch(std::shared_ptr<Mailboxes> boxes, bool (*change)(Entry&)) {
  return [boxes, change](const GatewayRequest& request) -> GatewayReply {
    const auto ids = IdsOf(nlohmann::json::parse(request.body, nullptr, false));
    if (!ids) return GatewayReply::Error(400, 1, "invalid input");
    std::lock_guard lock(boxes->mutex);
    auto& box = boxes->Of(request.BearerToken().value_or(""));
    Json failed = Json::array();
    for (const auto& id : *ids) {
      auto* entry = Find(box, id);
      if (!entry || !change(*entry)) failed.push_back(id);
    }
    return GatewayReply::Json(Json{
        {"errCode", ErrCode(failed.size(), ids->size())},
        {"failedMailBoxIds",
         failed}}.dump());
  };
}

// Sets the tag of each entry; `untag` goes back to the default rule.
GatewayHandler Tagging(std::shared_ptr<Mailboxes> boxes, bool untag) {
  return [boxes, untag](const GatewayRequest& request) -> GatewayReply {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const auto ids = IdsOf(body);
    if (!ids) return GatewayReply::Error(400, 1, "invalid input");
    int tag = 0;
    // A list of ids was found, so the body is an object here. Without a tag the value stays 0, the
    // same as untagging, and untagging does not look at the field.
    if (!untag && body.contains("tag")) {
      if (!body["tag"].is_number_integer()) return GatewayReply::Error(400, 1, "invalid tag");
      tag = body["tag"];
    }
    std::lock_guard lock(boxes->mutex);
    auto& box = boxes->Of(request.BearerToken().value_or(""));
    Json results = Json::array();
    std::size_t failed = 0;
    for (const auto& id : *ids) {
      auto* entry = Find(box, id);
      if (!entry) {
        ++failed;
        results.push_back(Json{{"mail", nullptr}, {"errorCode", 2}, {"errorMessage", "not found"}});
        continue;
      }
      entry->tag = tag;
      results.push_back(Json{{"mail", MailJson(*entry)}, {"errorCode", 0}, {"errorMessage", ""}});
    }
    return GatewayReply::Json(
        Json{{"errCode", ErrCode(failed, ids->size())}, {"updateResults", results}}.dump());
  };
}

// A mailbox belongs to a session: a request without a bearer token reads none.
GatewayHandler SignedIn(GatewayHandler handler) {
  return [handler = std::move(handler)](const GatewayRequest& request) -> GatewayReply {
    if (!request.BearerToken()) return GatewayReply::Error(401, 6, "sign in first");
    return handler(request);
  };
}

}  // namespace

void AddMailService(Gateway& gateway) {
  auto boxes = std::make_shared<Mailboxes>();
  gateway.Handle("POST", "/Mail/GetMails",
                 SignedIn([boxes](const GatewayRequest& request) -> GatewayReply {
                   const auto body = nlohmann::json::parse(request.body, nullptr, false);
                   // An object or a literal null is accepted and its content is not looked at; a
                   // syntax error is neither and gets the 400.
                   if (!body.is_object() && !body.is_null())
                     return GatewayReply::Error(400, 1, "invalid input");
                   std::lock_guard lock(boxes->mutex);
                   Json mails = Json::array();
                   for (const auto& entry : boxes->Of(request.BearerToken().value_or(""))) {
                     if (!entry.deleted) mails.push_back(MailJson(entry));
                   }
                   return GatewayReply::Json(Json{{"mails", mails}}.dump());
                 }));
  gateway.Handle("POST", "/Mail/ReadMails", SignedIn(Batch(boxes, [](Entry& entry) {
                   entry.read = true;
                   return true;
                 })));
  gateway.Handle("POST", "/Mail/AcceptAttachments", SignedIn(Batch(boxes, [](Entry& entry) {
                   // A second acceptance fails here, so the attachments count as taken once.
                   if (entry.accepted || entry.attachments.empty()) return false;
                   entry.accepted = true;
                   entry.read = true;
                   return true;
                 })));
  gateway.Handle("POST", "/Mail/DeleteMails", SignedIn(Batch(boxes, [](Entry& entry) {
                   entry.deleted = true;
                   return true;
                 })));
  gateway.Handle("POST", "/Mail/TagMails", SignedIn(Tagging(boxes, false)));
  gateway.Handle("POST", "/Mail/UnTagMails", SignedIn(Tagging(boxes, true)));
}

}  // namespace qm::sandbox
