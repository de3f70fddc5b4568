/*
 * Turns the caller's count and sizes into rectangles and keeps live items matched to the
 * rectangles that overlap the view. A change request sets bits in willUpdateData_ and leads, at
 * once or at the frame's end, to InternalUpdateData, which sets up the content, reconciles the
 * entries with the count and then scans them. Between passes, scrolling arrives through the two
 * position overrides: one steps the critical indices, the other scans again. Both routes share
 * managedItems_, whose rectangles are computed lazily from the nearest clean one before them.
 * Exceptions from the caller's functions are logged here and go no further.
 */
#include "sdk_foundation/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/base/console.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/templates.h"
#include "platform/ui/canvas.h"

namespace ZaraDuz::Util::ScrollView {

using qm::engine::GameObject;

namespace {

// Rectangles that merely touch do not overlap, since both extents must be above zero: an item
// spanning y -200 to -100 is outside a view spanning -500 to -200. An item of zero width or height
// is therefore never shown.
bool Overlaps(const LocalRect& a, const LocalRect& b) {
  const float width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return width > 0 && height > 0;
}

}  // namespace

// With both functions empty, GetNewItem and RecycleOldItem fall back to the pool.
void ScrollView::SetItemGetAndRecycleFunc(ItemGetFunc getFunc, ItemRecycleFunc recycleFunc) {
  if (getFunc && recycleFunc) {
    itemGetFunc_ = std::move(getFunc);
    itemRecycleFunc_ = std::move(recycleFunc);
  } else {
    itemGetFunc_ = nullptr;
    itemRecycleFunc_ = nullptr;
  }
}

void ScrollView::ResetAllDelegates() {
  SetUpdateFunc(nullptr);
  SetItemSizeFunc(nullptr);
  SetItemCountFunc(nullptr);
  itemGetFunc_ = nullptr;
  itemRecycleFunc_ = nullptr;
}

// In willUpdateData_ the value 1 means a pass is due and 2 that the pass must treat all rectangles
// as dirty, so 3 asks for both. On an inactive list either mode just leaves the bits set, and
// OnEnabled schedules the pass.
void ScrollView::UpdateData(bool immediately) {
  if (immediately) {
    willUpdateData_ |= 3;
    InternalUpdateData();
    return;
  }
  // Tested before the bit is set, so a request that finds one pending joins it instead of
  // scheduling another.
  if ((willUpdateData_ & 1) == 0 && IsActiveAndEnabled()) ScheduleEndOfFrameUpdate();
  willUpdateData_ |= 3;
}

// Leaves the 2 bit as it finds it, so a full update already waiting stays full.
void ScrollView::UpdateDataIncrementally(bool immediately) {
  if (immediately) {
    willUpdateData_ |= 1;
    InternalUpdateData();
    return;
  }
  if ((willUpdateData_ & 1) == 0) ScheduleEndOfFrameUpdate();
  willUpdateData_ |= 1;
}

void ScrollView::ScheduleEndOfFrameUpdate() {
  if (endOfFrameScheduled_ || !IsActiveAndEnabled()) return;
  endOfFrameScheduled_ = true;
  // The lambda captures nothing and takes the handle as a parameter: a coroutine's frame keeps its
  // parameters, but not the closure object, which is gone once this statement ends. The handle
  // also lets the routine notice that the list has been destroyed while it waited.
  StartRoutine(
      [](qm::engine::Handle<ScrollView> view) -> qm::engine::Routine {
        co_await qm::engine::EndOfFrame{};
        if (auto* list = view.TryGet()) {
          list->endOfFrameScheduled_ = false;
          // An immediate update in the meantime has cleared the bit, and then nothing is left to
          // do.
          if (list->willUpdateData_ & 1) list->InternalUpdateData();
        }
      }(qm::engine::Handle<ScrollView>(this)),
      "ScrollView.Update");
}

void ScrollView::OnEnabled() {
  ScrollRect::OnEnabled();
  if (willUpdateData_ & 1) ScheduleEndOfFrameUpdate();
}

void ScrollView::OnDisabled() {
  ScrollRect::OnDisabled();
  // Routines end with the deactivation; a pending update waits for the next enabling.
  endOfFrameScheduled_ = false;
  // Makes the next pass run InitScrollView again, which puts the content back at its start and
  // measures the view anew. The pool survives, because InitPool returns early when there is one.
  initialized_ = false;
}

void ScrollView::OnDestroyed() {
  if (itemPool_) {
    itemPool_->Purge();
    itemPool_.reset();
  }
}

void ScrollView::CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) {
  ScrollRect::CopyFrom(source, map);
  // The cast is unchecked, so the source must be a ScrollView or derive from it. The caller's
  // functions, the entries and the pool are not taken over here.
  const auto& other = static_cast<const ScrollView&>(source);
  defaultItemSize = other.defaultItemSize;
  layoutType = other.layoutType;
  poolSize = other.poolSize;
  if (!itemTemplate) itemTemplate = other.itemTemplate;
}

