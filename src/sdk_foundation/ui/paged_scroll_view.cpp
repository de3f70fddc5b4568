#include "sdk_foundation/ui/paged_scroll_view.h"

#include <algorithm>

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

void PagedScrollView::OnScrolled(Vector2 position) {
  const bool vertical = (static_cast<int>(layoutType) & flagScrollDirection) != 0;
  // The direction is the content's own motion since the last report: a turn's shift and the
  // reload's new content size move the normalized position too, and are no motion. The content
  // moves up (vertical) or left (horizontal) towards the end: d < 0 always means "towards the
  // end".
  auto& moved = ContentRect();
  const Vector2 at = moved.AnchoredPosition();
  const float d = vertical ? -(at.y - lastContent_.y) : at.x - lastContent_.x;
  lastContent_ = at;
  lastPosition_ = position;
  const int half = pageSize_ / 2;
  int newOffset = startOffset_;
  int anchor = 0;
  if (d > 0 && CriticalItemIndex(CriticalItemType::UpToShow) < 1) {
    newOffset = startOffset_ - half;
    anchor = 1;
  } else if (d < 0 && CriticalItemIndex(CriticalItemType::DownToShow) >= pageSize_ - 1) {
    newOffset = startOffset_ + half;
    anchor = pageSize_ - 2;
  } else {
    return;
  }
  newOffset = std::clamp(newOffset, 0, std::max(RealCount() - pageSize_, 0));
  if (newOffset == startOffset_) return;
  const int oldOffset = startOffset_;
  const Vector2 velocity = Velocity();
  auto& content = ContentRect();
  const auto anchorRect = GetItemLocalRect(anchor);
  const auto anchorWorld = content.TransformPoint({anchorRect.x, anchorRect.y, 0});
  EnsureItemRect(0);
  EnsureItemRect(pageSize_ - 1);
  const auto movedRect = GetItemLocalRect(anchor + oldOffset - newOffset);
  const auto movedWorld = content.TransformPoint({movedRect.x, movedRect.y, 0});
  startOffset_ = newOffset;
  // After the reload the anchored data item sits where `movedRect` is: pull it back under the
  // user's eyes.
  const auto* parent = content.Owner().Parent();
  const auto& space = parent ? parent->GetTransform() : content;
  const auto shift =
      space.InverseTransformPoint(movedWorld) - space.InverseTransformPoint(anchorWorld);
  // Not the finger's motion: the drag goes on from here and keeps its velocity.
  ShiftContent({-shift.x, -shift.y});
  UpdateData(true);
  SetVelocity(velocity);
  // Motion is counted from the moved content: the next report sees the finger's or the glide's
  // motion only.
  lastContent_ = content.AnchoredPosition();
  lastPosition_ = NormalizedPosition();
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
