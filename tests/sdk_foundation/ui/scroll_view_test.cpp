#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/ui/canvas.h"
#include "sdk_ui_fixture.h"

namespace ZaraDuz::testing {
namespace {

using qm::ui::LocalRect;
using Util::ScrollView::CriticalItemType;
using Util::ScrollView::PagedScrollView;
using Util::ScrollView::ScrollView;

// Lists that expose the protected content setter, as a drag uses it.
template <class List>
struct Probe : List {
  using List::SetContentAnchoredPosition;
};
using ScrollViewProbe = Probe<ScrollView>;
using PagedScrollViewProbe = Probe<PagedScrollView>;

// A paged list that counts its full passes: every page turn reloads the page once.
struct CountingPagedScrollView : PagedScrollView {
  int passes = 0;
  void CheckDataCountChange() override {
    ++passes;
    PagedScrollView::CheckDataCountChange();
  }
};

struct ScrollViewTest : SdkUiTest {
  ScrollViewTest() {
    auto& registry = qm::engine::TypeRegistry::Current();
    registry.Register<ScrollViewProbe>("Tests.ScrollViewProbe").Base<ScrollView>();
    registry.Register<PagedScrollViewProbe>("Tests.PagedScrollViewProbe").Base<PagedScrollView>();
    registry.Register<CountingPagedScrollView>("Tests.CountingPagedScrollView")
        .Base<PagedScrollView>();
  }
  ScrollView& List(const std::string& layout = "Vertical", float width = 300, float height = 300) {
    auto& object = MakeList("ScrollViewProbe", layout, width, height);
    return *object.GetComponent<ScrollView>();
  }
  static void MoveContent(ScrollView& list, qm::engine::Vector2 position) {
    if (auto* paged = dynamic_cast<PagedScrollViewProbe*>(&list)) {
      paged->SetContentAnchoredPosition(position);
    } else {
      dynamic_cast<ScrollViewProbe&>(list).SetContentAnchoredPosition(position);
    }
  }
  static std::vector<int> Shown(const ScrollView& list) {
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(list.ManagedItems().size()); ++i) {
      if (list.ShownItem(i)) shown.push_back(i);
    }
    return shown;
  }
  static std::vector<int> Critical(const ScrollView& list) {
    return {list.CriticalItemIndex(CriticalItemType::UpToHide),
            list.CriticalItemIndex(CriticalItemType::DownToHide),
            list.CriticalItemIndex(CriticalItemType::UpToShow),
            list.CriticalItemIndex(CriticalItemType::DownToShow)};
  }
};

TEST_F(ScrollViewTest, KeepsObjectsOnlyForVisibleItemsAndReusesThemWhileScrolling) {
  auto& list = List();
  int count = 100;
  std::vector<int> filled;
  list.SetItemCountFunc([&count] { return count; });
  list.SetUpdateFunc([&filled](int index, qm::ui::RectTransform&) { filled.push_back(index); });
  list.UpdateData(true);

  EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Critical(list), (std::vector<int>{0, 2, 0, 3}));
  EXPECT_EQ(list.GetItemLocalRect(2), (LocalRect{0, -300, 100, 100}));
  const auto* content = list.Content().TryGet();
  EXPECT_EQ(content->SizeDelta().y, 10000);
  // The item sits at its rectangle in the content.
  EXPECT_EQ(list.ShownItem(1)->LocalPosition().y, -200);

  // Scrolling moves the critical indices item by item; idle objects are reused.
  std::set<const qm::engine::GameObject*> objects;
  filled.clear();
  for (float y = 10; y <= 2000; y += 10) {
    MoveContent(list, {0, y});
    for (int index : Shown(list))
      objects.insert(&list.ShownItem(index)->Owner());
  }
  EXPECT_EQ(Shown(list), (std::vector<int>{20, 21, 22}));
  EXPECT_EQ(Critical(list), (std::vector<int>{20, 22, 19, 23}));
  EXPECT_LE(objects.size(), 5u);
  // Each item was filled when it came into view, not on every move.
  EXPECT_EQ(std::count(filled.begin(), filled.end(), 15), 1);
  EXPECT_EQ(list.Pool()->UsedCount(), 3);