// The order matters. The count check reads the 2 bit, so the bits are cleared last, and the scan
// needs both the view rectangle from the setup and the new dataCount_. While the 1 bit is set, the
// position overrides leave the items alone.
void ScrollView::InternalUpdateData() {
  if (!IsActiveAndEnabled()) {
    willUpdateData_ |= 3;
    return;
  }
  if (!initialized_) InitScrollView();
  CheckDataCountChange();
  ResetCriticalItems();
  willUpdateData_ = 0;
}

RectTransform& ScrollView::ContentRect() const {
  auto* content = Content().TryGet();
  if (!content) throw qm::MissingObjectError("ScrollView '" + Name() + "' has no content");
  return *content;
}

RectTransform& ScrollView::ViewportRect() const {
  if (auto* viewport = Viewport().TryGet()) return *viewport;
  return *qm::ui::RectOf(Owner());
}

void ScrollView::InitScrollView() {
  initialized_ = true;
  // The lowest bit of the layout value gives the scroll axis: Vertical (1) and
  // HorizontalThenVertical (5) have it and scroll vertically, while Horizontal (2) and
  // VerticalThenHorizontal (4) scroll sideways.
  const bool vertical = (static_cast<int>(layoutType) & flagScrollDirection) != 0;
  SetVertical(vertical);
  SetHorizontal(!vertical);
  auto& content = ContentRect();
  content.SetPivot({0, 1});
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({0, 1});
  content.SetAnchoredPosition({0, 0});
  InitPool();
  // Comes after the content is put at position zero, because ShouldItemSeenAtIndex subtracts the
  // content's later position from the rectangle measured here.
  UpdateRefRect();
}

void ScrollView::InitPool() {
  if (itemPool_) return;
  auto& pool = GameObject::Create("POOL", &Owner());
  // Items parked under this object are inactive through their parent, so they need no switching of
  // their own.
  pool.SetActive(false);
  poolObject_ = pool;
  // The pool's functions hold handles rather than pointers and check them at each call, since the
  // list or the pool object may be gone by then.
  const qm::engine::Handle<GameObject> poolHandle(pool);
  const qm::engine::Handle<ScrollView> self(this);
  itemPool_ = std::make_unique<ItemPool<Item>>(
      poolSize,
      [poolHandle](Item& item) {
        if (auto* rect = item.TryGet(); rect && poolHandle)
          rect->Owner().SetParent(&poolHandle.Get(), false);
      },
      [poolHandle, self]() -> Item {
        auto* list = self.TryGet();
        // An empty item tells ShowNewItemAt that nothing can be shown, so a list without a
        // template stays blank instead of failing.
        if (!list || !list->itemTemplate || !poolHandle) return {};
        auto& made = qm::engine::Instantiate(list->itemTemplate->Owner(), &poolHandle.Get());
        auto* rect = qm::ui::RectOf(made);
        if (!rect) return {};
        rect->SetAnchorMin({0, 1});
        rect->SetAnchorMax({0, 1});
        rect->SetPivot({0, 0});
        made.SetActive(true);
        return Item(rect);
      },
      [self](Item& item) {
        auto* list = self.TryGet();
        if (list && list->applicationIsQuitting_) return;
        // Items under a list that is being destroyed go with it.
        if (auto* rect = item.TryGet(); rect && !rect->Owner().IsDoomed()) {
          rect->Owner().SetParent(nullptr, false);
          rect->Owner().Destroy();
        }
      });
}

