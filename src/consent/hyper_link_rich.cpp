#include "consent/hyper_link_rich.h"

#include <memory>

#include "consent/quillmarsh_rich_text_preprocessor.h"
#include "platform/base/console.h"

HyperLinkRich::HyperLinkRich() {
  SetPreprocessor(std::make_shared<QuillmarshRichTextPreprocessor>());
}

void HyperLinkRich::AddHyperLinkClickListener(Listener action, qm::ui::Camera* camera) {
  // One listener slot: setting it again never calls a listener twice.
  onHyperLinkClick = std::move(action);
  rederCamera =
      camera ? qm::engine::Handle<qm::ui::Camera>(*camera) : qm::engine::Handle<qm::ui::Camera>();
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
    address = preprocessor->GetLinkInfoByLinkId(id).value_or(std::string());
  } else {
    qm::Log::Info("[中台]Cast to  QuillmarshRichTextPreprocessor Fail!");
    return;
  }
  qm::Log::Info("[中台]parse hyper linkUrl :" + address + " linkText:" + hit->text);
  // A copy: the listener may replace itself.
  if (auto listener = onHyperLinkClick) listener({hit->text, address});
}

void HyperLinkRich::CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) {
  Text::CopyFrom(source, map);
  // Each widget keeps its own links.
  SetPreprocessor(std::make_shared<QuillmarshRichTextPreprocessor>());
}
