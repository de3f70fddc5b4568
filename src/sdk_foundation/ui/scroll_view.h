#pragma once

// A scroll list that keeps engine objects only for the items in view and reuses them. The caller
// gives a count, an optional per-index size and a function that fills an item; items come from a
// pool of copies of `itemTemplate` unless the caller supplies its own source and sink. Items lie in
// the content's local space from its top-left corner: x grows to the right, y upwards (items sit at
// negative y). Four arrangements: a column, a row, columns that fill the view's height, rows that
// fill its width.
//
// Scrolling by content position moves four critical indices (first and last visible, the ones
// just outside) one item at a time; a full pass scans every index. Updates asked for outside a
// frame's end wait for it, so several changes in a frame cost one pass. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "sdk_foundation/ui/item_pool.h"

namespace ZaraDuz::Util::ScrollView {

using qm::engine::Vector2;
using qm::ui::LocalRect;
using qm::ui::RectTransform;
using Item = qm::engine::Handle<RectTransform>;

enum class ItemLayoutType : std::int32_t {
  Vertical = 1,
  Horizontal = 2,
  VerticalThenHorizontal = 4,
  HorizontalThenVertical = 5,
};

enum class CriticalItemType : std::uint8_t {
  UpToHide = 0,
  DownToHide = 1,
  UpToShow = 2,
  DownToShow = 3,
};

struct ScrollItemWithRect {
  Item item;
  LocalRect rect;
  bool rectDirty = true;
};

class ScrollView : public qm::ui::ScrollRect {
 public:
  using UpdateFunc = std::function<void(int index, RectTransform& item)>;
  using ItemSizeFunc = std::function<Vector2(int index)>;
  using ItemCountFunc = std::function<int()>;
  using ItemGetFunc = std::function<RectTransform*(int index)>;
  using ItemRecycleFunc = std::function<void(RectTransform& item)>;

  static constexpr std::int32_t flagScrollDirection = 1;

  // Set in the template.
  Vector2 defaultItemSize{100, 100};
  Item itemTemplate;
  ItemLayoutType layoutType = ItemLayoutType::Vertical;
  std::int32_t poolSize = 10;

  virtual void SetDefaultPoolSize(int size) { poolSize = size; }
  virtual void SetUpdateFunc(UpdateFunc func) { updateFunc_ = std::move(func); }
  virtual void SetItemSizeFunc(ItemSizeFunc func) { itemSizeFunc_ = std::move(func); }
  virtual void SetItemCountFunc(ItemCountFunc func) { itemCountFunc_ = std::move(func); }
  // Both or neither: one without the other clears both.
  void SetItemGetAndRecycleFunc(ItemGetFunc getFunc, ItemRecycleFunc recycleFunc);
  void ResetAllDelegates();

  // Every rectangle recomputed and every shown item refilled; now or at the frame's end.
  void UpdateData(bool immediately = true);
  // After items were appended or removed: rectangles of indices that still exist stay.
  void UpdateDataIncrementally(bool immediately = true);
  void ScrollTo(int index) { InternalScrollTo(index); }
  // The rectangle of a data index; an empty one at (0, 0) outside 0 .. count - 1.
  LocalRect GetItemLocalRect(int index);

  // State, for callers and tests.
  int DataCount() const { return dataCount_; }
  int CriticalItemIndex(CriticalItemType type) const {
    return criticalItemIndex_[static_cast<std::size_t>(type)];
  }
  const std::vector<ScrollItemWithRect>& ManagedItems() const { return managedItems_; }
  // The item shown for a data index, or null.
  RectTransform* ShownItem(int index) const;
  int ShownItemCount() const;
  const ItemPool<Item>* Pool() const { return itemPool_.get(); }
  bool UpdatePending() const { return (willUpdateData_ & 1) != 0; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnQuit() override { applicationIsQuitting_ = true; }
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override;

 protected:
  virtual void InternalScrollTo(int index);
  virtual void CheckDataCountChange();
  void SetContentAnchoredPosition(Vector2 position) override;
  void SetNormalizedPosition(float value, int axis) override;
  using qm::ui::ScrollRect::SetNormalizedPosition;

  // The pass itself, whatever was asked.
  void InternalUpdateData();
  void ResetCriticalItems();
  void EnsureItemRect(int index);
  // Every rectangle is computed again, lazily, from the sizes the size function gives now.
  void MarkItemRectsDirty();
  RectTransform& ContentRect() const;
  RectTransform& ViewportRect() const;
  int CountFromCaller() const;

  ItemCountFunc itemCountFunc_;
  std::array<int, 4> criticalItemIndex_{0, 0, 0, 0};
  std::int32_t willUpdateData_ = 0;
  int dataCount_ = 0;

 private:
  void InitScrollView();
  void InitPool();
  void UpdateRefRect();
  void UpdateCriticalItems();
  bool HideStep(CriticalItemType type);
  bool ShowStep(CriticalItemType type);
  Vector2 GetItemSize(int index) const;
  bool ShouldItemSeenAtIndex(int index);
  void SetDataForItemAtIndex(RectTransform& item, int index);
  void PlaceItem(RectTransform& item, int index);
  void ShowNewItemAt(int index);
  Item GetNewItem(int index);
  void RecycleOldItem(const Item& item);
  void ScheduleEndOfFrameUpdate();
  void Advance(Vector2& pos, Vector2 size) const;
  void SetContentSize(Vector2 pos, Vector2 size);

  UpdateFunc updateFunc_;
  ItemSizeFunc itemSizeFunc_;
  ItemGetFunc itemGetFunc_;
  ItemRecycleFunc itemRecycleFunc_;
  std::vector<ScrollItemWithRect> managedItems_;
  LocalRect refRect_;
  std::unique_ptr<ItemPool<Item>> itemPool_;
  qm::engine::Handle<qm::engine::GameObject> poolObject_;
  bool initialized_ = false;
  bool endOfFrameScheduled_ = false;
  bool applicationIsQuitting_ = false;
};

}  // namespace ZaraDuz::Util::ScrollView