// Stores the view's rectangle in the content's local space, from the bottom-left and top-right
// corners. Canvases are brought up to date first so that the corners are current, except during a
// rebuild.
void ScrollView::UpdateRefRect() {
  if (!qm::ui::Canvas::IsRebuilding()) qm::ui::Canvas::ForceUpdateCanvases();
  const auto corners = ViewportRect().WorldCorners();
  auto& content = ContentRect();
  const auto bottomLeft = content.InverseTransformPoint(corners[0]);
  const auto topRight = content.InverseTransformPoint(corners[2]);
  refRect_ = {bottomLeft.x, bottomLeft.y, topRight.x - bottomLeft.x, topRight.y - bottomLeft.y};
}

// A missing function, a negative count and an exception all count as zero items.
int ScrollView::CountFromCaller() const {
  if (!itemCountFunc_) return 0;
  try {
    return std::max(itemCountFunc_(), 0);
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "ScrollView item count");
    return 0;
  }
}

// managedItems_ grows but does not shrink, so oldCount is the largest count so far and not the
// previous one. Going from 10 to 6 leaves ten entries: 6 to 9 lose their items and turn dirty, and
// dataCount_ becomes 6. Indices must therefore be checked against dataCount_, not the vector's
// size.
void ScrollView::CheckDataCountChange() {
  const int newCount = CountFromCaller();
  const int oldCount = static_cast<int>(managedItems_.size());
  const bool all = (willUpdateData_ & 2) != 0;
  if (newCount == oldCount) {
    if (all) {
      for (auto& entry : managedItems_)
        entry.rectDirty = true;
    }
  } else if (newCount > oldCount) {
    if (all) {
      for (auto& entry : managedItems_)
        entry.rectDirty = true;
    }
    managedItems_.resize(static_cast<std::size_t>(newCount));
  } else {
    for (int i = 0; i < oldCount; ++i) {
      auto& entry = managedItems_[static_cast<std::size_t>(i)];
      if (i < newCount) {
        // The new last entry is made dirty even in an incremental update, because EnsureItemRect
        // sets the content size only when it computes something. Without this the content would
        // keep the length of the longer list.
        if (all || i == newCount - 1) entry.rectDirty = true;
      } else {
        entry.rectDirty = true;
        if (entry.item) {
          RecycleOldItem(entry.item);
          entry.item.Reset();
        }
      }
    }
  }
  dataCount_ = newCount;
}

Vector2 ScrollView::GetItemSize(int index) const {
  if (!itemSizeFunc_) return defaultItemSize;
  try {
    return itemSizeFunc_(index);
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "ScrollView item size");
    return defaultItemSize;
  }
}

// Moves pos, the top-left corner of an item, to the corner of the next. The wrapping layouts
// assume that the next item is as large as this one: in a view 250 high, items of 100 take y 0 and
// -100, and a third would reach -300, so it starts a new column at y 0.
void ScrollView::Advance(Vector2& pos, Vector2 size) const {
  switch (layoutType) {
    case ItemLayoutType::Vertical:
      pos.y -= size.y;
      break;
    case ItemLayoutType::Horizontal:
      pos.x += size.x;
      break;
    case ItemLayoutType::VerticalThenHorizontal:
      pos.y -= size.y;
      if (pos.y - size.y < -ViewportRect().Height()) {
        pos.y = 0;
        pos.x += size.x;
      }
      break;
    case ItemLayoutType::HorizontalThenVertical:
      pos.x += size.x;
      if (pos.x + size.x > ViewportRect().Width()) {
        pos.x = 0;
        pos.y -= size.y;
      }
      break;
  }
}