  // A position between items shows the partly visible ones on both edges.
  MoveContent(list, {0, 2050});
  EXPECT_EQ(Shown(list), (std::vector<int>{20, 21, 22, 23}));
}

TEST_F(ScrollViewTest, ShrinkingReturnsItemsButKeepsEntriesAndGrowingReusesThem) {
  auto& list = List("Vertical", 300, 1000);
  int count = 10;
  list.SetItemCountFunc([&count] { return count; });
  list.UpdateData(true);
  ASSERT_EQ(Shown(list).size(), 10u);

  count = 5;
  list.UpdateDataIncrementally(true);
  EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list.ManagedItems().size(), 10u);
  EXPECT_EQ(list.Pool()->IdleCount(), 4);  // one beyond the pool's size was destroyed
  EXPECT_EQ(list.Content().TryGet()->SizeDelta().y, 500);

  count = 7;
  list.UpdateDataIncrementally(true);
  EXPECT_EQ(Shown(list).size(), 7u);
  EXPECT_EQ(list.ManagedItems().size(), 10u);
  EXPECT_EQ(list.Pool()->IdleCount(), 2);
}

TEST_F(ScrollViewTest, FourLayoutsPlaceItemsAndSizeTheContent) {
  struct Case {
    const char* layout;
    int index;
    LocalRect rect;
    qm::engine::Vector2 content;  // for 7 items
  };
  const Case cases[] = {
      {"Vertical", 3, {0, -400, 100, 100}, {0, 700}},
      {"Horizontal", 3, {300, -100, 100, 100}, {700, 0}},
      // Rows of three in a view 300 wide: item 3 starts the second row.
      {"HorizontalThenVertical", 3, {0, -200, 100, 100}, {300, 300}},
      // Columns of three fill the view's height (300), then the next one starts to the right.
      {"VerticalThenHorizontal", 3, {100, -100, 100, 100}, {300, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    auto& list = List(c.layout);
    list.SetItemCountFunc([] { return 7; });
    list.UpdateData(true);
    EXPECT_EQ(list.GetItemLocalRect(c.index), c.rect);
    EXPECT_EQ(list.GetItemLocalRect(6).width, 100);
    EXPECT_EQ(list.Content().TryGet()->SizeDelta(), c.content);
    EXPECT_EQ(list.Vertical(), std::string(c.layout) != "Horizontal" &&
                                   std::string(c.layout) != "VerticalThenHorizontal");
    EXPECT_EQ(list.GetItemLocalRect(7), LocalRect{});
    EXPECT_EQ(list.GetItemLocalRect(-1), LocalRect{});
  }
}

TEST_F(ScrollViewTest, SizesComeFromTheCallerOrTheDefaultWhenItFails) {
  auto& list = List();
  list.SetItemCountFunc([] { return 4; });
  list.SetItemSizeFunc([](int index) -> qm::engine::Vector2 {
    if (index == 2) throw std::runtime_error("no size");
    return {300, 50.0f * static_cast<float>(index + 1)};
  });
  list.UpdateData(true);
  EXPECT_EQ(list.GetItemLocalRect(1), (LocalRect{0, -150, 300, 100}));
  EXPECT_EQ(list.GetItemLocalRect(2), (LocalRect{0, -250, 100, 100}));
  EXPECT_EQ(list.GetItemLocalRect(3), (LocalRect{0, -450, 300, 200}));
  EXPECT_TRUE(runtime.Logged("no size"));
}

TEST_F(ScrollViewTest, AnItemThatOnlyTouchesTheViewIsNotShown) {
  auto& list = List();
  list.SetItemCountFunc([] { return 10; });
  list.UpdateData(true);
  EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2}));  // item 3 touches the bottom edge
  MoveContent(list, {0, 100});
  EXPECT_EQ(Shown(list), (std::vector<int>{1, 2, 3}));  // and item 0 the top one
}

