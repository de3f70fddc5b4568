#include "sdk_foundation/ui/paged_scroll_view.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/console.h"
#include "platform/engine/game_object.h"

namespace ZaraDuz::Util::ScrollView {

using Self = qm::engine::Handle<PagedScrollView>;

void PagedScrollView::SetItemCountFunc(ItemCountFunc func) {
  realItemCountFunc_ = func;
  if (!func) {
    ScrollView::SetItemCountFunc(nullptr);
    return;
  }
  ScrollView::SetItemCountFunc([self = Self(this), func = std::move(func)]() {
    const int pageSize = self ? self->pageSize_ : 0;
    return std::min(func(), pageSize);
  });
}

void PagedScrollView::SetUpdateFunc(UpdateFunc func) {
  if (!func) {
    ScrollView::SetUpdateFunc(nullptr);
    return;
  }
  ScrollView::SetUpdateFunc(
      [self = Self(this), func = std::move(func)](int index, RectTransform& item) {
        func(index + (self ? self->startOffset_ : 0), item);
      });
}

void PagedScrollView::SetItemSizeFunc(ItemSizeFunc func) {
  if (!func) {
    ScrollView::SetItemSizeFunc(nullptr);
    return;
  }
  ScrollView::SetItemSizeFunc([self = Self(this), func = std::move(func)](int index) {
    return func(index + (self ? self->startOffset_ : 0));
  });
}

void PagedScrollView::SetDefaultPageSize(int size) {
  pageSize_ = std::max(size, 0);
}

void PagedScrollView::OnCreated() {
  ScrollView::OnCreated();
  valueChanged_ = OnValueChanged().AddListener([self = Self(this)](Vector2 position) {
    if (auto* view = self.TryGet()) view->OnScrolled(position);
  });
}

void PagedScrollView::CopyFrom(const qm::engine::Component& source,
                               const qm::engine::CloneMap& map) {
  ScrollView::CopyFrom(source, map);
  pageSize_ = static_cast<const PagedScrollView&>(source).pageSize_;
}

int PagedScrollView::RealCount() const {
  if (!realItemCountFunc_) return 0;
  try {
    return std::max(realItemCountFunc_(), 0);
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "PagedScrollView item count");
    return 0;
  }
}

void PagedScrollView::OnLateUpdate() {
  ScrollView::OnLateUpdate();
  // Motion is measured from where the content rests at a frame's end, also after a frame that
  // reported none: the first one after the list shows only notes where the content is.
  if (auto* content = Content().TryGet()) lastContent_ = content->AnchoredPosition();
}

void PagedScrollView::OnScrolled(Vector2 position) {
  const bool vertical = (static_cast<int>(layoutType) & flagScrollDirection) != 0;
  lastPosition_ = position;
  // The direction is the content's own motion since the last report: a turn's shift and the
  // reload's new content size move the normalized position too, and are no motion. The content
  // moves up (vertical) or left (horizontal) towards the end.
  auto& content = ContentRect();
  const Vector2 at = content.AnchoredPosition();
  const float ahead = vertical ? at.y - lastContent_.y : lastContent_.x - at.x;
  lastContent_ = at;
  if (ahead == 0) return;
  // A glide that carried the view past the page in one frame takes more than one turn.
  for (int turn = 0; turn < kMaxTurnsPerReport && TurnPage(ahead > 0); ++turn) {
  }
  // The next report sees the finger's or the glide's motion only.
  lastContent_ = content.AnchoredPosition();
  lastPosition_ = NormalizedPosition();
}

bool PagedScrollView::ViewPastItems() {
  auto& content = ContentRect();
  const auto corners = ViewportRect().WorldCorners();
  const auto centre = content.InverseTransformPoint(
      {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0});
  const auto first = GetItemLocalRect(0);
  const bool vertical = (static_cast<int>(layoutType) & flagScrollDirection) != 0;
  // Items lie downwards (vertical) or to the right (horizontal) from the first one.
  return vertical ? centre.y < first.y : centre.x > first.x + first.width;
}

bool PagedScrollView::TurnPage(bool onwards) {
  const int count = DataCount();
  if (count <= 1) return false;
  const int half = pageSize_ / 2;
  const int first = CriticalItemIndex(CriticalItemType::UpToHide);
  const int last = CriticalItemIndex(CriticalItemType::DownToHide);
  const bool shown = first >= 0 && last >= first && last < count;
  int step = 0;
  if (!shown) {
    // The view shows nothing of the page: it lies past one of its ends, whichever way it moves.
    onwards = ViewPastItems();
    step = half;
  } else if (onwards) {
    // The page's end is in view. It moves on by half a page, or less where the view holds more
    // than half a page, so that no item in view leaves it: then only once its last item shows.
    if (CriticalItemIndex(CriticalItemType::DownToShow) < pageSize_ - 1) return false;
    step = std::min(half, first);
    if (step < half && last < count - 1) return false;
  } else {
    // The page's start is in view.
    if (CriticalItemIndex(CriticalItemType::UpToShow) >= 1) return false;
    step = std::min(half, count - 1 - last);
    if (step < half && first > 0) return false;
  }
  const int newOffset =
      std::clamp(startOffset_ + (onwards ? step : -step), 0, std::max(RealCount() - pageSize_, 0));
  if (newOffset == startOffset_) return false;
  const int oldOffset = startOffset_;
  // A data item on both pages, near the end the page moves from.
  const int moved = std::abs(newOffset - oldOffset);
  const int anchor =
      onwards ? std::clamp(pageSize_ - 2, moved, count - 1) : std::clamp(1, 0, count - 1 - moved);
  const Vector2 velocity = Velocity();
  auto& content = ContentRect();
  const auto corner = [&content, this](int index) {
    const auto rect = GetItemLocalRect(index);
    return content.TransformPoint({rect.x, rect.y, 0});
  };
  const auto anchorWorld = corner(anchor);
  startOffset_ = newOffset;
  // Where the anchored data item lies on the new page: the new page's items may differ in size.
  MarkItemRectsDirty();
  const auto movedWorld = corner(anchor + oldOffset - newOffset);
  // Pull it back under the user's eyes, along the scroll axis only.
  const auto* parent = content.Owner().Parent();
  const auto& space = parent ? parent->GetTransform() : content;
  const auto shift =
      space.InverseTransformPoint(movedWorld) - space.InverseTransformPoint(anchorWorld);
  const bool vertical = (static_cast<int>(layoutType) & flagScrollDirection) != 0;
  // Not the finger's motion: the drag goes on from here and keeps its velocity.
  ShiftContent(vertical ? Vector2{0, -shift.y} : Vector2{-shift.x, 0});
  UpdateData(true);
  SetVelocity(velocity);
  return true;
}

void PagedScrollView::InternalScrollTo(int index) {
  if (!realItemCountFunc_) return;
  const int real = RealCount();
  if (real <= 0) return;
  index = std::clamp(index, 0, real - 1);
  const int pageCount = std::min(real, pageSize_);
  startOffset_ = std::clamp(index - pageSize_ / 2, 0, std::max(real - pageCount, 0));
  UpdateData(true);
  ScrollView::InternalScrollTo(index - startOffset_);
}

void PagedScrollView::CheckDataCountChange() {
  ScrollView::CheckDataCountChange();
  const int real = RealCount();
  if (real < realDataCount_)
    startOffset_ = std::clamp(startOffset_, 0, std::max(real - pageSize_, 0));
  realDataCount_ = real;
}

}  // namespace ZaraDuz::Util::ScrollView