void ScrollView::SetContentSize(Vector2 pos, Vector2 size) {
  float width = std::fabs(pos.x);
  float height = std::fabs(pos.y);
  if (layoutType == ItemLayoutType::HorizontalThenVertical) {
    width = ViewportRect().Width();
    // A nonzero x means the last row has been started but not filled, so its height is still to be
    // added. With rows 250 wide and items of 100, three items end at (100, -100) and four at (0,
    // -200); both give a height of 200.
    height = pos.x != 0 ? std::fabs(pos.y) + size.y : std::fabs(pos.y);
  } else if (layoutType == ItemLayoutType::VerticalThenHorizontal) {
    width = std::fabs(pos.x) + size.x;
    height = ViewportRect().Height();
  }
  ContentRect().SetSizeDelta({width, height});
}

// Computes the missing rectangles up to index, each from the one before. For a column of 100 by
// 100 items, entry 0 is {0, -100, 100, 100}, entry 1 is {0, -200, 100, 100}, and the content
// becomes 200 high.
void ScrollView::EnsureItemRect(int index) {
  if (index < 0 || index >= static_cast<int>(managedItems_.size())) return;
  if (!managedItems_[static_cast<std::size_t>(index)].rectDirty) return;
  auto& first = managedItems_.front();
  if (first.rectDirty) {
    const Vector2 size = GetItemSize(0);
    first.rect = {0, -size.y, size.x, size.y};
    first.rectDirty = false;
  }
  // Entry 0 is clean by now, so the walk back ends at a clean rectangle at the latest there.
  int j = index;
  while (j > 0 && managedItems_[static_cast<std::size_t>(j)].rectDirty)
    --j;
  const auto& clean = managedItems_[static_cast<std::size_t>(j)].rect;
  Vector2 pos{clean.x, clean.y + clean.height};
  Vector2 size{clean.width, clean.height};
  Advance(pos, size);
  for (int k = j + 1; k <= index; ++k) {
    size = GetItemSize(k);
    auto& entry = managedItems_[static_cast<std::size_t>(k)];
    entry.rect = {pos.x, pos.y - size.y, size.x, size.y};
    entry.rectDirty = false;
    Advance(pos, size);
  }
  // The content ends after the index just computed, so it reaches its full length when the last
  // index has been handled, as in the ascending scan of ResetCriticalItems.
  SetContentSize(pos, size);
}

void ScrollView::MarkItemRectsDirty() {
  for (auto& entry : managedItems_)
    entry.rectDirty = true;
}

LocalRect ScrollView::GetItemLocalRect(int index) {
  if (index < 0 || index >= dataCount_) return {};
  EnsureItemRect(index);
  return managedItems_[static_cast<std::size_t>(index)].rect;
}

bool ScrollView::ShouldItemSeenAtIndex(int index) {
  if (index < 0 || index >= dataCount_) return false;
  EnsureItemRect(index);
  // Scrolling moves the content, not the view, so the view shifts the opposite way in content
  // space. With a view 300 high starting at the content's corner and a position of y 250, it spans
  // -550 to -250: item 2 of 100 each (-300 to -200) is seen, item 1 (-200 to -100) is not.
  const Vector2 offset = ContentRect().AnchoredPosition();
  const LocalRect view{refRect_.x - offset.x, refRect_.y - offset.y, refRect_.width,
                       refRect_.height};
  return Overlaps(managedItems_[static_cast<std::size_t>(index)].rect, view);
}

// The item is placed even when the caller's function throws, and placed after it, so the list's
// position and size win over what the function set.
void ScrollView::SetDataForItemAtIndex(RectTransform& item, int index) {
  if (updateFunc_) {
    try {
      updateFunc_(index, item);
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "ScrollView update");
    }
  }
  PlaceItem(item, index);
}

void ScrollView::PlaceItem(RectTransform& item, int index) {
  EnsureItemRect(index);
  const auto& rect = managedItems_[static_cast<std::size_t>(index)].rect;
  // Anchored and pivoted at the content's top-left corner, so the anchored position is the
  // local position of the rectangle's bottom-left corner.
  item.SetAnchoredPosition({rect.x, rect.y});
  item.SetSizeDelta({rect.width, rect.height});
}