TEST_F(ScrollViewTest, ScrollToClampsCountsFromTheEndAndStartsWhenTheContentFits) {
  auto& list = List();
  list.ScrollTo(3);  // no data: nothing
  int count = 10;
  list.SetItemCountFunc([&count] { return count; });
  list.UpdateData(true);
  list.ScrollTo(-1);
  EXPECT_FLOAT_EQ(list.VerticalNormalizedPosition(), 0);
  EXPECT_EQ(Shown(list), (std::vector<int>{7, 8, 9}));
  list.ScrollTo(4);
  EXPECT_NEAR(list.Content().TryGet()->AnchoredPosition().y, 400, 0.01);
  EXPECT_EQ(Shown(list), (std::vector<int>{4, 5, 6}));
  list.ScrollTo(99);
  EXPECT_EQ(Shown(list), (std::vector<int>{7, 8, 9}));

  // Content exactly as long as the view: the start, never a position that is not a number.
  count = 3;
  list.UpdateData(true);
  list.ScrollTo(2);
  EXPECT_FALSE(std::isnan(list.Content().TryGet()->AnchoredPosition().y));
  EXPECT_FLOAT_EQ(list.Content().TryGet()->AnchoredPosition().y, 0);
  EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2}));
}

TEST_F(ScrollViewTest, UpdatesAskedDuringAFrameRunOnceAtItsEnd) {
  auto& list = List();
  int counts = 0;
  list.SetItemCountFunc([&counts] {
    ++counts;
    return 5;
  });
  list.UpdateData(false);
  list.UpdateDataIncrementally(false);
  list.UpdateData(false);
  EXPECT_TRUE(list.UpdatePending());
  EXPECT_EQ(counts, 0);
  runtime.Frame();
  EXPECT_EQ(counts, 1);
  EXPECT_FALSE(list.UpdatePending());
  EXPECT_EQ(Shown(list).size(), 3u);

  // An inactive list keeps the update for its next enabling, and starts again from the top.
  MoveContent(list, {0, 100});
  list.Owner().SetActive(false);
  list.UpdateData(false);
  runtime.Frame();
  EXPECT_EQ(counts, 1);
  list.Owner().SetActive(true);
  runtime.Frame();
  EXPECT_EQ(counts, 2);
  EXPECT_EQ(list.Content().TryGet()->AnchoredPosition().y, 0);
  EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2}));
}

TEST_F(ScrollViewTest, CallerItemsAndFailingCallbacksAreHandledAndThePoolIsPurgedWithTheList) {
  auto& list = List();
  std::vector<qm::engine::Handle<qm::ui::RectTransform>> made;
  int recycled = 0;
  auto& parking = qm::engine::GameObject::Create("Parking");
  list.SetItemGetAndRecycleFunc(
      [&](int index) -> qm::ui::RectTransform* {
        if (index == 1) throw std::runtime_error("no item for 1");
        auto& item = qm::engine::GameObject::Create("Mine", &parking);
        auto& rect = item.AddComponent<qm::ui::RectTransform>();
        made.emplace_back(rect);
        return &rect;
      },
      [&](qm::ui::RectTransform&) { ++recycled; });
  list.SetItemCountFunc([] { return 20; });
  list.SetUpdateFunc([](int index, qm::ui::RectTransform&) {
    if (index == 2) throw std::runtime_error("fill failed");
  });
  list.UpdateData(true);
  EXPECT_EQ(Shown(list), (std::vector<int>{0, 2}));
  EXPECT_EQ(list.ShownItem(0)->Pivot(), (qm::engine::Vector2{0, 0}));
  EXPECT_TRUE(runtime.Logged("no item for 1"));
  EXPECT_TRUE(runtime.Logged("fill failed"));
  MoveContent(list, {0, 1000});
  EXPECT_EQ(recycled, 2);
  EXPECT_EQ(Shown(list), (std::vector<int>{10, 11, 12}));

  // Without the sink the source is dropped too, and the pool serves.
  list.SetItemCountFunc([] { return 0; });
  list.UpdateDataIncrementally(true);
  EXPECT_EQ(recycled, 5);
  list.SetItemGetAndRecycleFunc([](int) -> qm::ui::RectTransform* { return nullptr; }, nullptr);
  list.SetUpdateFunc(nullptr);
  list.SetItemCountFunc([] { return 20; });
  list.UpdateData(true);
  EXPECT_EQ(list.Pool()->UsedCount(), 3);
  list.SetItemCountFunc([] { return 0; });
  list.UpdateDataIncrementally(true);
  EXPECT_EQ(list.Pool()->IdleCount(), 3);
  auto* pool = list.Owner().Find("POOL");
  ASSERT_NE(pool, nullptr);
  EXPECT_FALSE(pool->ActiveSelf());
  const auto idle = pool->Children();
  ASSERT_EQ(idle.size(), 3u);
  std::vector<qm::engine::Handle<qm::engine::GameObject>> handles(idle.begin(), idle.end());
  list.Owner().Destroy();
  runtime.Frame();
  for (const auto& handle : handles)
    EXPECT_FALSE(handle.IsAlive());
}

