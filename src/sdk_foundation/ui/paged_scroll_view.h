#pragma once

// A scroll list over very long data: it manages at most `pageSize` entries, a window of the data
// starting at `startOffset`, and moves the window by half a page when the user scrolls to its
// start or end, keeping the item under the user's eyes where it was, the scroll velocity, and a
// running drag. A view that holds more than half a page moves it less, so that no item in view
// leaves the page; a glide that runs past the page in one frame turns it as often as it takes.
// Callers give the real count and functions by data index, as for `ScrollView`. Main thread only.

#include "platform/base/event.h"
#include "sdk_foundation/ui/scroll_view.h"

namespace ZaraDuz::Util::ScrollView {

class PagedScrollView : public ScrollView {
 public:
  static constexpr int kDefaultPageSize = 50;

  void SetItemCountFunc(ItemCountFunc func) override;
  void SetUpdateFunc(UpdateFunc func) override;
  void SetItemSizeFunc(ItemSizeFunc func) override;
  // A negative size counts as 0: an empty list.
  void SetDefaultPageSize(int size);

  int PageSize() const { return pageSize_; }
  int StartOffset() const { return startOffset_; }
  int RealDataCount() const { return realDataCount_; }

  void OnCreated() override;
  void OnLateUpdate() override;
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override;

 protected:
  void InternalScrollTo(int index) override;
  void CheckDataCountChange() override;

 private:
  void OnScrolled(Vector2 position);
  // One turn towards the end (`onwards`) or the start, when the view calls for it; false when
  // the page stays.
  bool TurnPage(bool onwards);
  // With no item in view: whether the view lies past the page's last item (else before its first).
  bool ViewPastItems();
  int RealCount() const;

  // Turns in one frame at most; a glide faster than that goes on turning in the next frames.
  static constexpr int kMaxTurnsPerReport = 64;

  int pageSize_ = kDefaultPageSize;
  int startOffset_ = 0;
  ItemCountFunc realItemCountFunc_;
  Vector2 lastPosition_{0, 1};
  // The content's anchored position at the last report or frame's end, from which motion is
  // measured.
  Vector2 lastContent_{0, 0};
  int realDataCount_ = 0;
  qm::Subscription valueChanged_;
};

}  // namespace ZaraDuz::Util::ScrollView