Item ScrollView::GetNewItem(int index) {
  if (itemGetFunc_) {
    RectTransform* made = nullptr;
    try {
      made = itemGetFunc_(index);
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "ScrollView item source");
    }
    if (!made) return {};
    made->SetAnchorMin({0, 1});
    made->SetAnchorMax({0, 1});
    made->SetPivot({0, 0});
    return Item(made);
  }
  if (!itemPool_) InitPool();
  return itemPool_->Get();
}

// The sink set at this moment decides where the item goes, not the source it came from.
void ScrollView::RecycleOldItem(const Item& item) {
  if (itemRecycleFunc_) {
    if (auto* rect = item.TryGet()) {
      try {
        itemRecycleFunc_(*rect);
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "ScrollView item sink");
      }
    }
    return;
  }
  if (itemPool_) itemPool_->Recycle(item);
}

// The caller fills the item before it is moved under the content. If no item can be had, the entry
// stays empty, which HideStep and ShowStep treat as a hole.
void ScrollView::ShowNewItemAt(int index) {
  Item item = GetNewItem(index);
  auto* rect = item.TryGet();
  if (!rect) return;
  SetDataForItemAtIndex(*rect, index);
  rect->Owner().SetParent(&ContentRect().Owner(), false);
  // The placement is relative to the parent's corner, which is the content's only now.
  PlaceItem(*rect, index);
  managedItems_[static_cast<std::size_t>(index)].item = item;
}

// Besides hiding and showing, this calls the update function again for items that stay visible.
// With 20 items of which 3 to 6 are visible, the critical indices become 3, 6, 2 and 7; if none is
// visible, the first two are -1.
void ScrollView::ResetCriticalItems() {
  int first = -1;
  int last = -1;
  for (int i = 0; i < dataCount_; ++i) {
    const bool visible = ShouldItemSeenAtIndex(i);
    auto& entry = managedItems_[static_cast<std::size_t>(i)];
    // An item destroyed elsewhere is forgotten here, so that the same pass can put another in its
    // place.
    if (entry.item && !entry.item.IsAlive()) entry.item.Reset();
    if (entry.item) {
      if (visible) {
        SetDataForItemAtIndex(entry.item.Get(), i);
      } else {
        RecycleOldItem(entry.item);
        entry.item.Reset();
      }
    } else if (visible) {
      ShowNewItemAt(i);
    }
    if (visible) {
      if (first < 0) first = i;
      last = i;
    }
  }
  criticalItemIndex_[0] = first;
  criticalItemIndex_[1] = last;
  criticalItemIndex_[2] = std::max(first - 1, 0);
  criticalItemIndex_[3] = std::min(last + 1, dataCount_ - 1);
}

RectTransform* ScrollView::ShownItem(int index) const {
  if (index < 0 || index >= static_cast<int>(managedItems_.size())) return nullptr;
  return managedItems_[static_cast<std::size_t>(index)].item.TryGet();
}

int ScrollView::ShownItemCount() const {
  return static_cast<int>(std::count_if(managedItems_.begin(), managedItems_.end(),
                                        [](const auto& entry) { return entry.item.IsAlive(); }));
}

// Returns true if the caller should try another step. With 3 to 6 shown and item 3 scrolled out, 3
// is recycled, UpToHide moves to 4 and UpToShow to 3, ready for scrolling back.
bool ScrollView::HideStep(CriticalItemType type) {
  auto& index = criticalItemIndex_[static_cast<std::size_t>(type)];
  const int i = index;
  if (i < 0 || i >= dataCount_) return false;
  auto& entry = managedItems_[static_cast<std::size_t>(i)];
  if (ShouldItemSeenAtIndex(i)) return false;
  // A hole left by a caller source that gave no item is passed over like a hidden item, as long
  // as that moves the index.
  const bool hole = !entry.item;
  if (!hole) {
    RecycleOldItem(entry.item);
    entry.item.Reset();
  }
  auto& upToShow = criticalItemIndex_[2];
  auto& downToShow = criticalItemIndex_[3];
  const auto before = criticalItemIndex_;
  if (type == CriticalItemType::UpToHide) {
    upToShow = std::max(i, upToShow);
    ++index;
  } else {
    downToShow = std::min(i, downToShow);
    --index;
  }
  index = std::clamp(index, 0, std::max(dataCount_ - 1, 0));
  // The two ends have crossed, so the shown range has left the view altogether, as after a long
  // jump. Stepping cannot find the new range, and a full scan sets all four indices.
  if (criticalItemIndex_[0] > criticalItemIndex_[1]) {
    ResetCriticalItems();
    return false;
  }
  return !hole || criticalItemIndex_ != before;
}