// --- Paging

struct PagedScrollViewTest : ScrollViewTest {
  PagedScrollView& Paged(const std::string& layout = "Vertical") {
    return *MakeList("PagedScrollViewProbe", layout).GetComponent<PagedScrollView>();
  }
  static float WorldY(ScrollView& list, int local) {
    const auto rect = list.GetItemLocalRect(local);
    return list.Content().TryGet()->TransformPoint({rect.x, rect.y, 0}).y;
  }
};

TEST_F(PagedScrollViewTest, ScrollingToAFarItemMovesThePageAroundIt) {
  auto& list = Paged();
  std::vector<int> filled;
  list.SetItemCountFunc([] { return 200; });
  list.SetUpdateFunc([&filled](int index, qm::ui::RectTransform&) { filled.push_back(index); });
  list.UpdateData(true);
  EXPECT_EQ(list.DataCount(), 50);
  EXPECT_EQ(list.RealDataCount(), 200);

  filled.clear();
  list.ScrollTo(120);
  EXPECT_EQ(list.StartOffset(), 95);
  EXPECT_NE(list.ShownItem(25), nullptr);
  EXPECT_EQ(Shown(list).front(), 25);
  EXPECT_NE(std::find(filled.begin(), filled.end(), 120), filled.end());

  list.ScrollTo(199);
  EXPECT_EQ(list.StartOffset(), 150);
  EXPECT_EQ(Shown(list).back(), 49);
}

TEST_F(PagedScrollViewTest, ScrollingToThePageEndTurnsThePageAndKeepsTheItemInPlace) {
  for (const char* layout : {"Vertical", "Horizontal"}) {
    SCOPED_TRACE(layout);
    const bool vertical = std::string(layout) == "Vertical";
    auto& list = Paged(layout);
    int real = 200;
    list.SetItemCountFunc([&real] { return real; });
    list.UpdateData(true);
    runtime.Frame();

    // Scroll to the page's end: its last item comes into view.
    const float end = 50 * 100 - 300;
    const qm::engine::Vector2 target =
        vertical ? qm::engine::Vector2{0, end} : qm::engine::Vector2{-end, 0};
    MoveContent(list, target);
    const auto anchorWorld = [&] {
      const auto rect = list.GetItemLocalRect(48);
      const auto p = list.Content().TryGet()->TransformPoint({rect.x, rect.y, 0});
      return vertical ? p.y : p.x;
    }();
    list.SetVelocity(vertical ? qm::engine::Vector2{0, 321} : qm::engine::Vector2{-321, 0});
    // The engine reports the move; that turns the page.
    list.OnValueChanged().Invoke(&list.Owner(), list.NormalizedPosition());
    EXPECT_EQ(list.StartOffset(), 25);
    // Data item 48 is now local 23, at the same place on the screen.
    const auto rect = list.GetItemLocalRect(23);
    const auto p = list.Content().TryGet()->TransformPoint({rect.x, rect.y, 0});
    EXPECT_NEAR(vertical ? p.y : p.x, anchorWorld, 0.5);
    EXPECT_NE(list.ShownItem(23), nullptr);
    EXPECT_EQ(vertical ? list.Velocity().y : list.Velocity().x, vertical ? 321 : -321);

    // Back to the page's start: the page moves back by half a page.
    list.SetVelocity({});
    MoveContent(list, {0, 0});
    list.OnValueChanged().Invoke(&list.Owner(), list.NormalizedPosition());
    EXPECT_EQ(list.StartOffset(), 0);

    // Fewer data: the offset stays within them.
    list.ScrollTo(199);
    real = 60;
    list.UpdateData(true);
    EXPECT_EQ(list.StartOffset(), 10);
  }
}

