#pragma once

// What both consent windows share: reading a document value as text, and opening an agreement's
// page in the consent manager's web view (portrait, with its toolbar, no fade). Main thread.

#include <string>

#include "platform/json/value.h"

namespace Quillmarsh::Privacy {

// A member's text: a string's content, any other value as JSON text; "" when missing.
std::string MemberText(const qm::json::Object& object, std::string_view key);

// Opens `url` without its double quotes; an empty address is logged and still passed on.
void OpenAgreementPage(std::string url, bool openPdns);

// The "modalConfig" of a document, written as an object or as the JSON text of one.
std::optional<qm::json::Object> ModalConfigOf(const qm::json::Object& document);

}  // namespace Quillmarsh::Privacy