// The mirror of HideStep: when item 7 comes into view below 3 to 6, it is shown, DownToHide
// becomes 7 and DownToShow 8.
bool ScrollView::ShowStep(CriticalItemType type) {
  auto& index = criticalItemIndex_[static_cast<std::size_t>(type)];
  const int i = index;
  if (i < 0 || i >= dataCount_) return false;
  auto& entry = managedItems_[static_cast<std::size_t>(i)];
  if (entry.item || !ShouldItemSeenAtIndex(i)) return false;
  ShowNewItemAt(i);
  // A caller source that gives no item leaves a hole; trying again would not fill it.
  if (!entry.item) return false;
  auto& upToHide = criticalItemIndex_[0];
  auto& downToHide = criticalItemIndex_[1];
  if (type == CriticalItemType::UpToShow) {
    upToHide = std::min(i, upToHide);
    --index;
  } else {
    downToHide = std::max(i, downToHide);
    ++index;
  }
  index = std::clamp(index, 0, std::max(dataCount_ - 1, 0));
  if (criticalItemIndex_[2] >= criticalItemIndex_[3]) {
    ResetCriticalItems();
    return false;
  }
  return true;
}

// The short-circuit runs at most one successful step per turn and tries hiding first, so items
// leaving the view are handed back before new ones are fetched.
void ScrollView::UpdateCriticalItems() {
  bool changed = true;
  while (changed) {
    changed = HideStep(CriticalItemType::UpToHide) || HideStep(CriticalItemType::DownToHide) ||
              ShowStep(CriticalItemType::UpToShow) || ShowStep(CriticalItemType::DownToShow);
  }
}

void ScrollView::SetContentAnchoredPosition(Vector2 position) {
  ScrollRect::SetContentAnchoredPosition(position);
  // With an update pending, the rectangles may be out of date, and the coming pass will place the
  // items anyway.
  if ((willUpdateData_ & 1) == 0 && initialized_) UpdateCriticalItems();
}

void ScrollView::SetNormalizedPosition(float value, int axis) {
  ScrollRect::SetNormalizedPosition(value, axis);
  // A normalized position can jump any distance, so all indices are scanned instead of stepped.
  if ((willUpdateData_ & 1) == 0 && initialized_) ResetCriticalItems();
}

void ScrollView::InternalScrollTo(int index) {
  if (dataCount_ == 0) return;
  // Negative indices count from the end: with 20 items, -1 means 19, and -30 stops at 0.
  if (index < 0) index = std::max(dataCount_ + index, 0);
  index = std::min(index, dataCount_ - 1);
  EnsureItemRect(index);
  const auto& rect = managedItems_[static_cast<std::size_t>(index)].rect;
  const auto& content = ContentRect();
  const auto& viewport = ViewportRect();
  const bool vertical = (static_cast<int>(layoutType) & flagScrollDirection) != 0;
  const float hidden =
      vertical ? content.Height() - viewport.Height() : content.Width() - viewport.Width();
  // Content that fits the view has one position: its start.
  float value = vertical ? 1.0f : 0.0f;
  if (hidden > 0) {
    // Vertically 1 is the top and 0 the bottom. With content 1000 high in a view of 300, 700 is
    // hidden: item 2 of 100 each has its top at -200 and gives about 0.71, while item 9 gives
    // -0.29, which the clamp turns into 0, the end of the list.
    value = vertical ? (rect.y + rect.height) / hidden + 1 : rect.x / hidden;
  }
  value = std::clamp(value, 0.0f, 1.0f);
  SetNormalizedPosition(value, vertical ? 1 : 0);
}

}  // namespace ZaraDuz::Util::ScrollView