TEST_F(PagedScrollViewTest, ADragGoesOnSmoothlyAcrossAPageTurn) {
  auto& list = Paged();
  list.SetItemCountFunc([] { return 200; });
  list.UpdateData(true);
  runtime.Frame();
  MoveContent(list, {0, 4500});  // near the page's end, which is not in view yet
  runtime.Frame();
  ASSERT_EQ(list.StartOffset(), 0);
  auto pointer = [](qm::ui::PointerPhase phase, float y) {
    qm::ui::PointerInput input;
    input.phase = phase;
    input.position = {250, y};  // over the items, which are 100 wide
    qm::ui::UiSystem::Current().Dispatch(input);
  };
  // The screen's y grows downwards: dragging up by 200 moves the content up by 200.
  pointer(qm::ui::PointerPhase::Down, 740);
  for (float y = 730; y >= 540; y -= 10) {
    pointer(qm::ui::PointerPhase::Move, y);
    runtime.Frame();
  }
  pointer(qm::ui::PointerPhase::Up, 540);
  runtime.Frame();
  // One turn, half a page (2500) back, and the drag carried on from the moved content. The drag
  // threshold is not scrolled: one step of 10.
  EXPECT_EQ(list.StartOffset(), 25);
  EXPECT_NEAR(list.Content().TryGet()->AnchoredPosition().y, 4500 + 200 - 2500 - 10, 1);
  EXPECT_FALSE(list.IsDragging());
}

TEST_F(PagedScrollViewTest, LettingGoAfterAPageTurningDragGlidesOnWithTheFingersVelocity) {
  auto& list = Paged();
  list.SetInertia(true);
  list.SetItemCountFunc([] { return 200; });
  list.UpdateData(true);
  runtime.Frame();
  MoveContent(list, {0, 4450});  // the drag below reaches the page's end near its own end
  runtime.Frame();
  auto pointer = [](qm::ui::PointerPhase phase, float y) {
    qm::ui::PointerInput input;
    input.phase = phase;
    input.position = {250, y};
    qm::ui::UiSystem::Current().Dispatch(input);
  };
  // Up by 10 a frame: the content follows at 600 a second.
  pointer(qm::ui::PointerPhase::Down, 740);
  for (float y = 730; y >= 540; y -= 10) {
    pointer(qm::ui::PointerPhase::Move, y);
    runtime.Frame();
  }
  ASSERT_EQ(list.StartOffset(), 25);
  pointer(qm::ui::PointerPhase::Up, 540);
  runtime.Frame();
  EXPECT_GT(list.Velocity().y, 0.8f * 600);
  EXPECT_LT(list.Velocity().y, 600);
  const float released = list.Content().TryGet()->AnchoredPosition().y;
  runtime.Frames(300);
  // It glided on towards the end and came to rest on the same page.
  EXPECT_EQ(list.Velocity().y, 0);
  EXPECT_GT(list.Content().TryGet()->AnchoredPosition().y, released + 100);
  EXPECT_EQ(list.StartOffset(), 25);
}

// A paged list over uniform or varied rows, and what it shows: the place of the view's near edge
// along the whole data, and the part of the view that lies past the page's items.
struct PagedShape {
  int pageSize;
  float rowSize;
  bool vertical = true;
  bool elastic = true;  // else unrestricted
  bool varied = false;  // rows of 0.5, 1, 1.5 and 2 times `rowSize`, by data index
  int count = 10000;

  float Row(int index) const { return varied ? rowSize * (0.5f + (index % 4) * 0.5f) : rowSize; }
  // The length of the data before `index`.
  double Before(int index) const {
    if (!varied) return static_cast<double>(index) * rowSize;
    double length = (index / 4) * 5.0 * rowSize;
    for (int i = index / 4 * 4; i < index; ++i)
      length += Row(i);
    return length;
  }
  std::string Name() const {
    return std::to_string(pageSize) + " per page, rows of " +
           std::to_string(static_cast<int>(rowSize)) + " px" + (varied ? " and more" : "") +
           (vertical ? ", vertical" : ", horizontal") + (elastic ? ", elastic" : ", unrestricted");
  }
};

struct PagedProbe {
  CountingPagedScrollView& list;
  PagedShape shape;

