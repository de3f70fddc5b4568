/*
 * Turns a click on a rich text link into a call of each listener. The preprocessor holds the
 * addresses behind its generated link ids; `OnPointerClick` finds the clicked link, resolves its
 * id there and reports text and address. Listeners are kept in order under growing tokens.
 */
#include "consent/hyper_link_rich.h"

#include <memory>
#include <vector>

#include "consent/quillmarsh_rich_text_preprocessor.h"
#include "platform/base/console.h"
#include "platform/base/type_identity.h"

HyperLinkRich::HyperLinkRich() {
  SetPreprocessor(std::make_shared<QuillmarshRichTextPreprocessor>());
}

std::uint64_t HyperLinkRich::AddListener(ListenerKey key, Listener call, qm::ui::Camera* camera) {
  // Types are compared first, then values by equality, then bytes. A lambda that captures a
  // `std::string` has neither equality nor bytes, so adding it twice keeps both.
  const auto same = [&](const Entry& entry) {
    if (!qm::SameType(*entry.key.type, *key.type)) return false;
    if (key.same) return key.same(entry.key);
    return !key.bytes.empty() && entry.key.bytes == key.bytes;
  };
  // Re-adding retires the old token: if the first add gave 1 and the second 2, removing 1 does
  // nothing.
  std::erase_if(onHyperLinkClick, same);
  onHyperLinkClick.push_back({++lastToken_, std::move(key), std::move(call)});
  // One camera serves all listeners: the latest add decides, and null clears it.
  rederCamera =
      camera ? qm::engine::Handle<qm::ui::Camera>(*camera) : qm::engine::Handle<qm::ui::Camera>();
  return lastToken_;
}

void HyperLinkRich::RemoveHyperLinkClickListener(std::uint64_t token) {
  std::erase_if(onHyperLinkClick, [token](const Entry& entry) { return entry.token == token; });
}

void HyperLinkRich::OnPointerClick(qm::ui::PointerEventData& data) {
  const auto hit = FindLink(data.position);
  if (!hit) return;
  const auto& id = hit->id;
  std::string address;
  if (id.empty() || !id.starts_with(QuillmarshRichTextPreprocessor::PreFix)) {
    address = id;
  } else if (auto* preprocessor =
                 dynamic_cast<QuillmarshRichTextPreprocessor*>(Preprocessor().get())) {
    // An id the preprocessor does not know gives an empty address, and the listeners are still
    // called.
    address = preprocessor->GetLinkInfoByLinkId(id).value_or(std::string());
  } else {
    qm::Log::Info("[中台]Cast to  QuillmarshRichTextPreprocessor Fail!");
    return;
  }
  qm::Log::Info("[中台]parse hyper linkUrl :" + address + " linkText:" + hit->text);
  // Over a copy: a listener may add or remove listeners.
  std::vector<Listener> listeners;
  for (const auto& entry : onHyperLinkClick)
    listeners.push_back(entry.call);
  const HyperlinkInfoRich info{hit->text, address};
  for (const auto& listener : listeners)
    listener(info);
}

// The click listeners and the camera are not copied here, only what `Text` copies.
void HyperLinkRich::CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) {
  Text::CopyFrom(source, map);
  // Each widget keeps its own links.
  SetPreprocessor(std::make_shared<QuillmarshRichTextPreprocessor>());
}
