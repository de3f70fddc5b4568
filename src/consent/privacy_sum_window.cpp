/*
 * Turns the agreement document into a list of buttons by splitting the agreements on their
 * "isAuthorized" value. Creation finds the widgets and hides the template's list item; the first
 * frame then uses that item for the joint grant entry and copies it for each remaining agreement.
 * Filling appends to the agreement lists, the entries and the subscriptions without clearing them,
 * so it must run once per window, which is why OnStart calls it and Show does not.
 */
#include "consent/privacy_sum_window.h"

#include "consent/agreement_page.h"
#include "consent/privacy_view_manager.h"
#include "consent/window_template.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/templates.h"
#include "platform/json/writer.h"
#include "platform/text/numbers.h"

namespace Quillmarsh::Privacy {

namespace {

struct SumWindowState {
  qm::engine::Handle<PrivacySumWindow> instance;
};

SumWindowState& State() {
  return qm::Runtime::Current().Get<SumWindowState>();
}

// The grant entry's label: the names run together, the last after "和" when there are two and
// after "以及" when there are more.
std::string GrantLabel(const std::vector<qm::json::Value>& agreements) {
  // Two names A and B give "A和B", three names A, B and C give "AB以及C", and one name stands alone.
  // An empty list never enters the loop and gives an empty label.
  std::string label;
  const auto count = agreements.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 1 == count && count == 2) label += "和";
    if (i + 1 == count && count > 2) label += "以及";
    label += agreements[i].IsObject() ? MemberText(agreements[i].AsObject(), "name") : "";
  }
  return label;
}

}  // namespace

PrivacySumWindow* PrivacySumWindow::TryInstance() {
  return detail::LiveWindow(State().instance);
}

PrivacySumWindow* PrivacySumWindow::Instance() {
  if (auto* current = TryInstance()) return current;
  auto* window = detail::WindowFromTemplate<PrivacySumWindow>(kTemplatePath);
  // OnCreated stores the same handle. Storing it here as well covers a window whose OnCreated has
  // not run yet, so that a second call can find this one and need not make another.
  if (window) State().instance = qm::engine::Handle<PrivacySumWindow>(*window);
  return window;
}

void PrivacySumWindow::OnCreated() {
  State().instance = qm::engine::Handle<PrivacySumWindow>(*this);
  auto& root = Owner();
  bg = detail::Lookup<qm::ui::Image>(root, "bg");
  titleText = detail::Lookup<qm::ui::Text>(root, "bg/title");
  unitBtn = detail::Lookup<qm::ui::Button>(root, kEntryPath);
  unitText = detail::Lookup<qm::ui::Text>(root, std::string(kEntryPath) + "/Text");
  unitBg = detail::Lookup<qm::ui::Image>(root, std::string(kEntryPath) + "/Image");
  closeBtn = detail::Lookup<qm::ui::Button>(root, "bg/close");
  closeBtnImage = detail::Lookup<qm::ui::Image>(root, "bg/close/Image");
  // Hidden until Fill has agreements to show, so the template's placeholder text does not appear
  // as an entry.
  if (auto* entry = root.Find(kEntryPath)) entry->SetActive(false);
}

void PrivacySumWindow::Show(qm::engine::Transform* parent, int sortingOrder,
                            std::function<void()> cb) {
  if (parent) Owner().SetParent(&parent->Owner(), false);
  m_Canvas = qm::engine::Handle<qm::ui::Canvas>(Owner().GetComponent<qm::ui::Canvas>());
  if (auto* canvas = m_Canvas.TryGet()) canvas->SetSortingOrder(sortingOrder);
  closeCallback = std::move(cb);
  Owner().SetActive(true);
}

std::vector<qm::ui::Button*> PrivacySumWindow::Entries() const {
  std::vector<qm::ui::Button*> found;
  // A button that no longer exists is left out, so an index into the result need not match one in
  // entries_.
  for (const auto& entry : entries_) {
    if (auto* button = entry.TryGet()) found.push_back(button);
  }
  return found;
}

void PrivacySumWindow::OnStart() {
  Fill();
}

void PrivacySumWindow::Fill() {
  // Bound before the document is read, so the player can close the window even when an early
  // return below leaves the list empty.
  if (auto* close = closeBtn.TryGet()) {
    const qm::engine::Handle<PrivacySumWindow> self(*this);
    clicks_.push_back(close->OnClick().AddListener([self] {
      auto* window = self.TryGet();
      if (!window) return;
      // Runs a copy, so the function being executed stays alive if it changes the window's own
      // closeCallback. The object is destroyed last, after the callback has finished with it.
      if (auto callback = window->closeCallback) callback();
      window->Owner().Destroy();
    }));
  }

  assetJObject = PrivacyViewManager::Instance().GetAssetJObject();
  if (!assetJObject) return;
  const auto* agreements = assetJObject->Find("agreements");
  if (!agreements || !agreements->IsArray()) {
    qm::Log::Error("下发的隐私json中，不存在字段agreements的值" +
                   qm::json::Write(qm::json::Value(*assetJObject)));
    return;
  }
  for (const auto& agreement : agreements->AsArray()) {
    // A null or a text in the list is no agreement: it would become a blank entry.
    if (!agreement.IsObject()) {
      qm::Log::Error(
          "An item of the agreement document's \"agreements\" is no object; it is skipped");
      continue;
    }
    // Text that does not parse as a boolean, as when the member is missing or misspelt, counts as
    // false, which puts the agreement among the entries that just open a page.
    const bool authorized =
        qm::text::ParseBool(MemberText(agreement.AsObject(), "isAuthorized")).value_or(false);
    (authorized ? isAuthorizedList : noAuthorizedList).push_back(agreement);
  }

  if (auto* entry = unitBtn.TryGet()) {
    // The item itself becomes the grant entry and enters entries_ before the copies do, which
    // keeps it first in Entries().
    entry->Owner().SetActive(true);
    if (auto* label = unitText.TryGet()) label->SetText(GrantLabel(isAuthorizedList));
    entries_.emplace_back(*entry);
    clicks_.push_back(entry->OnClick().AddListener(
        [] { PrivacyViewManager::Instance().ShowPopWindow(0, nullptr); }));
  }
  for (const auto& agreement : noAuthorizedList)
    AddReadingEntry(agreement);
}

// Copies the item as it stands after the grant entry was filled in, so the copy's label has to be
// replaced with this agreement's name. Without a live item there is nothing to copy and the
// agreement gets no entry.
void PrivacySumWindow::AddReadingEntry(const qm::json::Value& agreement) {
  auto* entry = unitBtn.TryGet();
  if (!entry) return;
  auto& copy = qm::engine::Instantiate(entry->Owner(), entry->Owner().Parent());
  copy.SetActive(true);
  // Sets the scale to one, whatever being placed under the list's parent made of it.
  copy.GetTransform().SetLocalScale({1, 1, 1});
  const auto name = agreement.IsObject() ? MemberText(agreement.AsObject(), "name") : "";
  const auto url = agreement.IsObject() ? MemberText(agreement.AsObject(), "url") : "";
  if (auto* label = copy.Find("Text")) {
    if (auto* text = label->GetComponent<qm::ui::Text>()) text->SetText(name);
  }
  if (auto* button = copy.GetComponent<qm::ui::Button>()) {
    entries_.emplace_back(*button);
    // The address is captured by value, because the local string is gone by the time the player
    // clicks.
    clicks_.push_back(button->OnClick().AddListener([url] { OpenAgreementPage(url, true); }));
  }
}

}  // namespace Quillmarsh::Privacy