  float Scrolled() const {
    const auto at = list.Content().TryGet()->AnchoredPosition();
    return shape.vertical ? at.y : -at.x;
  }
  double NearEdge() const { return shape.Before(list.StartOffset()) + Scrolled(); }
  // The view is 300 long.
  float Blank() const {
    const auto size = list.Content().TryGet()->SizeDelta();
    const float length = shape.vertical ? size.y : size.x;
    return std::max(0.0f, -Scrolled()) + std::max(0.0f, Scrolled() + 300 - length);
  }
};

struct PagedTurnTest : ScrollViewTest {
  PagedProbe Make(const PagedShape& shape) {
    auto& list = *MakeList("CountingPagedScrollView", shape.vertical ? "Vertical" : "Horizontal")
                      .GetComponent<CountingPagedScrollView>();
    list.SetMovementType(shape.elastic ? qm::ui::ScrollRect::MovementType::Elastic
                                       : qm::ui::ScrollRect::MovementType::Unrestricted);
    list.SetDefaultPageSize(shape.pageSize);
    list.SetInertia(true);
    const int count = shape.count;
    list.SetItemCountFunc([count] { return count; });
    list.SetItemSizeFunc([shape](int index) {
      return shape.vertical ? qm::engine::Vector2{100, shape.Row(index)}
                            : qm::engine::Vector2{shape.Row(index), 100};
    });
    list.UpdateData(true);
    return {list, shape};
  }
  void Pointer(const PagedProbe& probe, qm::ui::PointerPhase phase, float along) {
    const auto view = probe.list.Viewport().TryGet()->ScreenRect();
    qm::ui::PointerInput input;
    input.phase = phase;
    input.position = probe.shape.vertical ? qm::ui::Point{view.x + 50, along}
                                          : qm::ui::Point{along, view.y + 50};
    qm::ui::UiSystem::Current().Dispatch(input);
  }
  // The screen place, along the scroll axis, at `inset` from the view's start (way -1) or end (+1).
  float Edge(const PagedProbe& probe, int way, float inset) {
    const auto view = probe.list.Viewport().TryGet()->ScreenRect();
    const float start = probe.shape.vertical ? view.y : view.x;
    const float length = probe.shape.vertical ? view.height : view.width;
    return way > 0 ? start + length - inset : start + inset;
  }
};

// Views that hold about half a page or more, and others. A drag towards the start and then one
// towards the end, each 1,000 px at 10 px a frame and a glide after it: the page turns only the
// way the view moves, once per crossing and with one reload, by half a page or less so that no
// item in view leaves it; the content follows the finger to the pixel, and no part of the view is
// ever empty. The first drag goes back from where `ScrollTo` put the view, before any report.
TEST_F(PagedTurnTest, EachCrossingTurnsThePageOnceTheWayItIsCrossed) {
  std::vector<PagedShape> shapes;
  for (const auto [pageSize, rowSize] :
       {std::pair{50, 12.0f}, {6, 100.0f}, {7, 100.0f}, {8, 100.0f}, {10, 100.0f}, {100, 6.0f}}) {
    shapes.push_back({pageSize, rowSize});
  }
  shapes.push_back({50, 12, false});
  shapes.push_back({6, 100, false});
  shapes.push_back({50, 12, true, false});
  shapes.push_back({6, 100, true, false});
  shapes.push_back({4, 100, true, false});  // three quarters of the page in view
  shapes.push_back({20, 30, false, false});
  shapes.push_back({50, 12, true, true, true});
  shapes.push_back({8, 100, true, true, true});
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.Name());
    const auto probe = Make(shape);
    auto& list = probe.list;
    list.ScrollTo(shape.count / 2);
    runtime.Frame();
    for (const int way : {-1, +1}) {
      SCOPED_TRACE(way > 0 ? "onwards" : "back");
      int along = 0;
      int against = 0;
      int lastOffset = list.StartOffset();
      const int passesBefore = list.passes;
      float blank = 0;
      const auto frame = [&] {
        runtime.Frame();
        const int turned = (list.StartOffset() - lastOffset) * way;
        along += turned > 0;
        against += turned < 0;
        EXPECT_LE(std::abs(turned), shape.pageSize / 2);
        lastOffset = list.StartOffset();
        blank = std::max(blank, probe.Blank());
      };
      const float start = Edge(probe, way, 10);
      Pointer(probe, qm::ui::PointerPhase::Down, start);
      double near = probe.NearEdge();
      double worstFollow = 0;
      for (int step = 1; step <= 100; ++step) {
        Pointer(probe, qm::ui::PointerPhase::Move, start - 10.0f * way * step);
        frame();
        // The first step only passes the drag threshold.
        if (step > 1)
          worstFollow = std::max(worstFollow, std::fabs(probe.NearEdge() - near - 10 * way));
        near = probe.NearEdge();
      }
      EXPECT_GT(along, 0);
      Pointer(probe, qm::ui::PointerPhase::Up, start - 1000.0f * way);
      for (int i = 0; i < 150; ++i)
        frame();
      EXPECT_EQ(against, 0);
      EXPECT_EQ(list.passes - passesBefore, along);
      EXPECT_LE(worstFollow, 1.0);
      EXPECT_LE(blank, 0.5f);
    }
    list.Owner().Parent()->Destroy();
    runtime.Frame();
  }
}

// A glide that runs past the page in one frame, up to many pages a frame, on a list long enough
// and one that it runs to the end of: the page catches up within the frame, at no frame's end is
// a part of the view empty before the data's end, and it never turns against the glide.
TEST_F(PagedTurnTest, AGlideAcrossSeveralPagesAFrameTurnsAsOftenAsItTakes) {
  for (const bool elastic : {true, false}) {
    for (const float speed : {25000.0f, 100000.0f}) {
      for (const int way : {+1, -1}) {
        for (const int count : {100000, 400}) {
          PagedShape shape{50, 12, true, elastic};
          shape.count = count;
          SCOPED_TRACE(shape.Name() + ", " + std::to_string(count) + " items, " +
                       std::to_string(static_cast<int>(speed * way)) + " px/s");
          const auto probe = Make(shape);
          auto& list = probe.list;
          list.ScrollTo(count / 2);
          runtime.Frames(2);
          const int last = count - shape.pageSize;
          int lastOffset = list.StartOffset();
          list.SetVelocity({0, speed * way});
          for (int i = 0; i < 200 && list.Velocity().y != 0; ++i) {
            runtime.Frame();
            EXPECT_GE((list.StartOffset() - lastOffset) * way, 0) << i;
            lastOffset = list.StartOffset();
            if (list.StartOffset() != 0 && list.StartOffset() != last) {
              EXPECT_LE(probe.Blank(), 0.5f) << i;
            }
          }
          if (count == 400) {
            // At the data's end: the last (or first) page, and the glide has stopped there.
            runtime.Frames(120);
            EXPECT_EQ(list.StartOffset(), way > 0 ? last : 0);
            if (elastic) EXPECT_LE(probe.Blank(), 0.5f);  // back from past the data's end
          } else {
            EXPECT_GT((list.StartOffset() - count / 2) * way, 500);
          }
          list.Owner().Parent()->Destroy();
          runtime.Frame();
        }
      }
    }
  }
}

TEST_F(PagedScrollViewTest, AddedAtRunTimeWithoutFunctionsOrWithPageSizeZeroItIsAnEmptyList) {
  auto& root = qm::engine::GameObject::Create("Root");
  root.AddComponent<qm::ui::RectTransform>();
  root.AddComponent<qm::ui::Canvas>();
  auto& host = qm::engine::GameObject::Create("Picker", &root);
  host.AddComponent<qm::ui::RectTransform>().SetSizeDelta({300, 300});
  auto& content = qm::engine::GameObject::Create("Content", &host);
  auto& contentRect = content.AddComponent<qm::ui::RectTransform>();
  auto& list = host.AddComponent<PagedScrollView>();
  list.SetContent(contentRect);
  list.UpdateData(true);  // before any function is set
  EXPECT_EQ(list.DataCount(), 0);
  list.ScrollTo(5);
  list.SetItemCountFunc([] { return 30; });
  list.SetDefaultPageSize(0);
  list.UpdateData(true);
  list.ScrollTo(5);
  EXPECT_EQ(list.DataCount(), 0);
  runtime.Frames(2);
  EXPECT_EQ(content.ChildCount(), 0u);
  list.SetDefaultPageSize(10);
  list.UpdateData(true);
  EXPECT_EQ(list.DataCount(), 10);
}

}  // namespace
}  // namespace ZaraDuz::testing
